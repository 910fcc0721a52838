#include "temperature_rise_alarm_setting_builder.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureRiseAlarmSettingsBuilder::temperatureRiseAlarmSettingsBuilder():
    AlarmLinkageBuilder({"temperatureRiseAlarmSettingsBuilder", nx::kit::debug::printPrefixFromFile(__FILE__),
        temperatureRiseAlarmKey, "Temperature Rise Alarm", kTemperatureRiseAlarmEventEnable, /*sourceType*/ 49})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
