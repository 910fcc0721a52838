#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/engine.h>
#include <nx/sdk/analytics/helpers/plugin.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

class intelligentEventSettingManager;

/**
 * Declares the rules' event types, accepts the cameras that answer the device-information
 * request and creates one device agent per camera.
 */
class Engine: public nx::sdk::analytics::Engine
{
public:
    explicit Engine(nx::sdk::analytics::Plugin* plugin);

    /** Vendor and model check, then one device-information request to the camera. */
    bool checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const;

    /** The device agent settings model: report switches of the rules, then their sections. */
    std::string getDeviceAgentSettingsModel(const intelligentEventSettingManager& manager) const;

protected:
    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override;
    void doObtainDeviceAgent(
        nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override;
    std::string manifestString() const override;

private:
    void obtainServerSdkVersion();
    void obtainPluginHomeDir();

private:
    nx::sdk::analytics::Plugin* const m_plugin;
    std::string m_pluginHomeDir;
};

/** "deviceDependent" when the ini option says so, else empty. */
std::string buildCapabilities();

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
