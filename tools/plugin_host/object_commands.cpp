#include <iostream>

#include "commands.h"

namespace plugin_host {

int runFeedObjects(const std::string& /*plugin*/, const std::vector<std::string>& /*files*/)
{
    std::cerr << "Not available in this build.\n";
    return 1;
}

} // namespace plugin_host
