/*
 * Holds the one Ini object, built on the first call.
 */
#include "analytics_plugin_thermal_ini.h"

namespace nx::vms_server_plugins::analytics::thermal {

Ini& ini()
{
    static Ini instance;
    return instance;
}

} // namespace nx::vms_server_plugins::analytics::thermal
