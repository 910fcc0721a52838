/*
 * Describes one camera rule to the host as settings, keeps its values in step between camera and
 * host, and turns the camera's notifications into events. A RuleDescription chooses which shared
 * switches and numbers a rule has; calls such as ownConfigItems, readOwnValues and applyOwnValues
 * add what is particular to it. The ability answer sets alarmOutCount and maxRegionNum, which
 * shape the model built later. Reading the camera's parameters and taking the host's changes both
 * record facts in m_facts by camera key, and the query for a write holds only values with a known
 * fact. A refused parameter query turns `supported` off, which silences the rule.
 */
#include "rule_builder_core.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

#include "json_text.h"
#include "log.h"
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/helpers/attribute.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_common.h>
#include <nx/vms_server_plugins/analytics/common/query_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics {

using nx::sdk::Attribute;
using nx::sdk::Ptr;
using nx::sdk::analytics::EventMetadata;

// Every line goes out under the prefix of the rule's own source file.
#define RULE_PRINT PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix)

namespace {

// 24 * 60 * 60: with a start of 0, the end of a schedule entry that covers the whole day.
constexpr int kWholeDay = 86400;
constexpr int kDaysOfWeek = 7;

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

/** JSON string literal of a text. */
std::string quoted(const std::string& text)
{
    // A quote or backslash gets a backslash before it, so that it cannot end the literal early:
    // a"b becomes "a\"b".
    std::string result = "\"";
    for (const char c: text)
    {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    result += '"';
    return result;
}

const char* flagText(bool value)
{
    // These two texts serve both as JSON literals in the model and as the values of switches in
    // the host's settings map.
    return value ? "true" : "false";
}

void appendParam(std::string& query, const std::string& key, int value)
{
    // Each parameter brings its own leading '&', so the result can only follow a path that already
    // has a first parameter.
    query += '&';
    query += key;
    query += '=';
    query += std::to_string(value);
}

std::string checkBox(const std::string& caption, const std::string& name)
{
    return R"({"type": "CheckBox", "caption": )" + quoted(caption) + R"(, "name": )"
        + quoted(name) + R"(, "defaultValue": false})";
}

std::string spinBox(
    const std::string& caption, const std::string& name, int defaultValue, int min, int max)
{
    return R"({"type": "SpinBox", "caption": )" + quoted(caption) + R"(, "name": )"
        + quoted(name) + R"(, "defaultValue": )" + std::to_string(defaultValue)
        + R"(, "minValue": )" + std::to_string(min) + R"(, "maxValue": )"
        + std::to_string(max) + "}";
}

/** A switch the host sent; absent: the switch keeps its value. */
void readSwitch(const SettingValues& values, const std::string& id, bool& target)
{
    if (const auto it = values.find(id); it != values.end())
        target = toBool(it->second);
}

/** A number the host sent; absent or not a number: the number keeps its value. */
void readNumber(const SettingValues& values, const std::string& id, int& target)
{
    // Only the start of the text counts: "25s" gives 25, while " 25" is no number here because
    // blanks are not skipped.
    if (const auto it = values.find(id); it != values.end())
        readLeadingInt(it->second, target);
}

void logExchange(const RuleDescription& rule, const char* operation, const std::string& path,
    const std::string& answer)
{
    if (!rule.logsExchange)
        return;
    PLUGIN_LOG_WITH_PREFIX(rule.logPrefix) << rule.className << "::" << operation
        << " urlRequest:" << path;
    PLUGIN_LOG_WITH_PREFIX(rule.logPrefix) << rule.className << "::" << operation
        << " urlResponse:" << answer;
}

} // namespace

//-------------------------------------------------------------------------------------------------

std::string jsonString(const std::string& text)
{
    return quoted(text);
}

std::string spinBoxItem(
    const std::string& caption, const std::string& name, int defaultValue, int min, int max)
{
    return spinBox(caption, name, defaultValue, min, max);
}

bool parseFigureValue(
    const std::string& text, nx::kit::detail::json11::Json& value, std::string& err)
{
    std::string parseError;
    // `value` is replaced even when the parse fails, so callers must look at the result before
    // using it. The parser's message is appended to `err`, which keeps what earlier steps wrote
    // there.
    value = nx::kit::detail::json11::Json::parse(text, parseError);
    if (parseError.empty())
        return true;
    err += parseError;
    return false;
}

std::string emptyFigureValue()
{
    using nx::kit::detail::json11::Json;
    return valueJsonText(Json(Json::object{
        {kFigureJsonSetting, Json(nullptr)},
        {kLabelJsonSetting, Json("")},
        {kShowOnCameraJsonSetting, Json(false)},
    }));
}

// Shows a switch's new state for the length of one answer: the flag is saved, then overwritten
// with the host's value, and reset() puts it back. Each apply() that returns true needs a reset()
// before the next one; a second apply() would save the temporary state over the real one.
bool ActiveSwitch::apply(const SettingValues& values, const std::string& switchId,
    const std::string& activeSettingName, bool& flag)
{
    // The id may stand anywhere in the name of the active setting; without it nothing is saved and
    // reset() has nothing to undo.
    if (activeSettingName.find(switchId) == std::string::npos)
        return false;
    m_saved = flag;
    m_pending = true;
    readSwitch(values, switchId, flag);
    return true;
}

void ActiveSwitch::reset(bool& flag)
{
    // Makes a reset without a matching apply harmless, so it can be called after each
    // active-setting change, whether or not this switch was the one changed.
    if (!m_pending)
        return;
    flag = m_saved;
    m_pending = false;
}

//-------------------------------------------------------------------------------------------------

RuleBuilderCore::RuleBuilderCore(RuleDescription rule): m_rule(std::move(rule))
{
}

// The piece ends in a comma so that the pieces of several rules can simply be put one after
// another, and an unsupported rule adds nothing. The last comma has to go before the joined text
// reaches ruleSettingsModel, which takes its pieces without one.
std::string RuleBuilderCore::getSupportModel() const
{
    if (!supported)
        return {};
    return R"({"type": "CheckBox", "caption": )" + quoted(m_rule.displayName) + R"(, "name": )"
        + quoted(m_rule.reportSwitchId) + R"(, "defaultValue": )"
        + flagText(m_rule.reportSwitchDefault) + "},\n";
}

std::string RuleBuilderCore::buildEventSupport() const
{
    if (!supported)
        return {};
    return R"({ "eventTypeId": )" + quoted(m_rule.eventType) + " },\n";
}

// The Repeater offers maxRegionNum copies of the figure template. That number is the camera's only
// after the ability query, so a model built earlier shows the initial count. As in
// getSupportModel, the text ends in a comma and is empty for an unsupported rule.
std::string RuleBuilderCore::getDefaultModel() const
{
    if (!supported)
        return {};
    return R"({"type": "Section", "name": )" + quoted(sectionId())
        + R"(, "caption": )" + quoted(m_rule.displayName) + R"(, "items": [)" "\n"
        + R"(  {"type": "GroupBox", "caption": )" + quoted(m_rule.displayName)
        + R"(, "items": [)" "\n"
        + R"(    {"type": "Repeater", "count": )" + std::to_string(maxRegionNum)
        + R"(, "template": )" + figureTemplate() + "},\n"
        + R"(    {"type": "GroupBox", "caption": "Config", "items": [)" + configItems() + "]},\n"
        + R"(    {"type": "GroupBox", "caption": "Action", "items": [)" + actionItems() + "]}\n"
        + "  ]}\n"
        + "]},\n";
}

// The names must come from the same settingId suffixes that applyRuleValues and updateRuleValues
// use; with another name a control would neither show the rule's value nor change it.
std::string RuleBuilderCore::configItems() const
{
    const auto id = [this](const std::string& suffix) { return settingId(suffix); };

    std::string items = R"({"type": "CheckBox", "caption": "Enable", "name": )"
        + quoted(id(kEnableIntelligentSetting)) + R"(, "defaultValue": false})";
    if (m_rule.alarmIntervalSetting)
    {
        items += ", " + spinBox(
            "Alarm Interval(1-1800S)", id(kAlarmIntervalIntelligentSetting), 1, 1, 1800);
    }
    if (m_rule.sensitivity)
    {
        items += ", " + spinBox(
            "Sensitivity", id(kSensitivityIntelligentSetting), 1, 1, m_rule.sensitivityMax);
    }
    if (m_rule.targetTypeFilter)
    {
        // The setting ids of the four choices are also the combo box's values. getLimitTargetType
        // returns one of them and applyRuleValues compares against them, so a choice added here
        // needs a case in both.
        const std::string close = quoted(id(kLimitTypeCloseIntelligentSetting));
        const std::string personCar = quoted(id(kLimitTypePersonCarIntelligentSetting));
        const std::string person = quoted(id(kLimitTypePersonIntelligentSetting));
        const std::string car = quoted(id(kLimitTypeCarIntelligentSetting));
        items += R"(, {"type": "ComboBox", "caption": "LimitType", "name": )"
            + quoted(id(kLimitTypeIntelligentSetting)) + R"(, "defaultValue": )" + close
            + R"(, "range": [)" + close + ", " + personCar + ", " + person + ", " + car
            + R"(], "itemCaptions": {)" + close + R"(: "Close", )" + personCar
            + R"(: "Person Or Car", )" + person + R"(: "Person", )" + car + R"(: "Car"}})";
    }
    // Each item after the first brings its own leading ", ", so ownConfigItems has to start with
    // one too, or be empty.
    return items + ownConfigItems();
}

std::string RuleBuilderCore::actionItems() const
{
    const auto id = [this](const std::string& suffix) { return settingId(suffix); };

    // The default is an empty list, the same as getAlarmOutput's "[]" for no output. The
    // alarmOutModel text goes in raw right after a comma, so it must consist of complete JSON
    // members; the second variant is for a camera with more than one output.
    std::string items = R"({"type": "CheckBoxGroup", "caption": "Output Channel", "name": )"
        + quoted(id(kOutputChannelIntelligentSetting)) + R"(, "defaultValue": [], )"
        + (alarmOutCount > 1 ? m_rule.alarmOutModel2 : m_rule.alarmOutModel1) + "}";
    items += ", " + checkBox("Audible Alarm", id(kAudibleAlarmIntelligentSetting));
    items += ", " + checkBox("Flashlight Alarm", id(kFlashlightAlarmIntelligentSetting));
    items += ", " + checkBox("Alarm Record", id(kAlarmRecordIntelligentSetting));
    items += ", " + checkBox("SMTP", id(kSmtpIntelligentSetting));
    items += ", " + checkBox("FTP Upload", id(kFtpLoadIntelligentSetting));
    if (m_rule.snapshot)
        items += ", " + checkBox("Snapshot", id(kSnapshotIntelligentSetting));
    return items;
}

void RuleBuilderCore::setDeviceInfo(const DeviceParam& param)
{
    // The channel in here goes into each query path and is compared with the channel of each
    // notification that names a video source, so it has to be set before either is used.
    deviceParam = param;
}

int RuleBuilderCore::applyActiveSetting(SettingValues& /*values*/, const std::string& /*name*/)
{
    // The shared part of a rule has nothing that depends on the active setting, so the values stay
    // as they came and 0 reports success.
    return 0;
}

void RuleBuilderCore::resetActiveSetting()
{
}

//-------------------------------------------------------------------------------------------------
// Camera exchange.

std::string RuleBuilderCore::createGetAbilityReqCommand() const
{
    return "/cgi-bin/param.cgi?action=get&type=" + m_rule.abilityType + "&cameraID="
        + std::to_string(deviceParam.channel);
}

std::string RuleBuilderCore::createGetReqCommand() const
{
    return "/cgi-bin/param.cgi?action=get&type=" + m_rule.paramType + "&cameraID="
        + std::to_string(deviceParam.channel);
}

int RuleBuilderCore::postGetAbilityReqCommand(std::string& err)
{
    // An unsupported rule counts as a success: no request goes out and `err` stays as it was.
    if (!supported)
        return 0;
    std::string answer;
    CameraRequestFailure failure;
    const int sent = sendCameraQuery(deviceParam, createGetAbilityReqCommand(), answer, failure);
    if (sent != 0)
    {
        noteQueryFailure(Query::ability, failure);
        err += requestFailureText(kPostGetAbilityRequestFail, failure);
        return sent;
    }
    noteQueryResult(Query::ability, sent);
    const int result = parseGetAbilityReqCommand(answer);
    // A refusal is reported but leaves `supported` on and both counts as they were; it is the
    // parameter query that decides whether the camera has the rule.
    if (result != 0)
        err += m_rule.abilityLabel + answer;
    return result;
}

int RuleBuilderCore::postGetReqCommand(std::string& err)
{
    if (!supported)
        return 0;
    std::string answer;
    const std::string path = createGetReqCommand();
    CameraRequestFailure failure;
    const int sent = sendCameraQuery(deviceParam, path, answer, failure);
    if (sent != 0)
    {
        noteQueryFailure(Query::params, failure);
        err += requestFailureText(kPostGetRequestFail, failure);
        return sent;
    }
    logExchange(m_rule, "postGetReqCommand", path, answer);
    // A delivered answer ends in one of three ways: a refusal gives a nonzero result, an answer
    // that cannot be used gives 0 with m_answerRead off, and a real reading gives 0 with
    // m_answerRead on. The steps below tell them apart in this order.
    const int result = parseGetReqCommand(answer);
    if (result != 0)
    {
        // The camera does not have this rule: stop asking and offering it.
        noteQueryResult(Query::params, sent);
        // From here on the model, the queries, the write and the notifications of this rule all
        // return early, and a repeated call of this method gives 0 with no error text.
        supported = false;
        err += m_rule.paramLabel + answer;
        return result;
    }
    // An answer that is no reading (cut short, a list that does not add up, about something
    // else) gives the builder nothing of the camera's: the rule is shown as not read and is
    // asked again before a write.
    noteQueryResult(Query::params, sent, m_answerRead);
    if (!m_answerRead)
    {
        forgetCameraValues();
        err += m_rule.paramLabel + answer;
        return -1;
    }
    return 0;
}

int RuleBuilderCore::postSetReqCommand(std::string& err)
{
    // Nothing the camera gave and nothing the user set: there is nothing to write.
    if (!supported || !hasValuesToSend())
        return 0;
    std::string answer;
    const std::string path = createSetReqCommand();
    // sendWrite gets `err` itself, so a failed transfer returns without adding a label here; the
    // label below belongs to an answer the camera did give.
    if (const int result = sendWrite(deviceParam, path, answer, err); result != 0)
        return result;
    logExchange(m_rule, "postSetReqCommand", path, answer);
    const int result = parseSetReqCommand(answer);
    if (result != 0)
        err += m_rule.setLabel + answer;
    return result;
}

int RuleBuilderCore::parseGetAbilityReqCommand(const std::string& answer)
{
    if (isCameraRefusal(answer))
    {
        RULE_PRINT << m_rule.className
            << "::parseGetAbilityReqCommand urlResponse fail, urlResponse:" << answer;
        return -1;
    }
    const CameraAnswer lines(answer);
    // A count that is missing or does not read as a number leaves the earlier one in place.
    if (const std::string* count = lines.value(kAlarmOutCount))
        readLeadingInt(*count, alarmOutCount);
    if (const std::string* regions = lines.value(kMaxRegionNum);
        regions && readLeadingInt(*regions, maxRegionNum))
    {
        // The number becomes the Repeater's count in the model, so it is kept in range: an answer
        // of -1 gives 0, and one above kMaxRegionCount gives kMaxRegionCount.
        maxRegionNum = std::clamp(maxRegionNum, 0, kMaxRegionCount);
    }
    return 0;
}

int RuleBuilderCore::parseSetReqCommand(const std::string& answer) const
{
    // An answer that says "error" anywhere is a refusal, whatever "OK" it also holds.
    if (setAnswerAccepted(answer))
        return 0;
    RULE_PRINT << m_rule.className << "::parseSetReqCommand urlResponse fail, urlResponse:"
        << answer;
    return -1;
}

//-------------------------------------------------------------------------------------------------
// The rule's switches and numbers.

std::string RuleBuilderCore::getLimitTargetType() const
{
    const RuleParam& param = ruleParam();
    // The filter's switch wins over the type: with it off the result is "close", even though
    // targetType still holds the type last used.
    if (!param.targetTypeEnable)
        return settingId(kLimitTypeCloseIntelligentSetting);
    // 0 and 1 match the table in applyRuleValues. Another camera value, say 7, shows as car, but
    // targetType keeps the 7 and ruleQueryParams sends it as such.
    switch (param.targetType)
    {
        case 0: return settingId(kLimitTypePersonCarIntelligentSetting);
        case 1: return settingId(kLimitTypePersonIntelligentSetting);
        default: return settingId(kLimitTypeCarIntelligentSetting);
    }
}

std::string RuleBuilderCore::getAlarmOutput() const
{
    const RuleParam& param = ruleParam();
    // Gives the text of a JSON array: "[]" with both outputs off, one quoted id with one on, and
    // two ids with a comma between them with both on.
    std::string outputs;
    if (param.alarmOut)
        outputs += quoted(settingId(kOutputChannel1IntelligentSetting));
    if (param.alarmOut2)
    {
        if (!outputs.empty())
            outputs += ',';
        outputs += quoted(settingId(kOutputChannel2IntelligentSetting));
    }
    return "[" + outputs + "]";
}

// Takes over what the host sent, but records a fact only where a value differs from the current
// one. Say the camera never mentioned kAlarmLED and the field is false: "false" from the host
// changes nothing and the key stays out of the query, while "true" sets the field and makes the
// key known, so it is sent as 1.
void RuleBuilderCore::applyRuleValues(const SettingValues& values)
{
    RuleParam& param = ruleParam();

    // This switch has no camera key and makes no fact: it stays in the plugin, where
    // parseNotifyMessagePacket checks it before it looks at a message.
    if (const auto it = values.find(m_rule.reportSwitchId); it != values.end())
        reportEnabled = toBool(it->second);

    takeHostSwitch(values, settingId(kEnableIntelligentSetting), kEnableFlag, param.enable);
    if (m_rule.alarmIntervalSetting)
    {
        takeHostNumber(values, settingId(kAlarmIntervalIntelligentSetting), kAlarmInterval,
            param.alarmInterval);
    }
    if (m_rule.sensitivity && m_rule.sensitivityOnCamera)
    {
        takeHostNumber(values, settingId(kSensitivityIntelligentSetting), kSensitivity,
            param.sensitivity);
    }
    else if (m_rule.sensitivity)
    {
        // Kept plugin-side: the camera never sees it.
        readNumber(values, settingId(kSensitivityIntelligentSetting), param.sensitivity);
    }

    if (m_rule.targetTypeFilter)
    {
        const auto it = values.find(settingId(kLimitTypeIntelligentSetting));
        // A type the combo box cannot show is shown as "car": sent back as shown, it goes back
        // as the camera holds it.
        if (it != values.end() && it->second != getLimitTargetType())
        {
            // An unknown text keeps the filter on with the type chosen before.
            const std::string& limitType = it->second;
            param.targetTypeEnable = true;
            setByUser(kTargetTypeEnable);
            // "Close" is not in this table, so choosing it only turns the switch off; the type
            // stays and is there again when the filter is turned on.
            const std::pair<std::string, int> types[] = {
                {settingId(kLimitTypePersonCarIntelligentSetting), 0},
                {settingId(kLimitTypePersonIntelligentSetting), 1},
                {settingId(kLimitTypeCarIntelligentSetting), 2},
            };
            if (limitType == settingId(kLimitTypeCloseIntelligentSetting))
                param.targetTypeEnable = false;
            for (const auto& [text, type]: types)
            {
                if (limitType == text)
                {
                    param.targetType = type;
                    setByUser(kTargetType);
                }
            }
        }
    }

    if (const auto it = values.find(settingId(kOutputChannelIntelligentSetting));
        it != values.end())
    {
        // Each output is the user's only where the host's group differs from what it shows.
        const std::pair<std::string, bool&> outputs[] = {
            {kAlarmOut, param.alarmOut}, {kAlarmOut2, param.alarmOut2}};
        const std::string ids[] = {
            settingId(kOutputChannel1IntelligentSetting),
            settingId(kOutputChannel2IntelligentSetting),
        };
        for (size_t i = 0; i < std::size(outputs); ++i)
        {
            // The host's group arrives as one text, like the one getAlarmOutput writes, and an
            // output is chosen when its id stands in it; "[]" therefore turns both off. Writing
            // through the pair's reference changes the field in param.
            const bool chosen = contains(it->second, ids[i]);
            if (chosen != outputs[i].second)
            {
                outputs[i].second = chosen;
                setByUser(outputs[i].first);
            }
        }
    }

    const std::pair<std::string, bool*> switches[] = {
        {kAudibleAlarmIntelligentSetting, &param.alarmSound},
        {kAlarmRecordIntelligentSetting, &param.alarmRecord},
        {kSmtpIntelligentSetting, &param.alarmSMTP},
        {kFtpLoadIntelligentSetting, &param.alarmFTP},
        {kFlashlightAlarmIntelligentSetting, &param.alarmLED},
    };
    // Paired with `switches` by index, so both arrays must keep the same order; a swap would send
    // one alarm's change under another's key.
    const std::string keys[] = {kAlarmSound, kAlarmRecord, kAlarmSMTP, kAlarmFTP, kAlarmLED};
    for (size_t i = 0; i < std::size(switches); ++i)
        takeHostSwitch(values, settingId(switches[i].first), keys[i], *switches[i].second);
    if (m_rule.snapshot)
        takeHostSwitch(values, settingId(kSnapshotIntelligentSetting), kAlarmSnap, param.alarmSnap);
    // Comes last, so the rule's own values are applied when the shared fields, such as
    // param.enable, already hold the host's.
    applyOwnValues(values);
}

// The counterpart of applyRuleValues: it writes the current fields over the host's entries and
// leaves other entries alone. Fields without a known fact are written too, so the host can show a
// value that the camera never gave. The conditions match those in configItems and actionItems, so
// a value goes only to a control that is offered.
void RuleBuilderCore::updateRuleValues(SettingValues& values) const
{
    const RuleParam& param = ruleParam();

    values[m_rule.reportSwitchId] = flagText(reportEnabled);
    values[settingId(kEnableIntelligentSetting)] = flagText(param.enable);
    if (m_rule.alarmIntervalSetting)
        values[settingId(kAlarmIntervalIntelligentSetting)] = std::to_string(param.alarmInterval);
    if (m_rule.sensitivity)
        values[settingId(kSensitivityIntelligentSetting)] = std::to_string(param.sensitivity);
    if (m_rule.targetTypeFilter)
        values[settingId(kLimitTypeIntelligentSetting)] = getLimitTargetType();
    values[settingId(kOutputChannelIntelligentSetting)] = getAlarmOutput();
    values[settingId(kAudibleAlarmIntelligentSetting)] = flagText(param.alarmSound);
    values[settingId(kAlarmRecordIntelligentSetting)] = flagText(param.alarmRecord);
    values[settingId(kSmtpIntelligentSetting)] = flagText(param.alarmSMTP);
    values[settingId(kFtpLoadIntelligentSetting)] = flagText(param.alarmFTP);
    values[settingId(kFlashlightAlarmIntelligentSetting)] = flagText(param.alarmLED);
    if (m_rule.snapshot)
        values[settingId(kSnapshotIntelligentSetting)] = flagText(param.alarmSnap);
    updateOwnValues(values);
}

namespace {

/**
 * Visits the switches and numbers every rule may have, in the order of the camera's set
 * command, as `visit(key, field, exchanged)`: those the rule has, each with whether it goes to
 * and comes from the camera (the alarm interval is visited either way, so that what follows it
 * keeps its place).
 */
template<typename Param, typename Visit>
void forEachSharedField(Param& param, const RuleDescription& rule, Visit&& visit)
{
    // Both ruleQueryParams and readRuleValues walk this list, so a field added here is read and
    // sent alike, and its position decides its place in the query.
    visit(kEnableFlag, param.enable, true);
    visit(kAlarmInterval, param.alarmInterval, rule.alarmIntervalOnCamera);
    if (rule.sensitivity)
        visit(kSensitivity, param.sensitivity, rule.sensitivityOnCamera);
    if (rule.targetTypeFilter)
    {
        visit(kTargetTypeEnable, param.targetTypeEnable, true);
        visit(kTargetType, param.targetType, true);
    }
    visit(kAlarmOut, param.alarmOut, true);
    visit(kAlarmOut2, param.alarmOut2, true);
    visit(kAlarmRecord, param.alarmRecord, true);
    visit(kAlarmSMTP, param.alarmSMTP, true);
    visit(kAlarmFTP, param.alarmFTP, true);
    visit(kAlarmSound, param.alarmSound, true);
    visit(kAlarmLED, param.alarmLED, true);
    if (rule.snapshot)
        visit(kAlarmSnap, param.alarmSnap, true);
}

} // namespace

std::string RuleBuilderCore::ruleQueryParams() const
{
    // Only numbers, 1/0 and percent-encoded camera texts go into the query: no host or camera
    // text can reshape it.
    std::string query;
    // The value may be a bool or an int; a bool turns into 1 or 0 on its way into appendKnown's
    // int parameter.
    forEachSharedField(ruleParam(), m_rule,
        [this, &query](const std::string& key, auto value, bool exchanged)
        {
            // The second output goes only to a camera that has one.
            if (exchanged && (key != kAlarmOut2 || alarmOutCount > 1))
                appendKnown(query, key, value);
            // The rule's own parameters follow these two keys even when the key itself is not
            // sent. With an alarm interval that is not on the camera, the interval is left out but
            // ownParamsAfterAlarmInterval still takes its place in the order.
            const QueryParams own = key == kEnableFlag ? ownParamsAfterEnable()
                : key == kAlarmInterval ? ownParamsAfterAlarmInterval() : QueryParams();
            for (const auto& [ownKey, ownValue]: own)
                appendKnown(query, ownKey, ownValue);
        });
    return query;
}

std::string RuleBuilderCore::scheduleQueryParams() const
{
    const RuleParam& param = ruleParam();
    // A schedule that is known but empty still goes through addScheduleToStr; an unknown one adds
    // no text, so the command does not mention it.
    return m_scheduleKnown ? addScheduleToStr(param.schedules, param.scheduleCount) : "";
}

void RuleBuilderCore::applyDefaultSchedule(int figureCount)
{
    // A schedule the camera did not describe is not known to be empty: it stays the camera's.
    RuleParam& param = ruleParam();
    // Fills in only for an enabled rule that has figures and a schedule known to be empty; a
    // single existing entry is enough to keep the schedule as it is.
    if (!m_scheduleKnown || !param.enable || param.scheduleCount != 0 || figureCount <= 0)
        return;
    // Gives seven entries, days 0 to 6, each from 0 to 86400, so param.schedules must have room
    // for at least seven.
    for (int day = 0; day < kDaysOfWeek; ++day)
        param.schedules[day] = scheduleConfig{day, 0, kWholeDay};
    param.scheduleCount = kDaysOfWeek;
}

//-------------------------------------------------------------------------------------------------
// The parameter answer.

namespace {

/**
 * The entries of a described schedule block; false when a day or time does not read. Entries
 * that all end at 0 are no schedule.
 */
bool scheduleOf(const CountedBlock& block, scheduleConfig* entries, int& count)
{
    // Meant for a described block only, as the three values of each entry are used without a null
    // test, and `entries` must have room for all of them. It is written while reading and may be
    // half filled on failure, which is why the caller passes a scratch array; `count` is set only
    // on success.
    bool ends = false;
    int taken = 0;
    for (const BlockEntry& entry: block.entries)
    {
        scheduleConfig& target = entries[taken++];
        if (!readLeadingInt(*entry.value(kWeekDay), target.weekDay)
            || !readLeadingInt(*entry.value(kStartTime), target.startTime)
            || !readLeadingInt(*entry.value(kEndTime), target.endTime))
        {
            return false;
        }
        ends = ends || target.endTime > 0;
    }
    // One end above 0 keeps all entries: ends of 0 and 86400 give a count of 2, while ends of 0
    // and 0 give 0, as does an empty block.
    count = ends ? taken : 0;
    return true;
}

} // namespace

// Works in two passes: first the lists are checked without storing them, then values, figures and
// schedule are taken. Only a refusal gives -1; an answer that cannot be used gives 0 and leaves
// m_answerRead off, which postGetReqCommand checks next.
int RuleBuilderCore::parseGetReqCommand(const std::string& text)
{
    if (isCameraRefusal(text))
    {
        RULE_PRINT << m_rule.className << "::parseGetReqCommand urlResponse fail, urlResponse:"
            << text;
        return -1;
    }

    // Nothing of an earlier reading stays known: what this answer leaves out is not the
    // camera's any more.
    forgetFacts();
    const CameraAnswer answer(text);
    // A cut can leave a number that still reads: "180" stopped after two digits would pass as 18,
    // so the whole answer is dropped.
    if (answer.cutShort())
    {
        logUnread("the answer stops mid-line");
        return 0;
    }

    // Every list must add up before anything is taken, so that no reading is half taken.
    const CountedBlock schedule = readCountedBlock(answer, scheduleGrammar());
    // Held here until the figures have passed their check too; writing into param at once could
    // leave a new schedule beside old figures.
    scheduleConfig entries[kMaxScheduleCount];
    int entryCount = 0;
    if (schedule.broken() || (schedule.described() && !scheduleOf(schedule, entries, entryCount)))
    {
        // `fault` is empty when the block itself adds up but scheduleOf could not read one of its
        // numbers, so the log gets its own reason for that case.
        logUnread("schedule: " + (schedule.fault.empty() ? "a day or time that is no number"
            : schedule.fault));
        return 0;
    }
    // This pass only checks; the same call with `take` set follows once nothing can fail any more.
    const CountedBlock::State figures = readFigures(answer, /*take*/ false);
    if (figures == CountedBlock::State::broken)
    {
        logUnread("figures do not add up");
        return 0;
    }

    readRuleValues(answer);
    readOwnValues(answer);
    // m_facts was emptied above, so any entry in it now comes from this answer. One fact or one
    // described list is enough to show that the answer is about this rule.
    const bool named = !m_facts.empty() || schedule.described()
        || figures == CountedBlock::State::described;
    if (!named)
    {
        forgetFacts();
        logUnread("no key of the rule");
        return 0;
    }

    if (figures == CountedBlock::State::described)
    {
        readFigures(answer, /*take*/ true);
        m_figuresKnown = true;
    }
    // Without a described schedule the old entries stay in param, but m_scheduleKnown is off, so
    // they are not sent. A described one with no entries counts as known and empty, the case
    // applyDefaultSchedule can fill.
    if (schedule.described())
    {
        RuleParam& param = ruleParam();
        std::copy(entries, entries + entryCount, param.schedules);
        param.scheduleCount = entryCount;
        m_scheduleKnown = true;
    }
    m_answerRead = true;
    // Called after the fields and all known flags are set, so it sees the complete reading.
    onAnswerRead();
    return 0;
}

void RuleBuilderCore::readRuleValues(const CameraAnswer& answer)
{
    forEachSharedField(ruleParam(), m_rule,
        [this, &answer](const std::string& key, auto& field, bool exchanged)
        {
            if (!exchanged)
                return;
            // Decided at compile time because the lambda is built for bool and int fields alike,
            // and a bool cannot bind to the int& of takeCameraNumber.
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>)
                takeCameraSwitch(answer, key, field);
            else
                takeCameraNumber(answer, key, field);
        });
}

