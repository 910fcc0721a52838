/*
 * Gives object metadata a time of its own. Items in a metadata packet share the packet's
 * timestamp, but a track lists metadata from different moments.
 */
#pragma once

#include <cstdint>

#include <nx/sdk/analytics/i_object_metadata.h>

namespace nx::sdk::analytics {

class ITimestampedObjectMetadata:
    public Interface<ITimestampedObjectMetadata, IObjectMetadata0>
{
public:
    static auto interfaceId()
    {
        return makeId("nx::sdk::analytics::ITimestampedObjectMetadata");
    }

    virtual int64_t timestampUs() const = 0;
};
using ITimestampedObjectMetadata0 = ITimestampedObjectMetadata;

} // namespace nx::sdk::analytics
