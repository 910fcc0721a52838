#pragma once

#include <nx/sdk/analytics/i_metadata_packet.h>

namespace nx::sdk::analytics {

/** Metadata the device sends in the stream, in a codec of its own. */
class ICustomMetadataPacket: public Interface<ICustomMetadataPacket, IMetadataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::ICustomMetadataPacket"); }

    virtual const char* codec() const = 0;

    /** Not NUL-terminated: dataSize() bytes. */
    virtual const char* data() const = 0;
    virtual int dataSize() const = 0;

    virtual const char* contextData() const = 0;
    virtual int contextDataSize() const = 0;
};
using ICustomMetadataPacket0 = ICustomMetadataPacket;

} // namespace nx::sdk::analytics
