#pragma once

#include <nx/sdk/analytics/i_data_packet.h>

namespace nx::sdk::analytics {

/** A decoded frame of any medium: one or more planes of bytes. */
class IUncompressedMediaFrame: public Interface<IUncompressedMediaFrame, IDataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IUncompressedMediaFrame"); }

    virtual int planeCount() const = 0;
    virtual int dataSize(int plane) const = 0;
    virtual const char* data(int plane) const = 0;
};
using IUncompressedMediaFrame0 = IUncompressedMediaFrame;

} // namespace nx::sdk::analytics
