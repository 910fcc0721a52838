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

    std::string addLineRegionToStr(const lineConfig* lines, int count) const override;

protected:
    LineKey readLineAnswerLine(
        const std::string& key, std::string_view value, LineAnswerState& state) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
