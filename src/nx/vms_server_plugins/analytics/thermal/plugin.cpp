/*
 * Gives the host the plugin's identity, manifest and engine. The instance id and the display name
 * both start with the vendor from the custom config, so another vendor value yields another plugin
 * id.
 */
#include "plugin.h"

#include <nx/vms_server_plugins/analytics/common/custom_config.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

#include "engine.h"

namespace nx::vms_server_plugins::analytics::thermal {

std::string Plugin::instanceId() const
{
    return m_customConfig.vendor + ".thermal";
}

nx::sdk::Result<nx::sdk::analytics::IEngine*> Plugin::doObtainEngine()
{
    return new GuardedEngine<Engine>();
}

std::string Plugin::manifestString() const
{
    return buildPluginManifest(instanceId(), m_customConfig.vendor + kPluginNameThermal,
        "A plugin for Thermal Alarm.");
}

} // namespace nx::vms_server_plugins::analytics::thermal
