#pragma once

#include <nx/vms_server_plugins/analytics/common/plugin_common.h>

namespace nx::vms_server_plugins::analytics::object_detection {

class Ini: public PluginIni
{
public:
    Ini(): PluginIni("stub_analytics_plugin_object_detection.ini") {}
};

/** Read once, on first use. */
Ini& ini();

} // namespace nx::vms_server_plugins::analytics::object_detection
