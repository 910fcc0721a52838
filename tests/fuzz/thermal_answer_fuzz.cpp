// Camera answers to the thermal pages' queries (imager parameters, ambient temperature,
// privacy masks, version, alarm linkages, alarm areas, LED): each input is one answer, read
// by every page.

#include <cstddef>
#include <cstdint>

#include <nx/vms_server_plugins/analytics/thermal/alarm_configuration_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/ambient_temperature_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/led_control_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/privacy_zone_masking_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_difference_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_difference_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_parameter_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_rise_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_rise_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_section_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/threshold_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/threshold_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/version_information_setting_builder.h>

#include "builder_roads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace nx::vms_server_plugins::analytics::thermal;
    fuzz::quietLog();
    const std::string answer = fuzz::text(data, size);
    fuzz::answerRoads<temperatureParameterSettingsBuilder, ambientTemperatureSettingsBuilder,
        privacyZoneMaskingSettingsBuilder, versionInformationSettingsBuilder,
        thresholdAlarmSettingsBuilder, thresholdWarningSettingsBuilder,
        temperatureDifferenceAlarmSettingsBuilder, temperatureDifferenceWarningSettingsBuilder,
        temperatureSectionAlarmSettingsBuilder, temperatureRiseAlarmSettingsBuilder,
        temperatureRiseWarningSettingsBuilder, ledControlSettingsBuilder>(answer);
    // The answer names its area: one builder per shape the corpus holds (0 rectangle,
    // 1 polygon, 2 line).
    for (const int areaId: {0, 1, 2})
        fuzz::answerRoadOfNew<alarmConfigurationSettingsBuilder>(answer, areaId);
    return 0;
}
