/*
 * Defines the perimeter rule as a nearly plain polygon rule. The description filled in by
 * perimeterRule goes to the AreaRuleBuilder constructor and drives the inherited behaviour. The
 * single override looks at notification items first and hands on to the base whatever it does not
 * handle itself.
 */
#include "periIntrus_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(PerimeterKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(PerimeterKey, 2);

// Options not set here, such as sensitivity and targetTypeFilter, keep the defaults of
// RuleDescription, whereas the illegal parking rule turns those two off.
RuleDescription perimeterRule()
{
    RuleDescription rule;
    rule.className = "periIntrusSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = PerimeterKey;
    rule.displayName = "Perimeter Detect";
    rule.eventType = kPerimeterEventType;
    rule.reportSwitchId = kPerimeterEventEnable;
    rule.abilityType = "periIntrusDetectParamAbility";
    rule.paramType = "periIntrusDetectParam";
    rule.abilityLabel = "GetPerimeterAbility:";
    rule.paramLabel = "GetPerimeterParam:";
    rule.setLabel = "SetPerimeterParam:";
    rule.topic = kPeriIntrusTopic;
    rule.stateItem = kXmlNodeValueIsObjectsAccess;
    rule.logsKeyObjectId = false;
    rule.defaultColor = kVioletColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    // The perimeter rule alone can take a snapshot on an alarm.
    rule.snapshot = true;
    return rule;
}

} // namespace

periIntrusSettingsBuilder::periIntrusSettingsBuilder(): AreaRuleBuilder(perimeterRule())
{
}

RuleBuilderCore::ItemWalk periIntrusSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // Perimeter events carry no object attributes: the class type is only logged.
    if (check_str_equal(name, kXmlNodeValueClassTypes.c_str()) == 0)
    {
        PLUGIN_LOG << "parse ClassType:" << value;
        // Going on to the next item matters: stopping here would lose a state item that follows
        // the class type.
        return ItemWalk::next;
    }
    // The state item and the rest are left to the base, so a change to its item handling also
    // affects this rule.
    return AreaRuleBuilder::onDataItem(name, value, data);
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
