/*
 * Fills in the shared alarm linkage page for source type 31 with its names, key, caption and event
 * switch; the behaviour itself comes from AlarmLinkageBuilder.
 */
#include "threshold_alarm_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

thresholdAlarmSettingsBuilder::thresholdAlarmSettingsBuilder():
    AlarmLinkageBuilder({"thresholdAlarmSettingsBuilder", logPrefixOf(__FILE__),
        thresholdAlarmKey, "Threshold Alarm", kThresholdAlarmEventEnable, /*sourceType*/ 31})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
