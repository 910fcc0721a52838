/*
 * Describes the fall detection rule for the shared area builder. Nothing is overridden, so
 * settings, camera parameters and notifications are all handled by the base class from this
 * description.
 */
#include "fall_setting_builder.h"

#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(FallKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(FallKey, 2);

RuleDescription fallRule()
{
    RuleDescription rule;
    rule.className = "fallSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = FallKey;
    rule.displayName = "Fall Detection";
    rule.eventType = kFallEventType;
    rule.reportSwitchId = kFallEventEnable;
    rule.paramType = "fallDetectParam";
    rule.topic = kFallTopic;
    rule.stateItem = kXmlNodeValueIsFalling;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    // Ability type, request labels and default colour are not set above, unlike in the intrusion
    // rule; the builder gets whatever behaviourRule() returns.
    return behaviourRule(std::move(rule));
}

} // namespace

fallSettingsBuilder::fallSettingsBuilder(): AreaRuleBuilder(fallRule())
{
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
