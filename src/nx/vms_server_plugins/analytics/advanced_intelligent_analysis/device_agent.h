#pragma once

#include <cstdint>
#include <string>

#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/i_device_info.h>

#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>

#include "advanced_intelligent_event_manager.h"
#include "engine.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

/**
 * One camera: reads its three fire and smoke rules when created, keeps the host's settings
 * pages and the camera's rules in step, and turns the rules' notifications into host events.
 */
class DeviceAgent: public RuleDeviceAgent<Engine, advancedIntelligentEventSettingManager>
{
public:
    DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo);
    ~DeviceAgent() override;

    std::string manifestString() const override;
    bool pushCustomMetadataPacket(
        const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket) override;

    /**
     * The event packet of the document's first notification message, stamped with the given
     * time; null when no rule claims it. Reads exactly `size` bytes of `text`.
     */
    nx::sdk::analytics::EventMetadataPacket* generateEventMetadataPacket(
        const char* text, int size, int64_t timestampUs);
};

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
