#include "alarm_linkage_builder.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

const std::string kDeploymentParamType = "alarmDeploymentParam";
const std::string kSetLabel = "SetPerimeterParam:";
const std::string kAlarmLinkageCount = "AlarmLinkageCount";
/** Room for every action a camera may link to one alarm kind. */
constexpr int kMaxLinkedActions = 32;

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

/** The linked actions as the camera lists them: an id and a type per entry, in either order. */
const BlockGrammar& actionListGrammar()
{
    static const BlockGrammar grammar =
        []()
        {
            BlockGrammar actions{kAlarmLinkageCount, {kAlarmLinkageBegin, kNextAlarmLinkageURL},
                {kAlarmLinkageEnd}, {kActionID, kActionType}, {}, kMaxLinkedActions};
            actions.opensWhenEmpty = true;
            return actions;
        }();
    return grammar;
}

/** The (id, type) pairs of a described action list; false when a number does not read. */
bool actionsOf(const CountedBlock& list, std::vector<AlarmLinkageBuilder::Action>& actions)
{
    actions.clear();
    for (const BlockEntry& entry: list.entries)
    {
        int id = 0;
        int type = 0;
        const std::string* idText = entry.value(kActionID);
        const std::string* typeText = entry.value(kActionType);
        if (!idText || !typeText || !readLeadingInt(*idText, id)
            || !readLeadingInt(*typeText, type))
        {
            return false;
        }
        actions.emplace_back(id, type);
    }
    return true;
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

std::vector<AnswerLine> AlarmLinkageBuilder::ownRecordLines(const CameraAnswer& answer) const
{
    std::vector<AnswerLine> lines;
    // -1 while a record's code cannot be read: such a record is nobody's.
    int sourceType = 0;
    for (const AnswerLine& line: answer.lines())
    {
        if (line.key == kSourceType)
        {
            if (!readLeadingInt(line.value, sourceType))
                sourceType = -1;
            if (sourceType == m_sourceType)
                lines.push_back(line);
            continue;
        }
        if (sourceType != m_sourceType)
            continue;
        lines.push_back(line);
        lines.back().key = plainScheduleKey(line.key);
    }
    return lines;
}

std::string AlarmLinkageBuilder::recordFault(const CameraAnswer& answer) const
{
    const std::vector<AnswerLine> lines = ownRecordLines(answer);
    if (lines.empty())
        return "the answer holds no record of this alarm kind";
    const CameraAnswer record(lines);

    const CountedBlock actions = readCountedBlock(record, actionListGrammar());
    if (actions.broken())
        return "its action list does not add up: " + actions.fault;
    std::vector<Action> pairs;
    if (actions.described() && !actionsOf(actions, pairs))
        return "an action of it is not a number";

    if (const std::string fault = scheduleFault(record); !fault.empty())
        return fault;

    const bool namesSwitch = std::any_of(std::begin(kPlainSwitches), std::end(kPlainSwitches),
        [&record](const auto& plain) { return record.names(plain.first); });
    if (actions.state == CountedBlock::State::absent && !record.names(kWeekDayCount)
        && !namesSwitch)
    {
        return "its record names none of its actions, its schedule or its switches";
    }
    return {};
}

void AlarmLinkageBuilder::readParamAnswer(const CameraAnswer& answer)
{
    const CameraAnswer record(ownRecordLines(answer));

    // A described list is the camera's whole list: it replaces the one held before.
    const CountedBlock actions = readCountedBlock(record, actionListGrammar());
    std::vector<Action> pairs;
    if (actionsOf(actions, pairs) && actions.described())
    {
        for (const auto& action: kChannelActions)
        {
            if (action.action)
                param.*action.action = false;
            param.*action.first = false;
            param.*action.second = false;
        }
        param.*kAudibleAlarm.flag = false;
        param.*kFlashlight.flag = false;
        m_otherActions.clear();
        for (const auto& [id, type]: pairs)
            takeAction(id, type);
        m_actionsKnown = true;
    }
    // Switches named by their own keys, in the forms that read, after the list.
    for (const auto& [switchKey, flag]: kPlainSwitches)
    {
        if (const std::string* text = record.value(switchKey))
        {
            if (const std::optional<bool> on = readCameraSwitch(*text))
                param.*flag = *on;
        }
    }

    const CountedBlock schedule = readCountedBlock(record, scheduleBlockGrammar());
    if (!takeScheduleBlock(schedule, param.scheduleCount, param.schedules))
        param.scheduleCount = 0;
    // A schedule none of whose entries ends after midnight is none.
    const bool endsAfterMidnight = std::any_of(param.schedules,
        param.schedules + param.scheduleCount,
        [](const scheduleConfig& entry) { return entry.endTime > 0; });
    if (!endsAfterMidnight)
        param.scheduleCount = 0;
}

void AlarmLinkageBuilder::takeAction(int id, int type)
{
    // The actions the page shows with an "Enable" item are on whatever id comes with them.
    if (type == kAudibleAlarm.actionType)
    {
        param.*kAudibleAlarm.flag = true;
        return;
    }
    if (type == kFlashlight.actionType)
    {
        param.*kFlashlight.flag = true;
        return;
    }
    const ChannelAction* action = channelAction(type);
    if (action && action->action)
        param.*action->action = true;
    if (action && (id == 1 || id == 2))
    {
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

    // A group the host did not send, or sent back as it was shown, keeps the camera's actions.
    for (const auto& action: kChannelActions)
    {
        const std::string* value = changedHostValue(values, settingId(action.group));
        if (!value)
            continue;
        // A channel ticked without its action's "Enable" item stays off.
        const bool on = !action.action || contains(*value, settingId(action.group));
        if (action.action)
            param.*action.action = on;
        param.*action.first = on && contains(*value, settingId(action.firstItem));
        param.*action.second = on && contains(*value, settingId(action.secondItem));
        m_actionsKnown = true;
    }
    for (const SingleAction* action: {&kAudibleAlarm, &kFlashlight})
    {
        if (const std::string* value = changedHostValue(values, settingId(action->group)))
        {
            param.*action->flag = contains(*value, settingId(action->group));
            m_actionsKnown = true;
        }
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

    std::string query = "&temperAlarmDeploymentParamCount=1&temperAlarmDeploymentParamStart=1";
    appendQueryParam(query, kSourceType, m_sourceType);
    // A list the camera did not describe and the user did not change would remove actions
    // the camera links: it goes only once it is known.
    if (m_actionsKnown)
    {
        const int count = (int) actions.size();
        appendQueryParam(query, kAlarmLinkageCount, count);
        appendQueryParam(query, kAlarmLinkageBegin, 1);
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                appendQueryParam(query, kNextAlarmLinkageURL, i + 1);
            appendQueryParam(query, kActionID, actions[i].first);
            appendQueryParam(query, kActionType, actions[i].second);
        }
        appendQueryParam(query, kAlarmLinkageEnd, count);
    }
    query += addScheduleNumToStr(param.schedules, param.scheduleCount);
    query += "&temperAlarmDeploymentParamEnd=1";
    return query;
}

} // namespace nx::vms_server_plugins::analytics::thermal
