// Figure values from the host (the JSON text of a drawn polygon, line or box): each input is
// set as every figure of a rule or page that holds the camera's own figures, then taken,
// written and shown again.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/fire_spot_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/instrusion_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/peopleCount_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/alarm_configuration_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/privacy_zone_masking_setting_builder.h>

#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_pages.h>

#include "builder_roads.h"

namespace {

/** The group as the camera answers it: key=value lines. */
std::string answerOf(const test::ParamList& params)
{
    std::string answer;
    for (const auto& [key, value]: params)
        answer += key + "=" + value + "\n";
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace nx::vms_server_plugins::analytics;
    fuzz::quietLog();
    static const std::string intrusion = answerOf(test::simulatedRule("Intrusion").params);
    static const std::string lineCrossing = answerOf(test::simulatedRule("LineCrossing").params);
    static const std::string peopleCount = answerOf(test::simulatedRule("PeopleCount").params);
    static const std::string fireSpot = answerOf(test::simulatedFireRule("FireSpot").params);
    static const std::string polygonArea = answerOf(test::simulatedAlarmArea(1));
    static const std::string lineArea = answerOf(test::simulatedAlarmArea(2));
    static const std::string masks = answerOf(test::simulatedPrivacyMasks());

    const std::string figure = fuzz::text(data, size);
    fuzz::figureRoad<intelligent_analysis::InstrusionSettingsBuilder>(figure, intrusion);
    fuzz::figureRoad<intelligent_analysis::lineCrossingSettingsBuilder>(figure, lineCrossing);
    fuzz::figureRoad<intelligent_analysis::peopleCountSettingsBuilder>(figure, peopleCount);
    fuzz::figureRoad<advanced_intelligent_analysis::fireSpotSettingsBuilder>(figure, fireSpot);
    fuzz::figureRoad<thermal::alarmConfigurationSettingsBuilder>(figure, polygonArea, 1);
    fuzz::figureRoad<thermal::alarmConfigurationSettingsBuilder>(figure, lineArea, 2);
    fuzz::figureRoad<thermal::privacyZoneMaskingSettingsBuilder>(figure, masks);
    return 0;
}
