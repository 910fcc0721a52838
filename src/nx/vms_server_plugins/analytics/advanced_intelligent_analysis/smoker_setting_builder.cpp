/*
 * Defines the smoker rule as a filled description handed to FireRuleBuilder, with no method of its
 * own. It differs from smoke and flame in its switches: sensitivity is not exchanged with the
 * camera, and notifications are read for their state alone.
 */
#include "smoker_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 =
    nx::vms_server_plugins::analytics::makeAlarmOutModel(smokerKey, 1);
const std::string kAlarmOutRegularSettingsModel2 =
    nx::vms_server_plugins::analytics::makeAlarmOutModel(smokerKey, 2);

RuleDescription smokerRule()
{
    RuleDescription rule = fireRuleDescription();
    rule.className = "smokerSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = smokerKey;
    rule.displayName = "Smoker Detection";
    rule.eventType = kSmokerAdvancedEventType;
    rule.reportSwitchId = kSmokerEventEnable;
    // These request types differ from those of smoke and flame only by the missing "fire" at the
    // front, so a slip here would address the other rule's parameters.
    rule.abilityType = "smokeParamAbility";
    rule.paramType = "smokeParam";
    // Labels as this rule has always reported them, though two name other exchanges: log
    // readers search for these texts.
    rule.abilityLabel = "GetConverseAbility:";
    rule.paramLabel = "GetSmokeParam:";
    rule.setLabel = "SetPerimeterParam:";
    rule.topic = kSmokerTopic;
    rule.defaultColor = kPurpleColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.sensitivityOnCamera = false;
    // Reverses the false set by fireRuleDescription, so it has to come after that call.
    rule.logsHostValues = true;
    rule.firstDataItemOnly = true;
    rule.notificationLog = "Smoking parseNotifyMessagePacket";
    return rule;
}

} // namespace

smokerSettingsBuilder::smokerSettingsBuilder(): FireRuleBuilder(smokerRule())
{
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
