/*
 * Describes the intrusion rule for the shared area builder, which does all the work from this
 * description. There is no override for notification data, so the base class's own walk over the
 * items applies.
 */
#include "instrusion_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(InstrustionKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(InstrustionKey, 2);

RuleDescription intrusionRule()
{
    RuleDescription rule;
    rule.className = "InstrusionSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = InstrustionKey;
    rule.displayName = "Instrusion";
    rule.eventType = kIntrusionEventType;
    rule.reportSwitchId = kIntrusionEventEnable;
    rule.abilityType = "perimeterAbility";
    rule.paramType = "perimeterParam";
    rule.abilityLabel = "GetPerimeterAbility:";
    rule.paramLabel = "GetPerimeterParam:";
    rule.setLabel = "SetPerimeterParam:";
    rule.topic = kInstrusionTopic;
    // The enter-area rule names the same state item, so the item alone does not tell the two rules
    // apart; each has its own topic constant.
    rule.stateItem = kXmlNodeValueIsInside;
    rule.defaultColor = kVioletColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    return rule;
}

} // namespace

InstrusionSettingsBuilder::InstrusionSettingsBuilder(): AreaRuleBuilder(intrusionRule())
{
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
