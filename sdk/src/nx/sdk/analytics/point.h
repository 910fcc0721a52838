#pragma once

namespace nx::sdk::analytics {

/** Coordinates relative to the frame, 0 to 1; -1 when unknown. */
struct Point
{
    Point() = default;
    Point(float x, float y): x(x), y(y) {}

    float x = -1;
    float y = -1;
};

} // namespace nx::sdk::analytics
