#include <nx/kit/debug.h>

#include <cstdio>
#include <mutex>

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
    std::string name = file ? file : "";
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return "[" + name + "] ";
}

void setLineHandler(LineHandler handler)
{
    const std::lock_guard<std::mutex> lock(outputMutex());
    lineHandler() = std::move(handler);
}

namespace detail {

void printLine(const std::string& line)
{
    // One write per line under a lock, so lines of concurrent threads never interleave.
    const std::lock_guard<std::mutex> lock(outputMutex());
    if (lineHandler())
    {
        lineHandler()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

LineWriter::LineWriter(std::string prefix): m_prefix(std::move(prefix))
{
}

LineWriter::~LineWriter()
{
    try
    {
        printLine(m_prefix + m_stream.str());
    }
    catch (...)
    {
        // Logging must never take the host down.
    }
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
