#include <iostream>

#include "commands.h"

namespace plugin_host {

int runDemo(const std::vector<std::string>& /*args*/)
{
    std::cerr << "Not available in this build.\n";
    return 1;
}

int runCheck(const std::vector<std::string>& /*args*/)
{
    std::cerr << "Not available in this build.\n";
    return 1;
}

int runFeedIntelligent(const std::vector<std::string>& /*args*/)
{
    std::cerr << "Not available in this build.\n";
    return 1;
}

} // namespace plugin_host
