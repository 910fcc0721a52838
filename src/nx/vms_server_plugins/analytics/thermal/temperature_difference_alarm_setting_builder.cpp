#include "temperature_difference_alarm_setting_builder.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureDifferenceAlarmSettingsBuilder::temperatureDifferenceAlarmSettingsBuilder():
    AlarmLinkageBuilder({"temperatureDifferenceAlarmSettingsBuilder", nx::kit::debug::printPrefixFromFile(__FILE__),
        temperatureDifferenceAlarmKey, "Temperature Difference Alarm", kTemperatureDifferenceAlarmEventEnable, /*sourceType*/ 33})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
