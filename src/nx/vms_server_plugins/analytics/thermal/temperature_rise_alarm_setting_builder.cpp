/*
 * Describes this page to its base class AlarmLinkageBuilder by class name, log prefix, key,
 * caption, event enable constant and source type 49, and adds no behaviour here.
 */
#include "temperature_rise_alarm_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureRiseAlarmSettingsBuilder::temperatureRiseAlarmSettingsBuilder():
    AlarmLinkageBuilder({"temperatureRiseAlarmSettingsBuilder", logPrefixOf(__FILE__),
        temperatureRiseAlarmKey, "Temperature Rise Alarm", kTemperatureRiseAlarmEventEnable, /*sourceType*/ 49})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
