#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/engine.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

class advancedIntelligentEventSettingManager;

/**
 * Declares the three fire and smoke event types, accepts the cameras that report a fire
 * analysis ability and creates one device agent per camera.
 */
class Engine: public nx::sdk::analytics::Engine
{
public:
    Engine();

    /** Vendor and model check, then one "getSupportIntelligences" request to the camera. */
    bool checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const;

    /** The device agent settings model: the rules' report switches, then their sections. */
    std::string getDeviceAgentSettingsModel(
        const advancedIntelligentEventSettingManager& manager) const;

protected:
    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override;
    void doObtainDeviceAgent(
        nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override;
    std::string manifestString() const override;
};

/** "deviceDependent" when the ini option says so, else empty. */
std::string buildCapabilities();

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
