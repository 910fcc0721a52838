#pragma once

#include <cstdint>
#include <vector>

#include <nx/sdk/analytics/i_object_metadata_packet.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk::analytics {

class ObjectMetadataPacket: public RefCountable<IObjectMetadataPacket>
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
    void addItem(const IObjectMetadata* item);

    void clear();

protected:
    /** One reference; null when the index is out of range. */
    virtual const IObjectMetadata* getAt(int index) const override;

private:
    Flags m_flags = Flags::none;
    int64_t m_timestampUs = -1;
    int64_t m_durationUs = -1;
    std::vector<Ptr<const IObjectMetadata>> m_items;
};

} // namespace nx::sdk::analytics
