#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

/** Something the user should see about the plugin's own state. */
class IPluginDiagnosticEvent: public Interface<IPluginDiagnosticEvent>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IPluginDiagnosticEvent"); }

    enum class Level
    {
        info,
        warning,
        error,
    };

    virtual Level level() const = 0;
    virtual const char* caption() const = 0;
    virtual const char* description() const = 0;
};
using IPluginDiagnosticEvent0 = IPluginDiagnosticEvent;

} // namespace nx::sdk
