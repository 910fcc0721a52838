#include "temperature_rise_warning_setting_builder.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

namespace nx::vms_server_plugins::analytics::thermal {

temperatureRiseWarningSettingsBuilder::temperatureRiseWarningSettingsBuilder():
    AlarmLinkageBuilder({"temperatureRiseWarningSettingsBuilder", nx::kit::debug::printPrefixFromFile(__FILE__),
        temperatureRiseWarningKey, "Temperature Rise Warning", kTemperatureRiseWarningEventEnable, /*sourceType*/ 48})
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
