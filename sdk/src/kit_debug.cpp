#include <nx/kit/debug.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace nx::kit::debug {

namespace {

std::mutex& outputMutex()
{
    static std::mutex mutex;
    return mutex;
}

LineHandler& lineHandler()
{
    static LineHandler handler;
    return handler;
}

} // namespace

std::string printPrefixFromFile(const char* file)
{
    return "[" + std::string(detail::fileBaseName(file ? file : "")) + "] ";
}

void setLineHandler(LineHandler handler)
{
    const std::lock_guard<std::mutex> lock(outputMutex());
    lineHandler() = std::move(handler);
}

namespace detail {

namespace {

/** All of it, in as many write calls as the system needs (one, in practice). */
void writeToStandardError(const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(STDERR_FILENO, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return; //< Nowhere to report it: the log is the reporting channel.
        }
        data += written;
        size -= (size_t) written;
    }
}

/** The line and its newline in one write, so that no other writer can come between them. */
void writeLine(std::string_view lineWithNewline)
{
    // Whatever this process wrote to stderr through stdio goes first, keeping the order.
    std::fflush(stderr);
    writeToStandardError(lineWithNewline.data(), lineWithNewline.size());
}

} // namespace

void printLine(std::string_view line)
{
    const LineWriter writer(line);
}

LineWriter::LineWriter(FilePrefix prefix)
{
    append("[");
    append(prefix.name);
    append("] ");
}

LineWriter::LineWriter(std::string_view prefix)
{
    append(prefix);
}

LineWriter::~LineWriter()
{
    try
    {
        // The newline goes into the same buffer, so the line leaves in one write.
        const size_t size = m_long.empty() ? m_size : m_long.size();
        append("\n");
        const std::string_view line = m_long.empty()
            ? std::string_view(m_inline, m_size)
            : std::string_view(m_long);

        // Under a lock, so lines of concurrent threads never interleave.
        const std::lock_guard<std::mutex> lock(outputMutex());
        if (lineHandler())
            lineHandler()(std::string(line.substr(0, size)));
        else if (line.size() > size)
            writeLine(line);
        else
            writeLine(std::string(line) + '\n'); //< The newline did not fit: out of memory.
    }
    catch (...)
    {
        // Logging must never take the host down.
    }
}

void LineWriter::append(std::string_view text) noexcept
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

void LineWriter::appendFloat(float value) noexcept
{
    char text[64];
    append(formatAsG(value, text));
}

void LineWriter::appendFloat(double value) noexcept
{
    char text[64];
    append(formatAsG(value, text));
}

bool doAssert(bool condition, const PrintFunc& print, const char* conditionText,
    const std::string& message, const char* file, int line)
{
    if (condition)
        return true;
    std::string text = "ASSERTION FAILED: ";
    text += conditionText ? conditionText : "";
    if (!message.empty())
        text += " (" + message + ")";
    std::string fileName = file ? file : "";
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string::npos)
        fileName.erase(0, slash + 1);
    text += " at " + fileName + ":" + std::to_string(line);
    if (print)
        print(text.c_str());
    return false;
}

} // namespace detail
} // namespace nx::kit::debug
