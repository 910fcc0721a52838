#pragma once

#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/interface.h>

namespace nx::sdk {

/**
 * What a plugin library's entry point creates. A library exports either
 * `extern "C" IPlugin* createNxPlugin()` or `extern "C" IPlugin* createNxPluginByIndex(int)`;
 * each returns a new object with one reference for the host.
 */
class IPlugin: public Interface<IPlugin>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IPlugin"); }

    typedef IPlugin* (*EntryPointFunc)();
    static constexpr const char* kEntryPointFuncName = "createNxPlugin";

    /** @return Null past the last plugin of the library. */
    typedef IPlugin* (*MultiEntryPointFunc)(int instanceIndex);
    static constexpr const char* kMultiEntryPointFuncName = "createNxPluginByIndex";

    /** The object may implement only an older link of the chain: query before newer calls. */
    virtual void setUtilityProvider(IUtilityProvider* utilityProvider) = 0;
};
using IPlugin0 = IPlugin;

} // namespace nx::sdk
