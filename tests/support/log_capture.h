// The debug lines the code linked into a test writes, collected for the test to look at; and a
// log muted for a while.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nx/kit/debug.h>

namespace test {

/**
 * Collects the lines the code linked into this process writes to the SDK's debug stream
 * (nx::kit::debug::stream()) while it lives; a library loaded with dlopen has a stream of its
 * own (see StandardErrorRedirect). Lines carry their "[file] " prefix and no line feed. Safe for
 * writers on several threads: each writes its lines in one insertion, and a line a thread leaves
 * unfinished is kept apart from the others' until its line feed comes.
 */
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;

    /** Whether some line holds the text. */
    bool contains(const std::string& text) const;

    /** Whether some line is exactly the text. */
    bool has(const std::string& line) const;

    /** Whether some line starts with the text. */
    bool hasPrefix(const std::string& prefix) const;

private:
    class LineBuffer;

    const std::unique_ptr<LineBuffer> m_buffer;
    std::ostream m_stream;
    std::ostream* const m_previous;
};

/**
 * The SDK's debug stream of the code linked into this process, verbatim, while it lives: for
 * tests on one thread that look at the exact text, line feeds included.
 */
class DebugOutputCapture
{
public:
    DebugOutputCapture(): m_saved(nx::kit::debug::stream()) { nx::kit::debug::stream() = &m_text; }
    ~DebugOutputCapture() { nx::kit::debug::stream() = m_saved; }
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::string text() const { return m_text.str(); }

private:
    std::ostream* const m_saved;
    std::ostringstream m_text;
};

/** While it lives, whatever the code linked into this process logs is dropped. */
class MutedLog
{
public:
    MutedLog();
    ~MutedLog();
    MutedLog(const MutedLog&) = delete;
    MutedLog& operator=(const MutedLog&) = delete;

    /** Mutes the log of the code linked in for the rest of the process. */
    static void muteForever();

private:
    std::ostream* const m_previous;
};

} // namespace test
