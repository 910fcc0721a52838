#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/i_device_info.h>

#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>

#include "engine.h"
#include "intelligent_event_manager.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * One camera: reads its rules when created, keeps the host's settings pages and the camera's
 * rules in step, and turns the camera's rule notifications into host events.
 */
class DeviceAgent: public RuleDeviceAgent<Engine, intelligentEventSettingManager>
{
public:
    DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo);
    ~DeviceAgent() override;

    std::string manifestString() const override;
    bool pushCustomMetadataPacket(
        const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket) override;

    /**
     * The event packet of the document's first notification message, stamped with the given
     * time; null when no rule claims it. Reads exactly `dataSize` bytes of `data`.
     */
    nx::sdk::analytics::EventMetadataPacket* generateEventMetadataPacket(
        const char* data,
        int dataSize,
        int64_t timestampUs,
        std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
