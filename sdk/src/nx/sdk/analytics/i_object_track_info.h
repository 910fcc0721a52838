/*
 * Gathers what an action can read about a track: its timestamped metadata, the best shot as a
 * decoded frame, as metadata and as image bytes, and a title with its own image. Three interfaces
 * build on one another, and each id fixes the methods available up to that point. Object getters
 * wrap a raw pointer in a Ptr, whereas texts and image bytes come back as plain pointers with
 * nothing to release.
 */
#pragma once

#include <nx/sdk/analytics/i_timestamped_object_metadata.h>
#include <nx/sdk/analytics/i_uncompressed_video_frame.h>
#include <nx/sdk/i_list.h>

namespace nx::sdk::analytics {

/** What the host knows of an object track an action refers to. */
class IObjectTrackInfo0: public Interface<IObjectTrackInfo0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IObjectTrackInfo"); }

    Ptr<IList<ITimestampedObjectMetadata>> track() const { return Ptr(getTrack()); }

    Ptr<IUncompressedVideoFrame> bestShotVideoFrame() const
    {
        return Ptr(getBestShotVideoFrame());
    }

    Ptr<ITimestampedObjectMetadata> bestShotObjectMetadata() const
    {
        return Ptr(getBestShotObjectMetadata());
    }

protected:
    virtual IList<ITimestampedObjectMetadata>* getTrack() const = 0;
    virtual IUncompressedVideoFrame* getBestShotVideoFrame() const = 0;
    virtual ITimestampedObjectMetadata* getBestShotObjectMetadata() const = 0;
};

class IObjectTrackInfo1: public Interface<IObjectTrackInfo1, IObjectTrackInfo0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IObjectTrackInfo1"); }

    // Binary data: read exactly bestShotImageDataSize() bytes and do not rely on a terminating
    // zero.
    virtual const char* bestShotImageData() const = 0;
    virtual int bestShotImageDataSize() const = 0;
    virtual const char* bestShotImageDataFormat() const = 0;
};

class IObjectTrackInfo: public Interface<IObjectTrackInfo, IObjectTrackInfo1>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IObjectTrackInfo2"); }

    virtual const char* titleText() const = 0;
    virtual const char* titleImageData() const = 0;
    virtual int titleImageDataSize() const = 0;
    virtual const char* titleImageDataFormat() const = 0;
};
using IObjectTrackInfo2 = IObjectTrackInfo;

} // namespace nx::sdk::analytics
