/*
 * Describes the fight detection rule for the shared area builder. It differs from the fall rule
 * only in its names, keys, topic and state item, and adds no behaviour of its own.
 */
#include "fight_setting_builder.h"

#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(FightKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(FightKey, 2);

RuleDescription fightRule()
{
    RuleDescription rule;
    rule.className = "fightSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = FightKey;
    rule.displayName = "Fight Detection";
    rule.eventType = kFightEventType;
    rule.reportSwitchId = kFightEventEnable;
    rule.paramType = "fightDetectParam";
    rule.topic = kFightTopic;
    rule.stateItem = kXmlNodeValueIsFighting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    // The local description is moved because it is not used again; what reaches the builder is the
    // result of behaviourRule(), not the fields above alone.
    return behaviourRule(std::move(rule));
}

} // namespace

fightSettingsBuilder::fightSettingsBuilder(): AreaRuleBuilder(fightRule())
{
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
