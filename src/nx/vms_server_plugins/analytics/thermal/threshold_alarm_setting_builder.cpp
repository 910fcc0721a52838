#include "threshold_alarm_setting_builder.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

namespace nx::vms_server_plugins::analytics::thermal {

thresholdAlarmSettingsBuilder::thresholdAlarmSettingsBuilder():
    AlarmLinkageBuilder({"thresholdAlarmSettingsBuilder", nx::kit::debug::printPrefixFromFile(__FILE__),
        thresholdAlarmKey, "Threshold Alarm", kThresholdAlarmEventEnable, /*sourceType*/ 31})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
