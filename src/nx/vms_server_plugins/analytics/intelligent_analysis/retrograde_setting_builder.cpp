/*
 * Describes the retrograde rule to AreaRuleBuilder and reads the data items of its notifications.
 * The constructor hands the description from retrogradeRule() to the base class, and onDataItem()
 * then takes the items one at a time. Class types are added to the notification data, and the
 * object id decides the event state and ends the walk.
 */
#include "retrograde_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(retrogradeKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(retrogradeKey, 2);

RuleDescription retrogradeRule()
{
    RuleDescription rule;
    rule.className = "retrogradeSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = retrogradeKey;
    rule.displayName = "Retrograde";
    rule.eventType = kRetrogradeventType;
    rule.reportSwitchId = kRetrogradEventEnable;
    rule.abilityType = "converseAbility";
    rule.paramType = "converseParam";
    rule.abilityLabel = "GetConverseAbility:";
    rule.paramLabel = "GetConverseParam:";
    rule.setLabel = "SetPerimeterParam:";
    rule.topic = kRetrogradeTopic;
    // Names the object id as the state item, in line with onDataItem(), which takes the state from
    // the same constant.
    rule.stateItem = kXmlNodeValueObjectId;
    rule.defaultColor = kVioletColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.logsHostValues = false;
    // The camera's retrograde rule has no sensitivity.
    rule.sensitivity = false;
    return rule;
}

} // namespace

retrogradeSettingsBuilder::retrogradeSettingsBuilder(): AreaRuleBuilder(retrogradeRule())
{
}

// Replaces the base class's handling without calling it. Since the object id stops the walk, class
// types reach the event only when they come before it.
RuleBuilderCore::ItemWalk retrogradeSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    if (check_str_equal(name, kXmlNodeValueClassTypes.c_str()) == 0)
    {
        PLUGIN_LOG << "parse ClassType:" << value;
        addObjectAttributes(value, data);
    }
    else if (check_str_equal(name, kXmlNodeValueTimeStamp.c_str()) == 0)
    {
        // The timestamp is logged and otherwise unused here.
        PLUGIN_LOG << "parse timestamp:" << value;
    }
    else if (check_str_equal(name, kXmlNodeValueObjectId.c_str()) == 0)
    {
        // The object id is the state: only "1" or "true" makes an active event. The first one
        // ends the walk.
        PLUGIN_LOG << "parse objectId:" << value;
        // Runs after any earlier class types were added to the same data. A value of "1" gives an
        // active event, "0" an inactive one.
        fillEvent(data, toBool(value));
        return ItemWalk::stop;
    }
    // Other names are passed over, so an unknown item does not end the walk.
    return ItemWalk::next;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
