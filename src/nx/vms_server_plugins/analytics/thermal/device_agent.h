#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <tinyxml2.h>

#include <nx/sdk/analytics/consuming_device_agent.h>
#include <nx/sdk/analytics/metadata.h>
#include <nx/sdk/settings_response.h>

#include "engine.h"
#include "thermal_intelligent_event_manager.h"

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * One thermal camera: reads its pages when created, keeps the host's settings and the camera
 * in step, and turns the camera's temperature alarm notifications into host events.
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
     * The event packet of the document's first notification, stamped with the given time;
     * null when it gives no event. Reads exactly `size` bytes of `data`.
     */
    nx::sdk::analytics::EventMetadataPacket* generateEventMetadataPacket(
        const char* data, int size, int64_t timestampUs) const;

    /** The event of one notification message; null when it gives none. */
    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage) const;

    /** Event index of an alarm topic whose gate is on (0 to 7, never 4); else -1. */
    int getEventTypeByTopic(const char* topic) const;

private:
    struct DeviceAgentSettings
    {
        bool firstSettings = true;
    };

    /** The settings model for the host, as the JSON writer puts it. Call under m_mutex. */
    std::string settingsModel() const;

private:
    Engine* const engine;

    // Read by the metadata road without the lock; written under it.
    std::atomic<bool> temperDiffTypeEnable{true};
    std::atomic<bool> thresholdAlarmTypeEnable{true};
    std::atomic<bool> sectionAlarmTypeEnable{true};
    std::atomic<bool> temperRiseTypeEnable{true};

    DeviceAgentSettings settings;
    thermalIntelligentEventSettingManager manager;

    /**
     * Settings deliveries, plugin-side settings and active-setting changes may come on
     * different threads; they all use the pages, so they take turns.
     */
    mutable std::mutex m_mutex;
};

} // namespace nx::vms_server_plugins::analytics::thermal
