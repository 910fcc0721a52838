#include "log.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <ostream>

#include <nx/kit/debug.h>

namespace nx::vms_server_plugins::analytics {

std::string logPrefixOf(const char* file)
{
    return "[" + std::string(log_detail::fileBaseName(file ? file : "")) + "] ";
}

namespace log_detail {

namespace {

std::mutex& outputMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

LogLine::LogLine(FilePrefix prefix)
{
    append("[");
    append(prefix.name);
    append("] ");
}

LogLine::LogLine(std::string_view prefix)
{
    append(prefix);
}

LogLine::~LogLine()
{
    try
    {
        // The line feed goes into the same buffer, so the line leaves in one insertion.
        const size_t size = m_long.empty() ? m_size : m_long.size();
        append("\n");
        std::string_view line = m_long.empty()
            ? std::string_view(m_inline, m_size)
            : std::string_view(m_long);
        std::string withLineFeed;
        if (line.size() == size) //< The line feed did not fit: out of memory.
        {
            withLineFeed = std::string(line) + '\n';
            line = withLineFeed;
        }

        const std::lock_guard<std::mutex> lock(outputMutex());
        if (std::ostream* const output = nx::kit::debug::stream())
            output->write(line.data(), (std::streamsize) line.size());
    }
    catch (...)
    {
        // Logging must never take the host down.
    }
}

void LogLine::append(std::string_view text) noexcept
{
    try
    {
        if (m_long.empty() && m_size + text.size() <= kInlineSize)
        {
            std::memcpy(m_inline + m_size, text.data(), text.size());
            m_size += text.size();
            return;
        }
        if (m_long.empty())
        {
            m_long.reserve(2 * (m_size + text.size()));
            m_long.assign(m_inline, m_size);
        }
        m_long.append(text.data(), text.size());
    }
    catch (...)
    {
        // Out of memory: the line keeps what it has.
    }
}

namespace {

/**
 * "%g" of a number whose shortest exact text has at most six significant digits, made from
 * that text ("d.ddde+XX", as to_chars writes it); false for a longer one. Six digits of the
 * exact value are those digits then, so the result is what printf would write.
 */
bool formatShortAsG(std::string_view scientific, char* out, size_t& size)
{
    size = 0;
    size_t pos = 0;
    if (scientific[pos] == '-')
        out[size++] = scientific[pos++];
    char digits[8];
    size_t count = 0;
    for (; pos < scientific.size() && scientific[pos] != 'e'; ++pos)
    {
        if (scientific[pos] == '.')
            continue;
        if (count == 6)
            return false;
        digits[count++] = scientific[pos];
    }
    if (count == 0 || pos + 2 >= scientific.size())
        return false;
    int exponent = 0;
    std::from_chars(scientific.data() + pos + 1 + (scientific[pos + 1] == '+'),
        scientific.data() + scientific.size(), exponent);

    if (exponent < -4 || exponent >= 6)
    {
        out[size++] = digits[0];
        if (count > 1)
        {
            out[size++] = '.';
            for (size_t i = 1; i < count; ++i)
                out[size++] = digits[i];
        }
        out[size++] = 'e';
        out[size++] = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            out[size++] = '0';
        size += (size_t) (std::to_chars(out + size, out + size + 4, magnitude).ptr - (out + size));
        return true;
    }
    if (exponent < 0)
    {
        out[size++] = '0';
        out[size++] = '.';
        for (int i = -1; i > exponent; --i)
            out[size++] = '0';
        for (size_t i = 0; i < count; ++i)
            out[size++] = digits[i];
        return true;
    }
    const size_t integerDigits = (size_t) exponent + 1;
    for (size_t i = 0; i < integerDigits; ++i)
        out[size++] = i < count ? digits[i] : '0';
    if (count > integerDigits)
    {
        out[size++] = '.';
        for (size_t i = integerDigits; i < count; ++i)
            out[size++] = digits[i];
    }
    return true;
}

/** What a stream with its default precision writes ("%g" with six digits), locale aside. */
template<typename Float>
std::string_view formatAsG(Float value, char (&text)[64])
{
    // Most numbers of a log are short: their shortest text gives it without the cost of a
    // correctly rounded six-digit conversion. Not so for subnormal numbers, whose shortest
    // text may hold fewer digits than their exact value has to six places.
    if (std::isnormal(value) || value == 0)
    {
        const auto shortest =
            std::to_chars(text, text + 32, value, std::chars_format::scientific);
        size_t size = 0;
        if (shortest.ec == std::errc()
            && formatShortAsG(std::string_view(text, (size_t) (shortest.ptr - text)),
                text + 32, size))
        {
            return std::string_view(text + 32, size);
        }
    }
    const auto result = std::to_chars(
        text, text + sizeof(text), (double) value, std::chars_format::general, 6);
    return result.ec == std::errc()
        ? std::string_view(text, (size_t) (result.ptr - text))
        : std::string_view();
}

} // namespace

void LogLine::appendFloat(float value) noexcept
{
    char text[64];
    append(formatAsG(value, text));
}

void LogLine::appendFloat(double value) noexcept
{
    char text[64];
    append(formatAsG(value, text));
}

} // namespace log_detail
} // namespace nx::vms_server_plugins::analytics
