/*
 * Swaps the pointer behind the debug stream for one to a stream of its own and later puts back the
 * pointer it found. While a capture lives, written characters reach its buffer, which cuts them
 * into lines under a mutex, and the queries work on a copy of the finished lines. As each object
 * restores what it saw at construction, overlapping captures and mutes must end in the reverse
 * order of their start.
 */
#include "log_capture.h"

#include <algorithm>
#include <streambuf>

#include <nx/kit/debug.h>

namespace test {

namespace {

/** Takes everything and keeps nothing. */
class DiscardingBuffer: public std::streambuf
{
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize count) override { return count; }
};

std::ostream& discardingStream()
{
    // The buffer is made before the stream that points to it, so it is also destroyed after it.
    static DiscardingBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

} // namespace

/** Splits what is written into lines, each thread's unfinished line apart. */
class LogCapture::LineBuffer: public std::streambuf
{
public:
    std::vector<std::string> lines() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

protected:
    int overflow(int c) override
    {
        // An eof argument carries no character to store, and the reply must differ from eof to
        // report success.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char character = traits_type::to_char_type(c);
        append(&character, 1);
        return c;
    }

    std::streamsize xsputn(const char* s, std::streamsize count) override
    {
        append(s, (size_t) count);
        return count;
    }

private:
    void append(const char* s, size_t size)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::string& partial = m_partial[std::this_thread::get_id()];
        for (size_t i = 0; i < size; ++i)
        {
            if (s[i] != '\n')
            {
                partial += s[i];
                continue;
            }
            // Writing "ab" and then "c\nd" from one thread stores "abc" here and leaves "d"
            // pending, which lines() does not show. The clear() gives the moved-from string a
            // known empty state.
            m_lines.push_back(std::move(partial));
            partial.clear();
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::map<std::thread::id, std::string> m_partial;
};

LogCapture::LogCapture():
    m_buffer(std::make_unique<LineBuffer>()),
    m_stream(m_buffer.get()),
    m_previous(nx::kit::debug::stream())
{
    nx::kit::debug::stream() = &m_stream;
}

LogCapture::~LogCapture()
{
    nx::kit::debug::stream() = m_previous;
}

std::vector<std::string> LogCapture::lines() const
{
    return m_buffer->lines();
}

bool LogCapture::contains(const std::string& text) const
{
    const auto all = lines();
    return std::any_of(all.begin(), all.end(),
        [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

bool LogCapture::has(const std::string& line) const
{
    const auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

bool LogCapture::hasPrefix(const std::string& prefix) const
{
    const auto all = lines();
    // Searching back from position 0 can match only at the start of the line.
    return std::any_of(all.begin(), all.end(),
        [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

MutedLog::MutedLog(): m_previous(nx::kit::debug::stream())
{
    nx::kit::debug::stream() = &discardingStream();
}

MutedLog::~MutedLog()
{
    nx::kit::debug::stream() = m_previous;
}

void MutedLog::muteForever()
{
    nx::kit::debug::stream() = &discardingStream();
}

} // namespace test
