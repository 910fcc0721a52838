/*
 * Reads a whole file into memory, but only once the opened descriptor proves to be a regular file
 * within the limit. The checks use fstat() on the descriptor, not the path, so the file that is
 * checked is the one that is read. A refusal comes back as a Problem, with errno, mode or size
 * where one applies, and the text is empty unless the problem is none. kindOfFile() puts a mode
 * into words.
 */
#include "regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plugin_host {

RegularFile readRegularFile(const std::string& path, size_t maxBytes)
{
    RegularFile file;
    // Not blocking: a named pipe with no writer must not hold the tool.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        file.problem = RegularFile::Problem::cannotOpen;
        file.error = errno;
        return file;
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0)
    {
        file.problem = RegularFile::Problem::cannotOpen;
        // Saved before close(), which may change errno.
        file.error = errno;
    }
    else if (S_ISDIR(status.st_mode))
    {
        file.problem = RegularFile::Problem::directory;
    }
    else if (!S_ISREG(status.st_mode))
    {
        file.problem = RegularFile::Problem::notRegular;
        file.mode = status.st_mode;
    }
    else if ((uintmax_t) status.st_size > maxBytes)
    {
        file.problem = RegularFile::Problem::tooLarge;
        file.size = (uintmax_t) status.st_size;
    }
    if (file.problem != RegularFile::Problem::none)
    {
        ::close(fd);
        return file;
    }
    // A file that grows while it is read is cut at the limit, and told.
    char buffer[65536];
    // Reading goes on at exactly maxBytes, because only one more read tells the end from growth:
    // with a limit of 10, 10 bytes and then 0 is accepted, 10 and then 1 is `grew`. The text
    // passes the limit by one buffer at most.
    while (file.text.size() <= maxBytes)
    {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            file.problem = RegularFile::Problem::cannotRead;
            file.error = errno;
            break;
        }
        if (count == 0)
            break;
        file.text.append(buffer, (size_t) count);
    }
    ::close(fd);
    if (file.problem == RegularFile::Problem::none && file.text.size() > maxBytes)
        file.problem = RegularFile::Problem::grew;
    if (file.problem != RegularFile::Problem::none)
        file.text.clear();
    return file;
}

std::string kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace plugin_host
