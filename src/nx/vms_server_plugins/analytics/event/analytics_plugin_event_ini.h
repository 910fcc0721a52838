#pragma once

#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

namespace nx::vms_server_plugins::analytics::event {

class Ini: public PluginIni
{
public:
    Ini(): PluginIni("analytics_plugin_event.ini") {}
};

/** Read once, on first use. */
Ini& ini();

} // namespace nx::vms_server_plugins::analytics::event
