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
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::object_detection {

using BestShotList = std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;
using ObjectList = std::vector<nx::sdk::Ptr<nx::sdk::analytics::ObjectMetadata>>;

/**
 * Turns one camera's video analytics frames (and, with object attributes, its object
 * notifications) into tracked objects with best shots, stamped with the last video frame's
 * timestamp. Asks the camera nothing.
 */
class DeviceAgent: public nx::sdk::analytics::ConsumingDeviceAgent
{
public:
    explicit DeviceAgent(const nx::sdk::IDeviceInfo* deviceInfo);

    /** The object packet made of one metadata text; null when there is nothing to send. */
    nx::sdk::Ptr<nx::sdk::analytics::IMetadataPacket> generateObjectMetadataPacket(
        const char* text, int size, int64_t timestampUs, BestShotList& bestShots);

    /** The objects of one Frame element, with one best shot each appended to bestShots. */
    ObjectList parseVideoAnalyticsPacket(
        tinyxml2::XMLElement* frame, int64_t timestampUs, BestShotList& bestShots);

    /** At most one object, with exactly one best shot, from an object notification message. */
    ObjectList parseEventAnalyticsPacket(
        int channel,
        int64_t timestampUs,
        tinyxml2::XMLElement* notificationMessage,
        BestShotList& bestShots);

    /** The object type id of a camera class; empty when it is not reported. */
    std::string getObjectType(const char* classText, bool vehicleFallback) const;

protected:
    void doSetNeededMetadataTypes(
        nx::sdk::Result<void>* outValue,
        const nx::sdk::analytics::IMetadataTypes* neededMetadataTypes) override;
    std::string manifestString() const override;
    bool pushCompressedVideoFrame(
        const nx::sdk::analytics::ICompressedVideoPacket* videoFrame) override;
    bool pushCustomMetadataPacket(
        const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket) override;
    nx::sdk::Result<const nx::sdk::ISettingsResponse*> settingsReceived() override;

private:
    std::mutex m_mutex;
    int m_channel = 1;
    bool m_supportObjectAttribute = false;
    bool m_objectAttributeEnabled = false;
    bool m_personEnabled = true;
    bool m_faceEnabled = true;
    bool m_vehicleEnabled = true;
    std::atomic<int64_t> m_lastVideoFrameTimestampUs{0};
    int64_t m_lastObjectTimestampUs = 0;
    UUIdMapper m_uuidMapper;
};

} // namespace nx::vms_server_plugins::analytics::object_detection
