// Reading a file the user names: a regular file of a bounded size only, so that a device, a
// pipe or a file that never ends cannot hold the tool or fill its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace plugin_host {

struct RegularFile
{
    enum class Problem
    {
        none,
        cannotOpen,  //< `error` says why
        directory,
        notRegular,  //< `mode` says what it is
        tooLarge,    //< `size` bytes
        grew,        //< grew over the limit while it was read
        cannotRead,  //< `error` says why
    };

    Problem problem = Problem::none;
    int error = 0;
    mode_t mode = 0;
    uintmax_t size = 0;
    /** The whole text when there is no problem. */
    std::string text;
};

/** The file's text if it is a regular file of at most `maxBytes`, else what it is. */
RegularFile readRegularFile(const std::string& path, size_t maxBytes);

/** What a file that is no regular file is: "a character device", "a named pipe"... */
std::string kindOfFile(mode_t mode);

} // namespace plugin_host
