/*
 * Keeps the two parts of a response and hands each out with a reference of its own.
 */
#include <nx/sdk/helpers/active_setting_changed_response.h>

namespace nx::sdk {

void ActiveSettingChangedResponse::setActionResponse(Ptr<const ActionResponse> actionResponse)
{
    m_actionResponse = std::move(actionResponse);
}

void ActiveSettingChangedResponse::setSettingsResponse(
    Ptr<const SettingsResponse> settingsResponse)
{
    m_settingsResponse = std::move(settingsResponse);
}

const IActionResponse* ActiveSettingChangedResponse::getActionResponse() const
{
    // shareToPtr() adds a reference and releasePtr() passes it to the caller without dropping it.
    // The member keeps its own, and the caller must release the returned one.
    return shareToPtr(m_actionResponse).releasePtr();
}

const ISettingsResponse* ActiveSettingChangedResponse::getSettingsResponse() const
{
    return shareToPtr(m_settingsResponse).releasePtr();
}

} // namespace nx::sdk
