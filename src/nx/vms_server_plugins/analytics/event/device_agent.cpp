/*
 * Connects one camera's lamp buttons to the host. The constructor reads the connection data and
 * passes it to the manager, which asks the camera for its lamps before the host gets the agent.
 * The settings page and the manifest are then written from what the manager found. A button press
 * goes through the manager's postReqCommand(), and its outcome becomes either an error or a
 * message to the user.
 */
#include "device_agent.h"

#include <vector>

#include <nx/kit/json.h>
#include <nx/kit/utils.h>
#include <nx/sdk/helpers/action_response.h>
#include <nx/sdk/helpers/active_setting_changed_response.h>
#include <nx/sdk/helpers/error.h>
#include <nx/sdk/helpers/settings_response.h>
#include <nx/sdk/helpers/string_map.h>
#include <nx/sdk/i_device_info.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

#include "analytics_plugin_event_ini.h"

namespace nx::vms_server_plugins::analytics::event {

using namespace nx::sdk;

namespace {

// Building a std::string from a null pointer is undefined behaviour, so null becomes empty text
// here.
std::string textOf(const char* text)
{
    return text ? text : "";
}

} // namespace

DeviceAgent::DeviceAgent(Engine* engine, const IDeviceInfo* deviceInfo):
    ConsumingDeviceAgent(deviceInfo, ini().enableOutput, ""),
    m_engine(shareToPtr(engine))
{
    DeviceParam deviceParam;
    deviceParam.channel = 1;
    if (!readDeviceParam(deviceInfo, deviceParam))
    {
        // What was read of an unreadable URL may be the user name of its user information.
        deviceParam.host.clear();
    }

    PLUGIN_LOG << "====>Engine::doObtainDeviceAgent:"
        << urlWithoutUserInfo(textOf(deviceInfo->url()))
        << " Vendor:" << textOf(deviceInfo->vendor()) << " login:" << deviceParam.login;
    PLUGIN_LOG << "Host:" << deviceParam.host << " Port:" << deviceParam.port
        << " isHttps:" << (deviceParam.isHttps ? 1 : 0) << " ChannelID:" << deviceParam.channel;

    // Comes last because it queries the camera with the finished parameters: two requests, each
    // given 2 s, run inside this constructor.
    m_manager.setDeviceInfo(deviceParam);
}

void DeviceAgent::getPluginSideSettings(Result<const ISettingsResponse*>* outResult) const
{
    auto response = makePtr<SettingsResponse>();
    response->setValues(makePtr<StringMap>(currentSettings()));
    std::string parseError;
    // The model is put together from strings; the parser turns it into a JSON value whose dump the
    // host gets. It shows the lamps this camera confirmed, while the engine's manifest offers
    // both.
    response->setModel(nx::kit::detail::json11::Json::parse(
        m_engine->getDeviceAgentSettingsModel(m_manager), parseError).dump());
    *outResult = response.releasePtr();
}

// The agent pushes no metadata packets, so the host's choice of types has nothing to switch.
void DeviceAgent::doSetNeededMetadataTypes(
    Result<void>* /*outValue*/, const nx::sdk::analytics::IMetadataTypes* /*neededMetadataTypes*/)
{
}

void DeviceAgent::doGetSettingsOnActiveSettingChange(
    Result<const IActiveSettingChangedResponse*>* outResult,
    const IActiveSettingChangedAction* action)
{
    // The setting's name is the button name that the settings page was written with, such as
    // kEventWhiteStart.
    std::string errorText;
    if (!m_manager.postReqCommand(textOf(action->activeSettingName()), errorText))
    {
        *outResult = error(ErrorCode::internalError, nx::kit::utils::toString(errorText));
        return;
    }

    PLUGIN_LOG << " Manual Control Success";
    auto actionResponse = makePtr<ActionResponse>();
    actionResponse->setMessageToUser("Setting Success");
    auto response = makePtr<ActiveSettingChangedResponse>();
    response->setActionResponse(actionResponse);
    *outResult = response.releasePtr();
}

std::string DeviceAgent::manifestString() const
{
    // The event types are already a JSON array, so they go in without quotes; with neither lamp
    // confirmed the array is [].
    const std::string manifest = R"json({"eventTypes": )json" + m_manager.buildEventSupport()
        + R"json(, "capabilities": "disableStreamSelection"})json";
    PLUGIN_LOG << "Event==>DeviceAgent::manifestString result :" << manifest;
    return manifest;
}

} // namespace nx::vms_server_plugins::analytics::event
