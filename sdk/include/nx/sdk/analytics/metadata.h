/*
 * Carries an agent's results to the host. Events and objects are filled through setters, put into
 * a list packet with a timestamp and a duration, and read back through const interfaces; a best
 * shot is a packet on its own, tied to an object by its track id. The two detail templates hold
 * the storage common to both item kinds and both list kinds, so the concrete classes add just what
 * differs. Getters lend pointers without adding a reference, so a reader that keeps an item longer
 * than its owner must take one. Nothing here locks: finish filling before another thread reads.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nx/sdk/attribute.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/uuid.h>
#include <nx/sdk/analytics/rect.h>

namespace nx::sdk::analytics {

/** What is common to an event and an object. */
class IMetadata: public IRefCountable
{
public:
    virtual const char* typeId() const = 0;
    virtual float confidence() const = 0;
    virtual Uuid trackId() const = 0;
    virtual int attributeCount() const = 0;
    /** @return Null when the index is out of range. */
    virtual const IAttribute* attribute(int index) const = 0;
};

class IEventMetadata: public IMetadata
{
public:
    virtual const char* caption() const = 0;
    virtual const char* description() const = 0;
    virtual bool isActive() const = 0;
    virtual const char* key() const = 0;
};

class IObjectMetadata: public IMetadata
{
public:
    virtual Rect boundingBox() const = 0;
    virtual const char* subtype() const = 0;
};

namespace detail {

// The interface is a parameter so that one set of overrides serves both events and objects: the
// class derives from the given interface and leaves its extra methods, such as caption() or
// boundingBox(), to the subclass.
template<class Interface>
class MetadataBase: public RefCountable<Interface>
{
public:
    void setTypeId(std::string value) { m_typeId = std::move(value); }
    void setConfidence(float value) { m_confidence = value; }
    void setTrackId(const Uuid& value) { m_trackId = value; }

    // A null attribute is dropped here, so attribute() gives null for a bad index alone and a loop
    // up to attributeCount() needs no null check.
    void addAttribute(Ptr<Attribute> attribute)
    {
        if (attribute)
            m_attributes.push_back(std::move(attribute));
    }

    // Copies the pointers, not the attributes: several items given the same list share its
    // Attribute objects. New entries go after those already present, and duplicates are kept.
    void addAttributes(const std::vector<Ptr<Attribute>>& attributes)
    {
        for (const auto& attribute: attributes)
            addAttribute(attribute);
    }

    const char* typeId() const override { return m_typeId.c_str(); }
    float confidence() const override { return m_confidence; }
    Uuid trackId() const override { return m_trackId; }
    int attributeCount() const override { return (int) m_attributes.size(); }

    // The result is borrowed from this object. With two attributes, 0 and 1 are valid, while -1
    // and 2 give null.
    const IAttribute* attribute(int index) const override
    {
        if (index < 0 || index >= (int) m_attributes.size())
            return nullptr;
        return m_attributes[index].get();
    }

private:
    std::string m_typeId;
    float m_confidence = 1.0F;
    Uuid m_trackId;
    std::vector<Ptr<Attribute>> m_attributes;
};

} // namespace detail

class EventMetadata: public detail::MetadataBase<IEventMetadata>
{
public:
    void setCaption(std::string value) { m_caption = std::move(value); }
    void setDescription(std::string value) { m_description = std::move(value); }
    void setIsActive(bool value) { m_isActive = value; }
    void setKey(std::string value) { m_key = std::move(value); }

    const char* caption() const override { return m_caption.c_str(); }
    const char* description() const override { return m_description.c_str(); }
    bool isActive() const override { return m_isActive; }
    const char* key() const override { return m_key.c_str(); }

private:
    std::string m_caption;
    std::string m_description;
    // An event reads as inactive unless the producer calls setIsActive(true).
    bool m_isActive = false;
    std::string m_key;
};

class ObjectMetadata: public detail::MetadataBase<IObjectMetadata>
{
public:
    void setBoundingBox(const Rect& value) { m_boundingBox = value; }
    void setSubtype(std::string value) { m_subtype = std::move(value); }

    Rect boundingBox() const override { return m_boundingBox; }
    const char* subtype() const override { return m_subtype.c_str(); }

private:
    // Rect's default of -1 everywhere stays until setBoundingBox(), so a reader can tell a missing
    // box from one at the origin.
    Rect m_boundingBox;
    std::string m_subtype;
};

/** What a device agent hands to the host. */
class IMetadataPacket: public IRefCountable
{
public:
    enum class Kind: int { event, object, objectTrackBestShot };

    virtual Kind kind() const = 0;
    virtual int64_t timestampUs() const = 0;
};

