#pragma once

namespace nx::sdk::analytics {

/** A box in frame units (0 to 1 on both axes); -1 everywhere means "not set". */
struct Rect
{
    Rect() = default;
    Rect(float x, float y, float width, float height): x(x), y(y), width(width), height(height) {}

    float x = -1;
    float y = -1;
    float width = -1;
    float height = -1;
};

} // namespace nx::sdk::analytics