// Drops what is known, not the values: the fields in param keep their last state and can still be
// shown, but they are not sent until the camera or the user sets them again. Facts made by
// setByUser go as well.
void RuleBuilderCore::forgetFacts()
{
    m_facts.clear();
    m_figuresKnown = false;
    m_scheduleKnown = false;
    m_answerRead = false;
}

void RuleBuilderCore::logUnread(const std::string& why) const
{
    RULE_PRINT << m_rule.className << "::parseGetReqCommand fail, no reading: " << why;
}

//-------------------------------------------------------------------------------------------------
// Facts.

const CameraFact& RuleBuilderCore::fact(const std::string& cameraKey) const
{
    // Static because a reference to it is returned. The lookup uses find rather than [], which
    // would add an entry and make m_facts look as if the camera had named the key.
    static const CameraFact kUnknown;
    const auto it = m_facts.find(cameraKey);
    return it == m_facts.end() ? kUnknown : it->second;
}

void RuleBuilderCore::setByUser(const std::string& cameraKey)
{
    // Replaces the whole fact, including a camera text kept by takeCameraSwitch; otherwise
    // appendKnown would go on sending that text instead of the user's value.
    m_facts[cameraKey] = CameraFact{/*known*/ true, {}};
}

// A missing key leaves field and facts alone. A text that readCameraSwitch can read sets the
// field. Any other text shows the switch as off, but the text is kept in the fact, so a later
// write returns it as it came unless the user changes the switch.
void RuleBuilderCore::takeCameraSwitch(
    const CameraAnswer& answer, const std::string& cameraKey, bool& target)
{
    const std::string* text = answer.value(cameraKey);
    if (!text)
        return;
    if (const std::optional<bool> on = readCameraSwitch(*text))
    {
        target = *on;
        m_facts[cameraKey] = CameraFact{true, {}};
        return;
    }
    target = false;
    m_facts[cameraKey] = CameraFact{true, *text};
}

