// Standard error sent elsewhere for a while: the library's log is written as in production but
// goes where a test or a benchmark wants it.
#pragma once

#include <cstdio>
#include <unistd.h>

namespace test {

/** While it lives, whatever is written to standard error goes to `fd` (which stays the caller's). */
class StandardErrorRedirect
{
public:
    explicit StandardErrorRedirect(int fd)
    {
        if (fd < 0)
            return;
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        if (m_saved >= 0 && dup2(fd, STDERR_FILENO) < 0)
        {
            close(m_saved);
            m_saved = -1;
        }
    }

    ~StandardErrorRedirect()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }

    StandardErrorRedirect(const StandardErrorRedirect&) = delete;
    StandardErrorRedirect& operator=(const StandardErrorRedirect&) = delete;

    bool ok() const { return m_saved >= 0; }

private:
    int m_saved = -1;
};

} // namespace test
