#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <nx/kit/utils.h>

#if !defined(NX_KIT_API)
    #define NX_KIT_API
#endif

/**
 * Debug output: NX_PRINT << ... writes one line to *nx::kit::debug::stream(), prefixed with
 * NX_PRINT_PREFIX; NX_OUTPUT << ... does the same when NX_DEBUG_ENABLE_OUTPUT is true.
 */

#if !defined(NX_DEBUG_ENDL)
    #define NX_DEBUG_ENDL "\n"
#endif

#if !defined(NX_PRINT_PREFIX)
    #define NX_PRINT_PREFIX ::nx::kit::debug::detail::printPrefix(__FILE__)
#endif

#if !defined(NX_DEBUG_INI)
    #define NX_DEBUG_INI ini().
#endif

#if !defined(NX_DEBUG_ENABLE_OUTPUT)
    #define NX_DEBUG_ENABLE_OUTPUT NX_DEBUG_INI enableOutput
#endif

namespace nx::kit::debug {

/** Where the lines go; initially std::cerr. Assign to redirect. */
NX_KIT_API std::ostream*& stream();

/** ".../device_agent.cpp" -> "device_agent". */
NX_KIT_API std::string srcFileBaseNameWithoutExt(const std::string& file);

/** From "nx/" when the path has "/src/nx/", else without the part shared with nx_kit's own. */
NX_KIT_API std::string srcFileRelativePath(const std::string& file);

namespace detail {

using PrintFunc = std::function<void(const char* message)>;

/** "[" + srcFileBaseNameWithoutExt(file) + "] ", computed once per file. */
NX_KIT_API std::string printPrefix(const char* file);

/** Prints the failure; crashes the process on purpose unless nx_kit is built with NDEBUG. */
NX_KIT_API void assertionFailed(PrintFunc printFunc, const char* conditionStr,
    const std::string& message, const char* file, int line);

inline bool doAssert(bool condition, const PrintFunc& printFunc, const char* conditionStr,
    const std::string& message, const char* file, int line)
{
    if (!condition)
        assertionFailed(printFunc, conditionStr, message, file, line);
    return condition;
}

} // namespace detail
} // namespace nx::kit::debug

/**
 * Collects the line in a temporary stream, which at the end of the statement appends the line
 * end and writes the whole line in one insertion, so that lines of threads do not interleave.
 */
#define NX_PRINT \
    (*::std::unique_ptr<::std::ostringstream, void (*)(::std::ostringstream*)>( \
        new ::std::ostringstream(), \
        [](::std::ostringstream* line_) \
        { \
            *line_ << NX_DEBUG_ENDL; \
            if (::std::ostream* const out_ = ::nx::kit::debug::stream()) \
                *out_ << line_->str(); \
            delete line_; \
        }) << NX_PRINT_PREFIX)

/** A loop of at most one pass, so that an "else" after it still binds to the caller's "if". */
#define NX_OUTPUT \
    for (bool nxKitOutputEnabled_ = static_cast<bool>(NX_DEBUG_ENABLE_OUTPUT); \
        nxKitOutputEnabled_; nxKitOutputEnabled_ = false) \
        NX_PRINT

/** Prints "####### <expression>: <value>". */
#define NX_PRINT_VALUE(VALUE) NX_PRINT << "####### " #VALUE ": " << ::nx::kit::utils::toString(VALUE)

/** Marks a line reached. */
#define LL NX_PRINT << "####### LL line " << __LINE__ << ", file " << __FILE__;

/**
 * NX_KIT_ASSERT(condition[, message]): evaluates the condition and returns it; when false,
 * prints the failure through NX_PRINT and, unless NDEBUG, crashes the process.
 */
#define NX_KIT_ASSERT(...) \
    NX_KIT_DETAIL_GET_3RD_ARG(__VA_ARGS__, NX_KIT_DETAIL_ASSERT2, NX_KIT_DETAIL_ASSERT1, \
        NX_KIT_DETAIL_ARGS_REQUIRED)(__VA_ARGS__)

#define NX_KIT_DETAIL_GET_3RD_ARG(ARG1, ARG2, ARG3, ...) ARG3

#define NX_KIT_DETAIL_ASSERT1(CONDITION) NX_KIT_DETAIL_ASSERT2(CONDITION, "")

#define NX_KIT_DETAIL_ASSERT2(CONDITION, MESSAGE) \
    ::nx::kit::debug::detail::doAssert( \
        static_cast<bool>(CONDITION), \
        [&](const char* message_) { NX_PRINT << message_; }, \
        #CONDITION, std::string(MESSAGE), __FILE__, __LINE__)
