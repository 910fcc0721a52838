/*
 * Defines the smoke and flame rule as data alone: the description built here goes to
 * FireRuleBuilder, and no behaviour is overridden. It passes no figures of its own, so the
 * constructor's default family applies.
 */
#include "smoke_flame_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

namespace {

// These globals are read when a builder is constructed. A builder created while another source
// file's globals are being initialised could find them not yet built.
const std::string kAlarmOutRegularSettingsModel1 =
    nx::vms_server_plugins::analytics::makeAlarmOutModel(smokeFlameKey, 1);
const std::string kAlarmOutRegularSettingsModel2 =
    nx::vms_server_plugins::analytics::makeAlarmOutModel(smokeFlameKey, 2);

RuleDescription smokeFlameRule()
{
    // Must stay ahead of the assignments below, which add to the shared values; fields not named
    // here keep what this call returned.
    RuleDescription rule = fireRuleDescription();
    rule.className = "smokeFlameSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = smokeFlameKey;
    rule.displayName = "Smoke And Flame Detection";
    rule.eventType = kSmokeFlameAdvancedEventType;
    rule.reportSwitchId = kSmokeFlameEventEnable;
    rule.abilityType = "fireSmokeParamAbility";
    rule.paramType = "fireSmokeParam";
    rule.abilityLabel = "GetFireSmokeParamAbility:";
    rule.paramLabel = "GetFireSmokeParam:";
    rule.setLabel = "SetFireSmokeParam:";
    rule.topic = kSmokeFlameTopic;
    rule.defaultColor = kLimeColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    return rule;
}

} // namespace

smokeFlameSettingsBuilder::smokeFlameSettingsBuilder(): FireRuleBuilder(smokeFlameRule())
{
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
