/*
 * Sets up the temperature difference warning page: the constructor hands AlarmLinkageBuilder its
 * own key, caption, enable name and source type 34, and like the alarm page it adds no further
 * behaviour.
 */
#include "temperature_difference_warning_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureDifferenceWarningSettingsBuilder::temperatureDifferenceWarningSettingsBuilder():
    AlarmLinkageBuilder({"temperatureDifferenceWarningSettingsBuilder", logPrefixOf(__FILE__),
        temperatureDifferenceWarningKey, "Temperature Difference Warning", kTemperatureDifferenceWarningEventEnable, /*sourceType*/ 34})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
