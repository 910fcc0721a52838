#pragma once

#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

namespace nx::vms_server_plugins::analytics::lpr {

class Ini: public PluginIni
{
public:
    Ini(): PluginIni("stub_analytics_plugin_lpr.ini") {}
};

/** Read once, on first use. */
Ini& ini();

} // namespace nx::vms_server_plugins::analytics::lpr
