#pragma once

#include <tinyxml2.h>

namespace nx::vms_server_plugins::analytics::object_detection {

// Element lookups by local name: an element's name counts from the character after its first
// ':' (the whole name when it has none) and must equal the wanted name exactly, letter case
// included. The camera prefixes its element names freely ("tt:Frame", "Frame"). A null name
// takes any element.

tinyxml2::XMLElement* firstChildElementByLocalName(tinyxml2::XMLNode* node, const char* name);
tinyxml2::XMLElement* nextSiblingElementByLocalName(tinyxml2::XMLElement* element, const char* name);
tinyxml2::XMLElement* lastChildElementByLocalName(tinyxml2::XMLNode* node, const char* name);

/**
 * A decimal number at the start of the text, as atof reads it, but 0 for a null text, a text
 * without a number, and a value that is not a finite float ("inf", "nan", "1e999"): the
 * camera's text must never turn into an infinite box or confidence.
 */
float readDecimal(const char* text);

/** readDecimal cut to an integer; values beyond the range of int stop at its limits. */
int readDecimalAsInt(const char* text);

} // namespace nx::vms_server_plugins::analytics::object_detection
