#pragma once

#include <map>
#include <string>

#include <nx/sdk/i_string_map.h>

namespace nx::sdk {

/** What the helper classes' own output needs: the switch and the line prefix. */
class LogUtils
{
public:
    LogUtils(bool enableOutput, std::string printPrefix);

    void setPrintPrefix(std::string printPrefix);

    /**
     * Fills outMap (added or replaced, never removed) from the string map and, with output
     * enabled, prints it under the caption.
     * @return False for a null string map.
     */
    bool convertAndOutputStringMap(
        std::map<std::string, std::string>* outMap,
        const IStringMap* stringMap,
        const std::string& caption,
        int outputIndent = 0) const;

public:
    const bool enableOutput;
    std::string printPrefix;
};

} // namespace nx::sdk
