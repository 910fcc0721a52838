#pragma once

#include <nx/sdk/analytics/i_compound_metadata_packet.h>
#include <nx/sdk/analytics/i_object_metadata.h>

namespace nx::sdk::analytics {

class IObjectMetadataPacket0: public Interface<IObjectMetadataPacket0, ICompoundMetadataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IObjectMetadataPacket"); }

    /** @return Null when the index is out of range. */
    Ptr<const IObjectMetadata> at(int index) const { return Ptr(getAt(index)); }

protected:
    /** Same slot as the base's: the metadata is the item's primary base, so no new entry. */
    virtual const IObjectMetadata* getAt(int index) const override = 0;
};

class IObjectMetadataPacket: public Interface<IObjectMetadataPacket, IObjectMetadataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IObjectMetadataPacket1"); }

    virtual Flags flags() const = 0;
};
using IObjectMetadataPacket1 = IObjectMetadataPacket;

} // namespace nx::sdk::analytics
