/*
 * Describes the smart motion rule to AreaRuleBuilder and adds logging around its notification
 * handling. smartMotionRule() sets the labels, topic and state item, and the constructor hands
 * them to the base class. The two overrides write log lines, and the data items themselves are
 * still interpreted by the base class.
 */
#include "smart_motion_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(smartMotionKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(smartMotionKey, 2);

RuleDescription smartMotionRule()
{
    RuleDescription rule;
    rule.className = "smartMotionSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = smartMotionKey;
    rule.displayName = "Smart Motion";
    rule.eventType = kSmartMotionEventType;
    rule.reportSwitchId = kSmartMotionEventEnable;
    rule.abilityType = "smartMotionAbility";
    rule.paramType = "smartMotionParam";
    rule.abilityLabel = "GetSmartMotionAbility:";
    rule.paramLabel = "GetSmartMotionParam:";
    rule.setLabel = "SetSmartMotionParam:";
    rule.topic = kSmartMotionTopic;
    // onDataItem() reads this name back from m_rule, so changing it here changes both the item and
    // its log line.
    rule.stateItem = kXmlNodeValueState;
    rule.logsKeyObjectId = false;
    rule.defaultColor = kSapphireColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.logsHostValues = false;
    return rule;
}

} // namespace

smartMotionSettingsBuilder::smartMotionSettingsBuilder(): AreaRuleBuilder(smartMotionRule())
{
}

// Only logs; it leaves the notification and the object's state untouched.
void smartMotionSettingsBuilder::onOwnTopic()
{
    PLUGIN_LOG << "smartMotionSettingsBuilder::parseNotifyMessagePacket";
}

RuleBuilderCore::ItemWalk smartMotionSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // check_str_equal() gives 0 for a match, so this branch is taken for the state item alone.
    if (check_str_equal(name, m_rule.stateItem.c_str()) == 0)
        PLUGIN_LOG << "parse state:" << value;
    // Each item goes on to the base class, logged or not, and its answer decides whether the walk
    // continues.
    return AreaRuleBuilder::onDataItem(name, value, data);
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
