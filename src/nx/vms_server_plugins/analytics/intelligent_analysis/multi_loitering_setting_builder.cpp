/*
 * Defines the multi-loitering rule: an area rule with three limits of its own, a least number, a
 * greatest number and a shortest time, behind one switch. The ability answer sets the ranges of
 * the limits, the parameter answer or the host sets their values, and the values go back to the
 * camera with the switch. The switch also decides whether the host is shown the limits at all, so
 * changing it in the settings dialog alters the form before anything is applied. That trial change
 * is kept apart by saving the old switch state, which resetActiveSetting() puts back.
 */
#include "multi_loitering_setting_builder.h"

#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 =
    makeAlarmOutModel(multiLoiteringCrossingKey, 1);
const std::string kAlarmOutRegularSettingsModel2 =
    makeAlarmOutModel(multiLoiteringCrossingKey, 2);

RuleDescription multiLoiteringRule()
{
    RuleDescription rule;
    rule.className = "multiLoiteringSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = multiLoiteringCrossingKey;
    rule.displayName = "Multi-Loitering";
    rule.eventType = kMultiLoiteringEventType;
    rule.reportSwitchId = kMultiLoiteringEventEnable;
    rule.abilityType = "multiLoiterAbility";
    rule.paramType = "multiLoiterParam";
    rule.abilityLabel = "GetMultiLoiterAbility:";
    rule.paramLabel = "GetPerimeterParam:";
    rule.setLabel = "SetPerimeterParam:";
    rule.topic = kMultiLoiterTopic;
    rule.stateItem = kXmlNodeValueObjectId;
    rule.defaultColor = kVioletColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    // Sensitivity and the target type filter are turned off for this rule; the intrusion rule
    // leaves both fields untouched.
    rule.sensitivity = false;
    rule.targetTypeFilter = false;
    rule.logsHostValues = false;
    return rule;
}

} // namespace

multiLoiteringSettingsBuilder::multiLoiteringSettingsBuilder():
    AreaRuleBuilder(multiLoiteringRule())
{
    // Until the camera names its limits, they stand at the least the spin boxes allow.
    loiteringParam.minNum = minimumMin;
    loiteringParam.maxNum = maximumMin;
    loiteringParam.minLoiterTime = minTimeMin;
}

int multiLoiteringSettingsBuilder::parseGetAbilityReqCommand(const std::string& answer)
{
    // The base class reads the common part first. If it reports failure, its code is passed on and
    // the ranges keep their earlier bounds.
    const int result = AreaRuleBuilder::parseGetAbilityReqCommand(answer);
    if (result != 0)
        return result;
    const CameraAnswer lines(answer);
    // The pairs hold references, so writing to a target in the loop sets the member itself.
    const std::pair<const std::string&, int&> ranges[] = {{kMinimunMin, minimumMin},
        {kMinimunMax, minimumMax}, {kMaximunMin, maximumMin}, {kMaximunMax, maximumMax},
        {kMinTimeMin, minTimeMin}, {kMinTimeMax, minTimeMax}};
    for (const auto& [name, target]: ranges)
    {
        // A bound the camera leaves out keeps the value it had, and the method still returns 0.
        if (const std::string* value = lines.value(name))
            readLeadingInt(*value, target);
    }
    return 0;
}

void multiLoiteringSettingsBuilder::onAnswerRead()
{
    // A limit the camera gave stays, even below the minimum.
    const auto raise =
        [this](const std::string& key, int& limit, int minimum)
        {
            // If the least allowed is 5 and the limit stands at 1, it becomes 5 when the camera
            // did not give it, but stays 1 when it did.
            if (!known(key) && limit < minimum)
                limit = minimum;
        };
    raise(kMinimun, loiteringParam.minNum, minimumMin);
    raise(kMaximun, loiteringParam.maxNum, maximumMin);
    raise(kMinLoiterTime, loiteringParam.minLoiterTime, minTimeMin);
}

//-------------------------------------------------------------------------------------------------
// Settings section and host values.

std::string multiLoiteringSettingsBuilder::ownConfigItems() const
{
    // The text starts with a comma because it continues a list of items. "isActive" makes the host
    // report a change of this box at once, which applyActiveSetting() handles.
    std::string items = R"(, {"type": "CheckBox", "caption": "Limit Numbers", "name": )"
        + jsonString(settingId(kLimitNumbersIntelligentSetting))
        + R"(, "isActive": true, "defaultValue": false})";
    // The spin boxes are part of the form only while the switch is on, so the model has to be
    // built again after the switch changes.
    if (loiteringParam.forbiddenTypeEnable)
        items += getLimitNumberModel();
    return items;
}

// Each lower bound is passed twice, once as the default and once as the minimum, so an untouched
// box shows the least value allowed.
std::string multiLoiteringSettingsBuilder::getLimitNumberModel() const
{
    // The caption keeps "5-60s" whatever range the camera announces.
    return ", "
        + spinBoxItem("Minimum Number", settingId(kMinLimitNumbersIntelligentSetting),
            minimumMin, minimumMin, minimumMax)
        + ", "
        + spinBoxItem("Maximum Number", settingId(kMaxLimitNumberIntelligentSetting),
            maximumMin, maximumMin, maximumMax)
        + ", "
        + spinBoxItem("The Shortest Time(5-60s)", settingId(kShortestTimeIntelligentSetting),
            minTimeMin, minTimeMin, minTimeMax);
}

