#include "plugin.h"

#include <nx/vms_server_plugins/analytics/common/custom_config.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

#include "engine.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

std::string Plugin::instanceId() const
{
    return m_customConfig.vendor + ".intelligent";
}

void Plugin::doObtainEngine(nx::sdk::Result<nx::sdk::analytics::IEngine*>* outResult)
{
    *outResult = new Engine(this);
}

std::string Plugin::manifestString() const
{
    return buildPluginManifest(instanceId(), m_customConfig.vendor + kPluginNameIntelligentAnalysis,
        "A plugin for Intelligent Analysis.");
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
