#pragma once

#include <nx/vms_server_plugins/analytics/common/line_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Double line crossing: a pair of lines that the camera keeps as one region, each crossed in
 * one direction, optionally only by persons, cars or both.
 */
class doubleLineCrossingSettingsBuilder: public LineRuleBuilder
{
public:
    using doubleLineCrossingParam = LineRuleParam;

    doubleLineCrossingSettingsBuilder();

    /** The ability answer's region count does not apply: the rule always shows two lines. */
    int parseGetAbilityReqCommand(const std::string& answer) override;

    /** "right" for code 2, "left" for any other: a line of the pair has one direction. */
    std::string getLineDirection(int direction) const override;
    std::string addLineRegionToStr(const lineConfig* lines, int count) const override;

protected:
    int directionCode(const std::string& direction) const override;
    LineKey readLineAnswerLine(
        const std::string& key, std::string_view value, LineAnswerState& state) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
