#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#if !defined(NX_KIT_API)
    #define NX_KIT_API
#endif

namespace nx::kit::utils {

constexpr char kPathSeparator = '/';

/** Printable ASCII: 32 to 126. */
inline bool isAsciiPrintable(int c) { return c >= 32 && c <= 126; }

/** Space, control characters (0 to 31) and DEL. */
inline bool isSpaceOrControlChar(char c)
{
    const auto u = (unsigned char) c;
    return u <= 32 || u == 127;
}

/**
 * Reverses toString() of a string: a C literal in double quotes (adjacent literals are joined).
 * On an error the text decoded so far is returned and the message set.
 */
NX_KIT_API std::string decodeEscapedString(
    const std::string& s, std::string* outErrorMessage = nullptr);

/** Without leading and trailing spaces and control characters. */
NX_KIT_API std::string trimString(const std::string& s);

NX_KIT_API bool stringStartsWith(const std::string& s, const std::string& prefix);
NX_KIT_API bool stringEndsWith(const std::string& s, const std::string& suffix);

/** Replaces, in place, every occurrence of a non-empty sample, left to right. */
NX_KIT_API void stringReplaceAll(
    std::string* s, const std::string& sample, const std::string& replacement);

/** Replaces, in place, every occurrence of the character. */
NX_KIT_API void stringReplaceAllChars(std::string* s, char sample, char replacement);

/** Inserts the text after each occurrence of the character. */
NX_KIT_API void stringInsertAfterEach(std::string* s, char c, const char* insertion);

/** The part after the last path separator. */
NX_KIT_API std::string baseName(std::string path);

/** The path itself when absolute, else appended to originDir. */
NX_KIT_API std::string absolutePath(const std::string& originDir, const std::string& path);

NX_KIT_API bool fileExists(const char* filename);

/** The executable's base name without extension; empty when unknown. */
NX_KIT_API std::string getProcessName();

//-------------------------------------------------------------------------------------------------
// Values as text for diagnostics: strings and chars as C literals.

NX_KIT_API std::string toString(const std::string& s);
NX_KIT_API std::string toString(const char* s); //< "null" for a null pointer.
inline std::string toString(char* s) { return toString(static_cast<const char*>(s)); }
NX_KIT_API std::string toString(char c);
NX_KIT_API std::string toString(bool b);
NX_KIT_API std::string toString(const void* ptr); //< "%p", or "null".
inline std::string toString(void* ptr) { return toString(static_cast<const void*>(ptr)); }
inline std::string toString(std::nullptr_t) { return "null"; }
NX_KIT_API std::string toString(uint8_t i);
NX_KIT_API std::string toString(int8_t i);

template<typename P>
std::string toString(P* ptr)
{
    return toString(static_cast<const void*>(ptr));
}

/** Any other value as operator<< streams it in the default format. */
template<typename T>
std::string toString(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

/** snprintf() into a string; std::string arguments need .c_str(). */
template<typename... Args>
std::string format(const std::string& formatStr, Args... args)
{
    static_assert(!(std::is_same_v<std::decay_t<Args>, std::string> || ...),
        "Pass std::string arguments as .c_str()");

    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wformat-nonliteral"
    #pragma GCC diagnostic ignored "-Wformat-security"
    const int size = std::snprintf(nullptr, 0, formatStr.c_str(), args...);
    if (size <= 0)
        return "";
    std::vector<char> buffer((size_t) size + 1);
    std::snprintf(buffer.data(), buffer.size(), formatStr.c_str(), args...);
    #pragma GCC diagnostic pop
    return std::string(buffer.data(), (size_t) size);
}

/** The whole text must be the value; false on failure, leaving the value untouched. */
NX_KIT_API bool fromString(const std::string& s, int* value);
NX_KIT_API bool fromString(const std::string& s, double* value);
NX_KIT_API bool fromString(const std::string& s, float* value);

/** "true", "True", "TRUE", "1" or "false", "False", "FALSE", "0". */
NX_KIT_API bool fromString(const std::string& s, bool* value);

} // namespace nx::kit::utils
