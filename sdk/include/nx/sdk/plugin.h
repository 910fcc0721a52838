#pragma once

#include <string>

#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>

namespace nx::sdk {

/** Services of the host that a plugin may use. */
class IUtilityProvider: public IRefCountable
{
public:
    /** Version of the SDK the host was built with. */
    virtual const char* serverSdkVersion() const = 0;
    /** Directory the host gives this plugin for its files; empty when it gives none. */
    virtual const char* homeDir() const = 0;
};

/** What the library's entry point hands to the host. */
class IPlugin: public IRefCountable
{
public:
    /** JSON text of the plugin manifest. */
    virtual Result<std::string> manifest() const = 0;
    virtual void setUtilityProvider(IUtilityProvider* utilityProvider) = 0;
};

} // namespace nx::sdk

/** Entry point of a plugin library: a new plugin for each index, null past the last one. */
extern "C" typedef nx::sdk::IPlugin* (*NxCreatePluginByIndexFunc)(int instanceIndex);
