/*
 * Stores the fields of one analytics event, filled by setters and read through IEventMetadata.
 * Attributes are read by index, from 0 to attributeCount() - 1. String getters lend pointers into
 * the object's own strings, while getAttribute() hands out a counted reference.
 */
#include <nx/sdk/analytics/helpers/event_metadata.h>

namespace nx::sdk::analytics {

const char* EventMetadata::typeId() const
{
    return m_typeId.c_str();
}

float EventMetadata::confidence() const
{
    return m_confidence;
}

const IAttribute* EventMetadata::getAttribute(int index) const
{
    if (index < 0 || index >= (int) m_attributes.size())
        return nullptr;
    // shareToPtr() adds a reference and releasePtr() passes it on without dropping it, so the
    // caller must release it; the vector keeps its own.
    return shareToPtr(m_attributes[(size_t) index]).releasePtr();
}

int EventMetadata::attributeCount() const
{
    return (int) m_attributes.size();
}

const char* EventMetadata::caption() const
{
    return m_caption.c_str();
}

const char* EventMetadata::description() const
{
    return m_description.c_str();
}

bool EventMetadata::isActive() const
{
    return m_isActive;
}

void EventMetadata::getTrackId(Uuid* outValue) const
{
    *outValue = m_trackId;
}

const char* EventMetadata::key() const
{
    return m_key.c_str();
}

void EventMetadata::setTypeId(std::string typeId)
{
    m_typeId = std::move(typeId);
}

void EventMetadata::setConfidence(float confidence)
{
    m_confidence = confidence;
}

void EventMetadata::setCaption(const std::string& caption)
{
    m_caption = caption;
}

void EventMetadata::setDescription(const std::string& description)
{
    m_description = description;
}

void EventMetadata::setIsActive(bool isActive)
{
    m_isActive = isActive;
}

void EventMetadata::addAttribute(Ptr<Attribute> attribute)
{
    // A null item would crash the host that reads it.
    if (attribute)
        m_attributes.push_back(std::move(attribute));
}

void EventMetadata::addAttributes(const std::vector<Ptr<Attribute>>& attributes)
{
    // Each item goes through addAttribute(), so nulls are left out: three items of which one is
    // null raise attributeCount() by two.
    for (const auto& attribute: attributes)
        addAttribute(attribute);
}

void EventMetadata::setTrackId(Uuid trackId)
{
    m_trackId = trackId;
}

void EventMetadata::setKey(std::string key)
{
    m_key = std::move(key);
}

} // namespace nx::sdk::analytics
