#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <tinyxml2.h>

#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/i_device_info.h>

#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>

#include "engine.h"
#include "thermal_intelligent_event_manager.h"

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * One thermal camera: reads its pages when created, keeps the host's settings and the camera
 * in step, and turns the camera's temperature alarm notifications into host events.
 */
class DeviceAgent: public RuleDeviceAgent<Engine, thermalIntelligentEventSettingManager>
{
public:
    DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo);
    ~DeviceAgent() override;

    std::string manifestString() const override;
    bool pushCustomMetadataPacket(
        const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket) override;
    /** A settings delivery that also sets the four alarm gates from the host's switches. */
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
    // Read by the metadata road without the lock; written under it.
    std::atomic<bool> temperDiffTypeEnable{true};
    std::atomic<bool> thresholdAlarmTypeEnable{true};
    std::atomic<bool> sectionAlarmTypeEnable{true};
    std::atomic<bool> temperRiseTypeEnable{true};
};

} // namespace nx::vms_server_plugins::analytics::thermal