template<class Item>
class IMetadataListPacket: public IMetadataPacket
{
public:
    virtual int64_t durationUs() const = 0;
    virtual int count() const = 0;
    /** @return Null when the index is out of range. */
    virtual const Item* at(int index) const = 0;
};

class IEventMetadataPacket: public IMetadataListPacket<IEventMetadata>
{
public:
    Kind kind() const final { return Kind::event; }
};

class IObjectMetadataPacket: public IMetadataListPacket<IObjectMetadata>
{
public:
    Kind kind() const final { return Kind::object; }
};

/** The picture of one object track: the box on a frame, or an image of its own. */
class IObjectTrackBestShotPacket: public IMetadataPacket
{
public:
    Kind kind() const final { return Kind::objectTrackBestShot; }
    virtual Uuid trackId() const = 0;
    virtual Rect boundingBox() const = 0;
    virtual const char* imageUrl() const = 0;
    virtual const char* imageDataFormat() const = 0;
    virtual const char* imageData() const = 0;
    virtual int imageDataSize() const = 0;
};

namespace detail {

template<class Interface, class Item>
class MetadataListPacket: public RefCountable<Interface>
{
public:
    void setTimestampUs(int64_t value) { m_timestampUs = value; }
    void setDurationUs(int64_t value) { m_durationUs = value; }

    // Null is dropped, so each index from 0 up to count() - 1 yields an item. This overload takes
    // over the reference its argument holds; the raw-pointer one ends up here too.
    void addItem(Ptr<const Item> item)
    {
        if (item)
            m_items.push_back(std::move(item));
    }

    /** Adds a reference of its own, as the host's helpers do. */
    void addItem(const Item* item) { addItem(shareToPtr(item)); }

    // Releases this packet's references to its items. The timestamp and duration stay, so set them
    // again when reusing the packet for another frame.
    void clear() { m_items.clear(); }

    int64_t timestampUs() const override { return m_timestampUs; }
    int64_t durationUs() const override { return m_durationUs; }
    int count() const override { return (int) m_items.size(); }

    const Item* at(int index) const override
    {
        if (index < 0 || index >= (int) m_items.size())
            return nullptr;
        return m_items[index].get();
    }

private:
    // Stays at -1 until setTimestampUs(), so 0 remains usable as a real time.
    int64_t m_timestampUs = -1;
    int64_t m_durationUs = 0;
    std::vector<Ptr<const Item>> m_items;
};

} // namespace detail

class EventMetadataPacket: public detail::MetadataListPacket<IEventMetadataPacket, IEventMetadata>
{
};

class ObjectMetadataPacket: public detail::MetadataListPacket<IObjectMetadataPacket, IObjectMetadata>
{
};

// The box, the image URL and the image bytes are stored independently: setting one does not clear
// the others, so a reused packet keeps what it held before.
class ObjectTrackBestShotPacket: public RefCountable<IObjectTrackBestShotPacket>
{
public:
    ObjectTrackBestShotPacket(Uuid trackId = Uuid(), int64_t timestampUs = -1, Rect boundingBox = Rect()):
        m_trackId(trackId), m_timestampUs(timestampUs), m_boundingBox(boundingBox)
    {
    }

    void setTrackId(const Uuid& value) { m_trackId = value; }
    void setTimestampUs(int64_t value) { m_timestampUs = value; }
    void setBoundingBox(const Rect& value) { m_boundingBox = value; }
    void setImageUrl(std::string value) { m_imageUrl = std::move(value); }
    void setImageDataFormat(std::string value) { m_imageDataFormat = std::move(value); }
    void setImageData(std::vector<char> value) { m_imageData = std::move(value); }
    // Sets the format and the bytes together, so that new bytes are not read under a format left
    // from an earlier image. The URL is left as it was.
    void setImage(std::string format, std::vector<char> data)
    {
        m_imageDataFormat = std::move(format);
        m_imageData = std::move(data);
    }

    int64_t timestampUs() const override { return m_timestampUs; }
    Uuid trackId() const override { return m_trackId; }
    Rect boundingBox() const override { return m_boundingBox; }
    const char* imageUrl() const override { return m_imageUrl.c_str(); }
    const char* imageDataFormat() const override { return m_imageDataFormat.c_str(); }
    const char* imageData() const override { return m_imageData.data(); }
    // Check this before reading imageData(), which may be null when no bytes were set.
    int imageDataSize() const override { return (int) m_imageData.size(); }

private:
    Uuid m_trackId;
    int64_t m_timestampUs;
    Rect m_boundingBox;
    std::string m_imageUrl;
    std::string m_imageDataFormat;
    std::vector<char> m_imageData;
};

} // namespace nx::sdk::analytics
