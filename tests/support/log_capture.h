// The debug lines the code linked into a test writes, collected for the test to look at.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace test {

/**
 * Collects the lines the code linked into this process writes to the debug stream while it
 * lives (a library loaded with dlopen keeps its own stream). Lines carry their "[file] "
 * prefix.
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
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace test
