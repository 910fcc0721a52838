/*
 * Holds the single Ini object that the event plugin shares.
 */
#include "analytics_plugin_event_ini.h"

namespace nx::vms_server_plugins::analytics::event {

Ini& ini()
{
    static Ini instance;
    return instance;
}

} // namespace nx::vms_server_plugins::analytics::event
