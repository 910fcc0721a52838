/*
 * Supplies what a fake camera needs to pass for one device: device information, rule tables, the
 * matching host-side device description and event XML. The rule table is put together once from
 * the area rules here and the separately defined line and behaviour rules, sorted into one fixed
 * order and then shared by reference. playVeltrixCamera() loads that table into a camera, while
 * simulatedDevice() describes the same camera to the host, reading its address and login from it.
 * For events, ruleNotification() turns a rule into a Notification, and notificationXml() renders
 * that into a document through simpleItems() and notificationDocument().
 */
#include "simulated_camera.h"

#include <algorithm>
#include <stdexcept>

#include "simulated_behaviour_rules.h"
#include "simulated_line_rules.h"


namespace test {

namespace {

// Joins the lists in the order given and keeps repeated names, which the region and schedule lists
// rely on: pointX occurs once per point.
ParamList concat(std::initializer_list<ParamList> lists)
{
    ParamList result;
    for (const auto& list: lists)
        result.insert(result.end(), list.begin(), list.end());
    return result;
}

/** The camera's region list for one polygon, points in its 0 to 100 units. */
ParamList region(const std::vector<std::pair<std::string, std::string>>& points)
{
    ParamList result = {{"regionCount", "1"}, {"regionBegin", "1"},
        {"pointCount", std::to_string(points.size())}, {"pointBegin", "1"}};
    for (size_t i = 0; i < points.size(); ++i)
    {
        result.emplace_back("pointX", points[i].first);
        result.emplace_back("pointY", points[i].second);
        if (i + 1 < points.size())
            result.emplace_back("next_pointURL", std::to_string(i + 2));
        else
            result.emplace_back("pointEnd", std::to_string(points.size()));
    }
    result.emplace_back("regionEnd", "1");
    return result;
}

ParamList noRegion()
{
    return {{"regionCount", "0"}};
}

/** Entries of (weekday, start, end) in seconds of the day. */
ParamList schedule(const std::vector<std::vector<int>>& entries)
{
    ParamList result = {{"weekDayCount", std::to_string(entries.size())}};
    // Returning here keeps weekDayBegin out of an empty list, where it would announce an entry 1
    // that does not follow.
    if (entries.empty())
        return result;
    result.emplace_back("weekDayBegin", "1");
    for (size_t i = 0; i < entries.size(); ++i)
    {
        result.emplace_back("weekDay", std::to_string(entries[i][0]));
        result.emplace_back("startTime", std::to_string(entries[i][1]));
        result.emplace_back("endTime", std::to_string(entries[i][2]));
        if (i + 1 < entries.size())
            result.emplace_back("next_weekDayURL", std::to_string(i + 2));
        else
            result.emplace_back("weekDayEnd", std::to_string(entries.size()));
    }
    return result;
}

// Days 0 to 6, each from 0 to 86400, which is 24 * 3600 and so the end of the day.
std::vector<std::vector<int>> wholeWeek()
{
    std::vector<std::vector<int>> entries;
    for (int day = 0; day < 7; ++day)
        entries.push_back({day, 0, 86400});
    return entries;
}

// Days 1 to 5 from 28800 to 64800 seconds, that is 08:00 to 18:00.
std::vector<std::vector<int>> workingDays()
{
    std::vector<std::vector<int>> entries;
    for (int day = 1; day <= 5; ++day)
        entries.push_back({day, 28800, 64800});
    return entries;
}

// Besides rules with both a region and a schedule, the table has two with neither and one,
// SmartMotion, with a region but no schedule, so a reader of these lists meets empty ones as well.
std::vector<SimulatedRule> makeAreaRules()
{
    const ParamList twoOutputs = {{"maxRegionNum", "4"}, {"alarmOutCount", "2"}};
    // LeaveArea takes this ability and accordingly has no alarmOut2 among its parameters, unlike
    // the other area rules.
    const ParamList oneOutput = {{"maxRegionNum", "4"}, {"alarmOutCount", "1"}};

    return {
        {"Intrusion", "intelligent.intrusion", "perimeterAbility", "perimeterParam",
            "tns1:RuleEngine/FieldDetector/ObjectsInside", "IsInside", twoOutputs,
            concat({
                {{"enableFlag", "1"}, {"alarmInterval", "10"}, {"sensitivity", "3"},
                    {"targetTypeEnable", "1"}, {"targetType", "1"}, {"alarmOut", "1"},
                    {"alarmOut2", "0"}, {"alarmRecord", "1"}, {"alarmSMTP", "0"},
                    {"alarmFTP", "0"}, {"alarmSound", "0"}, {"alarmLED", "0"}},
                region({{"20.000000", "20.000000"}, {"80.000000", "20.000000"},
                    {"80.000000", "80.000000"}, {"20.000000", "80.000000"}}),
                schedule(wholeWeek())})},
        {"Retrograde", "intelligent.retrograde", "converseAbility", "converseParam",
            "tns1:RuleEngine/DeclarativeMotionDetector/MotionMatched", "ObjectId", twoOutputs,
            concat({
                {{"enableFlag", "0"}, {"alarmInterval", "5"}, {"targetTypeEnable", "0"},
                    {"targetType", "0"}, {"alarmOut", "0"}, {"alarmOut2", "0"},
                    {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"},
                    {"alarmSound", "0"}, {"alarmLED", "0"}},
                noRegion(),
                schedule({})})},
        {"EnterArea", "intelligent.enterArea", "enterAreaAbility", "enterAreaParam",
            "tns1:RuleEngine/EnterArea/ObjectsInside", "IsInside", twoOutputs,
            concat({
                {{"enableFlag", "1"}, {"alarmInterval", "30"}, {"sensitivity", "2"},
                    {"targetTypeEnable", "1"}, {"targetType", "2"}, {"alarmOut", "0"},
                    {"alarmOut2", "1"}, {"alarmRecord", "0"}, {"alarmSMTP", "0"},
                    {"alarmFTP", "1"}, {"alarmSound", "0"}, {"alarmLED", "0"}},
                region({{"10.000000", "10.000000"}, {"50.000000", "10.000000"},
                    {"25.000000", "40.000000"}}),
                schedule(workingDays())})},
        {"LeaveArea", "intelligent.leaveArea", "leaveAreaAbility", "leaveAreaParam",
            "tns1:RuleEngine/LeaveArea/ObjectsOutside", "IsOutSide", oneOutput,
            concat({
                {{"enableFlag", "0"}, {"alarmInterval", "1"}, {"sensitivity", "1"},
                    {"targetTypeEnable", "0"}, {"targetType", "0"}, {"alarmOut", "0"},
                    {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"},
                    {"alarmSound", "0"}, {"alarmLED", "0"}},
                noRegion(),
                schedule({})})},
        {"SmartMotion", "intelligent.smartMotion", "smartMotionAbility", "smartMotionParam",
            "tns1:RuleEngine/SmartMotionDetector/Motion", "State", twoOutputs,
            concat({
                {{"enableFlag", "1"}, {"alarmInterval", "1"}, {"sensitivity", "4"},
                    {"targetTypeEnable", "0"}, {"targetType", "0"}, {"alarmOut", "0"},
                    {"alarmOut2", "0"}, {"alarmRecord", "1"}, {"alarmSMTP", "0"},
                    {"alarmFTP", "0"}, {"alarmSound", "0"}, {"alarmLED", "0"}},
                region({{"0.000000", "0.000000"}, {"100.000000", "0.000000"},
                    {"100.000000", "100.000000"}, {"0.000000", "100.000000"}}),
                schedule({})})},
        {"Perimeter", "intelligent.perimeter", "periIntrusDetectParamAbility",
            "periIntrusDetectParam",
            "tns1:RuleEngine/PeriFieldDetector/ObjectsAccess", "IsObjectsAccess", twoOutputs,
            concat({
                {{"enableFlag", "1"}, {"alarmInterval", "3"}, {"sensitivity", "5"},
                    {"targetTypeEnable", "1"}, {"targetType", "0"}, {"alarmOut", "1"},
                    {"alarmOut2", "1"}, {"alarmRecord", "0"}, {"alarmSMTP", "1"},
                    {"alarmFTP", "0"}, {"alarmSound", "1"}, {"alarmLED", "0"},
                    {"alarmSnap", "1"}},
                region({{"5.000000", "50.000000"}, {"40.000000", "25.000000"},
                    {"95.000000", "35.000000"}, {"90.000000", "90.000000"},
                    {"10.000000", "95.000000"}}),
                schedule(wholeWeek())})},
    };
}

/** Every rule of the camera, in the order the plugin asks the camera about them. */
std::vector<SimulatedRule> makeRules()
{
    static const std::vector<std::string> order = {"Intrusion", "LineCrossing",
        "DoubleLineCrossing", "MultiLoitering", "Retrograde", "PeopleCount", "EnterArea",
        "LeaveArea", "SmartMotion", "NoParking", "Fall", "Fight", "Running", "QueLen",
        "Perimeter"};
    std::vector<SimulatedRule> rules = makeAreaRules();
    for (auto& list: {simulatedLineRules(), simulatedBehaviourRules()})
        rules.insert(rules.end(), list.begin(), list.end());
    // The position in `order` is the sort key: EnterArea gives 6, Perimeter 14. A key missing from
    // `order` gives 15, the list's size, and so lands after the listed rules without an error.
    const auto place =
        [](const SimulatedRule& rule)
        {
            return std::find(order.begin(), order.end(), rule.key) - order.begin();
        };
    std::stable_sort(rules.begin(), rules.end(),
        [&](const SimulatedRule& a, const SimulatedRule& b) { return place(a) < place(b); });
    return rules;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// and references to its rules stay valid. C++ runs the initialisation of such a static once, even
// if threads make the first call together.
const std::vector<SimulatedRule>& simulatedRules()
{
    static const std::vector<SimulatedRule> rules = makeRules();
    return rules;
}

// Searches the shared table from the start, so the returned reference stays valid for the rest of
// the program. The comparison is exact, including case.
const SimulatedRule& simulatedRule(const std::string& key)
{
    for (const auto& rule: simulatedRules())
    {
        if (rule.key == key)
            return rule;
    }
    throw std::out_of_range("no simulated rule " + key);
}

ParamList simulatedDeviceInfo()
{
    return {
        {"deviceName", "Entrance"},
        {"deviceModel", "QVM-F2000"},
        {"manufacturer", "Veltrix"},
        {"serialNumber", "VX2000A1B2C3"},
        {"macAddress", "00:1A:2B:3C:4D:5E"},
        {"hardwareVersion", "V1.2"},
        {"softwareVersion", "V5.4.2 build 230615"},
        {"channelCount", "1"},
    };
}

void playVeltrixCamera(FakeCamera& camera)
{
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", simulatedDeviceInfo());
    for (const auto& rule: simulatedRules())
    {
        camera.setParams(FakeCamera::kParamCgi, rule.abilityType, rule.ability);
        camera.setParams(FakeCamera::kParamCgi, rule.paramType, rule.params);
        // A rule with its own set command gets that type registered too, with an empty list; for
        // the others setTypeOrParamType() names the parameter group, already set above.
        if (!rule.setType.empty())
            camera.setParams(FakeCamera::kParamCgi, rule.setType, {});
    }
}

DeviceSpec simulatedDevice(const FakeCamera& camera, bool https, int channel)
{
    DeviceSpec device;
    device.vendor = "Veltrix";
    device.model = "QVM-F2000";
    device.url = (https ? "https://" : "http://") + camera.host() + ":"
        + std::to_string(https ? camera.httpsPort() : camera.httpPort()) + "/";
    // Channel 0, the default, adds no query. With channel 2 the URL ends in "/?channel=2", after
    // the slash written above.
    if (channel > 0)
        device.url += "?channel=" + std::to_string(channel);
    device.login = camera.login();
    device.password = camera.password();
    return device;
}

// Each character of the input is looked at once, so the "&" that starts an inserted entity is not
// escaped again. Apostrophes pass unchanged, so the result fits attributes in double quotes, as
// simpleItems() writes them, but not in single ones.
std::string xmlEscape(const std::string& text)
{
    std::string result;
    for (const char c: text)
    {
        switch (c)
        {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            default: result += c;
        }
    }
    return result;
}

// Names and values are escaped here, so callers pass plain text; `tt` and `indent` go in as they
// are. No items give an empty string.
std::string simpleItems(const std::string& tt,
    const std::vector<std::pair<std::string, std::string>>& items, const std::string& indent)
{
    std::string xml;
    for (const auto& [name, value]: items)
    {
        xml += indent + "<" + tt + "SimpleItem Name=\"" + xmlEscape(name) + "\" Value=\""
            + xmlEscape(value) + "\"/>\n";
    }
    return xml;
}

// The topic is escaped, but `messages` is inserted as it stands, so it must be finished XML with
// its last line already ended, as notificationXml() builds it.
std::string notificationDocument(const std::string& topic, const std::string& messages,
    bool prefixed, bool prefixedRoot)
{
    // The root declares the namespaces whether or not prefixes are used. The default namespace is
    // the one bound to tt, so Event means the same element with and without its prefix; unprefixed
    // Topic and NotificationMessage fall into that default too, not into the one bound to wsnt.
    const std::string tt = prefixed ? "tt:" : "";
    const std::string wsnt = prefixed ? "wsnt:" : "";
    const std::string root = prefixedRoot ? "tt:MetadataStream" : "MetadataStream";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<" + root + " xmlns=\"http://www.onvif.org/ver10/schema\""
        " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
        " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
        " xmlns:tns1=\"http://www.onvif.org/ver10/topics\">\n"
        "  <" + tt + "Event>\n"
        "    <" + wsnt + "NotificationMessage>\n"
        "      <" + wsnt + "Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet\">"
        + xmlEscape(topic) + "</" + wsnt + "Topic>\n"
        "      <" + wsnt + "Message>\n"
        + messages
        + "      </" + wsnt + "Message>\n"
        "    </" + wsnt + "NotificationMessage>\n"
        "  </" + tt + "Event>\n"
        "</" + root + ">\n";
}

// Builds the Message element and has notificationDocument() wrap it, passing on the same prefix
// flags so inner and outer names are written alike. The time is fixed, so equal notifications give
// identical text.
std::string notificationXml(const Notification& notification)
{
    const std::string tt = notification.prefixed ? "tt:" : "";
    std::string xml = "        <" + tt + "Message UtcTime=\"2024-05-14T08:21:05.120Z\" "
        "PropertyOperation=\"" + xmlEscape(notification.operation) + "\">\n";
    // Without a source name the whole Source goes, including the Rule item that otherwise follows
    // the first one.
    if (!notification.sourceName.empty())
    {
        xml += "          <" + tt + "Source>\n"
            + simpleItems(tt, {{notification.sourceName, notification.sourceValue},
                {"Rule", "MyRule"}}, "            ")
            + "          </" + tt + "Source>\n";
    }
    // The Key is written for each notification with ObjectId 17, whatever the data holds, so a
    // Retrograde alarm carries this id here and its on or off value in Data.
    xml += "          <" + tt + "Key>\n"
        + simpleItems(tt, {{"ObjectId", "17"}}, "            ")
        + "          </" + tt + "Key>\n"
        "          <" + tt + "Data>\n"
        + simpleItems(tt, notification.data, "            ")
        + "          </" + tt + "Data>\n"
        "        </" + tt + "Message>\n";
    return notificationDocument(
        notification.topic, xml, notification.prefixed, notification.prefixedRoot);
}

// Only topic and data are set; operation, source and prefixes keep the defaults of Notification.
// For Fall, active gives IsFalling "true" under the FallingDetector topic, and for MultiLoitering
// it gives ObjectId "1".
Notification ruleNotification(const SimulatedRule& rule, bool active)
{
    Notification notification;
    notification.topic = rule.topic;
    // Rules whose state is the matched object's id take "1" for "on"; people counting reports
    // the number counted.
    std::string on = "true";
    std::string off = "false";
    if (rule.stateItem == "ObjectId")
        on = "1", off = "0";
    else if (rule.stateItem == "Count")
        on = "3", off = "0";
    notification.data = {{rule.stateItem, active ? on : off}};
    return notification;
}

} // namespace test
