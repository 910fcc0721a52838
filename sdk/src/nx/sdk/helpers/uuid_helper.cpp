/*
 * Converts UUIDs between raw bytes and hex text, and makes random ones. Both directions put the
 * high digit of a byte first, so what toStdString() writes, with any options, fromStdString()
 * reads back. Text that cannot be parsed yields the null uuid, which a caller cannot tell from a
 * correctly parsed all-zero one.
 */
#include <nx/sdk/helpers/uuid_helper.h>

#include <cstdlib>

namespace nx::sdk {

namespace UuidHelper {

namespace {

// Maps 'b' to 'b' - 'a' + 10 = 11; -1 marks a character that is not a hex digit.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSkipped(char c)
{
    return c == '{' || c == '}' || c == '-' || c == ' ' || c == '\t' || c == '\n' || c == 'r';
}

} // namespace

Uuid fromStdString(const std::string& str)
{
    // A uuid needs 32 digits even without separators, so nothing shorter can be complete.
    if (str.size() < 32)
        return Uuid();

    Uuid uuid;
    int digitCount = 0;
    for (const char c: str)
    {
        if (isSkipped(c))
            continue;
        const int value = hexDigitValue(c);
        // Tested before the write: a 33rd digit would index byte 16, one past the end.
        if (value < 0 || digitCount >= 2 * Uuid::kSize)
            return Uuid();
        uint8_t& byte = uuid[(size_t) (digitCount / 2)];
        // For "4F" the first digit sets the byte to 0x40, and the second makes it 0x40 | 0x0F =
        // 0x4F.
        byte = (uint8_t) ((digitCount % 2 == 0) ? (value << 4) : (byte | value));
        ++digitCount;
    }
    if (digitCount != 2 * Uuid::kSize)
        return Uuid();
    return uuid;
}

std::string toStdString(const Uuid& uuid, FormatOptions formatOptions)
{
    const bool uppercase = (formatOptions & FormatOptions::uppercase) != 0;
    const bool hyphens = (formatOptions & FormatOptions::hyphens) != 0;
    const bool braces = (formatOptions & FormatOptions::braces) != 0;
    const char* const digits = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";

    std::string result;
    if (braces)
        result += '{';
    for (int i = 0; i < Uuid::kSize; ++i)
    {
        // Bytes are two digits each, so these positions give groups of 8-4-4-4-12: 36 characters
        // with hyphens, 38 with braces too.
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10))
            result += '-';
        result += digits[uuid[(size_t) i] >> 4];
        result += digits[uuid[(size_t) i] & 0x0F];
    }
    if (braces)
        result += '}';
    return result;
}

Uuid randomUuid()
{
    Uuid uuid;
    for (int i = 0; i < Uuid::kSize; i += 2)
    {
        const int random = std::rand();
        uuid[(size_t) i] = (uint8_t) ((random >> 8) & 0xFF);
        uuid[(size_t) i + 1] = (uint8_t) (random & 0xFF);
    }
    // Keeps the low four bits and replaces the high ones, e.g. 0xA7 becomes 0x47.
    uuid[6] = (uint8_t) ((uuid[6] & 0x0F) | 0x40); //< Version 4.
    // Sets the top two bits to 10 and keeps the other six, e.g. 0xFF becomes 0xBF.
    uuid[8] = (uint8_t) ((uuid[8] & 0x3F) | 0x80); //< RFC 4122 variant.
    return uuid;
}

} // namespace UuidHelper

} // namespace nx::sdk

namespace std {

std::ostream& operator<<(std::ostream& os, const nx::sdk::Uuid& uuid)
{
    return os << nx::sdk::UuidHelper::toStdString(uuid);
}

} // namespace std
