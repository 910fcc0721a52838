/*
 * Defines the leave-area rule for the shared area builder and replaces the reading of notification
 * data with its own. The walk accepts two spellings of the state item and stops at the first one
 * found.
 */
#include "leavearea_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(leaveAreaKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(leaveAreaKey, 2);

RuleDescription leaveAreaRule()
{
    RuleDescription rule;
    rule.className = "leaveAreaSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = leaveAreaKey;
    rule.displayName = "Leave Area";
    rule.eventType = kLeaveAreaEventType;
    rule.reportSwitchId = kLeaveAreaEventEnable;
    rule.abilityType = "leaveAreaAbility";
    rule.paramType = "leaveAreaParam";
    rule.abilityLabel = "GetLeaveAreaAbility:";
    rule.paramLabel = "GetLeaveAreaParam:";
    rule.setLabel = "SetLeaveAreaParam:";
    rule.topic = kLeaveAreaTopic;
    // The walk below compares with the name constants directly and not with this field, so a
    // change here alone does not alter which items it accepts.
    rule.stateItem = kXmlNodeValueIsOutside;
    rule.defaultColor = kSapphireColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.logsHostValues = false;
    return rule;
}

} // namespace

leaveAreaSettingsBuilder::leaveAreaSettingsBuilder(): AreaRuleBuilder(leaveAreaRule())
{
}

RuleBuilderCore::ItemWalk leaveAreaSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // Cameras spell the state item either way. Only the first one counts; nothing else in
    // the data is read.
    if (check_str_equal(name, kXmlNodeValueIsOutside.c_str()) != 0
        && check_str_equal(name, kXmlNodeValueIsOutSide.c_str()) != 0)
    {
        // Reached only if both comparisons are non-zero, that is, if the name is neither of the
        // two spellings.
        return ItemWalk::next;
    }
    // The value is taken as it stands, not inverted: "true" for the outside item fills an active
    // event.
    fillEvent(data, toBool(value));
    return ItemWalk::stop;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
