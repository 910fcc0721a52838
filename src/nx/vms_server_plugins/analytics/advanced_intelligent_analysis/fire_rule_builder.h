// What the three fire and smoke rules share on top of the intelligent analysis rule design:
// their settings live under "advancedIntelligent.", their report switches start off, they
// have no target-type filter and no snapshot, and their notifications raise an event from
// the "State" item whatever the message's operation.
#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

using nx::vms_server_plugins::analytics::AreaRuleParam;
using nx::vms_server_plugins::analytics::FigureFamily;
using nx::vms_server_plugins::analytics::RuleDescription;
using nx::vms_server_plugins::analytics::SettingValues;

/** The description of a fire and smoke rule, to which the rule adds its own texts. */
RuleDescription fireRuleDescription();

class FireRuleBuilder: public nx::vms_server_plugins::analytics::AreaRuleBuilder
{
protected:
    explicit FireRuleBuilder(RuleDescription rule, FigureFamily figures = {});

    /**
     * "State" makes the event. A rule that walks every item also logs the state and turns
     * "ClassTypes" into object attributes; the others look at their first item only.
     */
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;
};

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
