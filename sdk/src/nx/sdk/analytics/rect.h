#pragma once

#include <nx/sdk/analytics/point.h>

namespace nx::sdk::analytics {

/** A box relative to the frame, 0 to 1; -1 when unknown. */
struct Rect
{
    Rect() = default;
    Rect(float x, float y, float width, float height): x(x), y(y), width(width), height(height) {}

    /** Non-negative and inside the frame. */
    bool isValid() const
    {
        return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= 1
            && y + height <= 1;
    }

    Point center() const { return Point(x + width / 2, y + height / 2); }

    float x = -1;
    float y = -1;
    float width = -1;
    float height = -1;
};

} // namespace nx::sdk::analytics
