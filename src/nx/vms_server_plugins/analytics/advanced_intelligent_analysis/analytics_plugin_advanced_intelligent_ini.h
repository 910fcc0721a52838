#pragma once

#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

class Ini: public PluginIni
{
public:
    Ini(): PluginIni("analytics_plugin_advanced_intelligent.ini") {}
};

/** Read once, on first use. */
Ini& ini();

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
