#include "alarm_linkage_builder.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::thermal {

using nx::vms_server_plugins::analytics::forEachAnswerLine;

namespace {

const std::string kDeploymentParamType = "alarmDeploymentParam";
const std::string kSetLabel = "SetPerimeterParam:";

using Flag = bool AlarmLinkageParam::*;

/**
 * An action the camera links per output or per linkage channel: the action id is the output
 * number or the channel, 1 or 2. The host shows each as a check-box group whose items are the
 * action's own "Enable" item (the group id itself) and the two outputs or channels.
 */
struct ChannelAction
{
    int actionType;
    /** Null for the outputs, which are actions by themselves. */
    Flag action;
    Flag first;
    Flag second;
    const char* caption;
    const std::string& group;
    const std::string& firstItem;
    const std::string& secondItem;
};

// In the order the camera is sent them.
const ChannelAction kChannelActions[] = {
    {1, nullptr, &AlarmLinkageParam::alarmOut, &AlarmLinkageParam::alarmOut2,
        "Output Channel", kOutputChannelIntelligentSetting, kOutputChannel1IntelligentSetting,
        kOutputChannel2IntelligentSetting},
    {4, &AlarmLinkageParam::alarmRecord, &AlarmLinkageParam::recordChannel1,
        &AlarmLinkageParam::recordChannel2, "Alarm Record", kAlarmRecordIntelligentSetting,
        kLinkageChannel1Setting, kLinkageChannel2Setting},
    {2, &AlarmLinkageParam::alarmSMTP, &AlarmLinkageParam::smtpChannel1,
        &AlarmLinkageParam::smtpChannel2, "SMTP", kSmtpIntelligentSetting,
        kLinkageChannel1Setting, kLinkageChannel2Setting},
    {7, &AlarmLinkageParam::alarmFTP, &AlarmLinkageParam::ftpChannel1,
        &AlarmLinkageParam::ftpChannel2, "FTP Upload", kFtpLoadIntelligentSetting,
        kLinkageChannel1Setting, kLinkageChannel2Setting},
};

/** An action with one fixed id, shown as a group of its "Enable" item alone. */
struct SingleAction
{
    int actionType;
    int actionId;
    Flag flag;
    const char* caption;
    const std::string& group;
};

const SingleAction kAudibleAlarm{
    10, 0, &AlarmLinkageParam::alarmSound, "Audible Alarm", kAudibleAlarmIntelligentSetting};
const SingleAction kFlashlight{
    11, 1, &AlarmLinkageParam::alarmLED, "Flashlight Alarm", kFlashlightAlarmIntelligentSetting};

/** Answer keys that set an action switch directly. */
const std::pair<const std::string&, Flag> kPlainSwitches[] = {
    {kAlarmOut, &AlarmLinkageParam::alarmOut},
    {kAlarmOut2, &AlarmLinkageParam::alarmOut2},
    {kAlarmRecord, &AlarmLinkageParam::alarmRecord},
    {kAlarmSMTP, &AlarmLinkageParam::alarmSMTP},
    {kAlarmFTP, &AlarmLinkageParam::alarmFTP},
    {kAlarmSound, &AlarmLinkageParam::alarmSound},
    {kAlarmLED, &AlarmLinkageParam::alarmLED},
};

const ChannelAction* channelAction(int actionType)
{
    for (const auto& action: kChannelActions)
    {
        if (action.actionType == actionType)
            return &action;
    }
    return nullptr;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string valueOf(const SettingValues& values, const std::string& id)
{
    const auto it = values.find(id);
    return it == values.end() ? std::string() : it->second;
}

/**
 * "startTime1", "endTime2" and the like, which the set command writes, read as the plain keys:
 * the entry they belong to is the one the answer has opened.
 */
std::string plainScheduleKey(const std::string& key)
{
    for (const std::string* plain: {&kStartTime, &kEndTime})
    {
        if (key.size() > plain->size() && key.compare(0, plain->size(), *plain) == 0
            && std::all_of(key.begin() + (long) plain->size(), key.end(),
                [](unsigned char c) { return std::isdigit(c) != 0; }))
        {
            return *plain;
        }
    }
    return key;
}

std::string checkBoxGroup(const char* caption, const std::string& name, const Choices& choices)
{
    return R"({"type": "CheckBoxGroup", "caption": )" + jsonText(caption) + R"(, "name": )"
        + jsonText(name) + R"(, "defaultValue": [], )" + choiceMembers(choices) + "}";
}

PageDescription pageOf(const LinkageDescription& description)
{
    PageDescription page;
    page.className = description.className;
    page.logPrefix = description.logPrefix;
    page.key = description.key;
    page.caption = description.caption;
    page.paramType = kDeploymentParamType;
    page.paramLabel = "Get" + description.key + "Param:";
    page.setLabel = kSetLabel;
    return page;
}

} // namespace

/** What one parameter answer's walk keeps from line to line. */
struct AlarmLinkageBuilder::AnswerState
{
    explicit AnswerState(AlarmLinkageParam& param): schedule(param) {}

