// Where plugin-host writes. The library writes its log to standard error and its Digest
// challenges to standard output; while a command runs, both go to a log file, so the tool's
// own account is written to duplicates of the original standard output and error.
#pragma once

#include <ostream>
#include <string>

namespace plugin_host {

/** Keeps duplicates of standard output and error for the tool's own streams; call first. */
void initConsole();

/** The tool's standard output, line by line. */
std::ostream& out();

/** The tool's standard error; writing to it first flushes out(). */
std::ostream& err();

/** Flushes out() and err(). */
void flushConsole();

/**
 * While it lives, the library's standard output and error go to a file
 * "$TMPDIR/plugin-host-COMMAND-PID.log" (/tmp without TMPDIR), unless `live`. At its end the
 * file is removed when nothing was written to it; else settleLibraryLog() decides. A run
 * interrupted meanwhile (SIGINT, SIGTERM, SIGHUP) names the file on its way out.
 */
class LibraryLog
{
public:
    LibraryLog(const std::string& command, bool live);
    ~LibraryLog();

    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    /** Empty when the library writes to the terminal. */
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    bool m_redirected = false;
};

/**
 * The log file of the command that ended with `status`: kept and named on err() when the
 * command failed or `keep` (--keep-log), else removed.
 */
void settleLibraryLog(int status, bool keep);

} // namespace plugin_host
