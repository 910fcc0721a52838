#include "plugin_common.h"

#include "custom_config.h"

#include <nx/kit/utils.h>

namespace nx::vms_server_plugins::analytics {

std::string buildPluginManifest(
    const std::string& id, const std::string& name, const std::string& description)
{
    // Written by hand: the host shows the keys in the order they come.
    using nx::kit::utils::toString;
    return "{\n"
        "    \"id\": " + toString(id) + ",\n"
        "    \"name\": " + toString(name) + ",\n"
        "    \"description\": " + toString(description) + ",\n"
        "    \"version\": " + toString(m_customConfig.version) + ",\n"
        "    \"vendor\": " + toString(m_customConfig.vendor) + "\n"
        "}\n";
}

std::string capabilitiesText(bool deviceDependent)
{
    return deviceDependent ? "deviceDependent" : "";
}

} // namespace nx::vms_server_plugins::analytics
