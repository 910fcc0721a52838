// Rule builders whose figures are up to eight polygon regions: the camera exchange of the
// region lists, the polygon figure values and the host values of such a rule.
#pragma once

#include <string>

#include "rule_builder_core.h"

namespace nx::vms_server_plugins::analytics {

/** The parameters of a polygon rule: its switches, numbers, schedule and regions. */
struct AreaRuleParam: RuleParam
{
    int regionCount = 0;
    regionConfig regions[kMaxRegionCount];
};

/** How a rule's figures are named and map onto the camera's picture grid. */
struct FigureFamily
{
    /** Figure setting ids: the rule key, this, the slot number and ".figure". */
    std::string settingSuffix = kPolygonIntelligentSetting;
    /** Camera units across and down the whole picture. */
    float width = 100.0F;
    float height = 100.0F;
};

class AreaRuleBuilder: public RuleBuilderCore
{
public:
    int applyCurrentSetting(SettingValues& values, std::string& err) override;
    int updateCurrentSetting(SettingValues& values) override;

    std::string createSetReqCommand() const override;

    /** Figure value to region: the point count taken, 0 for no polygon, -1 for bad JSON. */
    int getReginPoint(const std::string& figureText, regionConfig& region, std::string& err) const;
    /** Region to figure value of slot `slot` (from 1); a negative slot gives the empty figure. */
    int setReginPoint(int slot, std::string& figureText, const regionConfig& region) const;

protected:
    explicit AreaRuleBuilder(RuleDescription rule, FigureFamily figures = {});

    RuleParam& ruleParam() override { return param; }
    const RuleParam& ruleParam() const override { return param; }
    std::string figureTemplate() const override;
    /** The region list with its points, read whole or not at all. */
    CountedBlock::State readFigures(const CameraAnswer& answer, bool take) override;

    AreaRuleParam param;
    const FigureFamily m_figures;
};

/**
 * The description of a polygon behaviour rule (fall, fight, running, area people limit) from
 * what is its own: names, event type, CGI parameter type, topic, state item and Output Channel
 * pieces. The rest they share: the ability type is the parameter type followed by "Ability",
 * the camera's perimeter rejection labels, sensitivity and snapshot but no target-type filter,
 * violet figures, and "ClassTypes" and the message key only logged.
 */
RuleDescription behaviourRule(RuleDescription own);

} // namespace nx::vms_server_plugins::analytics
