/*
 * Collects event and object type ids in two separate string lists and hands the lists out by
 * counted reference.
 */
#include <nx/sdk/analytics/helpers/metadata_types.h>

namespace nx::sdk::analytics {

void MetadataTypes::addEventTypeId(std::string eventTypeId)
{
    m_eventTypeIds->addString(std::move(eventTypeId));
}

void MetadataTypes::addObjectTypeId(std::string objectTypeId)
{
    m_objectTypeIds->addString(std::move(objectTypeId));
}

bool MetadataTypes::isEmpty() const
{
    return m_eventTypeIds->count() == 0 && m_objectTypeIds->count() == 0;
}

const IStringList* MetadataTypes::getEventTypeIds() const
{
    // Returns the live list, not a copy: ids added later appear in it. The caller must release the
    // reference.
    return shareToPtr(m_eventTypeIds).releasePtr();
}

const IStringList* MetadataTypes::getObjectTypeIds() const
{
    return shareToPtr(m_objectTypeIds).releasePtr();
}

} // namespace nx::sdk::analytics
