#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/engine.h>

namespace nx::vms_server_plugins::analytics::lpr {

/** The one object type of this plugin. */
static const std::string kObjectLprEventType = "Torvik.LicensePlate";

/** "deviceDependent" when the ini option asks for it, else empty. */
std::string buildCapabilities();

class Engine: public nx::sdk::analytics::Engine
{
public:
    Engine();

    /** Whether the camera is ours and has plate recognition with its white list open. */
    bool checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const;

    std::string getDeviceAgentSettingsModel() const;

protected:
    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override;
    void doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override;
    std::string manifestString() const override;
};

} // namespace nx::vms_server_plugins::analytics::lpr
