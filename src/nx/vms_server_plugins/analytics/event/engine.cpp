#include "engine.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_event_ini.h"
#include "device_agent.h"

namespace nx::vms_server_plugins::analytics::event {

namespace {

const std::string kCameraRefusal = "Error,return=";
constexpr int kAbilityTimeoutSec = 1;

std::string textOf(const char* text)
{
    return text ? text : "";
}

} // namespace

std::string buildCapabilities()
{
    return capabilitiesText(ini().deviceDependent);
}

Engine::Engine(): nx::sdk::analytics::Engine(ini().enableOutput, "")
{
}

bool Engine::isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    return checkAbility(deviceInfo);
}

bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    if (!checkProductModelAndVendor(deviceInfo->model(), deviceInfo->vendor()))
        return false;

    std::string host;
    int port = 0;
    bool isHttps = false;
    int channel = 0;
    if (!parseDeviceUrl(deviceInfo->url(), host, port, isHttps, channel))
        return false;

    const std::string login = textOf(deviceInfo->login());
    const std::string password = textOf(deviceInfo->password());
    const auto request =
        [&](const std::string& path, std::string& answer)
        {
            return isHttps
                ? https_post(host, port, login, password, path, answer, kAbilityTimeoutSec)
                : http_post(host, port, login, password, path, answer, kAbilityTimeoutSec);
        };

    std::string answer;
    if (request("/cgi-bin/param.cgi?action=get&type=WhiteLedManualControl&cameraID="
                + std::to_string(channel), answer) != 0
        || answer.find(kCameraRefusal) != std::string::npos)
    {
        NX_PRINT << "Host:" << host << " Not Support Event, urlResponse:" << answer;
        return false;
    }
    if (answer.find("WhiteLedManualMode") != std::string::npos)
        return true;

    answer.clear();
    if (request("/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp", answer) != 0
        || answer.find(kCameraRefusal) != std::string::npos)
    {
        NX_PRINT << "Host:" << host << " Not Support Event, urlResponse:" << answer;
        return false;
    }
    return answer.find("RedBlueLampMode") != std::string::npos;
}

void Engine::doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new DeviceAgent(this, deviceInfo);
}

std::string Engine::getDeviceAgentSettingsModel(const generalEventSettingManager& manager) const
{
    return R"json({"type": "Settings", "items": [)json" + manager.getSupportModel() + "]}";
}

std::string Engine::manifestString() const
{
    // A manager that has asked no camera offers both lamps.
    const generalEventSettingManager manager;
    const std::string manifest = R"json({"capabilities": ")json" + buildCapabilities()
        + R"json(", "deviceAgentSettingsModel": )json" + getDeviceAgentSettingsModel(manager)
        + "}";
    NX_PRINT << "Event====>Engine::manifestString result :" << manifest;
    return manifest;
}

} // namespace nx::vms_server_plugins::analytics::event
