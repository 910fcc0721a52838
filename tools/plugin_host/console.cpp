#include "console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plugin_host {

namespace {

/** Writes whole lines to a file descriptor; the rest waits for its line feed or a flush. */
class LineBuffer: public std::streambuf
{
public:
    void setFd(int fd) { m_fd = fd; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        m_pending.append(text, (size_t) size);
        const size_t lineEnd = m_pending.rfind('\n');
        if (lineEnd != std::string::npos)
        {
            writeAll(m_pending.data(), lineEnd + 1);
            m_pending.erase(0, lineEnd + 1);
        }
        return size;
    }

    int sync() override
    {
        writeAll(m_pending.data(), m_pending.size());
        m_pending.clear();
        return 0;
    }

private:
    void writeAll(const char* data, size_t size) const
    {
        while (size > 0)
        {
            const ssize_t written = write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            data += written;
            size -= (size_t) written;
        }
    }

    int m_fd = -1;
    std::string m_pending;
};

struct Console
{
    Console(): out(&outBuffer), err(&errBuffer)
    {
        outBuffer.setFd(STDOUT_FILENO);
        errBuffer.setFd(STDERR_FILENO);
        err.tie(&out);
    }

    int outFd = STDOUT_FILENO;
    int errFd = STDERR_FILENO;
    LineBuffer outBuffer;
    LineBuffer errBuffer;
    std::ostream out;
    std::ostream err;
};

Console& console()
{
    static Console instance;
    return instance;
}

void flushLibraryStreams()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

std::string logDirectory()
{
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

/** The log file of the command, once its writing is done: settleLibraryLog() decides. */
std::string& finishedLog()
{
    static std::string path;
    return path;
}

/** What an interrupted run writes before it ends: prepared beforehand, as a handler may not. */
char g_interruptedText[4096];
size_t g_interruptedSize = 0;
int g_interruptedFd = -1;

void onInterrupt(int signalNumber)
{
    if (g_interruptedFd >= 0 && g_interruptedSize > 0)
        (void) !::write(g_interruptedFd, g_interruptedText, g_interruptedSize);
    // Ends as the signal would have ended it.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

/** An interrupted run names its log on `fd`; an empty path stops that. */
void nameLogOnInterrupt(const std::string& path, int fd)
{
    static const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    if (path.empty())
    {
        for (const int signalNumber: kSignals)
        {
            if (std::signal(signalNumber, SIG_DFL) == SIG_IGN)
                std::signal(signalNumber, SIG_IGN);
        }
        g_interruptedSize = 0;
        return;
    }
    const std::string text = "\nplugin-host: interrupted; the library's log: " + path + "\n";
    g_interruptedSize = std::min(text.size(), sizeof(g_interruptedText));
    std::memcpy(g_interruptedText, text.data(), g_interruptedSize);
    g_interruptedFd = fd;
    for (const int signalNumber: kSignals)
    {
        // A signal the caller has the tool ignore (nohup, a background job) stays ignored.
        if (std::signal(signalNumber, onInterrupt) == SIG_IGN)
            std::signal(signalNumber, SIG_IGN);
    }
}

/** A new file only this user can read; -1 when none can be made. */
int createLogFile(const std::string& command, std::string& path, std::string& reason)
{
    const std::string stem = logDirectory() + "/plugin-host-" + command + "-"
        + std::to_string(getpid());
    path = stem + ".log";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
    {
        // A file of an earlier process of the same id: keep it, take a name of our own.
        std::string pattern = stem + "-XXXXXX.log";
        fd = mkstemps(pattern.data(), /*suffixlen*/ 4);
        path = pattern;
    }
    if (fd < 0)
        reason = std::strerror(errno);
    return fd;
}

} // namespace

void initConsole()
{
    Console& c = console();
    const int outFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int errFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (outFd >= 0)
    {
        c.outFd = outFd;
        c.outBuffer.setFd(outFd);
    }
    if (errFd >= 0)
    {
        c.errFd = errFd;
        c.errBuffer.setFd(errFd);
    }
}

std::ostream& out()
{
    return console().out;
}

std::ostream& err()
{
    return console().err;
}

void flushConsole()
{
    console().out.flush();
    console().err.flush();
}

LibraryLog::LibraryLog(const std::string& command, bool live)
{
    Console& c = console();
    // Without duplicates of its own the tool would write into the log as well.
    if (live || c.outFd == STDOUT_FILENO || c.errFd == STDERR_FILENO)
        return;
    std::string reason;
    const int fd = createLogFile(command, m_path, reason);
    if (fd < 0)
    {
        err() << "plugin-host: cannot create a log file in " << logDirectory() << " ("
            << reason << "); the library's log goes to standard error.\n";
        m_path.clear();
        return;
    }
    flushConsole();
    flushLibraryStreams();
    m_redirected = dup2(fd, STDOUT_FILENO) >= 0 && dup2(fd, STDERR_FILENO) >= 0;
    close(fd);
    if (!m_redirected)
    {
        dup2(c.outFd, STDOUT_FILENO);
        dup2(c.errFd, STDERR_FILENO);
        unlink(m_path.c_str());
        m_path.clear();
        return;
    }
    nameLogOnInterrupt(m_path, c.errFd);
}

LibraryLog::~LibraryLog()
{
    if (!m_redirected)
        return;
    Console& c = console();
    flushLibraryStreams();
    dup2(c.outFd, STDOUT_FILENO);
    dup2(c.errFd, STDERR_FILENO);
    struct stat status{};
    if (stat(m_path.c_str(), &status) == 0 && status.st_size == 0)
    {
        unlink(m_path.c_str());
        nameLogOnInterrupt({}, -1);
        return;
    }
    // Still named if the run is interrupted before it is settled.
    finishedLog() = m_path;
}

void settleLibraryLog(int status, bool keep)
{
    std::string& path = finishedLog();
    if (path.empty())
        return;
    if (status == 0 && !keep)
    {
        unlink(path.c_str());
    }
    else
    {
        flushConsole();
        err() << "The library's log: " << path << "\n";
        flushConsole();
    }
    nameLogOnInterrupt({}, -1);
    path.clear();
}

} // namespace plugin_host
