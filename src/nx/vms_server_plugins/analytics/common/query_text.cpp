/*
 * Escapes a text byte by byte for use as one query value, keeping letters, digits and -._~ as they
 * are.
 */
#include "query_text.h"

namespace nx::vms_server_plugins::analytics {

std::string percentEncoded(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c: text)
    {
        // Made unsigned first: a negative char would index kHex out of range. Byte 0xC3 gives
        // "%C3".
        const auto byte = (unsigned char) c;
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_'
            || byte == '~';
        if (unreserved)
        {
            encoded += c;
            continue;
        }
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 0x0F];
    }
    return encoded;
}

} // namespace nx::vms_server_plugins::analytics
