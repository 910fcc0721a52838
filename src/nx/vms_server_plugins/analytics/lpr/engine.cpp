/*
 * Decides which cameras get plate recognition and describes the engine to the host. isCompatible()
 * checks model and vendor, reads the connection data and then asks the camera for its plate
 * settings. For an accepted camera, doObtainDeviceAgent() creates a guarded agent. The manifest
 * joins the plate type, the capabilities and the settings model into one JSON text.
 */
#include "engine.h"

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

#include "analytics_plugin_lpr_ini.h"
#include "device_agent.h"

namespace nx::vms_server_plugins::analytics::lpr {

namespace {

// Limits how long one compatibility check waits for the camera.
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

// The local checks run first, so a camera of another model or vendor is sent no request.
bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    DeviceParam device;
    // A URL that cannot be read is refused before anything is sent: what was read of it may
    // be the user name of its user information.
    if (!checkProductModelAndVendor(deviceInfo) || !readDeviceParam(deviceInfo, device))
        return false;

    std::string answer;
    const int result = sendCameraRequest(device,
        "/cgi-bin/param.cgi?action=get&type=LprLinkParam", answer, kAbilityTimeoutSec);
    if (cameraRequestFailed(result, answer))
    {
        PLUGIN_LOG << "Host:" << device.host << " Not Support Object, urlResponse:" << answer;
        return false;
    }
    // An answer alone is not enough: "WhiteListOpen=0" makes the camera incompatible.
    return answer.find("WhiteListOpen=1") != std::string::npos;
}

void Engine::doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new GuardedDeviceAgent<DeviceAgent>(deviceInfo);
}

std::string Engine::getDeviceAgentSettingsModel() const
{
    // The model is a JSON object, which manifestString() inserts without quotes, so it must stay
    // valid JSON by itself.
    return R"json({"type": "Settings", "items": [{"type": "GroupBox", "items": [)json"
        R"json({"type": "CheckBox", "caption": "Send object attributes", "name": ")json"
        + kSendAttritubeTypeEnable + R"json(", "defaultValue": true}]}]})json";
}

std::string Engine::manifestString() const
{
    const std::string manifest =
        R"json({"typeLibrary": {"objectTypes": [{"id": ")json" + kObjectLprEventType
        + R"json(", "name": "LicensePlate", "icon": "nx.base.LicensePlate"}]}, )json"
        R"json("capabilities": ")json" + buildCapabilities() + R"json(", )json"
        R"json("streamTypeFilter": "compressedVideo | metadata", )json"
        R"json("deviceAgentSettingsModel": )json" + getDeviceAgentSettingsModel() + "}";
    PLUGIN_LOG << "=======>Engine::manifestString result :" << manifest;
    return manifest;
}

} // namespace nx::vms_server_plugins::analytics::lpr
