/*
 * Looks up XML elements by their unprefixed name and turns text from the camera into numbers that
 * are finite and in range. The lookups share hasLocalName and answer null for a null start, so the
 * result of one can be passed to the next without a check in between. Both number readers go
 * through readDouble and differ in what they do with a value too large for their type.
 */
#include "metadata_xml.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace nx::vms_server_plugins::analytics::object_detection {

namespace {

bool hasLocalName(const tinyxml2::XMLElement* element, const char* name)
{
    if (!name)
        return true;
    const char* elementName = element->Name();
    if (!elementName)
        return false;
    if (const char* colon = std::strchr(elementName, ':'))
        elementName = colon + 1;
    return std::strcmp(elementName, name) == 0;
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

tinyxml2::XMLElement* nextSiblingElementByLocalName(tinyxml2::XMLElement* element, const char* name)
{
    if (!element)
        return nullptr;
    // The search begins after the given element, so passing each result back in visits every match
    // once.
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

namespace {

double readDouble(const char* text)
{
    if (!text)
        return 0;
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0;
}

} // namespace

float readDecimal(const char* text)
{
    const double value = readDouble(text);
    return std::fabs(value) <= (double) FLT_MAX ? (float) value : 0.0F;
}

int readDecimalAsInt(const char* text)
{
    const double value = readDouble(text);
    // The limits are tested before the cast, because converting an out-of-range double to int is
    // undefined. In between, the fraction is dropped: "-3.9" gives -3.
    if (value >= (double) INT_MAX)
        return INT_MAX;
    if (value <= (double) INT_MIN)
        return INT_MIN;
    return (int) value;
}

} // namespace nx::vms_server_plugins::analytics::object_detection
