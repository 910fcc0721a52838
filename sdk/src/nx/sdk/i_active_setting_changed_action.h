/*
 * Read-only view of one settings change: the setting's name, the settings model and two string
 * maps. The public map getters adopt the raw pointers of the protected virtuals, so an
 * implementation must return each map with one reference added for the caller.
 */
#pragma once

#include <nx/sdk/i_string_map.h>
#include <nx/sdk/interface.h>

namespace nx::sdk {

/** The user changed a setting that adds or removes others. */
class IActiveSettingChangedAction: public Interface<IActiveSettingChangedAction>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IActiveSettingChangedAction"); }

    virtual const char* activeSettingName() const = 0;
    virtual const char* settingsModel() const = 0;

    Ptr<const IStringMap> settingsValues() const { return Ptr(getSettingsValues()); }
    Ptr<const IStringMap> params() const { return Ptr(getParams()); }

protected:
    virtual const IStringMap* getSettingsValues() const = 0;
    virtual const IStringMap* getParams() const = 0;
};
using IActiveSettingChangedAction0 = IActiveSettingChangedAction;

} // namespace nx::sdk
