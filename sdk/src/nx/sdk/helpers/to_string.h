#pragma once

#include <ostream>
#include <string>

#include <nx/sdk/i_device_info.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/result.h>

namespace nx::sdk {

/** Texts for diagnostics. */

/** The text as a C literal, or "null". */
std::string toString(const IString* string);

/** As toJsonString(). */
std::string toString(const IStringMap* map, int overallIndent = 0);

/**
 * A JSON object of one line per item, or "{}" when empty, or "null"; lines after the first are
 * indented by overallIndent spaces.
 */
std::string toJsonString(const IStringMap* map, int overallIndent = 0);

/** The device's fields as a JSON object, in the layout of toJsonString(const IStringMap*). */
std::string toJsonString(const IDeviceInfo* deviceInfo, int overallIndent = 0);

/** The enumerator name, e.g. "invalidParams"; "<unsupported Error>" for ioError and noData. */
std::string toString(ErrorCode errorCode);

} // namespace nx::sdk

// Where the server's SDK declares it; found through the stream's namespace.
namespace std {

std::ostream& operator<<(std::ostream& os, nx::sdk::ErrorCode errorCode);

} // namespace std
