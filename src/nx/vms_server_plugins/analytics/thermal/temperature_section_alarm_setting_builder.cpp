#include "temperature_section_alarm_setting_builder.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureSectionAlarmSettingsBuilder::temperatureSectionAlarmSettingsBuilder():
    AlarmLinkageBuilder({"temperatureSectionAlarmSettingsBuilder", nx::kit::debug::printPrefixFromFile(__FILE__),
        temperatureSectionAlarmKey, "Temperature Section Alarm", kTemperatureSectionAlarmEventEnable, /*sourceType*/ 35})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
