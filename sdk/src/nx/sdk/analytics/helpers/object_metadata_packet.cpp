/*
 * Groups object items under one timestamp, duration and set of flags; readers step through them
 * with count() and getAt().
 */
#include <nx/sdk/analytics/helpers/object_metadata_packet.h>

#include <nx/kit/debug.h>

namespace nx::sdk::analytics {

IDataPacket::Flags ObjectMetadataPacket::flags() const
{
    return m_flags;
}

int64_t ObjectMetadataPacket::timestampUs() const
{
    return m_timestampUs;
}

int64_t ObjectMetadataPacket::durationUs() const
{
    return m_durationUs;
}

int ObjectMetadataPacket::count() const
{
    return (int) m_items.size();
}

const IObjectMetadata* ObjectMetadataPacket::getAt(int index) const
{
    if (index < 0 || index >= (int) m_items.size())
        return nullptr;
    // The caller receives a reference of its own to release, so the item outlives a later clear()
    // for as long as the caller holds it.
    return shareToPtr(m_items[(size_t) index]).releasePtr();
}

void ObjectMetadataPacket::setFlags(Flags flags)
{
    m_flags = flags;
}

void ObjectMetadataPacket::setTimestampUs(int64_t timestampUs)
{
    m_timestampUs = timestampUs;
}

void ObjectMetadataPacket::setDurationUs(int64_t durationUs)
{
    m_durationUs = durationUs;
}

void ObjectMetadataPacket::addItem(const IObjectMetadata* item)
{
    // Where a failed assertion lets the program go on, the null item is skipped and count() stays
    // the same.
    if (!NX_KIT_ASSERT(item))
        return;
    m_items.push_back(shareToPtr(item));
}

void ObjectMetadataPacket::clear()
{
    // Only the items go; a reused packet still carries its old timestamp, duration and flags until
    // they are set again.
    m_items.clear();
}

} // namespace nx::sdk::analytics
