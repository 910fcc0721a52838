/*
 * Carries an action response and a settings response in one ref-counted object: the setters store
 * the parts, and the protected getters pass them out as raw interface pointers.
 */
#pragma once

#include <nx/sdk/helpers/action_response.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/helpers/settings_response.h>
#include <nx/sdk/i_active_setting_changed_response.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk {

/** Either part may stay null. */
class ActiveSettingChangedResponse: public RefCountable<IActiveSettingChangedResponse>
{
public:
    void setActionResponse(Ptr<const ActionResponse> actionResponse);
    void setSettingsResponse(Ptr<const SettingsResponse> settingsResponse);

protected:
    virtual const IActionResponse* getActionResponse() const override;
    virtual const ISettingsResponse* getSettingsResponse() const override;

private:
    // Each Ptr keeps its part alive while this object holds it.
    Ptr<const ActionResponse> m_actionResponse;
    Ptr<const SettingsResponse> m_settingsResponse;
};

} // namespace nx::sdk
