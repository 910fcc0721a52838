#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/ptr.h>

#include "engine.h"
#include "general_event_setting_manager.h"

namespace nx::vms_server_plugins::analytics::event {

/**
 * One camera's lamp buttons. Its state is written only while it is constructed, so host
 * threads may call it concurrently afterwards without a lock.
 */
class DeviceAgent: public nx::sdk::analytics::ConsumingDeviceAgent
{
public:
    /** Asks the camera which lamps it has. */
    DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo);

protected:
    void getPluginSideSettings(
        nx::sdk::Result<const nx::sdk::ISettingsResponse*>* outResult) const override;
    void doSetNeededMetadataTypes(nx::sdk::Result<void>* outValue,
        const nx::sdk::analytics::IMetadataTypes* neededMetadataTypes) override;
    void doGetSettingsOnActiveSettingChange(
        nx::sdk::Result<const nx::sdk::IActiveSettingChangedResponse*>* outResult,
        const nx::sdk::IActiveSettingChangedAction* action) override;
    std::string manifestString() const override;

private:
    /**
     * Held, so that the engine outlives its agents in whatever order the host releases them; the
     * engine holds no agent.
     */
    const nx::sdk::Ptr<Engine> m_engine;
    generalEventSettingManager m_manager;
};

} // namespace nx::vms_server_plugins::analytics::event
