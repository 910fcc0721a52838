/*
 * Carries the best shot of an object track: the track id, time and box, plus an image given as a
 * URL or as raw bytes with a format. The constructor or setters fill it, and the host reads it
 * through IObjectTrackBestShotPacket. Image setters are independent: setting a URL does not clear
 * the bytes, nor the other way round. Returned pointers lead into members, so they last only until
 * the matching setter runs.
 */
#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>

namespace nx::sdk::analytics {

// Flags, image and attributes have no parameter here; they start at their defaults and need the
// setters.
ObjectTrackBestShotPacket::ObjectTrackBestShotPacket(
    Uuid trackId, int64_t timestampUs, Rect boundingBox)
    :
    m_trackId(trackId), m_timestampUs(timestampUs), m_boundingBox(boundingBox)
{
}

int64_t ObjectTrackBestShotPacket::timestampUs() const
{
    return m_timestampUs;
}

IDataPacket::Flags ObjectTrackBestShotPacket::flags() const
{
    return m_flags;
}

void ObjectTrackBestShotPacket::getTrackId(Uuid* outValue) const
{
    *outValue = m_trackId;
}

void ObjectTrackBestShotPacket::getBoundingBox(Rect* outValue) const
{
    *outValue = m_boundingBox;
}

const char* ObjectTrackBestShotPacket::imageUrl() const
{
    return m_imageUrl.c_str();
}

const char* ObjectTrackBestShotPacket::imageData() const
{
    // The bytes have no terminating zero and may contain zeros, so they must be read with
    // imageDataSize(), not as a C string.
    return m_imageData.data();
}

int ObjectTrackBestShotPacket::imageDataSize() const
{
    // The interface counts in int, so the image must stay within INT_MAX bytes.
    return (int) m_imageData.size();
}

const char* ObjectTrackBestShotPacket::imageDataFormat() const
{
    return m_imageDataFormat.c_str();
}

const IAttribute* ObjectTrackBestShotPacket::getAttribute(int index) const
{
    if (index < 0 || index >= (int) m_attributes.size())
        return nullptr;
    // The reference added here is the caller's to release.
    return shareToPtr(m_attributes[(size_t) index]).releasePtr();
}

int ObjectTrackBestShotPacket::attributeCount() const
{
    return (int) m_attributes.size();
}

void ObjectTrackBestShotPacket::setTrackId(const Uuid& trackId)
{
    m_trackId = trackId;
}

void ObjectTrackBestShotPacket::setFlags(Flags flags)
{
    m_flags = flags;
}

void ObjectTrackBestShotPacket::setTimestampUs(int64_t timestampUs)
{
    m_timestampUs = timestampUs;
}

void ObjectTrackBestShotPacket::setBoundingBox(const Rect& boundingBox)
{
    m_boundingBox = boundingBox;
}

void ObjectTrackBestShotPacket::setImageUrl(std::string imageUrl)
{
    m_imageUrl = std::move(imageUrl);
}

void ObjectTrackBestShotPacket::setImageData(std::vector<char> imageData)
{
    // Replaces the former bytes, which ends the validity of pointers taken from imageData(). The
    // format is left alone and must be set to match.
    m_imageData = std::move(imageData);
}

void ObjectTrackBestShotPacket::setImageDataFormat(std::string imageDataFormat)
{
    m_imageDataFormat = std::move(imageDataFormat);
}

// Replaces format and bytes in one call, so that neither is left over from an earlier image. Both
// come by value and are moved, so a caller that passes temporaries avoids copying the image.
void ObjectTrackBestShotPacket::setImage(std::string imageDataFormat, std::vector<char> imageData)
{
    m_imageDataFormat = std::move(imageDataFormat);
    m_imageData = std::move(imageData);
}

void ObjectTrackBestShotPacket::addAttribute(Ptr<Attribute> attribute)
{
    // A null item would crash the host that reads it.
    if (attribute)
        m_attributes.push_back(std::move(attribute));
}

void ObjectTrackBestShotPacket::addAttributes(const std::vector<Ptr<Attribute>>& attributes)
{
    // Null entries are skipped one at a time; the rest are added in their order.
    for (const auto& attribute: attributes)
        addAttribute(attribute);
}

} // namespace nx::sdk::analytics
