/*
 * Defines the enter-area rule as a filled description handed to the shared area builder, and adds
 * its own reading of notification data. That reading turns the first state item into the event and
 * then ends the walk.
 */
#include "enterarea_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

// Built once for the process and not with each builder, since every camera gets its own set of
// builders.
const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(enterAreaKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(enterAreaKey, 2);

RuleDescription enterAreaRule()
{
    RuleDescription rule;
    rule.className = "enterAreaSettingsBuilder";
    // __FILE__ has to be expanded here: inside a shared helper it would name the helper's file
    // instead.
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = enterAreaKey;
    rule.displayName = "Enter Area";
    rule.eventType = kEnterAreaEventType;
    rule.reportSwitchId = kEnterAreaEventEnable;
    rule.abilityType = "enterAreaAbility";
    rule.paramType = "enterAreaParam";
    rule.abilityLabel = "GetEnterAreaAbility:";
    rule.paramLabel = "GetEnterAreaParam:";
    rule.setLabel = "SetEnterAreaParam:";
    rule.topic = kEnterAreaTopic;
    rule.stateItem = kXmlNodeValueIsInside;
    rule.defaultColor = kSapphireColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.logsHostValues = false;
    return rule;
}

} // namespace

enterAreaSettingsBuilder::enterAreaSettingsBuilder(): AreaRuleBuilder(enterAreaRule())
{
}

// check_str_equal() gives 0 for a match, so any other name leaves the data untouched and moves on.
// The base class is not called for such items, unlike in the multi-loitering rule.
RuleBuilderCore::ItemWalk enterAreaSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // Only the first state item counts; nothing else in the data is read.
    if (check_str_equal(name, m_rule.stateItem.c_str()) != 0)
        return ItemWalk::next;
    // The value decides the event's state: "true" fills an active event, "false" an inactive one.
    fillEvent(data, toBool(value));
    return ItemWalk::stop;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
