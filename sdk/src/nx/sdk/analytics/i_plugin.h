#pragma once

#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/i_plugin.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/result.h>

namespace nx::sdk::analytics {

/** The entry point returns it typed as nx::sdk::IPlugin; the host asks for this id. */
class IPlugin: public Interface<IPlugin, nx::sdk::IPlugin0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IPlugin"); }

    /** JSON text. */
    Result<const IString*> manifest() const
    {
        Result<const IString*> result;
        getManifest(&result);
        return result;
    }

    Result<IEngine*> createEngine()
    {
        Result<IEngine*> result;
        doCreateEngine(&result);
        return result;
    }

protected:
    virtual void getManifest(Result<const IString*>* outResult) const = 0;
    virtual void doCreateEngine(Result<IEngine*>* outResult) = 0;
};
using IPlugin0 = IPlugin;

} // namespace nx::sdk::analytics
