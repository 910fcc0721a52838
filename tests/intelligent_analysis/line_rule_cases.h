// The line rules as the tests see them: builders attached to the fake camera, line figure
// values, and the set command the camera received.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/intelligent_analysis/double_lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/peopleCount_setting_builder.h>

#include "area_builder_cases.h"

namespace test::line_rules {

using area_rules::Item;
using area_rules::Notification;
using area_rules::RuleCamera;
using area_rules::Values;
using nx::vms_server_plugins::analytics::BestShots;
using nx::vms_server_plugins::analytics::LineRuleBuilder;
using nx::vms_server_plugins::analytics::intelligent_analysis::doubleLineCrossingSettingsBuilder;
using nx::vms_server_plugins::analytics::intelligent_analysis::lineCrossingSettingsBuilder;
using nx::vms_server_plugins::analytics::intelligent_analysis::peopleCountSettingsBuilder;

inline const std::string kEmptyFigure = R"({"figure": null, "label": "", "showOnCamera": false})";

/** A builder of the rule attached to the camera that has asked it nothing yet. */
template<typename Builder>
std::unique_ptr<Builder> attach(const RuleCamera& camera, int channel = 1)
{
    auto builder = std::make_unique<Builder>();
    builder->setDeviceInfo(camera.device(channel));
    return builder;
}

/** A line figure value as the host sends it; an empty direction leaves the member out. */
inline std::string lineFigure(double x1, double y1, double x2, double y2,
    const std::string& direction = "", const std::string& color = "#112233")
{
    const auto number = [](double value) { return std::to_string(value); };
    std::string figure = R"({"figure": {"color": ")" + color + "\", ";
    if (!direction.empty())
        figure += R"("direction": ")" + direction + "\", ";
    return figure + R"("points": [[)" + number(x1) + ", " + number(y1) + "], [" + number(x2)
        + ", " + number(y2) + R"(]]}, "label": "", "showOnCamera": true})";
}

/** Applies the host values: one set command, exactly `query`, and nothing added to them. */
inline void expectSetCommand(LineRuleBuilder& builder, const RuleCamera& camera,
    const Values& hostValues, const std::string& query)
{
    Values values = hostValues;
    std::string err;
    EXPECT_EQ(builder.applyCurrentSetting(values, err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(camera.camera.setCommand(), query);
    EXPECT_EQ(values, hostValues);
}

/** The seven whole-day entries a switched-on rule gets when it has no schedule. */
inline const std::string kWholeWeek =
    "&weekDayCount=7&weekDayBegin=1"
    "&weekDay=0&startTime=0&endTime=86400&next_weekDayURL=2"
    "&weekDay=1&startTime=0&endTime=86400&next_weekDayURL=3"
    "&weekDay=2&startTime=0&endTime=86400&next_weekDayURL=4"
    "&weekDay=3&startTime=0&endTime=86400&next_weekDayURL=5"
    "&weekDay=4&startTime=0&endTime=86400&next_weekDayURL=6"
    "&weekDay=5&startTime=0&endTime=86400&next_weekDayURL=7"
    "&weekDay=6&startTime=0&endTime=86400&weekDayEnd=7";

} // namespace test::line_rules
