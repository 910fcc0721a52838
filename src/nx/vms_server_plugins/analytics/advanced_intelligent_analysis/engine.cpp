/*
 * Decides which cameras get fire and smoke analysis and describes the plugin to the host. The
 * compatibility check runs from cheap to costly: vendor and model, then the channel read from the
 * device URL, and only then one request to the camera. A camera that passes gets a device agent
 * wrapped in a guard. The manifest takes its settings model from the same function that accepts
 * any manager, so an unasked manager supplies the defaults there.
 */
#include "engine.h"

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>

#include "advanced_intelligent_event_manager.h"
#include "analytics_plugin_advanced_intelligent_ini.h"
#include "device_agent.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

namespace {

const std::string kSupportIntelligencesPath =
    "/cgi-bin/param.cgi?action=get&type=getSupportIntelligences&cameraID=";
constexpr int kAbilityTimeoutS = 2;

/** Any of these in the answer: the camera runs one of the fire analyses. */
const char* const kFireAnalyses[] = {
    "intelligenceAnalyse=28", "intelligenceAnalyse=29", "intelligenceAnalyse=30"};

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
    // A manager that has asked no camera offers every rule with its default limits.
    const advancedIntelligentEventSettingManager manager;
    return ruleEngineManifest(
        manifestEventTypes({
            {kSmokerAdvancedEventType, "Smoker Detection"},
            {kSmokeFlameAdvancedEventType, "Smoke and Flame Detection"},
            {kFireSpotAdvancedEventType, "Fire Spot Detection"},
        }),
        buildCapabilities(),
        getDeviceAgentSettingsModel(manager));
}

bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    if (!checkProductModelAndVendor(deviceInfo))
        return false;

    // Channel 0 is no camera channel: refused before anything is asked.
    DeviceParam device;
    // A device without a URL leaves the channel untouched, so this zero is what makes the check
    // below refuse it. A URL that ends in "?channel=0" is refused by the same check.
    device.channel = 0;
    readDeviceParam(deviceInfo, device);
    if (device.channel == 0)
        return false;

    std::string answer;
    const int result = sendCameraRequest(device,
        kSupportIntelligencesPath + std::to_string(device.channel), answer, kAbilityTimeoutS);
    // A request can go through and still be turned down: a zero result with a refusal text in the
    // answer counts as a failure too.
    if (cameraRequestFailed(result, answer))
    {
        PLUGIN_LOG << "Host:" << device.host << " Not Support Advanced Intelligent, urlResponse:"
            << answer;
        return false;
    }
    for (const char* analysis: kFireAnalyses)
    {
        // The answer is searched as plain text, so one of the three values is enough, wherever it
        // stands and whatever surrounds it.
        if (answer.find(analysis) != std::string::npos)
            return true;
    }
    return false;
}

std::string Engine::getDeviceAgentSettingsModel(
    const advancedIntelligentEventSettingManager& manager) const
{
    return ruleSettingsModel(
        "Notify Event Type", manager.getSupportModel(), manager.getDefaultModel());
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
