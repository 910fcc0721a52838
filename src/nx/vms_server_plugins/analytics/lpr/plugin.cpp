/*
 * Derives the license plate plugin's id and manifest from the vendor in m_customConfig, so a new
 * vendor changes both.
 */
#include "plugin.h"

#include "engine.h"

#include <nx/vms_server_plugins/analytics/common/custom_config.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

namespace nx::vms_server_plugins::analytics::lpr {

std::string Plugin::instanceId() const
{
    return m_customConfig.vendor + ".lpr";
}

nx::sdk::Result<nx::sdk::analytics::IEngine*> Plugin::doObtainEngine()
{
    return new GuardedEngine<Engine>();
}

std::string Plugin::manifestString() const
{
    // Vendor "abc" gives the id "abc.lpr" and the name "abc LPR".
    return buildPluginManifest(instanceId(), m_customConfig.vendor + kPluginNameLPR,
        "A plugin for analyzing LPR.");
}

} // namespace nx::vms_server_plugins::analytics::lpr
