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

protected:
    int directionCode(const std::string& direction) const override;
    /**
     * The one region holding both lines: the first line's keys, and the second's with "2"
     * after them, each line with the keys the camera gave.
     */
    CountedBlock::State readFigures(const CameraAnswer& answer, bool take) override;
    std::string lineListParams(
        const lineConfig* lines, const LineFacts* facts, int count) const override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
