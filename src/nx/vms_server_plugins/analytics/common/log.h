// The plugin's log: one line per statement on the SDK's debug stream, starting with
// "[" + the source file's base name + "] ". Works over any SDK that offers
// nx::kit::debug::stream(), and costs no allocation for a line of ordinary length.
#pragma once

#include <charconv>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace nx::vms_server_plugins::analytics {

/** "[" + the file's base name without its extension + "] ". */
std::string logPrefixOf(const char* file);

namespace log_detail {

/**
 * The file's base name up to its last dot, as the SDK's own print prefix takes it; computed at
 * compile time for PLUGIN_LOG.
 */
constexpr std::string_view fileBaseName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path.substr(0, path.rfind('.'));
}

/** A prefix made of a file's base name: written as "[" name "] ". */
struct FilePrefix
{
    std::string_view name;
};

/**
 * Collects one statement's output and writes it, with its line feed, to the debug stream in
 * one insertion when the statement ends, so lines of concurrent threads never interleave.
 * Texts, characters and numbers are appended directly (numbers as the classic stream formats
 * them: integers in decimal, floating point as "%g"); a value of any other type goes through
 * a stream of its own.
 */
class LogLine
{
public:
    explicit LogLine(FilePrefix prefix);
    explicit LogLine(std::string_view prefix);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& stream() { return *this; }

    LogLine& operator<<(std::string_view text) { append(text); return *this; }
    LogLine& operator<<(const std::string& text) { append(text); return *this; }
    LogLine& operator<<(const char* text) { if (text) append(text); return *this; }
    LogLine& operator<<(char c) { append(std::string_view(&c, 1)); return *this; }
    LogLine& operator<<(signed char c) { return *this << (char) c; }
    LogLine& operator<<(unsigned char c) { return *this << (char) c; }
    LogLine& operator<<(bool value) { return *this << (value ? '1' : '0'); }
    LogLine& operator<<(float value) { appendFloat(value); return *this; }
    LogLine& operator<<(double value) { appendFloat(value); return *this; }

    template<typename T>
    LogLine& operator<<(const T& value)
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

} // namespace log_detail
} // namespace nx::vms_server_plugins::analytics

/** One log line, prefixed with the calling source file's name. */
#define PLUGIN_LOG \
    ::nx::vms_server_plugins::analytics::log_detail::LogLine( \
        ::nx::vms_server_plugins::analytics::log_detail::FilePrefix{ \
            [] \
            { \
                constexpr std::string_view kName = \
                    ::nx::vms_server_plugins::analytics::log_detail::fileBaseName(__FILE__); \
                return kName; \
            }()}).stream()

/** One log line under a prefix of the caller's choice (a rule's own file, for the shared core). */
#define PLUGIN_LOG_WITH_PREFIX(PREFIX) \
    ::nx::vms_server_plugins::analytics::log_detail::LogLine(std::string_view(PREFIX)).stream()
