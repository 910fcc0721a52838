#pragma once

#include <nx/sdk/analytics/i_data_packet.h>

namespace nx::sdk::analytics {

/** A decoded frame of any medium. */
class IUncompressedMediaFrame: public Interface<IUncompressedMediaFrame, IDataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IUncompressedMediaFrame"); }
};
using IUncompressedMediaFrame0 = IUncompressedMediaFrame;

} // namespace nx::sdk::analytics
