/*
 * Adds no methods: the separate id lets code tell metadata apart from other data packets.
 */
#pragma once

#include <nx/sdk/analytics/i_data_packet.h>

namespace nx::sdk::analytics {

class IMetadataPacket: public Interface<IMetadataPacket, IDataPacket0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IMetadataPacket"); }
};
using IMetadataPacket0 = IMetadataPacket;

} // namespace nx::sdk::analytics
