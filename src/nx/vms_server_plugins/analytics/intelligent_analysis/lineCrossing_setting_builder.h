#pragma once

#include <nx/vms_server_plugins/analytics/common/line_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Single line crossing: objects crossing one of up to eight lines, in either direction or in
 * the one chosen, optionally only persons, cars or both.
 */
class lineCrossingSettingsBuilder: public LineRuleBuilder
{
public:
    using lineCrossingParam = LineRuleParam;

    lineCrossingSettingsBuilder();

protected:
    /** Up to eight lines, each with its coordinates and its direction keys. */
    CountedBlock::State readFigures(const CameraAnswer& answer, bool take) override;
    std::string lineListParams(
        const lineConfig* lines, const LineFacts* facts, int count) const override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
