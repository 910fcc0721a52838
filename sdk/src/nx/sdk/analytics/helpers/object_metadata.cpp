/*
 * Stores the fields of one detected object, filled by setters and read through IObjectMetadata.
 * Strings are lent as pointers into the object, the track id and box are copied to the caller's
 * variable, and attributes go out as counted references.
 */
#include <nx/sdk/analytics/helpers/object_metadata.h>

namespace nx::sdk::analytics {

const char* ObjectMetadata::typeId() const
{
    return m_typeId.c_str();
}

float ObjectMetadata::confidence() const
{
    return m_confidence;
}

const IAttribute* ObjectMetadata::getAttribute(int index) const
{
    if (index < 0 || index >= (int) m_attributes.size())
        return nullptr;
    // The extra reference survives releasePtr() and becomes the caller's to release.
    return shareToPtr(m_attributes[(size_t) index]).releasePtr();
}

int ObjectMetadata::attributeCount() const
{
    return (int) m_attributes.size();
}

void ObjectMetadata::getTrackId(Uuid* outValue) const
{
    *outValue = m_trackId;
}

const char* ObjectMetadata::subtype() const
{
    return m_subtype.c_str();
}

void ObjectMetadata::getBoundingBox(Rect* outValue) const
{
    *outValue = m_boundingBox;
}

void ObjectMetadata::setTypeId(std::string typeId)
{
    m_typeId = std::move(typeId);
}

void ObjectMetadata::setConfidence(float confidence)
{
    m_confidence = confidence;
}

void ObjectMetadata::setTrackId(const Uuid& trackId)
{
    m_trackId = trackId;
}

void ObjectMetadata::setSubtype(const std::string& subtype)
{
    m_subtype = subtype;
}

void ObjectMetadata::addAttribute(Ptr<Attribute> attribute)
{
    // A null item would crash the host that reads it.
    if (attribute)
        m_attributes.push_back(std::move(attribute));
}

void ObjectMetadata::addAttributes(const std::vector<Ptr<Attribute>>& attributes)
{
    // Passing a copy of each pointer leaves the caller's vector intact and shares the attributes
    // with it.
    for (const auto& attribute: attributes)
        addAttribute(attribute);
}

// Moves the pointers instead of copying them, which avoids a reference count change for each
// attribute. Nulls are still dropped by addAttribute().
void ObjectMetadata::addAttributes(std::vector<Ptr<Attribute>>&& attributes)
{
    for (auto& attribute: attributes)
        addAttribute(std::move(attribute));
    // Moving the items out does not shrink the vector; clearing it leaves the caller an empty one,
    // not a row of moved-from pointers.
    attributes.clear();
}

void ObjectMetadata::setBoundingBox(const Rect& rect)
{
    m_boundingBox = rect;
}

} // namespace nx::sdk::analytics
