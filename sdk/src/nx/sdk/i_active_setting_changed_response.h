/*
 * Pairs an action response with a settings response as the answer to a changed active setting.
 * Both public getters adopt what the virtuals return, so an implementation adds a reference before
 * returning a stored object; null becomes an empty Ptr.
 */
#pragma once

#include <nx/sdk/i_action_response.h>
#include <nx/sdk/i_settings_response.h>
#include <nx/sdk/interface.h>

namespace nx::sdk {

class IActiveSettingChangedResponse: public Interface<IActiveSettingChangedResponse>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IActiveSettingChangedResponse"); }

    Ptr<const IActionResponse> actionResponse() const { return Ptr(getActionResponse()); }
    Ptr<const ISettingsResponse> settingsResponse() const { return Ptr(getSettingsResponse()); }

protected:
    virtual const IActionResponse* getActionResponse() const = 0;
    virtual const ISettingsResponse* getSettingsResponse() const = 0;
};
using IActiveSettingChangedResponse0 = IActiveSettingChangedResponse;

} // namespace nx::sdk
