/*
 * Renders text as one printable line. Both public renderers run the same loop, which copies
 * printable ASCII and multi-byte characters that characterLength accepts, and spells other bytes
 * as escapes. The check for unfit text uses characterLength too, so it and the renderers agree on
 * which bytes above ASCII may be printed. No state is kept between calls.
 */
#include "shown_text.h"

namespace plugin_host {

namespace {

std::string hex(unsigned char c)
{
    const char* digits = "0123456789ABCDEF";
    return std::string("\\x") + digits[c >> 4] + digits[c & 0xF];
}

/** The length of the whole UTF-8 character at `i`, C1 controls excepted; 0 for none. */
size_t characterLength(const std::string& text, size_t i)
{
    const unsigned char c = (unsigned char) text[i];
    // C0, C1 and F5 to FF never begin a character in valid UTF-8, so they give 0. ASCII gives 0 as
    // well, so callers must deal with printable ASCII first.
    const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
        : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // A character cut off by the end of the text counts as none, which also keeps the loop below
    // within the string.
    if (length == 0 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if (((unsigned char) text[i + k] & 0xC0) != 0x80)
            return 0;
    }
    // C2 9B is U+009B, a control character although its encoding is well formed; C2 A0 is the
    // first pair let through.
    return c == 0xC2 && (unsigned char) text[i + 1] < 0xA0 ? 0 : length;
}

std::string escapedText(const std::string& text, bool inQuotes, size_t moreBytes)
{
    std::string shown;
    size_t i = 0;
    // The limit is tested only where a character starts, so a two-byte character at byte 1999 is
    // still shown whole and `i` ends at 2001.
    while (i < text.size() && i < kShownBytes)
    {
        const unsigned char c = (unsigned char) text[i];
        switch (c)
        {
            case '\n': shown += "\\n"; ++i; continue;
            case '\r': shown += "\\r"; ++i; continue;
            case '\t': shown += "\\t"; ++i; continue;
            case '\\': shown += "\\\\"; ++i; continue;
            default: break;
        }
        if (c == '"' && inQuotes)
        {
            shown += "\\\"";
            ++i;
        }
        else if (c >= 0x20 && c < 0x7F)
        {
            shown += (char) c;
            ++i;
        }
        else if (const size_t length = characterLength(text, i); length > 0)
        {
            shown += text.substr(i, length);
            i += length;
        }
        else
        {
            // Only one byte is consumed, so a valid character right after a stray byte is still
            // recognised.
            shown += hex(c);
            ++i;
        }
    }
    if (inQuotes)
        shown = "\"" + shown + "\"";
    // Counts bytes of the source, not of the escaped output: 2500 ASCII letters with `moreBytes`
    // 100 give 500 + 100 = 600. The note is added after the closing quote, so it can't be taken
    // for part of the text.
    if (const size_t left = text.size() - i + moreBytes; left > 0)
    {
        shown += " (" + std::to_string(left) + " more byte" + (left == 1 ? "" : "s")
            + " left out)";
    }
    return shown;
}

} // namespace

std::string escaped(const std::string& text)
{
    return escapedText(text, /*inQuotes*/ false, /*moreBytes*/ 0);
}

std::string quoted(const std::string& text, size_t moreBytes)
{
    return escapedText(text, /*inQuotes*/ true, moreBytes);
}

bool needsEscapes(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = (unsigned char) text[i];
        if (c >= 0x20 && c < 0x7F)
        {
            ++i;
            continue;
        }
        const size_t length = characterLength(text, i);
        // Line breaks, tabs and other control bytes end up here too, since characterLength gives 0
        // for them.
        if (length == 0)
            return true;
        i += length;
    }
    return false;
}

} // namespace plugin_host
