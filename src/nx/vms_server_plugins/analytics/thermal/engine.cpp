/*
 * Decides whether a device is a thermal camera, creates the agent that serves an accepted one, and
 * composes the JSON texts the host shows and obeys. A device must pass the vendor and model check
 * and then confirm its thermal ability over HTTP. The manifest and the settings model come from
 * the same pieces: a settings manager supplies the page sections, and the alarm gate table in this
 * file adds the check boxes that switch alarm kinds on and off.
 */
#include "engine.h"

#include <vector>

#include <nx/kit/utils.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>

#include "analytics_plugin_thermal_ini.h"
#include "device_agent.h"
#include "event_descriptor.h"
#include "thermal_intelligent_event_manager.h"

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

const std::string kThermalAbilityPath =
    "/cgi-bin/param.cgi?action=get&type=thermalAbility&cameraID=";
constexpr int kThermalAbilityTimeoutS = 1;
// Matched as a plain, case-sensitive substring anywhere in the answer, so the camera's other lines
// and their order do not matter.
constexpr std::string_view kIsThermal = "IsThermal=true";

// The section warning is never raised, so it is not declared.
const std::vector<ManifestEventType> kEventTypes = {
    {kTheralDiffWarnEventType, "Temperature Diff Warning"},
    {kTheralDiffEventType, "Temperature Diff Alarm"},
    {kTheralThresholdWarnEventType, "Threshold Warning"},
    {kTheralThresholdEventType, "Threshold Alarm"},
    {kTheralSectionEventType, "Section Alarm"},
    {kTheralRiseWarnEventType, "Temperature Rise Warning"},
    {kTheralRiseEventType, "Temperature Rise Alarm"},
};

// Ties a gate's setting id to the caption of its check box. The id is held by reference, so a
// named string used here has to outlive the table.
struct AlarmGate
{
    const std::string& id;
    const char* caption;
};

// The device agent sends the events of an alarm kind only while its gate is on.
const AlarmGate kAlarmGates[] = {
    {kTemperDiffThermalTypeEnable, "Temperature Diff Alarm and Warning"},
    {kThreshouldAlarmThermalTypeEnable, "Threshold Alarm and Warning"},
    {kSectionAlarmThermalTypeEnable, "Section Alarm"},
    {kTemperRiseThermalTypeEnable, "Temperature Rise Alarm and Warning"},
};

// Array elements for the four gates, without the enclosing brackets. The default of true matches
// the agent's gate flags, which also start on; change both together, or the host shows a state the
// agent does not have.
std::string alarmGateItems()
{
    using nx::kit::utils::toString;
    std::string result;
    for (const auto& gate: kAlarmGates)
    {
        // The separator goes before each item but the first, so the list ends without a comma,
        // which JSON would reject.
        if (!result.empty())
            result += ",\n";
        // No quotes are written around the caption and the name because toString adds them and
        // escapes the content.
        result += "                {\"type\": \"CheckBox\", \"caption\": " + toString(gate.caption)
            + ", \"name\": " + toString(gate.id) + ", \"defaultValue\": true}";
    }
    return result;
}

// Wraps ready-made array elements in a settings section. The content must already be comma-joined
// with no comma at its end; empty content gives an empty array.
std::string section(const char* caption, const std::string& content)
{
    return "        {\"type\": \"Section\", \"caption\": " + nx::kit::utils::toString(caption)
        + ", \"sections\": [\n" + content + "\n        ]}";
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

void Engine::doObtainDeviceAgent(
    nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new GuardedDeviceAgent<DeviceAgent>(this, deviceInfo);
}

std::string Engine::manifestString() const
{
    // A manager that has asked no camera offers every page with its defaults.
    const thermalIntelligentEventSettingManager manager;
    return ruleEngineManifest(manifestEventTypes(kEventTypes), buildCapabilities(),
        getDeviceAgentSettingsModel(manager));
}

// The vendor and model check comes first, so a device that fails it is never sent the request
// below.
bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    if (!checkProductModelAndVendor(deviceInfo))
        return false;

    // A URL that does not parse leaves no host, and the request below fails.
    DeviceParam device;
    readDeviceParam(deviceInfo, device);

    std::string answer;
    // The channel number ends the path, so channel 2 asks with "cameraID=2". A result of 0 means
    // the request succeeded.
    const int result = sendCameraRequest(device,
        kThermalAbilityPath + std::to_string(device.channel), answer, kThermalAbilityTimeoutS);
    if (result == 0 && answer.find(kIsThermal) != std::string::npos)
        return true;

    // Reached both when the request fails and when the answer lacks the flag, so a camera that
    // cannot be reached during this check is refused like one without thermal ability.
    PLUGIN_LOG << "Host:" << device.host << "Not Support Thermal, urlResponse:" << answer;
    return false;
}

std::string Engine::getDeviceAgentSettingsModel(
    const thermalIntelligentEventSettingManager& manager) const
{
    // The pieces are JSON array elements joined by the manager without a trailing comma.
    return "{\n"
        "    \"type\": \"Settings\",\n"
        "    \"items\": [\n"
        "        {\"type\": \"GroupBox\", \"caption\": \"Report Event Type\", \"items\": [\n"
        + manager.getSupportModel() + "\n"
        "        ]},\n"
        "        {\"type\": \"GroupBox\", \"caption\": \"Temperature Alarm Events\", \"items\": [\n"
        + alarmGateItems() + "\n"
        "        ]}\n"
        "    ],\n"
        "    \"sections\": [\n"
        + section("Settings", manager.getDefaultBaseSettingsModel()) + ",\n"
        + section("Temperature Alarm", manager.getDefaultTemperatureAlarmModel()) + ",\n"
        + section("Schedule Linkage", manager.getDefaultModel()) + ",\n"
        + section("Led Control Param", manager.getDefaultLedControlModel()) + "\n"
        "    ]\n"
        "}";
}

} // namespace nx::vms_server_plugins::analytics::thermal