void RuleBuilderCore::takeCameraNumber(
    const CameraAnswer& answer, const std::string& cameraKey, int& target)
{
    // A text that is no number tells no value: the field is left to the camera, as if the
    // answer had left it out.
    const std::string* text = answer.value(cameraKey);
    if (text && readLeadingInt(*text, target))
        m_facts[cameraKey] = CameraFact{true, {}};
}

void RuleBuilderCore::appendKnown(std::string& query, const std::string& cameraKey, int value) const
{
    // Three cases: an unknown key adds nothing, a kept camera text goes back encoded, so "a&b" is
    // sent as "a%26b", and otherwise the field's current value is sent.
    const CameraFact& known = fact(cameraKey);
    if (!known.known)
        return;
    if (!known.cameraText.empty())
    {
        query += '&' + cameraKey + '=' + percentEncoded(known.cameraText);
        return;
    }
    appendParam(query, cameraKey, value);
}

// Compares with what the host was shown. For a switch shown as off because its camera text was
// unreadable, "false" coming back changes nothing and the text survives; "true" flips the field
// and replaces the fact, so 1 is sent.
bool RuleBuilderCore::takeHostSwitch(const SettingValues& values, const std::string& id,
    const std::string& cameraKey, bool& target)
{
    const auto it = values.find(id);
    if (it == values.end() || toBool(it->second) == target)
        return false;
    target = !target;
    setByUser(cameraKey);
    return true;
}

