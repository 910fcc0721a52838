#include "temperature_difference_warning_setting_builder.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureDifferenceWarningSettingsBuilder::temperatureDifferenceWarningSettingsBuilder():
    AlarmLinkageBuilder({"temperatureDifferenceWarningSettingsBuilder", nx::kit::debug::printPrefixFromFile(__FILE__),
        temperatureDifferenceWarningKey, "Temperature Difference Warning", kTemperatureDifferenceWarningEventEnable, /*sourceType*/ 34})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
