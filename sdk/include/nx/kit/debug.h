#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace nx::kit::debug {

/** "[" + the file's base name without its extension + "] " */
std::string printPrefixFromFile(const char* file);

/** Where finished lines go: standard error unless a test captures them. Null restores it. */
using LineHandler = std::function<void(const std::string& line)>;
void setLineHandler(LineHandler handler);

namespace detail {

using PrintFunc = std::function<void(const char* message)>;

/** Collects one statement's output and writes it as one line when it ends. */
class LineWriter
{
public:
    explicit LineWriter(std::string prefix);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    std::ostream& stream() { return m_stream; }

private:
    std::string m_prefix;
    std::ostringstream m_stream;
};

void printLine(const std::string& line);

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
    ::nx::kit::debug::detail::LineWriter(::nx::kit::debug::printPrefixFromFile(__FILE__)).stream()

/** One line on the debug stream under a prefix of the caller's choice. */
#define NX_PRINT_WITH_PREFIX(PREFIX) ::nx::kit::debug::detail::LineWriter(PREFIX).stream()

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
