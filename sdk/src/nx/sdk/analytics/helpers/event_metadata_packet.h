#pragma once

#include <cstdint>
#include <vector>

#include <nx/sdk/analytics/i_event_metadata_packet.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk::analytics {

class EventMetadataPacket: public RefCountable<IEventMetadataPacket>
{
public:
    virtual Flags flags() const override;
    virtual int64_t timestampUs() const override;
    virtual int64_t durationUs() const override;
    virtual int count() const override;

    void setFlags(Flags flags);
    void setTimestampUs(int64_t timestampUs);
    void setDurationUs(int64_t durationUs);

    /** Keeps the item with a reference of its own; the item must not be null. */
    void addItem(const IEventMetadata* item);

    void clear();

protected:
    /** One reference; null when the index is out of range. */
    virtual const IEventMetadata* getAt(int index) const override;

private:
    Flags m_flags = Flags::none;
    int64_t m_timestampUs = -1;
    int64_t m_durationUs = -1;
    std::vector<Ptr<const IEventMetadata>> m_items;
};

} // namespace nx::sdk::analytics
