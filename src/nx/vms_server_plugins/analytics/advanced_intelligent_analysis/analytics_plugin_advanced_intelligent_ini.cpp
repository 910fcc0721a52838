/*
 * Holds the single Ini object, a function-local static whose initialization is thread-safe.
 */
#include "analytics_plugin_advanced_intelligent_ini.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

Ini& ini()
{
    static Ini instance;
    return instance;
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
