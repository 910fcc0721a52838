/*
 * Groups event items under one timestamp, duration and set of flags, and gives them out by index
 * in the order they were added.
 */
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>

#include <nx/kit/debug.h>

namespace nx::sdk::analytics {

IDataPacket::Flags EventMetadataPacket::flags() const
{
    return m_flags;
}

int64_t EventMetadataPacket::timestampUs() const
{
    return m_timestampUs;
}

int64_t EventMetadataPacket::durationUs() const
{
    return m_durationUs;
}

int EventMetadataPacket::count() const
{
    return (int) m_items.size();
}

const IEventMetadata* EventMetadataPacket::getAt(int index) const
{
    if (index < 0 || index >= (int) m_items.size())
        return nullptr;
    // The added reference goes to the caller, who must release it; the item stays in the packet.
    return shareToPtr(m_items[(size_t) index]).releasePtr();
}

void EventMetadataPacket::setFlags(Flags flags)
{
    m_flags = flags;
}

void EventMetadataPacket::setTimestampUs(int64_t timestampUs)
{
    m_timestampUs = timestampUs;
}

void EventMetadataPacket::setDurationUs(int64_t durationUs)
{
    m_durationUs = durationUs;
}

void EventMetadataPacket::addItem(const IEventMetadata* item)
{
    // The macro yields the tested condition, so a null is still kept out where a failed assertion
    // does not stop the program.
    if (!NX_KIT_ASSERT(item))
        return;
    m_items.push_back(shareToPtr(item));
}

void EventMetadataPacket::clear()
{
    // Flags, timestamp and duration keep their values.
    m_items.clear();
}

} // namespace nx::sdk::analytics
