/*
 * Describes a decoded picture on top of a media frame's planes: size, pixel shape, pixel format
 * and row size, with attached metadata in a newer interface. To read pixels, code picks the layout
 * by pixelFormat(), then walks each plane from data(plane) in steps of lineSize(plane).
 */
#pragma once

#include <nx/sdk/analytics/i_metadata_packet.h>
#include <nx/sdk/analytics/i_uncompressed_media_frame.h>
#include <nx/sdk/i_list.h>

namespace nx::sdk::analytics {

/** A decoded video frame: its planes (of the media frame) hold pixels. */
class IUncompressedVideoFrame0:
    public Interface<IUncompressedVideoFrame0, IUncompressedMediaFrame0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IUncompressedVideoFrame"); }

    struct PixelAspectRatio
    {
        int numerator;
        int denominator;
    };

    // Values are positions, from yuv420 = 0 to bgr = 6, so count is 7. A new format goes just
    // before count; anywhere else it would renumber the formats after it.
    enum class PixelFormat: int
    {
        yuv420,
        argb,
        abgr,
        rgba,
        bgra,
        rgb,
        bgr,
        count,
    };

    virtual int width() const = 0;
    virtual int height() const = 0;

    PixelAspectRatio pixelAspectRatio() const
    {
        // Pixels count as square unless the implementation writes another ratio.
        PixelAspectRatio value{1, 1};
        getPixelAspectRatio(&value);
        return value;
    }

protected:
    virtual void getPixelAspectRatio(PixelAspectRatio* outValue) const = 0;

public:
    virtual PixelFormat pixelFormat() const = 0;
    // Asked per plane since rows differ: a yuv420 frame 1920 pixels wide has 960 samples per row
    // in each colour plane.
    virtual int lineSize(int plane) const = 0;
};

class IUncompressedVideoFrame: public Interface<IUncompressedVideoFrame, IUncompressedVideoFrame0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IUncompressedVideoFrame1"); }

    /** Metadata the host attached to the frame; may be null. */
    Ptr<IList<IMetadataPacket>> metadataList() const { return Ptr(getMetadataList()); }

protected:
    virtual IList<IMetadataPacket>* getMetadataList() const = 0;
};
using IUncompressedVideoFrame1 = IUncompressedVideoFrame;

} // namespace nx::sdk::analytics
