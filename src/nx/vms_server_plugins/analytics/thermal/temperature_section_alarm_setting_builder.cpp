/*
 * Passes the AlarmLinkageBuilder base what sets this page apart, namely class name, log prefix,
 * key, caption, event enable constant and source type 35, and does nothing else.
 */
#include "temperature_section_alarm_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureSectionAlarmSettingsBuilder::temperatureSectionAlarmSettingsBuilder():
    AlarmLinkageBuilder({"temperatureSectionAlarmSettingsBuilder", logPrefixOf(__FILE__),
        temperatureSectionAlarmKey, "Temperature Section Alarm", kTemperatureSectionAlarmEventEnable, /*sourceType*/ 35})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
