/*
 * Adds the picture size and, in a second interface, the attached metadata to a compressed media
 * packet. The list getter has a derived interface with its own id, so the table behind the older
 * id stays as it was.
 */
#pragma once

#include <nx/sdk/analytics/i_compressed_media_packet.h>
#include <nx/sdk/analytics/i_metadata_packet.h>
#include <nx/sdk/i_list.h>

namespace nx::sdk::analytics {

class ICompressedVideoPacket0: public Interface<ICompressedVideoPacket0, ICompressedMediaPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::ICompressedVideoPacket"); }

    virtual int width() const = 0;
    virtual int height() const = 0;
};

class ICompressedVideoPacket: public Interface<ICompressedVideoPacket, ICompressedVideoPacket0>
{
public:
    // The plain class name is the newest link of the chain, while the plain id string belongs to
    // ICompressedVideoPacket0; hence the suffix 1 here.
    static auto interfaceId() { return makeId("nx::sdk::analytics::ICompressedVideoPacket1"); }

    /** Metadata the host attached to the frame; may be null. */
    Ptr<IList<IMetadataPacket>> metadataList() const { return Ptr(getMetadataList()); }

protected:
    virtual IList<IMetadataPacket>* getMetadataList() const = 0;
};
using ICompressedVideoPacket1 = ICompressedVideoPacket;

} // namespace nx::sdk::analytics
