#pragma once

#include <charconv>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace nx::kit::debug {

/** "[" + the file's base name without its extension + "] " */
std::string printPrefixFromFile(const char* file);

/** Where finished lines go: standard error unless a test captures them. Null restores it. */
using LineHandler = std::function<void(const std::string& line)>;
void setLineHandler(LineHandler handler);

namespace detail {

using PrintFunc = std::function<void(const char* message)>;

/** The file's base name without its extension, as printPrefixFromFile takes it. */
constexpr std::string_view fileBaseName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path.substr(0, path.find('.'));
}

/** A prefix made of a file's base name: written as "[" name "] ". */
struct FilePrefix
{
    std::string_view name;
};

/**
 * Collects one statement's output and writes it as one line when it ends. Texts, characters and
 * numbers are appended directly (numbers as the classic stream formats them: integers in
 * decimal, floating point as "%g"); a value of any other type goes through a stream of its own.
 */
class LineWriter
{
public:
    explicit LineWriter(FilePrefix prefix);
    explicit LineWriter(std::string_view prefix);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    LineWriter& stream() { return *this; }

    LineWriter& operator<<(std::string_view text) { append(text); return *this; }
    LineWriter& operator<<(const std::string& text) { append(text); return *this; }
    LineWriter& operator<<(const char* text) { if (text) append(text); return *this; }
    LineWriter& operator<<(char c) { append(std::string_view(&c, 1)); return *this; }
    LineWriter& operator<<(signed char c) { return *this << (char) c; }
    LineWriter& operator<<(unsigned char c) { return *this << (char) c; }
    LineWriter& operator<<(bool value) { return *this << (value ? '1' : '0'); }
    LineWriter& operator<<(float value) { appendFloat(value); return *this; }
    LineWriter& operator<<(double value) { appendFloat(value); return *this; }

    template<typename T>
    LineWriter& operator<<(const T& value)
    {
        if constexpr (std::is_integral_v<T>)
        {
            char digits[24];
            const auto result = std::to_chars(digits, digits + sizeof(digits), value);
            append(std::string_view(digits, (size_t) (result.ptr - digits)));
        }
        else
        {
            std::ostringstream stream;
            stream << value;
            append(stream.str());
        }
        return *this;
    }

private:
    void append(std::string_view text) noexcept;
    void appendFloat(float value) noexcept;
    void appendFloat(double value) noexcept;

private:
    // Most lines fit here, so a line costs no allocation.
    static constexpr size_t kInlineSize = 240;
    char m_inline[kInlineSize];
    size_t m_size = 0;
    std::string m_long; //< The whole line once it outgrows m_inline.
};

void printLine(std::string_view line);

/**
 * Reports a failed condition through the given print function and returns the condition:
 * a plugin must never abort the host, so this never aborts.
 */
bool doAssert(bool condition, const PrintFunc& print, const char* conditionText,
    const std::string& message, const char* file, int line);

} // namespace detail
} // namespace nx::kit::debug

/** One line on the debug stream, prefixed with the calling source file's name. */
#define NX_PRINT \
    ::nx::kit::debug::detail::LineWriter(::nx::kit::debug::detail::FilePrefix{ \
        [] \
        { \
            constexpr std::string_view kName = ::nx::kit::debug::detail::fileBaseName(__FILE__); \
            return kName; \
        }()}).stream()

/** One line on the debug stream under a prefix of the caller's choice. */
#define NX_PRINT_WITH_PREFIX(PREFIX) \
    ::nx::kit::debug::detail::LineWriter(std::string_view(PREFIX)).stream()

/** Checks a condition; on failure prints through the debug stream under this file's prefix. */
#define NX_KIT_ASSERT(CONDITION, ...) \
    ::nx::kit::debug::detail::doAssert( \
        static_cast<bool>(CONDITION), \
        [](const char* message) \
        { \
            ::nx::kit::debug::detail::printLine( \
                ::nx::kit::debug::printPrefixFromFile(__FILE__) + message); \
        }, \
        #CONDITION, std::string(__VA_ARGS__), __FILE__, __LINE__)
