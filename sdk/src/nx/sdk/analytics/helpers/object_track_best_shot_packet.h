/*
 * Declares a packet that links one image and one box to an object track at a given time. All
 * constructor parameters have defaults, so it can be built empty and completed by setters before
 * it is handed over.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/analytics/rect.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

class ObjectTrackBestShotPacket: public RefCountable<IObjectTrackBestShotPacket>
{
public:
    ObjectTrackBestShotPacket(
        Uuid trackId = Uuid(), int64_t timestampUs = -1, Rect boundingBox = Rect());

    virtual int64_t timestampUs() const override;
    virtual Flags flags() const override;

    /** Never null. */
    virtual const char* imageUrl() const override;

    /** Null when there is no image data. */
    virtual const char* imageData() const override;
    // Zero until image bytes are set, even if an image URL is present.
    virtual int imageDataSize() const override;

    /** Never null. */
    virtual const char* imageDataFormat() const override;

    virtual int attributeCount() const override;

    void setTrackId(const Uuid& trackId);
    // The flags are replaced as a whole, not combined with the former ones.
    void setFlags(Flags flags);
    void setTimestampUs(int64_t timestampUs);
    void setBoundingBox(const Rect& boundingBox);
    void setImageUrl(std::string imageUrl);
    void setImageData(std::vector<char> imageData);
    void setImageDataFormat(std::string imageDataFormat);
    // Equals setImageDataFormat() followed by setImageData(); the image URL stays as it was.
    void setImage(std::string imageDataFormat, std::vector<char> imageData);
    // A null pointer is ignored, and the attribute is shared, not copied.
    void addAttribute(Ptr<Attribute> attribute);
    void addAttributes(const std::vector<Ptr<Attribute>>& attributes);

protected:
    virtual void getTrackId(Uuid* outValue) const override;
    virtual void getBoundingBox(Rect* outValue) const override;

    /** One reference; null when the index is out of range. */
    virtual const IAttribute* getAttribute(int index) const override;

private:
    Uuid m_trackId;
    Flags m_flags = Flags::none;
    // The constructor overrides this initializer; its own default is the same -1.
    int64_t m_timestampUs = -1;
    Rect m_boundingBox;
    std::string m_imageUrl;
    // Kept apart from the strings because the content is binary and its length comes from the
    // vector.
    std::vector<char> m_imageData;
    std::string m_imageDataFormat;
    std::vector<Ptr<Attribute>> m_attributes;
};

} // namespace nx::sdk::analytics
