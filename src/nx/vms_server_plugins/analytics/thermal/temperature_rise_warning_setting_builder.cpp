/*
 * Sets up the AlarmLinkageBuilder base with this page's class name, log prefix, key, caption,
 * event enable constant and source type 48; the constructor body itself does nothing.
 */
#include "temperature_rise_warning_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureRiseWarningSettingsBuilder::temperatureRiseWarningSettingsBuilder():
    AlarmLinkageBuilder({"temperatureRiseWarningSettingsBuilder", logPrefixOf(__FILE__),
        temperatureRiseWarningKey, "Temperature Rise Warning", kTemperatureRiseWarningEventEnable, /*sourceType*/ 48})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
