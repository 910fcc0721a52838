#include "engine.h"

#include <nx/kit/debug.h>
#include <nx/kit/utils.h>
#include <nx/sdk/plugin.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>

#include "analytics_plugin_intelligent_ini.h"
#include "device_agent.h"
#include "intelligent_event_manager.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kDeviceInfoPath = "/cgi-bin/param.cgi?action=get&type=deviceInfo";
constexpr int kDeviceInfoTimeoutS = 2;

// Fixed whatever the camera offers, in the order of the settings manager's builders.
const std::vector<ManifestEventType> kEventTypes = {
    {kIntrusionEventType, "Instrusion"},
    {kLineCrossingEventType, "Single Line Crossing"},
    {kDoubleCrossingEventType, "Double Line Crossing"},
    {kMultiLoiteringEventType, "Multi-Loitering"},
    {kRetrogradeventType, "Retrograde"},
    {kPeopleCountEventType, "People Counting"},
    {kEnterAreaEventType, "Enter Area"},
    {kLeaveAreaEventType, "Leave Area"},
    {kSmartMotionEventType, "Smart Motion"},
    {kNopParkingEventType, "Illegal Parking"},
    {kFallEventType, "Fall Detection"},
    {kFightEventType, "Fight Detection"},
    {kRunningEventType, "Running Detection"},
    {kQuelenEventType, "Area People Limit"},
    {kPerimeterEventType, "Perimeter Detect"},
};

const char* text(const char* value)
{
    return value ? value : "";
}

nx::sdk::Ptr<nx::sdk::IUtilityProvider> hostUtilityProvider(nx::sdk::analytics::Plugin* plugin)
{
    if (!plugin)
        return nx::sdk::Ptr<nx::sdk::IUtilityProvider>();
    return plugin->utilityProvider();
}

} // namespace

std::string buildCapabilities()
{
    return capabilitiesText(ini().deviceDependent);
}

Engine::Engine(nx::sdk::analytics::Plugin* plugin):
    nx::sdk::analytics::Engine(ini().enableOutput, ""),
    m_plugin(plugin)
{
    obtainServerSdkVersion();
    obtainPluginHomeDir();
}

bool Engine::isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    return checkAbility(deviceInfo);
}

void Engine::doObtainDeviceAgent(
    nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new DeviceAgent(this, deviceInfo);
}

std::string Engine::manifestString() const
{
    // A manager that has asked no camera offers every rule with its default limits.
    const intelligentEventSettingManager manager;
    const std::string manifest = ruleEngineManifest(manifestEventTypes(kEventTypes),
        buildCapabilities(), getDeviceAgentSettingsModel(manager));
    NX_PRINT << "=======>Engine::manifestString result :" << manifest;
    return manifest;
}

bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    DeviceParam device;
    if (!checkProductModelAndVendor(deviceInfo) || !readDeviceParam(deviceInfo, device))
        return false;

    std::string answer;
    const int result = sendCameraRequest(device, kDeviceInfoPath, answer, kDeviceInfoTimeoutS);
    if (cameraRequestFailed(result, answer))
    {
        NX_PRINT << "Host:" << device.host << " Not Support Intell, urlResponse:" << answer;
        return false;
    }
    return true;
}

std::string Engine::getDeviceAgentSettingsModel(const intelligentEventSettingManager& manager) const
{
    return ruleSettingsModel(
        "Report Event Type", manager.getSupportModel(), manager.getDefaultModel());
}

void Engine::obtainServerSdkVersion()
{
    const auto utilityProvider = hostUtilityProvider(m_plugin);
    if (!NX_KIT_ASSERT(utilityProvider))
        return;
    NX_PRINT << "SDK version built into the Server: "
        << nx::kit::utils::toString(utilityProvider->serverSdkVersion());
}

void Engine::obtainPluginHomeDir()
{
    const auto utilityProvider = hostUtilityProvider(m_plugin);
    if (!NX_KIT_ASSERT(utilityProvider))
        return;
    m_pluginHomeDir = text(utilityProvider->homeDir());
    if (m_pluginHomeDir.empty())
        NX_PRINT << "Plugin home dir: absent";
    else
        NX_PRINT << "Plugin home dir: " << nx::kit::utils::toString(m_pluginHomeDir);
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
