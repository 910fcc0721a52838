#include "log_capture.h"

#include <algorithm>

#include <nx/kit/debug.h>

namespace test {

LogCapture::LogCapture()
{
    nx::kit::debug::setLineHandler(
        [this](const std::string& line)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
}

LogCapture::~LogCapture()
{
    nx::kit::debug::setLineHandler(nullptr);
}

std::vector<std::string> LogCapture::lines() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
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
    return std::any_of(all.begin(), all.end(),
        [&prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

} // namespace test
