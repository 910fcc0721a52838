/*
 * Copies an interface string map into a std::map and can print it to the log, using a switch fixed
 * at construction and a replaceable prefix.
 */
#include <nx/sdk/helpers/log_utils.h>

#include <algorithm>

#include <nx/kit/debug.h>
#include <nx/sdk/helpers/to_string.h>

#undef NX_PRINT_PREFIX
// Expands to a member, so NX_PRINT works here only inside non-static methods.
#define NX_PRINT_PREFIX (this->printPrefix)

namespace nx::sdk {

LogUtils::LogUtils(bool enableOutput, std::string printPrefix):
    enableOutput(enableOutput), printPrefix(std::move(printPrefix))
{
}

void LogUtils::setPrintPrefix(std::string printPrefix)
{
    this->printPrefix = std::move(printPrefix);
}

bool LogUtils::convertAndOutputStringMap(
    std::map<std::string, std::string>* outMap,
    const IStringMap* stringMap,
    const std::string& caption,
    int outputIndent) const
{
    if (!outMap || !stringMap)
        return false;

    for (int i = 0; i < stringMap->count(); ++i)
    {
        const char* const key = stringMap->key(i);
        const char* const value = stringMap->value(i);
        if (key)
            (*outMap)[key] = value ? value : "";
    }

    if (enableOutput)
    {
        // The indent is clamped, as a negative one cast to size_t would ask for a huge string. The
        // source map is printed rather than outMap, which may hold items from before the call.
        NX_PRINT << std::string((size_t) std::max(outputIndent, 0), ' ') << caption << ":\n"
            << std::string((size_t) std::max(outputIndent, 0), ' ')
            << toJsonString(stringMap, outputIndent);
    }
    return true;
}

} // namespace nx::sdk
