/*
 * Holds the single Ini object that the intelligent analysis code shares.
 */
#include "analytics_plugin_intelligent_ini.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

Ini& ini()
{
    static Ini instance;
    return instance;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
