// Lookups and boxes of the camera's metadata XML that the object detection and licence plate
// parsers share.
#pragma once

#include <optional>

#include <tinyxml2.h>

#include <nx/sdk/analytics/rect.h>

namespace nx::vms_server_plugins::analytics {

// Element lookups by local name: an element's name counts from the character after its first
// ':' (the whole name when it has none) and must equal the wanted name exactly, letter case
// included. The camera prefixes its element names freely ("tt:Frame", "Frame"). A null name
// takes any element; a null node or element finds nothing.

tinyxml2::XMLElement* firstChildElementByLocalName(tinyxml2::XMLNode* node, const char* name);
tinyxml2::XMLElement* nextSiblingElementByLocalName(
    tinyxml2::XMLElement* element, const char* name);
tinyxml2::XMLElement* lastChildElementByLocalName(tinyxml2::XMLNode* node, const char* name);

/** The edges of a camera box, from -1 to 1 with y upwards; the ones the camera gave. */
struct CameraBoxEdges
{
    std::optional<float> left;
    std::optional<float> top;
    std::optional<float> right;
    std::optional<float> bottom;
};

/**
 * The camera box in the host's frame units (0 to 1, from the top left). A value whose edge is
 * missing stays unset (-1); a missing left or top edge counts as 0 in the width or height.
 * Extreme edges can make values infinite: see unsetUnlessFinite().
 */
nx::sdk::analytics::Rect frameRectOf(const CameraBoxEdges& edges);

/** The box when every value of it is finite; else the unset box: no box at all. */
nx::sdk::analytics::Rect unsetUnlessFinite(const nx::sdk::analytics::Rect& box);

/**
 * The box the host is given for the camera's edges: frameRectOf() kept inside the frame (each
 * value that is set lies within 0 to 1, and the box ends at the frame's right and bottom
 * edges); unset when any value is not finite.
 */
nx::sdk::analytics::Rect frameBoxOf(const CameraBoxEdges& edges);

/**
 * The box of a Rectangle element whose edges are attributes (by local name, any letter case)
 * with decimal numbers (readDecimal), as frameBoxOf() gives it.
 */
nx::sdk::analytics::Rect readRectangleBox(const tinyxml2::XMLElement* rectangle);

} // namespace nx::vms_server_plugins::analytics