bool RuleBuilderCore::takeHostNumber(const SettingValues& values, const std::string& id,
    const std::string& cameraKey, int& target)
{
    const auto it = values.find(id);
    // Read into a local first, so that `target` still holds the old value for the comparison. With
    // 30 stored, "30" and "" change nothing, while "45" is stored and becomes the user's.
    int number = 0;
    if (it == values.end() || !readLeadingInt(it->second, number) || number == target)
        return false;
    target = number;
    setByUser(cameraKey);
    return true;
}

bool RuleBuilderCore::hasValuesToSend() const
{
    // Figures or a schedule alone are enough for a write, even when no single switch or number is
    // known.
    return m_figuresKnown || m_scheduleKnown
        || std::any_of(m_facts.begin(), m_facts.end(),
            [](const auto& entry) { return entry.second.known; });
}

//-------------------------------------------------------------------------------------------------
// Notifications.

Ptr<EventMetadata> RuleBuilderCore::parseNotifyMessagePacket(
    tinyxml2::XMLElement* notificationMessage, BestShots& bestShots)
{
    // Null means that the message gives no event for this rule. Topic, operation and channel are
    // checked in this order before an event is created, and the event is returned only if a data
    // item filled it.
    if (!reportEnabled || !supported)
        return nullptr;
    if (!m_rule.notificationLog.empty())
        RULE_PRINT << m_rule.notificationLog;

    const tinyxml2::XMLElement* topic =
        xml_sub_element(notificationMessage, kXmlNodeTopic.c_str());
    if (!topic)
    {
        RULE_PRINT << "parseNotifyMessagePacket fail:" << kXmlNodeTopic;
        return nullptr;
    }
    // The text is tested for null first, as an element without text has none; check_str_equal
    // gives 0 for a match.
    if (!topic->GetText() || check_str_equal(topic->GetText(), m_rule.topic.c_str()) != 0)
    {
        RULE_PRINT << "parse Topic fail";
        return nullptr;
    }
    // Runs as soon as the topic fits, so also for messages that the operation or channel check
    // drops afterwards.
    onOwnTopic();

    // Two elements of the same name are nested; the inner one carries the operation, source, key
    // and data read below.
    tinyxml2::XMLElement* message = xml_sub_element(
        xml_sub_element(notificationMessage, kXmlNodeMessage.c_str()), kXmlNodeMessage.c_str());
    if (!message)
        return nullptr;
    if (m_rule.checksOperation
        && check_str_equal(xml_attribute_value(message, kXmlNodePropertyOperation.c_str()),
            kXmlNodeChanged.c_str()) != 0)
    {
        return nullptr;
    }

    const tinyxml2::XMLElement* sourceItem = xml_sub_element(
        xml_sub_element(message, kXmlNodeSource.c_str()), kXmlNodeSimpleItem.c_str());
    const char* sourceName = xml_attribute_value(sourceItem, kXmlNodeName.c_str());
    const char* sourceValue = xml_attribute_value(sourceItem, kXmlNodeValue.c_str());
    // The channel is compared only when the source item has one of these two names; a message
    // without such an item goes on unchecked. For an agent on channel 2, a token that parses to
    // channel 1 ends here with null.
    if (sourceName && sourceValue
        && (check_str_equal(sourceName, kXmlNodeValueVS.c_str()) == 0
            || check_str_equal(sourceName, kXmlNodeValueVSConfigToken.c_str()) == 0))
    {
        const int channel = parseChannelIdByVsToken(sourceValue);
        if (channel != deviceParam.channel)
        {
            RULE_PRINT << "parseNotifyMessagePacket nChannelId:" << channel
                << " module.channelID:" << deviceParam.channel;
            return nullptr;
        }
        RULE_PRINT << "parseNotifyMessagePacket p_value:" << sourceValue
            << " nChannelId:" << channel << " module.channelID:" << deviceParam.channel;
    }

    if (m_rule.logsKeyObjectId)
    {
        const tinyxml2::XMLElement* keyItem = xml_sub_element(
            xml_sub_element(message, kXmlNodeKey.c_str()), kXmlNodeSimpleItem.c_str());
        const char* keyName = xml_attribute_value(keyItem, kXmlNodeName.c_str());
        const char* keyValue = xml_attribute_value(keyItem, kXmlNodeValue.c_str());
        if (keyName && keyValue && check_str_equal(keyName, kXmlNodeValueObjectId.c_str()) == 0)
            RULE_PRINT << "parse objectId:" << keyValue;
    }

    NotificationData data{xml_sub_element(message, kXmlNodeData.c_str()),
        nx::sdk::makePtr<EventMetadata>(), /*filled*/ false, bestShots};
    // Walks the siblings until onDataItem asks to stop. An item without a name or value is passed
    // over, but with firstDataItemOnly it still counts as the first and ends the walk.
    for (tinyxml2::XMLElement* item = xml_sub_element(data.data, kXmlNodeSimpleItem.c_str());
        item; item = item->NextSiblingElement())
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(item, kXmlNodeValue.c_str());
        const bool examined = name && value;
        if (examined && onDataItem(name, value, data) == ItemWalk::stop)
            break;
        if (m_rule.firstDataItemOnly)
            break;
    }

    // Only fillEvent sets this flag. A message with just an object id or class types has an event
    // without type or state, so it is dropped.
    if (!data.filled)
        return nullptr;
    return data.event;
}