    /** -1 while a record's code cannot be read: such a record is nobody's. */
    int sourceType = 0;
    int pendingId = -1;
    int pendingType = -1;
    ScheduleAnswerReader schedule;
};

AlarmLinkageBuilder::AlarmLinkageBuilder(const LinkageDescription& description):
    ThermalPageBuilder(pageOf(description)),
    m_reportSwitchId(description.reportSwitchId),
    m_sourceType(description.sourceType)
{
}

std::string AlarmLinkageBuilder::getSupportModel() const
{
    if (!supported)
        return {};
    return R"({"type": "CheckBox", "caption": )" + jsonText(m_page.caption + " Detection")
        + R"(, "name": )" + jsonText(m_reportSwitchId) + R"(, "defaultValue": false},)" "\n";
}

std::string AlarmLinkageBuilder::sectionItems() const
{
    const auto groupOf =
        [this](const ChannelAction& action)
        {
            Choices choices;
            if (action.action)
                choices.emplace_back(settingId(action.group), "Enable");
            const bool outputs = !action.action;
            choices.emplace_back(settingId(action.firstItem), outputs ? "1" : "Linkage Channel 1");
            if (!outputs || alarmOutCount > 1)
            {
                choices.emplace_back(
                    settingId(action.secondItem), outputs ? "2" : "Linkage Channel 2");
            }
            return checkBoxGroup(action.caption, settingId(action.group), choices);
        };
    const auto singleGroupOf =
        [this](const SingleAction& action)
        {
            return checkBoxGroup(action.caption, settingId(action.group),
                {{settingId(action.group), "Enable"}});
        };

    const std::string actions = groupOf(kChannelActions[0]) + ",\n"
        + singleGroupOf(kAudibleAlarm) + ",\n"
        + singleGroupOf(kFlashlight) + ",\n"
        + groupOf(kChannelActions[1]) + ",\n"
        + groupOf(kChannelActions[2]) + ",\n"
        + groupOf(kChannelActions[3]);
    return groupBox(m_page.caption, groupBox("Action", actions));
}

void AlarmLinkageBuilder::readAbilityLine(const std::string& key, std::string_view value)
{
    if (key == kAlarmOutCount)
        readLeadingInt(value, alarmOutCount);
}

//-------------------------------------------------------------------------------------------------
// The camera's answer: the records of every alarm kind, each from its "sourceType" line on.

bool AlarmLinkageBuilder::describesRecord(std::string_view answer) const
{
    bool found = false;
    forEachAnswerLine(answer,
        [this, &found](const std::string& key, std::string_view value)
        {
            int sourceType = 0;
            found = key == kSourceType && readLeadingInt(value, sourceType)
                && sourceType == m_sourceType;
            return !found;
        });
    return found;
}

void AlarmLinkageBuilder::readParamAnswer(std::string_view answer)
{
    // The camera's list as it is now replaces the one read before.
    m_otherActions.clear();
    AnswerState state(param);
    forEachAnswerLine(answer,
        [this, &state](const std::string& key, std::string_view value)
        {
            if (key == kSourceType)
            {
                if (!readLeadingInt(value, state.sourceType))
                    state.sourceType = -1;
            }
            else if (state.sourceType == m_sourceType)
            {
                readOwnRecordLine(key, value, state);
            }
            return true;
        });
    state.schedule.finish();
    state.schedule.keepDescribedEntries();
}

void AlarmLinkageBuilder::readOwnRecordLine(
    const std::string& key, std::string_view value, AnswerState& state)
{
    for (const auto& [switchKey, flag]: kPlainSwitches)
    {
        if (key == switchKey)
        {
            param.*flag = toBool(std::string(value));
            return;
        }
    }
    if (state.schedule.readLine(plainScheduleKey(key), value))
        return;

    int number = 0;
    if (key == kActionID && readLeadingInt(value, number))
        readActionId(number, state);
    else if (key == kActionType && readLeadingInt(value, number))
        readActionType(number, state);
}

// An id and a type that follow each other, in either order, are one action of the list.

void AlarmLinkageBuilder::readActionId(int id, AnswerState& state)
{
    if (state.pendingType == -1)
    {
        state.pendingId = id;
        return;
    }
    const int type = state.pendingType;
    state.pendingId = -1;
    state.pendingType = -1;
    takeAction(id, type);
}

void AlarmLinkageBuilder::readActionType(int type, AnswerState& state)
{
    // The actions the page shows with an "Enable" item are on whatever id comes with them.
    if (type == kAudibleAlarm.actionType)
        param.*kAudibleAlarm.flag = true;
    else if (type == kFlashlight.actionType)
        param.*kFlashlight.flag = true;
    else if (const ChannelAction* action = channelAction(type); action && action->action)
        param.*action->action = true;

    if (state.pendingId == -1)
    {
        state.pendingType = type;
        return;
    }
    const int id = state.pendingId;
    state.pendingId = -1;
    state.pendingType = -1;
    takeAction(id, type);
}

void AlarmLinkageBuilder::takeAction(int id, int type)
{
    if (type == kAudibleAlarm.actionType || type == kFlashlight.actionType)
        return; //< Already taken with the type.
    const ChannelAction* action = channelAction(type);
    if (action && (id == 1 || id == 2))
    {
        if (action->action)
            param.*action->action = true;
        param.*(id == 1 ? action->first : action->second) = true;
        return;
    }
    // An action the page cannot show: kept as the camera gave it, so that a write keeps it.
    m_otherActions.emplace_back(id, type);
}

//-------------------------------------------------------------------------------------------------
// Host values.

void AlarmLinkageBuilder::takeHostValues(const SettingValues& values)
{
    reportEnabled = toBool(valueOf(values, m_reportSwitchId));

    for (const auto& action: kChannelActions)
    {
        const std::string value = valueOf(values, settingId(action.group));
        // A channel ticked without its action's "Enable" item stays off.
        const bool on = !action.action || contains(value, settingId(action.group));
        if (action.action)
            param.*action.action = on;
        param.*action.first = on && contains(value, settingId(action.firstItem));
        param.*action.second = on && contains(value, settingId(action.secondItem));
    }
    for (const SingleAction* action: {&kAudibleAlarm, &kFlashlight})
    {
        param.*action->flag =
            contains(valueOf(values, settingId(action->group)), settingId(action->group));
    }

    fillWholeWeekIfEmpty(param.scheduleCount, param.schedules);
}

void AlarmLinkageBuilder::giveHostValues(SettingValues& values) const
{
    values[m_reportSwitchId] = reportEnabled ? "true" : "false";

    for (const auto& action: kChannelActions)
    {
        std::vector<std::string> ids;
        if (!action.action || param.*action.action)
        {
            if (action.action)
                ids.push_back(settingId(action.group));
            if (param.*action.first)
                ids.push_back(settingId(action.firstItem));
            if (param.*action.second)
                ids.push_back(settingId(action.secondItem));
        }
        values[settingId(action.group)] = checkBoxGroupValue(ids);
    }
    for (const SingleAction* action: {&kAudibleAlarm, &kFlashlight})
    {
        values[settingId(action->group)] = param.*action->flag
            ? checkBoxGroupValue({settingId(action->group)})
            : checkBoxGroupValue({});
    }
}

//-------------------------------------------------------------------------------------------------

std::string AlarmLinkageBuilder::setQueryParams() const
{
    std::vector<Action> actions;
    for (const auto& action: kChannelActions)
    {
        if (action.action && !(param.*action.action))
            continue;
        if (param.*action.first)
            actions.emplace_back(1, action.actionType);
        if (param.*action.second)
            actions.emplace_back(2, action.actionType);
    }
    for (const SingleAction* action: {&kAudibleAlarm, &kFlashlight})
    {
        if (param.*action->flag)
            actions.emplace_back(action->actionId, action->actionType);
    }
    // After the ones the page shows, in the camera's order.
    actions.insert(actions.end(), m_otherActions.begin(), m_otherActions.end());

    const int count = (int) actions.size();
    std::string query = "&temperAlarmDeploymentParamCount=1&temperAlarmDeploymentParamStart=1";
    appendQueryParam(query, kSourceType, m_sourceType);
    appendQueryParam(query, "AlarmLinkageCount", count);
    appendQueryParam(query, "AlarmLinkageBegin", 1);
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            appendQueryParam(query, "next_AlarmLinkageURL", i + 1);
        appendQueryParam(query, kActionID, actions[i].first);
        appendQueryParam(query, kActionType, actions[i].second);
    }
    appendQueryParam(query, "AlarmLinkageEnd", count);
    query += addScheduleNumToStr(param.schedules, param.scheduleCount);
    query += "&temperAlarmDeploymentParamEnd=1";
    return query;
}

} // namespace nx::vms_server_plugins::analytics::thermal
