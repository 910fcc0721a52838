/*
 * Fills in the shared alarm linkage page for source type 32 with its own names, key, caption and
 * event switch; the behaviour itself comes from AlarmLinkageBuilder.
 */
#include "threshold_warning_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

thresholdWarningSettingsBuilder::thresholdWarningSettingsBuilder():
    AlarmLinkageBuilder({"thresholdWarningSettingsBuilder", logPrefixOf(__FILE__),
        thresholdWarningKey, "Threshold Warning", kThresholdWarningEventEnable, /*sourceType*/ 32})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
