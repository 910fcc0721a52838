#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include <nx/sdk/uuid.h>

namespace nx::sdk {

namespace UuidHelper {

enum FormatOptions
{
    none = 0,
    uppercase = 1,
    hyphens = 2,
    braces = 4,
    all = 0xFF,
};

/** Copies 16 bytes from any byte-sized type. */
template<typename Byte>
Uuid fromRawData(const Byte* data)
{
    static_assert(sizeof(Byte) == 1, "fromRawData() takes bytes");
    Uuid uuid;
    if (data)
        std::memcpy(uuid.data(), data, Uuid::kSize);
    return uuid;
}

/**
 * Reads 16 hex byte pairs, skipping "{", "}", "-", spaces, tabs, newlines and "r"; anything
 * else, or a text shorter than 32 characters, gives the null uuid.
 */
Uuid fromStdString(const std::string& str);

/** Default: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex. */
std::string toStdString(const Uuid& uuid, FormatOptions formatOptions = FormatOptions::all);

/** Version 4 from std::rand(), which the SDK does not seed. */
Uuid randomUuid();

} // namespace UuidHelper

} // namespace nx::sdk

// Where the server's SDK declares it; found through the stream's namespace.
namespace std {

/** As UuidHelper::toStdString() with every format option. */
std::ostream& operator<<(std::ostream& os, const nx::sdk::Uuid& uuid);

} // namespace std
