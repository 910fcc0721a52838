#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/engine.h>

namespace nx::vms_server_plugins::analytics::object_detection {

/** The attribute switch of the settings model; ends in a comma so that items can follow it. */
static const std::string kDeviceAttritube = R"json({
                "type": "CheckBox",
                "caption": "Send object attributes",
                "name": "ai.attribute.enable",
                "defaultValue": false
            },)json";

/** "deviceDependent" when the ini option asks for it, else empty. */
std::string buildCapabilities();

/** The attribute switch when this build supports object attributes, else empty. */
std::string buildAttritubes();

class Engine: public nx::sdk::analytics::Engine
{
public:
    Engine();

    /** Whether the camera is ours and its multi-object detection is switched on. */
    bool checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const;

    std::string getDeviceAgentSettingsModel() const;

protected:
    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override;
    void doObtainDeviceAgent(
        nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override;
    std::string manifestString() const override;
};

} // namespace nx::vms_server_plugins::analytics::object_detection
