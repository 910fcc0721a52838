/*
 * Holds one shared Ini; concurrent first calls still construct it once.
 */
#include "analytics_plugin_object_detection_ini.h"

namespace nx::vms_server_plugins::analytics::object_detection {

Ini& ini()
{
    static Ini instance;
    return instance;
}

} // namespace nx::vms_server_plugins::analytics::object_detection
