#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/engine.h>

#include "general_event_setting_manager.h"

namespace nx::vms_server_plugins::analytics::event {

/** "deviceDependent" when the ini option asks for it, else empty. */
std::string buildCapabilities();

class Engine: public nx::sdk::analytics::Engine
{
public:
    Engine();

    /** Whether the camera is ours and has a white LED or red-and-blue lamps. */
    bool checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const;

    /** The "Manual Control" page with the lamp groups the manager reports. */
    std::string getDeviceAgentSettingsModel(const generalEventSettingManager& manager) const;

protected:
    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override;
    void doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override;
    std::string manifestString() const override;
};

} // namespace nx::vms_server_plugins::analytics::event
