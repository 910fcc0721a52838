#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nx/sdk/analytics/consuming_device_agent.h>
#include <nx/sdk/analytics/metadata.h>
#include <nx/sdk/settings_response.h>

#include "engine.h"
#include "intelligent_event_manager.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * One camera: reads its rules when created, keeps the host's settings pages and the camera's
 * rules in step, and turns the camera's rule notifications into host events.
 */
class DeviceAgent: public nx::sdk::analytics::ConsumingDeviceAgent
{
public:
    DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo);
    ~DeviceAgent() override;

    void getPluginSideSettings(
        nx::sdk::Result<const nx::sdk::ISettingsResponse*>* outResult) const override;
    void doSetNeededMetadataTypes(
        nx::sdk::Result<void>* outValue,
        const nx::sdk::analytics::IMetadataTypes* neededMetadataTypes) override;
    void doGetSettingsOnActiveSettingChange(
        nx::sdk::Result<const nx::sdk::IActiveSettingChangedResponse*>* outResult,
        const nx::sdk::IActiveSettingChangedAction* action) override;
    std::string manifestString() const override;
    bool pushCustomMetadataPacket(
        const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket) override;
    nx::sdk::Result<const nx::sdk::ISettingsResponse*> settingsReceived() override;

    /**
     * The event packet of the document's first notification message, stamped with the given
     * time; null when no rule claims it. Reads exactly `dataSize` bytes of `data`.
     */
    nx::sdk::analytics::EventMetadataPacket* generateEventMetadataPacket(
        const char* data,
        int dataSize,
        int64_t timestampUs,
        std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);

private:
    struct DeviceAgentSettings
    {
        bool firstSettings = true;
    };

    /** The settings model for the host, as the JSON writer puts it. Call under m_mutex. */
    std::string settingsModel() const;

private:
    Engine* const m_engine;
    DeviceAgentSettings m_settings;
    intelligentEventSettingManager m_manager;

    /**
     * The host may deliver settings, ask for plugin-side settings and report active-setting
     * changes on different threads; these all touch the builders' parameters, so they take
     * turns. The metadata road does not lock: it reads only the builders' atomic flags and
     * their fixed connection data.
     */
    mutable std::mutex m_mutex;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