RuleBuilderCore::ItemWalk RuleBuilderCore::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // Handles one item and lets the walk go on. State and class types may come in either order,
    // since both work on the same data.event, but attributes alone do not make the event count as
    // filled.
    if (check_str_equal(name, kXmlNodeValueObjectId.c_str()) == 0)
    {
        RULE_PRINT << "parse objectId:" << value;
    }
    else if (check_str_equal(name, m_rule.stateItem.c_str()) == 0)
    {
        fillEvent(data, toBool(value));
    }
    else if (check_str_equal(name, kXmlNodeValueClassTypes.c_str()) == 0)
    {
        RULE_PRINT << "parse ClassType:" << value;
        if (m_rule.objectAttributes)
            addObjectAttributes(value, data);
    }
    return ItemWalk::next;
}

void RuleBuilderCore::fillEvent(NotificationData& data, bool active) const
{
    data.event->setTypeId(m_rule.eventType);
    // A rule without a caption prefix uses its key, so the caption is either of them followed by
    // the start or end text. A second state item in the same message would overwrite the first.
    const std::string& prefix = m_rule.captionPrefix.empty() ? m_rule.key : m_rule.captionPrefix;
    data.event->setCaption(prefix + (active ? kEventCaptionStart : kEventCaptionEnd));
    data.event->setDescription("");
    data.event->setIsActive(active);
    data.event->setKey("");
    data.filled = true;
}

void RuleBuilderCore::addObjectAttributes(const char* classType, NotificationData& data) const
{
    // Collected in a map first, so each name is added once and the attributes come in the order of
    // their names.
    std::map<std::string, std::string> attributes;
    parse_object_attr(classType, data.data, attributes, data.bestShots);
    for (const auto& [name, value]: attributes)
    {
        data.event->addAttribute(
            nx::sdk::makePtr<Attribute>(Attribute::Type::string, name, value));
    }
}

} // namespace nx::vms_server_plugins::analytics
