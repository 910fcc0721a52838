/*
 * Turns source paths into short prefixes for debug lines, holds the pointer to the stream those
 * lines go to, and handles failed assertions. The first request for a path builds its prefix and
 * caches it under a mutex; later ones copy the cached text. A failed assertion goes to the
 * caller's print function first, and only then does a debug build crash.
 */
#include "debug.h"

#include <iostream>
#include <map>
#include <mutex>

namespace nx::kit::debug {

std::ostream*& stream()
{
    static std::ostream* stream = &std::cerr;
    return stream;
}

std::string srcFileBaseNameWithoutExt(const std::string& file)
{
    const size_t slash = file.rfind('/');
    const std::string name = (slash == std::string::npos) ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos) ? name : name.substr(0, dot);
}

std::string srcFileRelativePath(const std::string& file)
{
    static const std::string kSrcNx = "/src/nx/";
    // The last match counts: "/a/src/nx/kit/x.cpp" has it at 2, so the cut is at 2 + 8 - 3 = 7,
    // which gives "nx/kit/x.cpp".
    const size_t srcNx = file.rfind(kSrcNx);
    if (srcNx != std::string::npos)
        return file.substr(srcNx + kSrcNx.size() - std::string("nx/").size());

    const std::string ownPath = __FILE__;
    size_t common = 0;
    while (common < file.size() && common < ownPath.size() && file[common] == ownPath[common])
        ++common;
    // Cut at a directory boundary, not in the middle of a name.
    while (common > 0 && file[common - 1] != '/')
        --common;
    return file.substr(common);
}

namespace detail {

std::string printPrefix(const char* file)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> prefixes;

    const std::string path = file ? file : "";
    // Held until the result has been copied out, since another thread may be inserting into the
    // map.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = prefixes.find(path);
    if (found != prefixes.end())
        return found->second;
    return prefixes.emplace(path, "[" + srcFileBaseNameWithoutExt(path) + "] ").first->second;
}

void assertionFailed(PrintFunc printFunc, const char* conditionStr,
    const std::string& message, const char* file, int line)
{
    printFunc(("\n>>> ASSERTION FAILED: " + std::string(file ? file : "") + ":"
        + std::to_string(line) + " (" + (conditionStr ? conditionStr : "") + ") "
        + message).c_str());

    #if !defined(NDEBUG)
        // A failed assertion in a debug build must be noticed: crash right here.
        static volatile int* volatile nullAddress = nullptr;
        *nullAddress = 0;
    #endif
}

} // namespace detail
} // namespace nx::kit::debug
