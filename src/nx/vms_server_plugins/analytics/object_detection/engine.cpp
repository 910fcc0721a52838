/*
 * Decides which cameras the object detection plugin accepts and describes the plugin to the server
 * in JSON. isCompatible() asks the camera over HTTP through checkAbility(), and an accepted camera
 * gets a guarded DeviceAgent. The manifest is joined from text pieces and embeds the settings
 * model, so each piece must leave valid JSON behind, commas included. The setting names used here
 * are the ones DeviceAgent looks up when settings arrive.
 */
#include "engine.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

#include "analytics_plugin_object_detection_ini.h"
#include "device_agent.h"
#include "plugin.h"

namespace nx::vms_server_plugins::analytics::object_detection {

namespace {

// The channel number is appended to the end, so cameraID must stay the last parameter.
const std::string kAbilityRequest =
    "/cgi-bin/param.cgi?action=get&type=AIMultiObjectDetectAbility&cameraID=";
constexpr int kAbilityTimeoutS = 2;

// One settings item, on by default and without a trailing comma: the caller adds separators.
// Caption and name are inserted unescaped, so they must not contain quotes or backslashes.
std::string checkBox(const std::string& caption, const std::string& name)
{
    return R"json({
                "type": "CheckBox",
                "caption": ")json" + caption + R"json(",
                "name": ")json" + name + R"json(",
                "defaultValue": true
            })json";
}

} // namespace

std::string buildCapabilities()
{
    return capabilitiesText(ini().deviceDependent);
}

// The empty string is valid here because the switch brings its own comma: leaving it out leaves
// none behind.
std::string buildAttritubes()
{
    return checkSupportObjectAttritube() ? kDeviceAttritube : std::string();
}

Engine::Engine(): nx::sdk::analytics::Engine(ini().enableOutput, "")
{
}

bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    // Checked first, so that no request goes to a camera of another make.
    if (!checkProductModelAndVendor(deviceInfo))
        return false;

    DeviceParam device;
    // An unreadable URL leaves no host: the request below fails and refuses the camera. What
    // was read of such a URL can be the user name of its user information (a password holding
    // "/" makes "user" the host), which must not reach the log line below.
    if (!readDeviceParam(deviceInfo, device))
        device.host.clear();

    std::string answer;
    const int result = sendCameraRequest(
        device, kAbilityRequest + std::to_string(device.channel), answer, kAbilityTimeoutS);
    // A failed request refuses the camera. Nothing is cached, so the next call asks again.
    if (cameraRequestFailed(result, answer))
    {
        PLUGIN_LOG << "Host:" << device.host << " Not Support AIMultiObjectDetect, urlResponse:"
            << answer;
        return false;
    }

    // One enabled kind is enough; the settings still offer all three.
    return answer.find("faceEnable=1") != std::string::npos
        || answer.find("fullBodyEnable=1") != std::string::npos
        || answer.find("vehicleEnable=1") != std::string::npos;
}

// The attribute switch, if present, comes first. The commas between the boxes are added here, and
// the last box has none.
std::string Engine::getDeviceAgentSettingsModel() const
{
    return R"json({
    "type": "Settings",
    "items": [
        {
            "type": "GroupBox",
            "items": [
            )json" + buildAttritubes()
        + checkBox("Person", kPersonObjectTypeEnable) + ",\n            "
        + checkBox("Face", kFaceObjectTypeEnable) + ",\n            "
        + checkBox("Vehicle", kVehicleObjectTypeEnable) + R"json(
            ]
        }
    ]
})json";
}

bool Engine::isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    return checkAbility(deviceInfo);
}

void Engine::doObtainDeviceAgent(
    nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new GuardedDeviceAgent<DeviceAgent>(deviceInfo);
}

std::string Engine::manifestString() const
{
    // The settings model goes in without quotes because it is a JSON object; capabilities is a
    // string and keeps its quotes even when empty.
    const std::string result = R"json({
    "typeLibrary": {
        "objectTypes": [
            {"id": ")json" + kObjectPersonEventType + R"json(", "name": "Person", "icon": "nx.base.person"},
            {"id": ")json" + kObjectFaceEventType + R"json(", "name": "Face", "icon": "nx.base.face"},
            {"id": ")json" + kObjectVehicleEventType + R"json(", "name": "Vehicle", "icon": "nx.base.vehicle"}
        ]
    },
    "capabilities": ")json" + buildCapabilities() + R"json(",
    "streamTypeFilter": "compressedVideo | metadata",
    "deviceAgentSettingsModel": )json" + getDeviceAgentSettingsModel() + R"json(
}
)json";
    PLUGIN_LOG << "=======>Engine::manifestString result :" << result;
    return result;
}

} // namespace nx::vms_server_plugins::analytics::object_detection
