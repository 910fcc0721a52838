/*
 * Gives the host the plugin's id, its manifest text and a new guarded engine per call, with both
 * texts built from the configured vendor.
 */
#include "plugin.h"

#include <nx/vms_server_plugins/analytics/common/custom_config.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

#include "engine.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

std::string Plugin::instanceId() const
{
    return m_customConfig.vendor + ".intelligent";
}

nx::sdk::Result<nx::sdk::analytics::IEngine*> Plugin::doObtainEngine()
{
    return new GuardedEngine<Engine>(this);
}

std::string Plugin::manifestString() const
{
    // Takes the id from instanceId(), so the manifest and the plugin cannot disagree about it.
    return buildPluginManifest(instanceId(), m_customConfig.vendor + kPluginNameIntelligentAnalysis,
        "A plugin for Intelligent Analysis.");
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
