/*
 * Gives packets a common base with a timestamp, and defines the flag type for them.
 */
#pragma once

#include <cstdint>

#include <nx/kit/flags.h>
#include <nx/sdk/interface.h>

namespace nx::sdk::analytics {

class IDataPacket: public Interface<IDataPacket>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IDataPacket"); }

    // This interface has no flags() method; derived packets that report flags declare one
    // themselves.
    enum class Flags: uint32_t
    {
        none = 0,
        cameraClockTimestamp = 1 << 0,
    };

    /** Microseconds since epoch. */
    virtual int64_t timestampUs() const = 0;
};
using IDataPacket0 = IDataPacket;

// Needed because a scoped enum has no bitwise operators of its own.
NX_KIT_ENABLE_FLAGS(IDataPacket::Flags)

} // namespace nx::sdk::analytics
