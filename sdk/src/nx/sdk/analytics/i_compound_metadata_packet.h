#pragma once

#include <cstdint>

#include <nx/sdk/analytics/i_metadata.h>
#include <nx/sdk/analytics/i_metadata_packet.h>

namespace nx::sdk::analytics {

/** A packet of several metadata items sharing one timestamp and duration. */
class ICompoundMetadataPacket: public Interface<ICompoundMetadataPacket, IMetadataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::ICompoundMetadataPacket"); }

    virtual int64_t durationUs() const = 0;
    virtual int count() const = 0;

    /** @return Null when the index is out of range. */
    Ptr<const IMetadata> at(int index) const { return Ptr(getAt(index)); }

protected:
    virtual const IMetadata* getAt(int index) const = 0;
};
using ICompoundMetadataPacket0 = ICompoundMetadataPacket;

} // namespace nx::sdk::analytics
