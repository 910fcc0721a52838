/*
 * Keeps the one Ini object that callers of ini() share.
 */
#include "analytics_plugin_lpr_ini.h"

namespace nx::vms_server_plugins::analytics::lpr {

Ini& ini()
{
    static Ini instance;
    return instance;
}

} // namespace nx::vms_server_plugins::analytics::lpr
