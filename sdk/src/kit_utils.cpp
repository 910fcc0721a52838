/*
 * Turns text into a quoted, escaped form for logs, so that control characters stay visible and a
 * line break cannot split a log line.
 */
#include <nx/kit/utils.h>

#include <cstdio>

namespace nx::kit::utils {

std::string toString(const std::string& text)
{
    std::string result = "\"";
    for (const char c: text)
    {
        switch (c)
        {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                // The cast matters where char is signed: bytes of 0x80 and above would be negative
                // and get escaped, whereas now UTF-8 text passes unchanged. Byte 0x01 becomes
                // \x01.
                if ((unsigned char) c < 0x20 || c == 0x7F)
                {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\x%02X", (unsigned char) c);
                    result += escaped;
                }
                else
                {
                    result += c;
                }
        }
    }
    return result + "\"";
}

std::string toString(const char* text)
{
    // Without quotes, so a null pointer differs from the text "null", which comes out quoted.
    return text ? toString(std::string(text)) : "null";
}

} // namespace nx::kit::utils
