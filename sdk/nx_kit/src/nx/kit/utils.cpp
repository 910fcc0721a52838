/*
 * Converts values to and from text, edits strings, and answers small questions about paths and the
 * running process. The functions keep no state between calls beyond one cached locale object,
 * which the floating-point parser uses. toString() of a string writes a quoted literal that
 * decodeEscapedString() reads back, so the escapes of the two have to change together. The
 * fromString() overloads write to the target only once the text has been accepted, and the float
 * one builds on the double one.
 */
#include "utils.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale.h>
#include <sys/stat.h>

namespace nx::kit::utils {

namespace {

/** For parsing numbers whatever the process locale is. */
locale_t cLocale()
{
    // Created on the first call and kept for the life of the process. The numeric category decides
    // the decimal point, so "1.5" parses even where the process locale uses a comma.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t) 0);
    return locale;
}

// Gives -1 for anything that is not a hex digit, so a caller can find the end of a digit run by
// testing for a negative value.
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

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

} // namespace

std::string decodeEscapedString(const std::string& s, std::string* outErrorMessage)
{
    std::string result;
    // Captures the result by reference, so an error returns what was decoded before it: an opening
    // quote followed by ab and nothing else returns ab with "Missing closing quote".
    const auto fail =
        [&](const std::string& message)
        {
            if (outErrorMessage)
                *outErrorMessage = message;
            return result;
        };

    // Cleared up front, so that a message still empty on return means success.
    if (outErrorMessage)
        outErrorMessage->clear();

    size_t i = 0;
    const auto skipSpaces =
        [&]()
        {
            while (i < s.size() && isSpaceOrControlChar(s[i]))
                ++i;
        };

    skipSpaces();
    if (i >= s.size() || s[i] != '"')
        return fail("Missing opening quote");

    // Each pass decodes one literal. The check above guarantees a quote for the first pass; later
    // ones join adjacent literals, so "ab" "cd" gives abcd, while "a" b fails with position 4.
    while (i < s.size())
    {
        if (s[i] != '"')
            return fail("Unexpected character after closing quote at " + std::to_string(i));
        ++i; //< Opening quote.
        for (;;)
        {
            if (i >= s.size())
                return fail("Missing closing quote");
            const char c = s[i++];
            if (c == '"')
                break;
            if (c != '\\')
            {
                result += c;
                continue;
            }
            if (i >= s.size())
                return fail("Missing escaped character");
            const char e = s[i++];
            switch (e)
            {
                case '\\': result += '\\'; break;
                case '"': result += '"'; break;
                case '\'': result += '\''; break;
                case '?': result += '?'; break;
                case 'a': result += '\a'; break;
                case 'b': result += '\b'; break;
                case 'f': result += '\f'; break;
                case 'n': result += '\n'; break;
                case 'r': result += '\r'; break;
                case 't': result += '\t'; break;
                case 'v': result += '\v'; break;
                case 'x':
                {
                    int value = 0;
                    int digits = 0;
                    // Takes as many hex digits as follow, like C. Masking at each step keeps the
                    // low byte and prevents overflow: \x141 goes through 0x01 and 0x14 to 0x41.
                    while (i < s.size() && hexDigitValue(s[i]) >= 0)
                    {
                        value = (value * 16 + hexDigitValue(s[i++])) & 0xFF;
                        ++digits;
                    }
                    if (digits == 0)
                        return fail("Missing hex digits after \\x");
                    result += (char) value;
                    break;
                }
                default:
                {
                    if (!isOctalDigit(e))
                        return fail(std::string("Invalid escaped character '") + e + "'");
                    int value = e - '0';
                    // An octal escape has at most three digits, counting the one already read:
                    // \101 gives 65, and a fourth digit would be ordinary text.
                    for (int n = 1; n < 3 && i < s.size() && isOctalDigit(s[i]); ++n)
                        value = value * 8 + (s[i++] - '0');
                    result += (char) (value & 0xFF);
                }
            }
        }
        skipSpaces();
    }
    return result;
}

std::string trimString(const std::string& s)
{
    size_t begin = 0;
    while (begin < s.size() && isSpaceOrControlChar(s[begin]))
        ++begin;
    size_t end = s.size();
    // Stopping at begin keeps the length from wrapping when the text is all blanks; the result is
    // then empty.
    while (end > begin && isSpaceOrControlChar(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

bool stringStartsWith(const std::string& s, const std::string& prefix)
{
    // compare() clamps the count to the length of s, so a text shorter than the prefix simply
    // compares unequal. An empty prefix matches any text.
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool stringEndsWith(const std::string& s, const std::string& suffix)
{
    // The size check must come first: the unsigned subtraction would wrap for a longer suffix, and
    // compare() throws on a start beyond the end.
    return s.size() >= suffix.size()
        && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void stringReplaceAll(std::string* s, const std::string& sample, const std::string& replacement)
{
    // An empty sample is found at every position, so the loop below would not end.
    if (!s || sample.empty())
        return;
    // Searched after each replacement, so that a replacement holding the sample is not replaced.
    for (size_t pos = s->find(sample); pos != std::string::npos;
        pos = s->find(sample, pos + replacement.size()))
    {
        s->replace(pos, sample.size(), replacement);
    }
}

void stringReplaceAllChars(std::string* s, char sample, char replacement)
{
    if (!s)
        return;
    for (char& c: *s)
    {
        if (c == sample)
            c = replacement;
    }
}

void stringInsertAfterEach(std::string* s, char c, const char* insertion)
{
    if (!s || !insertion || !*insertion)
        return;
    const size_t insertionSize = std::strlen(insertion);
    // The search resumes after the inserted text, so an insertion holding the character itself
    // does not trigger again: inserting "a" after each 'a' turns "ba" into "baa" and stops.
    for (size_t pos = s->find(c); pos != std::string::npos;
        pos = s->find(c, pos + 1 + insertionSize))
    {
        s->insert(pos + 1, insertion);
    }
}

std::string baseName(std::string path)
{
    // Without a separator the whole text is the name; with a trailing one, as in "/usr/bin/", the
    // result is empty.
    const size_t separator = path.rfind(kPathSeparator);
    if (separator != std::string::npos)
        path.erase(0, separator + 1);
    return path;
}

std::string absolutePath(const std::string& originDir, const std::string& path)
{
    if (!path.empty() && path[0] == kPathSeparator)
        return path;
    if (originDir.empty())
        return path;
    // Avoids a doubled separator: "/a/" and "b" give "/a/b", as do "/a" and "b". Nothing is
    // normalized, so ".." parts stay as they are.
    if (originDir.back() == kPathSeparator)
        return originDir + path;
    return originDir + kPathSeparator + path;
}

bool fileExists(const char* filename)
{
    struct stat info;
    // Null is tested before stat() sees it. Directories count as existing too.
    return filename && stat(filename, &info) == 0;
}

std::string getProcessName()
{
    // Linux separates the arguments in this file with NUL characters, so reading up to the first
    // one gives argv[0].
    std::ifstream cmdLine("/proc/self/cmdline", std::ios::binary);
    std::string argv0;
    if (!cmdLine || !std::getline(cmdLine, argv0, '\0'))
        return "";
    std::string name = baseName(argv0);
    // Only the last extension goes: "my.app.bin" becomes "my.app". A dot in first place is kept,
    // since removing from it would leave an empty name.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

//-------------------------------------------------------------------------------------------------

std::string toString(const std::string& s)
{
    std::string result = "\"";
    for (const char c: s)
    {
        switch (c)
        {
            case '\\': result += "\\\\"; break;
            case '"': result += "\\\""; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            // Three digits are the most an octal escape can take, so a digit that follows in the
            // text is not absorbed into it.
            case '\0': result += "\\000"; break;
            default:
                if (isAsciiPrintable((unsigned char) c))
                {
                    result += c;
                }
                else
                {
                    // The closing and reopening quotes end the hex escape, whatever follows.
                    char hex[8];
                    // Without the cast, a negative char would be widened to a long run of F
                    // digits. As it is, the six characters and the terminator fit the buffer.
                    std::snprintf(hex, sizeof(hex), "\\x%02X\"\"", (unsigned char) c);
                    result += hex;
                }
        }
    }
    return result + "\"";
}

std::string toString(const char* s)
{
    if (!s)
        return "null";
    return toString(std::string(s));
}

std::string toString(char c)
{
    if (c == '\'')
        return "'\\''";
    if (isAsciiPrintable((unsigned char) c))
        return std::string("'") + c + "'";
    char hex[8];
    std::snprintf(hex, sizeof(hex), "'\\x%02X'", (unsigned char) c);
    return hex;
}

std::string toString(bool b)
{
    return b ? "true" : "false";
}

std::string toString(const void* ptr)
{
    // How "%p" renders a null pointer depends on the C library, so null gets a fixed text.
    if (!ptr)
        return "null";
    char text[32];
    std::snprintf(text, sizeof(text), "%p", ptr);
    return text;
}

std::string toString(uint8_t i)
{
    // Widened to int to print a number; streamed as it is, the value 65 would come out as the
    // letter A.
    return std::to_string((int) i);
}

std::string toString(int8_t i)
{
    return std::to_string((int) i);
}

//-------------------------------------------------------------------------------------------------

bool fromString(const std::string& s, int* value)
{
    if (!value || s.empty())
        return false;
    char* end = nullptr;
    // strtol() reports overflow only through errno and leaves it alone on success, so it is
    // cleared first. Base 0 accepts prefixes: "0x1F" is 31 and "010" is 8. Comparing the end
    // pointer refuses trailing text such as "7x", and the range check matters where long is wider
    // than int.
    errno = 0;
    const long result = std::strtol(s.c_str(), &end, /*base*/ 0);
    if (errno != 0 || end != s.c_str() + s.size() || result < INT_MIN || result > INT_MAX)
        return false;
    *value = (int) result;
    return true;
}

bool fromString(const std::string& s, double* value)
{
    if (!value || s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double result = strtod_l(s.c_str(), &end, cLocale());
    // Refuses values out of the range of double, such as "1e999". The words strtod() knows, like
    // "inf" and "nan", are accepted.
    if (errno == ERANGE || end != s.c_str() + s.size())
        return false;
    *value = result;
    return true;
}

bool fromString(const std::string& s, float* value)
{
    double result = 0;
    if (!value || !fromString(s, &result))
        return false;
    // A finite value such as 1e39 fits a double but not a float, and converting it would be
    // undefined. Infinity and NaN skip this test and are passed on.
    if (std::isfinite(result) && std::fabs(result) > FLT_MAX)
        return false;
    *value = (float) result;
    return true;
}

bool fromString(const std::string& s, bool* value)
{
    if (!value)
        return false;
    if (s == "true" || s == "True" || s == "TRUE" || s == "1")
    {
        *value = true;
        return true;
    }
    if (s == "false" || s == "False" || s == "FALSE" || s == "0")
    {
        *value = false;
        return true;
    }
    return false;
}

} // namespace nx::kit::utils
