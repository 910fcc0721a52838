#pragma once

#include <string>
#include <vector>

namespace nx::vms_server_plugins::analytics {

/** What this build of the library is: who makes it and which cameras it serves. */
struct CustomConfig
{
    bool supportObjectAttribute = false;
    std::string vendor;
    std::string version;
    std::vector<std::string> models;
};

// Each source file holds its own copy; nothing changes it after the library is loaded.
static const CustomConfig m_customConfig{
    /*supportObjectAttribute*/ false,
    /*vendor*/ "Veltrix",
    /*version*/ "1.0.3.10",
    /*models*/ {"QVM-F"},
};

} // namespace nx::vms_server_plugins::analytics
