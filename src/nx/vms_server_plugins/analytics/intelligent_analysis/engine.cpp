/*
 * Answers the host's questions about the plugin as a whole: what its manifest says and whether a
 * given camera can be served. The manifest joins a fixed event-type table with the settings model
 * of a rule manager that is created for that one call. A camera is accepted once it passes a model
 * and vendor check, its connection parameters can be read and it answers one request. On
 * construction the engine also asks the host's utility provider for the server's SDK version and
 * the plugin's home directory, and carries on without them if there is no provider.
 */
#include "engine.h"

#include <nx/kit/utils.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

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

// A null plugin yields a null pointer, so callers need only one test for both a missing plugin and
// a missing provider.
nx::sdk::Ptr<nx::sdk::IUtilityProvider> hostUtilityProvider(nx::sdk::analytics::Plugin* plugin)
{
    if (!plugin)
        return nx::sdk::Ptr<nx::sdk::IUtilityProvider>();
    return plugin->utilityProvider();
}

/**
 * Says, as the platform's assertion check words it, that the host gave no utility provider.
 * The check itself is not used: outside release builds it ends the process, and a host
 * without a provider must not take the server down.
 */
bool utilityProviderPresent(
    const nx::sdk::Ptr<nx::sdk::IUtilityProvider>& utilityProvider, int line)
{
    if (utilityProvider)
        return true;
    // The line number is passed in by the caller, because __LINE__ used here would give this same
    // place for both callers.
    PLUGIN_LOG << "\n>>> ASSERTION FAILED: " << __FILE__ << ":" << line << " (utilityProvider) ";
    return false;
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
    // Both calls read m_plugin, so they must stay in the body, after the initializer list has set
    // it.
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
    *outResult = new GuardedDeviceAgent<DeviceAgent>(this, deviceInfo);
}

std::string Engine::manifestString() const
{
    // A manager that has asked no camera offers every rule with its default limits.
    const intelligentEventSettingManager manager;
    const std::string manifest = ruleEngineManifest(manifestEventTypes(kEventTypes),
        buildCapabilities(), getDeviceAgentSettingsModel(manager));
    PLUGIN_LOG << "=======>Engine::manifestString result :" << manifest;
    return manifest;
}

bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    // The tests short-circuit in this order, so a device that fails the model and vendor check is
    // never sent a request.
    DeviceParam device;
    if (!checkProductModelAndVendor(deviceInfo) || !readDeviceParam(deviceInfo, device))
        return false;

    std::string answer;
    const int result = sendCameraRequest(device, kDeviceInfoPath, answer, kDeviceInfoTimeoutS);
    if (cameraRequestFailed(result, answer))
    {
        // The answer's text is logged only on rejection; on success its content is not used any
        // further here.
        PLUGIN_LOG << "Host:" << device.host << " Not Support Intell, urlResponse:" << answer;
        return false;
    }
    return true;
}

std::string Engine::getDeviceAgentSettingsModel(const intelligentEventSettingManager& manager) const
{
    // The model reflects whatever state the given manager holds, which is why manifestString()
    // passes a fresh one to get the default limits.
    return ruleSettingsModel(
        "Report Event Type", manager.getSupportModel(), manager.getDefaultModel());
}

// The version is only logged, never stored, so each early return costs nothing but a log line.
void Engine::obtainServerSdkVersion()
{
    const auto utilityProvider = hostUtilityProvider(m_plugin);
    if (!utilityProviderPresent(utilityProvider, __LINE__))
        return;
    // The version getter came with the provider's second link: an older host lacks it.
    const auto versioned = utilityProvider->queryInterface<nx::sdk::IUtilityProvider1>();
    if (!versioned)
    {
        PLUGIN_LOG << "SDK version built into the Server: unknown";
        return;
    }
    PLUGIN_LOG << "SDK version built into the Server: "
        << nx::kit::utils::toString(versioned->serverSdkVersion());
}

void Engine::obtainPluginHomeDir()
{
    const auto utilityProvider = hostUtilityProvider(m_plugin);
    if (!utilityProviderPresent(utilityProvider, __LINE__))
        return;
    // The member stays empty when there is no provider and also when the host reports no
    // directory, so an empty value has to be read as "not known".
    m_pluginHomeDir = utilityProvider->homeDir();
    if (m_pluginHomeDir.empty())
        PLUGIN_LOG << "Plugin home dir: absent";
    else
        PLUGIN_LOG << "Plugin home dir: " << nx::kit::utils::toString(m_pluginHomeDir);
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
