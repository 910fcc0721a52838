#include "rule_builder_core.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "json_text.h"
#include "log.h"
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/helpers/attribute.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_common.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics {

using nx::sdk::Attribute;
using nx::sdk::Ptr;
using nx::sdk::analytics::EventMetadata;

// Every line goes out under the prefix of the rule's own source file.
#define RULE_PRINT PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix)

namespace {

constexpr std::string_view kCameraAccepted = "OK";

constexpr int kWholeDay = 86400;
constexpr int kDaysOfWeek = 7;

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

/** JSON string literal of a text. */
std::string quoted(const std::string& text)
{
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
    return value ? "true" : "false";
}

void appendParam(std::string& query, const std::string& key, int value)
{
    query += '&';
    query += key;
    query += '=';
    query += std::to_string(value);
}

void appendParam(std::string& query, const std::string& key, bool value)
{
    appendParam(query, key, value ? 1 : 0);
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

void readHostSwitch(const SettingValues& values, const std::string& id, bool& target)
{
    readSwitch(values, id, target);
}

void readHostNumber(const SettingValues& values, const std::string& id, int& target)
{
    readNumber(values, id, target);
}

bool parseFigureValue(
    const std::string& text, nx::kit::detail::json11::Json& value, std::string& err)
{
    std::string parseError;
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

bool ActiveSwitch::apply(const SettingValues& values, const std::string& switchId,
    const std::string& activeSettingName, bool& flag)
{
    if (activeSettingName.find(switchId) == std::string::npos)
        return false;
    m_saved = flag;
    m_pending = true;
    readSwitch(values, switchId, flag);
    return true;
}

void ActiveSwitch::reset(bool& flag)
{
    if (!m_pending)
        return;
    flag = m_saved;
    m_pending = false;
}

//-------------------------------------------------------------------------------------------------

RuleBuilderCore::RuleBuilderCore(RuleDescription rule): m_rule(std::move(rule))
{
}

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
    return items + ownConfigItems();
}

std::string RuleBuilderCore::actionItems() const
{
    const auto id = [this](const std::string& suffix) { return settingId(suffix); };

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
    deviceParam = param;
}

int RuleBuilderCore::applyActiveSetting(SettingValues& /*values*/, const std::string& /*name*/)
{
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

int RuleBuilderCore::sendToCamera(const std::string& path, std::string& answer) const
{
    return sendCameraRequest(deviceParam, path, answer, /*timeout: the client's default*/ 0);
}

int RuleBuilderCore::postGetAbilityReqCommand(std::string& err)
{
    if (!supported)
        return 0;
    std::string answer;
    const int sent = sendToCamera(createGetAbilityReqCommand(), answer);
    noteQueryResult(Query::ability, sent);
    if (sent != 0)
    {
        err += kPostGetAbilityRequestFail;
        return sent;
    }
    const int result = parseGetAbilityReqCommand(answer);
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
    const int sent = sendToCamera(path, answer);
    if (sent != 0)
    {
        noteQueryResult(Query::params, sent);
        err += kPostGetRequestFail;
        return sent;
    }
    logExchange(m_rule, "postGetReqCommand", path, answer);
    m_ruleKeysRead = 0;
    const int result = parseGetReqCommand(answer);
    if (result != 0)
    {
        // The camera does not have this rule: stop asking and offering it.
        noteQueryResult(Query::params, sent);
        supported = false;
        err += m_rule.paramLabel + answer;
        return result;
    }
    // An answer that names none of the rule's switches and numbers is about something else:
    // what the builder holds is still its defaults, which must reach neither the host nor the
    // camera. The rule is asked again before a write.
    const bool described = m_ruleKeysRead > 0;
    noteQueryResult(Query::params, sent, described);
    if (!described)
    {
        err += m_rule.paramLabel + answer;
        return -1;
    }
    return 0;
}

int RuleBuilderCore::postSetReqCommand(std::string& err)
{
    if (!supported)
        return 0;
    std::string answer;
    const std::string path = createSetReqCommand();
    if (const int result = sendToCamera(path, answer); result != 0)
    {
        err += kPostSetRequestFail;
        return result;
    }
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
    forEachAnswerLine(answer,
        [this](const std::string& key, std::string_view value)
        {
            if (key == kAlarmOutCount)
            {
                readLeadingInt(value, alarmOutCount);
            }
            else if (key == kMaxRegionNum)
            {
                if (readLeadingInt(value, maxRegionNum))
                    maxRegionNum = std::clamp(maxRegionNum, 0, kMaxRegionCount);
            }
            return true;
        });
    return 0;
}

int RuleBuilderCore::parseSetReqCommand(const std::string& answer) const
{
    // A refusal may well mention "OK" somewhere in its text; it is still a refusal.
    if (contains(answer, kCameraAccepted) && !isCameraRefusal(answer))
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
    if (!param.targetTypeEnable)
        return settingId(kLimitTypeCloseIntelligentSetting);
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

void RuleBuilderCore::applyRuleValues(const SettingValues& values)
{
    RuleParam& param = ruleParam();

    if (const auto it = values.find(m_rule.reportSwitchId); it != values.end())
        reportEnabled = toBool(it->second);

    readSwitch(values, settingId(kEnableIntelligentSetting), param.enable);
    if (m_rule.alarmIntervalSetting)
        readNumber(values, settingId(kAlarmIntervalIntelligentSetting), param.alarmInterval);
    if (m_rule.sensitivity)
        readNumber(values, settingId(kSensitivityIntelligentSetting), param.sensitivity);

    if (m_rule.targetTypeFilter)
    {
        const auto it = values.find(settingId(kLimitTypeIntelligentSetting));
        // A target type the combo box cannot show is shown as "car": it goes back as the
        // camera holds it until the user picks another type.
        const bool shownUnknownType = param.targetTypeEnable
            && (param.targetType < 0 || param.targetType > 2);
        if (it != values.end() && !(shownUnknownType && it->second == getLimitTargetType()))
        {
            // An unknown text keeps the filter on with the type chosen before.
            const std::string& limitType = it->second;
            param.targetTypeEnable = true;
            if (limitType == settingId(kLimitTypeCloseIntelligentSetting))
                param.targetTypeEnable = false;
            else if (limitType == settingId(kLimitTypePersonCarIntelligentSetting))
                param.targetType = 0;
            else if (limitType == settingId(kLimitTypePersonIntelligentSetting))
                param.targetType = 1;
            else if (limitType == settingId(kLimitTypeCarIntelligentSetting))
                param.targetType = 2;
        }
    }

    if (const auto it = values.find(settingId(kOutputChannelIntelligentSetting));
        it != values.end())
    {
        param.alarmOut = contains(it->second, settingId(kOutputChannel1IntelligentSetting));
        param.alarmOut2 = contains(it->second, settingId(kOutputChannel2IntelligentSetting));
    }

    readSwitch(values, settingId(kAudibleAlarmIntelligentSetting), param.alarmSound);
    readSwitch(values, settingId(kAlarmRecordIntelligentSetting), param.alarmRecord);
    readSwitch(values, settingId(kSmtpIntelligentSetting), param.alarmSMTP);
    readSwitch(values, settingId(kFtpLoadIntelligentSetting), param.alarmFTP);
    readSwitch(values, settingId(kFlashlightAlarmIntelligentSetting), param.alarmLED);
    if (m_rule.snapshot)
        readSwitch(values, settingId(kSnapshotIntelligentSetting), param.alarmSnap);
    applyOwnValues(values);
}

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

std::string RuleBuilderCore::ruleQueryParams() const
{
    // Only numbers and 1/0 go into the query: no host or camera text can reshape it.
    const RuleParam& param = ruleParam();
    std::string query;
    appendParam(query, kEnableFlag, param.enable);
    for (const auto& [key, value]: ownParamsAfterEnable())
        appendParam(query, key, value);
    if (m_rule.alarmIntervalOnCamera)
        appendParam(query, kAlarmInterval, param.alarmInterval);
    for (const auto& [key, value]: ownParamsAfterAlarmInterval())
        appendParam(query, key, value);
    if (m_rule.sensitivity && m_rule.sensitivityOnCamera)
        appendParam(query, kSensitivity, param.sensitivity);
    if (m_rule.targetTypeFilter)
    {
        appendParam(query, kTargetTypeEnable, param.targetTypeEnable);
        appendParam(query, kTargetType, param.targetType);
    }
    appendParam(query, kAlarmOut, param.alarmOut);
    if (alarmOutCount > 1)
        appendParam(query, kAlarmOut2, param.alarmOut2);
    appendParam(query, kAlarmRecord, param.alarmRecord);
    appendParam(query, kAlarmSMTP, param.alarmSMTP);
    appendParam(query, kAlarmFTP, param.alarmFTP);
    appendParam(query, kAlarmSound, param.alarmSound);
    appendParam(query, kAlarmLED, param.alarmLED);
    if (m_rule.snapshot)
        appendParam(query, kAlarmSnap, param.alarmSnap);
    return query;
}

bool RuleBuilderCore::readRuleAnswerLine(const std::string& key, std::string_view value)
{
    RuleParam& param = ruleParam();
    const auto flag = [value](bool& target) { target = toBool(std::string(value)); };

    if (key == kEnableFlag)
        flag(param.enable);
    else if (key == kAlarmInterval && m_rule.alarmIntervalOnCamera)
        readLeadingInt(value, param.alarmInterval);
    else if (key == kSensitivity && m_rule.sensitivity && m_rule.sensitivityOnCamera)
        readLeadingInt(value, param.sensitivity);
    else if (key == kTargetTypeEnable && m_rule.targetTypeFilter)
        flag(param.targetTypeEnable);
    else if (key == kTargetType && m_rule.targetTypeFilter)
        readLeadingInt(value, param.targetType);
    else if (key == kAlarmOut)
        flag(param.alarmOut);
    else if (key == kAlarmOut2)
        flag(param.alarmOut2);
    else if (key == kAlarmRecord)
        flag(param.alarmRecord);
    else if (key == kAlarmSMTP)
        flag(param.alarmSMTP);
    else if (key == kAlarmFTP)
        flag(param.alarmFTP);
    else if (key == kAlarmSound)
        flag(param.alarmSound);
    else if (key == kAlarmLED)
        flag(param.alarmLED);
    else if (key == kAlarmSnap && m_rule.snapshot)
        flag(param.alarmSnap);
    else if (!readOwnAnswerLine(key, value))
        return false;
    ++m_ruleKeysRead;
    return true;
}

void RuleBuilderCore::applyDefaultSchedule(int figureCount)
{
    RuleParam& param = ruleParam();
    if (!param.enable || param.scheduleCount != 0 || figureCount <= 0)
        return;
    for (int day = 0; day < kDaysOfWeek; ++day)
        param.schedules[day] = scheduleConfig{day, 0, kWholeDay};
    param.scheduleCount = kDaysOfWeek;
}

//-------------------------------------------------------------------------------------------------
// Notifications.

Ptr<EventMetadata> RuleBuilderCore::parseNotifyMessagePacket(
    tinyxml2::XMLElement* notificationMessage, BestShots& bestShots)
{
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
    if (!topic->GetText() || check_str_equal(topic->GetText(), m_rule.topic.c_str()) != 0)
    {
        RULE_PRINT << "parse Topic fail";
        return nullptr;
    }
    onOwnTopic();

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

    if (!data.filled)
        return nullptr;
    return data.event;
}

RuleBuilderCore::ItemWalk RuleBuilderCore::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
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
    const std::string& prefix = m_rule.captionPrefix.empty() ? m_rule.key : m_rule.captionPrefix;
    data.event->setCaption(prefix + (active ? kEventCaptionStart : kEventCaptionEnd));
    data.event->setDescription("");
    data.event->setIsActive(active);
    data.event->setKey("");
    data.filled = true;
}

void RuleBuilderCore::addObjectAttributes(const char* classType, NotificationData& data) const
{
    std::map<std::string, std::string> attributes;
    parse_object_attr(classType, data.data, attributes, data.bestShots);
    for (const auto& [name, value]: attributes)
    {
        data.event->addAttribute(
            nx::sdk::makePtr<Attribute>(Attribute::Type::string, name, value));
    }
}

//-------------------------------------------------------------------------------------------------

bool ScheduleAnswerReader::checkPosition(const RuleDescription& rule) const
{
    if (m_entry >= 0 && m_entry >= m_param.scheduleCount)
    {
        PLUGIN_LOG_WITH_PREFIX(rule.logPrefix) << rule.className
            << "::parseGetReqCommand fail scheduleId:" << m_entry
            << " count:" << m_param.scheduleCount;
        return false;
    }
    return true;
}

bool ScheduleAnswerReader::readLine(const std::string& key, std::string_view value)
{
    if (key != kWeekDayCount && key != kWeekDayBegin && key != kNextWeekDayUrl
        && key != kWeekDay && key != kStartTime && key != kEndTime)
    {
        return false;
    }
    m_scheduleSeen = true;
    if (key == kWeekDayCount)
    {
        if (readLeadingInt(value, m_param.scheduleCount))
            m_param.scheduleCount = std::clamp(m_param.scheduleCount, 0, kMaxScheduleCount);
    }
    else if (key == kWeekDayBegin || key == kNextWeekDayUrl)
    {
        int number = 0;
        m_entry = -1;
        if (!readLeadingInt(value, number))
            return true;
        if (number > kMaxScheduleCount)
            m_param.scheduleCount = kMaxScheduleCount;
        else if (number >= 1)
            m_entry = number - 1;
    }
    else //< An entry's day, start or end.
    {
        if (m_entry < 0)
            return true;
        scheduleConfig& entry = m_param.schedules[m_entry];
        int& field = key == kWeekDay ? entry.weekDay
            : key == kStartTime ? entry.startTime : entry.endTime;
        if (readLeadingInt(value, field))
        {
            m_described.set((size_t) m_entry);
            m_hasEndTime = m_hasEndTime || (&field == &entry.endTime && field > 0);
        }
    }
    return true;
}

void ScheduleAnswerReader::finish()
{
    if (!m_hasEndTime)
        m_param.scheduleCount = 0;
}

void ScheduleAnswerReader::keepDescribedEntries()
{
    if (!m_scheduleSeen)
        return;
    const int count = std::clamp(m_param.scheduleCount, 0, kMaxScheduleCount);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (m_described.test((size_t) i))
            m_param.schedules[kept++] = m_param.schedules[i];
    }
    m_param.scheduleCount = kept;
}

} // namespace nx::vms_server_plugins::analytics
