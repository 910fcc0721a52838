/*
 * Adds a track id, a subtype and a bounding box to the common metadata. The id and the box are
 * fetched through out-parameters that the implementation fills.
 */
#pragma once

#include <nx/sdk/analytics/i_metadata.h>
#include <nx/sdk/analytics/rect.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

class IObjectMetadata: public Interface<IObjectMetadata, IMetadata0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IObjectMetadata"); }

    Uuid trackId() const
    {
        Uuid value;
        getTrackId(&value);
        return value;
    }

protected:
    virtual void getTrackId(Uuid* outValue) const = 0;

public:
    virtual const char* subtype() const = 0;

    Rect boundingBox() const
    {
        // Starts with -1 in each field, so a box the implementation leaves untouched comes back as
        // unknown and fails isValid().
        Rect value;
        getBoundingBox(&value);
        return value;
    }

protected:
    virtual void getBoundingBox(Rect* outValue) const = 0;
};
using IObjectMetadata0 = IObjectMetadata;

} // namespace nx::sdk::analytics