// The one place that pairs the limits' setting ids with their values. updateOwnValues() and
// applyActiveSetting() both go through it, so they cover the same three settings.
std::vector<std::pair<std::string, std::string>>
    multiLoiteringSettingsBuilder::limitValues() const
{
    return {
        {settingId(kMinLimitNumbersIntelligentSetting), std::to_string(loiteringParam.minNum)},
        {settingId(kMaxLimitNumberIntelligentSetting), std::to_string(loiteringParam.maxNum)},
        {settingId(kShortestTimeIntelligentSetting),
            std::to_string(loiteringParam.minLoiterTime)},
    };
}

void multiLoiteringSettingsBuilder::applyOwnValues(const SettingValues& values)
{
    // The switch has to be read first, since its new value decides whether the limits below are
    // taken from the host.
    takeHostSwitch(values, settingId(kLimitNumbersIntelligentSetting), kForbiddenTypeEnable,
        loiteringParam.forbiddenTypeEnable);
    // Limits that are off keep what they were.
    if (!loiteringParam.forbiddenTypeEnable)
        return;
    takeHostNumber(values, settingId(kMinLimitNumbersIntelligentSetting), kMinimun,
        loiteringParam.minNum);
    takeHostNumber(values, settingId(kMaxLimitNumberIntelligentSetting), kMaximun,
        loiteringParam.maxNum);
    takeHostNumber(values, settingId(kShortestTimeIntelligentSetting), kMinLoiterTime,
        loiteringParam.minLoiterTime);
}

void multiLoiteringSettingsBuilder::updateOwnValues(SettingValues& values) const
{
    values[settingId(kLimitNumbersIntelligentSetting)] =
        loiteringParam.forbiddenTypeEnable ? "true" : "false";
    // With the switch off, the limits are neither written nor removed here; only
    // applyActiveSetting() erases them.
    if (!loiteringParam.forbiddenTypeEnable)
        return;
    // Whatever the host held for the limits before, it is shown the rule's: a spin box the
    // host does not hold a value for would show its default instead.
    for (const auto& [id, value]: limitValues())
        values[id] = value;
}

int multiLoiteringSettingsBuilder::applyActiveSetting(
    SettingValues& values, const std::string& activeSettingName)
{
    const std::string limitNumbers = settingId(kLimitNumbersIntelligentSetting);
    // The id is searched for inside the reported name, not compared for equality. A change of some
    // other setting returns here with nothing saved or altered.
    if (activeSettingName.find(limitNumbers) == std::string::npos)
        return 0;

    // Must come before the new value is taken, since resetActiveSetting() restores the switch from
    // this copy.
    savedForbiddenTypeEnable = loiteringParam.forbiddenTypeEnable;
    activeChangePending = true;
    // If the host sends no value for the switch, it keeps its present state and the limits below
    // follow that.
    if (const auto it = values.find(limitNumbers); it != values.end())
        loiteringParam.forbiddenTypeEnable = toBool(it->second);

    // Makes the values match the form that will be shown. If the switch goes on while the host
    // holds only a minimum of 3, that 3 stays and the other two limits are added from the rule; if
    // it goes off, all three are erased.
    for (const auto& [id, value]: limitValues())
    {
        if (loiteringParam.forbiddenTypeEnable)
            values.emplace(id, value); //< A value the host holds stays.
        else
            values.erase(id);
    }
    return 0;
}

void multiLoiteringSettingsBuilder::resetActiveSetting()
{
    // Another rule's change saved nothing here, so there is nothing to put back.
    if (!activeChangePending)
        return;
    // Only the switch needs restoring, since applyActiveSetting() does not touch the limits in the
    // rule. Clearing the flag makes a second call do nothing.
    loiteringParam.forbiddenTypeEnable = savedForbiddenTypeEnable;
    activeChangePending = false;
}

//-------------------------------------------------------------------------------------------------
// Camera parameters.

QueryParams multiLoiteringSettingsBuilder::ownParamsAfterAlarmInterval() const
{
    // The limits go to the camera whether they are in force or not.
    return {
        {kMinLoiterTime, loiteringParam.minLoiterTime},
        {kForbiddenTypeEnable, loiteringParam.forbiddenTypeEnable ? 1 : 0},
        {kMinimun, loiteringParam.minNum},
        {kMaximun, loiteringParam.maxNum},
    };
}

// Reads the same four keys that ownParamsAfterAlarmInterval() sends. A limit the answer leaves out
// is dealt with in onAnswerRead().
void multiLoiteringSettingsBuilder::readOwnValues(const CameraAnswer& answer)
{
    takeCameraSwitch(answer, kForbiddenTypeEnable, loiteringParam.forbiddenTypeEnable);
    takeCameraNumber(answer, kMinimun, loiteringParam.minNum);
    takeCameraNumber(answer, kMaximun, loiteringParam.maxNum);
    takeCameraNumber(answer, kMinLoiterTime, loiteringParam.minLoiterTime);
}

//-------------------------------------------------------------------------------------------------
// Notifications.

RuleBuilderCore::ItemWalk multiLoiteringSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // The object id is the state: only "1" or "true" makes an active event; a later one
    // makes it again.
    if (check_str_equal(name, kXmlNodeValueObjectId.c_str()) == 0)
    {
        PLUGIN_LOG << "parse objectId:" << value;
        fillEvent(data, toBool(value));
        // The walk goes on after the state item, unlike in the enter and leave rules, so the items
        // that follow still reach the branches below.
        return ItemWalk::next;
    }
    if (check_str_equal(name, kXmlNodeValueSince.c_str()) == 0)
    {
        // The time is only logged; it does not go into the event's data.
        PLUGIN_LOG << "parse Since:" << value;
        return ItemWalk::next;
    }
    // All other items are left to the shared area handling, whose result also decides whether the
    // walk continues.
    return AreaRuleBuilder::onDataItem(name, value, data);
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
