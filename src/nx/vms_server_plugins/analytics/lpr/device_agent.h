#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/object_metadata.h>
#include <nx/sdk/analytics/helpers/object_metadata_packet.h>
#include <nx/sdk/analytics/i_compressed_video_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/uuid.h>

namespace nx::vms_server_plugins::analytics::lpr {

/**
 * One camera's licence plates: each plate notification becomes one plate object with its
 * attributes and one best shot, stamped with the last video frame's timestamp.
 */
class DeviceAgent: public nx::sdk::analytics::ConsumingDeviceAgent
{
public:
    using BestShots = std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;
    using Objects = std::vector<nx::sdk::Ptr<nx::sdk::analytics::ObjectMetadata>>;

    explicit DeviceAgent(const nx::sdk::IDeviceInfo* deviceInfo);

    /**
     * The object packet of a metadata document (`size` bytes, not necessarily terminated);
     * null when the text is not usable. Best shots are appended to bestShots.
     */
    nx::sdk::Ptr<nx::sdk::analytics::IObjectMetadataPacket> generateObjectMetadataPacket(
        const char* text, int size, int64_t timestampUs, BestShots& bestShots);

    /** No object or one plate object of a notification, with at most one best shot. */
    Objects parseEventAnalyticsPacket(int channel,
        tinyxml2::XMLElement* notificationMessage,
        bool attachAttributes,
        int64_t timestampUs,
        BestShots& bestShots);

protected:
    void doSetNeededMetadataTypes(nx::sdk::Result<void>* outValue,
        const nx::sdk::analytics::IMetadataTypes* neededMetadataTypes) override;
    std::string manifestString() const override;
    bool pushCompressedVideoFrame(
        const nx::sdk::analytics::ICompressedVideoPacket* videoFrame) override;
    bool pushCustomMetadataPacket(
        const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket) override;
    nx::sdk::Result<const nx::sdk::ISettingsResponse*> settingsReceived() override;

private:
    /** Track id of the latest plate; every plate gets a track id of its own. */
    nx::sdk::Uuid m_trackId;
    std::mutex m_mutex;
    int m_channel = 1;
    /** 0 until the first video frame; written and read on different host threads. */
    std::atomic<int64_t> m_lastVideoFrameTimestampUs{0};
};

} // namespace nx::vms_server_plugins::analytics::lpr
