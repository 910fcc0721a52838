/*
 * Sets up the temperature difference alarm page: the constructor hands AlarmLinkageBuilder the
 * page's key, caption, enable name and source type 33, and the class adds no behaviour of its own.
 */
#include "temperature_difference_alarm_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureDifferenceAlarmSettingsBuilder::temperatureDifferenceAlarmSettingsBuilder():
    AlarmLinkageBuilder({"temperatureDifferenceAlarmSettingsBuilder", logPrefixOf(__FILE__),
        temperatureDifferenceAlarmKey, "Temperature Difference Alarm", kTemperatureDifferenceAlarmEventEnable, /*sourceType*/ 33})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
