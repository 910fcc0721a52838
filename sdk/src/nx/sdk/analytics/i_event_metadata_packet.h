#pragma once

#include <nx/sdk/analytics/i_compound_metadata_packet.h>
#include <nx/sdk/analytics/i_event_metadata.h>

namespace nx::sdk::analytics {

class IEventMetadataPacket0: public Interface<IEventMetadataPacket0, ICompoundMetadataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEventMetadataPacket"); }

    /** @return Null when the index is out of range. */
    Ptr<const IEventMetadata> at(int index) const { return Ptr(getAt(index)); }

protected:
    /** Same slot as the base's: the metadata is the item's primary base, so no new entry. */
    virtual const IEventMetadata* getAt(int index) const override = 0;
};

class IEventMetadataPacket: public Interface<IEventMetadataPacket, IEventMetadataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEventMetadataPacket1"); }

    virtual Flags flags() const = 0;
};
using IEventMetadataPacket1 = IEventMetadataPacket;

} // namespace nx::sdk::analytics
