/*
 * Describes which picture represents an object track, in three linked interfaces: first a
 * timestamp with a box, then an image given by URL or as bytes, along with attributes, then flags.
 * Track id and box are read through inline getters that pass a local value to protected virtual
 * ones. Each step has its own id, leaving the tables of the earlier ones unchanged.
 */
#pragma once

#include <cstdint>

#include <nx/sdk/analytics/i_metadata_packet.h>
#include <nx/sdk/analytics/rect.h>
#include <nx/sdk/i_attribute.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

/** The frame (or image) that shows an object track best. */
class IObjectTrackBestShotPacket0:
    public Interface<IObjectTrackBestShotPacket0, IMetadataPacket0>
{
public:
    static auto interfaceId()
    {
        return makeId("nx::sdk::analytics::IObjectTrackBestShotPacket");
    }

    // Redeclares the method inherited from IDataPacket; as an override it reuses that slot and
    // adds no table entry.
    virtual int64_t timestampUs() const override = 0;

    Uuid trackId() const
    {
        Uuid value;
        getTrackId(&value);
        return value;
    }

    Rect boundingBox() const
    {
        // Without a value from the implementation the box keeps -1 in each field, which marks it
        // as unknown.
        Rect value;
        getBoundingBox(&value);
        return value;
    }

protected:
    virtual void getTrackId(Uuid* outValue) const = 0;
    virtual void getBoundingBox(Rect* outValue) const = 0;
};

class IObjectTrackBestShotPacket1:
    public Interface<IObjectTrackBestShotPacket1, IObjectTrackBestShotPacket0>
{
public:
    static auto interfaceId()
    {
        return makeId("nx::sdk::analytics::IObjectTrackBestShotPacket1");
    }

    virtual const char* imageUrl() const = 0;
    virtual const char* imageData() const = 0;
    virtual int imageDataSize() const = 0;

    /** "image/jpeg", "image/png" or "image/tiff". */
    virtual const char* imageDataFormat() const = 0;

    /** @return Null when the index is out of range. */
    Ptr<const IAttribute> attribute(int index) const { return Ptr(getAttribute(index)); }

protected:
    virtual const IAttribute* getAttribute(int index) const = 0;

public:
    virtual int attributeCount() const = 0;
};

class IObjectTrackBestShotPacket:
    public Interface<IObjectTrackBestShotPacket, IObjectTrackBestShotPacket1>
{
public:
    static auto interfaceId()
    {
        return makeId("nx::sdk::analytics::IObjectTrackBestShotPacket2");
    }

    virtual Flags flags() const = 0;
};
using IObjectTrackBestShotPacket2 = IObjectTrackBestShotPacket;

} // namespace nx::sdk::analytics
