/*
 * Decides whether the lamp plugin takes a camera, creates its agent and writes the settings page.
 * The lamp check here keeps no result: the agent of an accepted camera asks again through its own
 * manager. The page text is built in one place for two users, the engine's manifest with a fresh
 * manager and each agent with the manager that has asked its camera.
 */
#include "engine.h"

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include "analytics_plugin_event_ini.h"
#include "device_agent.h"

namespace nx::vms_server_plugins::analytics::event {

namespace {

// In seconds, for each question. A camera that fails the first is not asked the second.
constexpr int kAbilityTimeoutSec = 1;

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

// Can send two requests to the camera, and does so again at each call, since nothing is cached.
bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    DeviceParam device;
    // Tested before any request, so a device of another make is not contacted.
    if (!checkProductModelAndVendor(deviceInfo) || !readDeviceParam(deviceInfo, device))
        return false;

    std::string answer;
    int result = sendCameraRequest(device,
        "/cgi-bin/param.cgi?action=get&type=WhiteLedManualControl&cameraID="
            + std::to_string(device.channel),
        answer, kAbilityTimeoutSec);
    // Over HTTP an error status comes with result 0 and a text such as "Error,return=404", so the
    // result alone would not show it.
    if (cameraRequestFailed(result, answer))
    {
        PLUGIN_LOG << "Host:" << device.host << " Not Support Event, urlResponse:" << answer;
        return false;
    }
    // A white LED is enough to accept the camera; only an answer without this key leads on to the
    // red and blue lamps.
    if (answer.find("WhiteLedManualMode") != std::string::npos)
        return true;

    answer.clear();
    result = sendCameraRequest(
        device, "/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp", answer, kAbilityTimeoutSec);
    if (cameraRequestFailed(result, answer))
    {
        PLUGIN_LOG << "Host:" << device.host << " Not Support Event, urlResponse:" << answer;
        return false;
    }
    return answer.find("RedBlueLampMode") != std::string::npos;
}

// The new agent's first reference passes to the host through outResult.
void Engine::doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new GuardedDeviceAgent<DeviceAgent>(this, deviceInfo);
}

std::string Engine::getDeviceAgentSettingsModel(const generalEventSettingManager& manager) const
{
    return R"json({"type": "Settings", "items": [)json" + manager.getSupportModel() + "]}";
}

std::string Engine::manifestString() const
{
    // A manager that has asked no camera offers both lamps.
    const generalEventSettingManager manager;
    // The capabilities are a JSON string and get quotes; the settings model is an object and must
    // not.
    const std::string manifest = R"json({"capabilities": ")json" + buildCapabilities()
        + R"json(", "deviceAgentSettingsModel": )json" + getDeviceAgentSettingsModel(manager)
        + "}";
    PLUGIN_LOG << "Event====>Engine::manifestString result :" << manifest;
    return manifest;
}

} // namespace nx::vms_server_plugins::analytics::event
