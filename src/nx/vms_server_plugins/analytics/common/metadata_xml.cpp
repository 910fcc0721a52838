/*
 * Element lookups scan one level of children or siblings and compare names after the prefix. The
 * box code runs in a chain: readRectangleBox() collects the edge attributes as optionals, and
 * frameBoxOf() converts them through frameRectOf(), rejects non-finite results and clamps the
 * rest. A missing edge stays distinct from an edge of 0 throughout. Nothing is kept between calls.
 */
#include "metadata_xml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analytics_plugin_constants.h"
#include "number_text.h"
#include "utils.h"

namespace nx::vms_server_plugins::analytics {

using nx::sdk::analytics::Rect;

namespace {

bool isFinite(const Rect& box)
{
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width)
        && std::isfinite(box.height);
}

bool hasLocalName(const tinyxml2::XMLElement* element, const char* name)
{
    if (!name)
        return true;
    const char* elementName = element->Name();
    if (!elementName)
        return false;
    // Only the first colon splits the name: "a:b:Frame" is compared as "b:Frame".
    if (const char* colon = std::strchr(elementName, ':'))
        elementName = colon + 1;
    return std::strcmp(elementName, name) == 0;
}

std::optional<float> decimalAttribute(const tinyxml2::XMLElement* element, const std::string& name)
{
    if (const char* text = xml_attribute_value(element, name.c_str()))
        return readDecimal(text);
    return std::nullopt;
}

} // namespace

tinyxml2::XMLElement* firstChildElementByLocalName(tinyxml2::XMLNode* node, const char* name)
{
    if (!node)
        return nullptr;
    for (auto* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (hasLocalName(child, name))
            return child;
    }
    return nullptr;
}

// The search starts after the given element, so passing each result back in visits the matches in
// document order.
tinyxml2::XMLElement* nextSiblingElementByLocalName(tinyxml2::XMLElement* element, const char* name)
{
    if (!element)
        return nullptr;
    for (auto* next = element->NextSiblingElement(); next; next = next->NextSiblingElement())
    {
        if (hasLocalName(next, name))
            return next;
    }
    return nullptr;
}

tinyxml2::XMLElement* lastChildElementByLocalName(tinyxml2::XMLNode* node, const char* name)
{
    if (!node)
        return nullptr;
    for (auto* child = node->LastChildElement(); child; child = child->PreviousSiblingElement())
    {
        if (hasLocalName(child, name))
            return child;
    }
    return nullptr;
}

// The camera's range is 2 wide and the frame's is 1, hence the halving. Left -0.5, top 0.5, right
// 0.5, bottom -0.5 give x 0.25, y 0.25, width 0.5, height 0.5.
Rect frameRectOf(const CameraBoxEdges& edges)
{
    Rect box; //< -1 everywhere until an edge is read.
    const float left = edges.left.value_or(0);
    const float top = edges.top.value_or(0);
    if (edges.left)
        box.x = (1 + left) / 2;
    if (edges.top)
        box.y = (1 - top) / 2;
    if (edges.right)
        box.width = (*edges.right - left) / 2;
    if (edges.bottom)
        box.height = (top - *edges.bottom) / 2;
    return box;
}

Rect unsetUnlessFinite(const Rect& box)
{
    return isFinite(box) ? box : Rect();
}

Rect frameBoxOf(const CameraBoxEdges& edges)
{
    // Finiteness is checked before clamping, which would turn an infinite value into a plausible 0
    // or 1.
    const Rect raw = frameRectOf(edges);
    if (!isFinite(raw))
        return Rect();

    // Where the box starts; a missing edge counts as 0 here as in the size.
    const float left = std::clamp((1 + edges.left.value_or(0)) / 2, 0.0F, 1.0F);
    const float top = std::clamp((1 - edges.top.value_or(0)) / 2, 0.0F, 1.0F);
    Rect box = raw; //< Values without their edge stay unset.
    // Clamping an unset -1 would make it 0, a real position, so only values with an edge are
    // replaced.
    if (edges.left)
        box.x = left;
    if (edges.top)
        box.y = top;
    // Left 0.6 and right 1.4 start the box at 0.8 and cut its width from 0.4 to 0.2. A right edge
    // before the left one gives width 0.
    if (edges.right)
        box.width = std::clamp(raw.width, 0.0F, 1.0F - left);
    if (edges.bottom)
        box.height = std::clamp(raw.height, 0.0F, 1.0F - top);
    return box;
}

Rect readRectangleBox(const tinyxml2::XMLElement* rectangle)
{
    CameraBoxEdges edges;
    edges.left = decimalAttribute(rectangle, kXmlNodeValueLeft);
    edges.top = decimalAttribute(rectangle, kXmlNodeValueTop);
    edges.right = decimalAttribute(rectangle, kXmlNodeValueRight);
    edges.bottom = decimalAttribute(rectangle, kXmlNodeValueBottom);
    return frameBoxOf(edges);
}

} // namespace nx::vms_server_plugins::analytics
