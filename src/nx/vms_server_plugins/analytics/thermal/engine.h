#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/engine.h>

namespace nx::vms_server_plugins::analytics::thermal {

class thermalIntelligentEventSettingManager;

/**
 * Declares the seven temperature alarm event types, accepts the thermal cameras and creates
 * one device agent per camera.
 */
class Engine: public nx::sdk::analytics::Engine
{
public:
    Engine();

    /** Vendor and model check, then the camera's thermal ability ("IsThermal=true"). */
    bool checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const;

    /** The device agent settings model composed from the manager's pieces. */
    std::string getDeviceAgentSettingsModel(
        const thermalIntelligentEventSettingManager& manager) const;

protected:
    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override;
    void doObtainDeviceAgent(
        nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override;
    std::string manifestString() const override;
};

/** "deviceDependent" when the ini option says so, else empty. */
std::string buildCapabilities();

} // namespace nx::vms_server_plugins::analytics::thermal
