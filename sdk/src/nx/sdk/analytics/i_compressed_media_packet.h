/*
 * Describes a packet of encoded data: codec name, byte buffer with its size, media context and
 * flags. Read data() together with dataSize(), since encoded bytes may contain zeros.
 */
#pragma once

#include <cstdint>

#include <nx/sdk/analytics/i_data_packet.h>
#include <nx/sdk/analytics/i_media_context.h>

namespace nx::sdk::analytics {

class ICompressedMediaPacket: public Interface<ICompressedMediaPacket, IDataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::ICompressedMediaPacket"); }

    enum class MediaFlags: uint32_t
    {
        none = 0,
        keyFrame = 1 << 0,
        all = UINT32_MAX,
    };

    virtual const char* codec() const = 0;
    virtual const char* data() const = 0;
    virtual int dataSize() const = 0;

    Ptr<const IMediaContext> context() const { return Ptr(getContext()); }

protected:
    virtual const IMediaContext* getContext() const = 0;

public:
    // Declared after the protected getter to keep its table slot; moving it up would swap the two.
    virtual MediaFlags flags() const = 0;
};
using ICompressedMediaPacket0 = ICompressedMediaPacket;

} // namespace nx::sdk::analytics
