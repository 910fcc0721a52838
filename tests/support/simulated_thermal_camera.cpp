/*
 * Supplies a thermal camera's answers and notifications from one table of alarm kinds. The table
 * drives the deployment records, the number of linkage queries and the topic of the threshold
 * notification, so its order and size show in all of them. Playing the camera loads the answers
 * into the fake camera and then adds the configuration pages. The notification functions only
 * build values and XML and don't touch the fake camera.
 */
#include "simulated_thermal_camera.h"

#include <stdexcept>

#include "simulated_camera.h"
#include "simulated_thermal_pages.h"

namespace test {

namespace {

// The order of the entries is the order of the deployment records. It follows neither the source
// type (49 stands before 48) nor the event index, so take those from the entry and never from its
// position.
std::vector<SimulatedAlarmKind> makeKinds()
{
    const std::string topic = "tns1:RuleEngine/TemperatureAlarm/";
    return {
        {"ThresholdAlarm", 31, topic + "SholdAlarm", "thermal.threshold", "Threshould Alarm", 3},
        {"ThresholdWarning", 32, topic + "SholdWarning", "thermal.threshold_warn",
            "Threshould Warning", 2},
        {"TemperatureDifferenceAlarm", 33, topic + "ThreadAlarm", "thermal.temperature_diff",
            "Temperature Diff Alarm", 1},
        {"TemperatureDifferenceWarning", 34, topic + "ThreadWarning",
            "thermal.temperature_diff_warn", "Temperature Diff Warning", 0},
        {"TemperatureSectionAlarm", 35, topic + "RangeAlarm", "thermal.section", "Section Alarm",
            5},
        {"TemperatureRiseAlarm", 49, topic + "RiseAlarm", "thermal.temperature_rise",
            "Temperature Rise Alarm", 7},
        {"TemperatureRiseWarning", 48, topic + "RiseWarning", "thermal.temperature_rise_warn",
            "Temperature Rise Warning", 6},
    };
}

} // namespace

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid.
const std::vector<SimulatedAlarmKind>& simulatedAlarmKinds()
{
    static const std::vector<SimulatedAlarmKind> kinds = makeKinds();
    return kinds;
}

// Searches the shared table in order and returns a reference into it, not a copy.
const SimulatedAlarmKind& simulatedAlarmKind(const std::string& key)
{
    for (const auto& kind: simulatedAlarmKinds())
    {
        if (kind.key == key)
            return kind;
    }
    // A mistyped key in a test ends here with the key in the message, rather than yielding a
    // default kind.
    throw std::out_of_range("no simulated alarm kind " + key);
}

ParamList simulatedThermalAbility()
{
    return {{"IsThermal", "true"}, {"alarmOutCount", "2"}, {"maxRegionNum", "20"}};
}

// Makes one record per kind, in table order. Two kinds get linkages and a schedule, the others an
// empty linkage list and no schedule, so filled and empty records are both covered.
std::vector<ParamList> simulatedAlarmDeploymentRecords()
{
    std::vector<ParamList> records;
    for (const auto& kind: simulatedAlarmKinds())
    {
        // "sourceType" has to come first: it is the marker by which the fake camera is told to
        // separate the records.
        ParamList record = {{"sourceType", std::to_string(kind.sourceType)}};
        // Of the two linkages, the first gives "ActionID" before "ActionType" and the second the
        // reverse, so a reader has to go by key and not by position.
        if (kind.sourceType == 31)
        {
            // Output 1 and recording on linkage channel 2, on working days' office hours.
            record.insert(record.end(), {{"AlarmLinkageCount", "2"}, {"AlarmLinkageBegin", "1"},
                {"ActionID", "1"}, {"ActionType", "1"}, {"next_AlarmLinkageURL", "2"},
                {"ActionType", "4"}, {"ActionID", "2"}, {"AlarmLinkageEnd", "2"},
                {"weekDayCount", "2"}, {"weekDayBegin", "1"}, {"weekDay", "1"},
                {"startTime", "28800"}, {"endTime", "64800"}, {"next_weekDayURL", "2"},
                {"weekDay", "2"}, {"startTime", "28800"}, {"endTime", "64800"},
                {"weekDayEnd", "2"}});
        }
        else if (kind.sourceType == 49)
        {
            // The audible alarm, all week.
            record.insert(record.end(), {{"AlarmLinkageCount", "1"}, {"AlarmLinkageBegin", "1"},
                {"ActionID", "0"}, {"ActionType", "10"}, {"AlarmLinkageEnd", "1"},
                {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "7"},
                {"startTime", "0"}, {"endTime", "86400"}, {"weekDayEnd", "1"}});
        }
        else
        {
            // Even without linkages the begin and end entries are there, with an end of 0 below
            // the begin of 1; the schedule is just its count of 0.
            record.insert(record.end(), {{"AlarmLinkageCount", "0"}, {"AlarmLinkageBegin", "1"},
                {"AlarmLinkageEnd", "0"}, {"weekDayCount", "0"}});
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The count is written out here and the end number in the trailer; both have to be changed by hand
// when a kind is added to or taken from the table.
ParamList simulatedAlarmDeploymentHeader()
{
    return {{"temperAlarmDeploymentParamCount", "7"}, {"temperAlarmDeploymentParamStart", "1"}};
}

ParamList simulatedAlarmDeploymentTrailer()
{
    return {{"temperAlarmDeploymentParamEnd", "7"}};
}

// Flattens header, records and trailer into one list, the same three parts that playThermalCamera
// hands over separately.
ParamList simulatedAlarmDeployment()
{
    ParamList list = simulatedAlarmDeploymentHeader();
    for (const auto& record: simulatedAlarmDeploymentRecords())
        list.insert(list.end(), record.begin(), record.end());
    // Kept in a variable because each call returns a new list, and both iterators of the insert
    // must come from the same one.
    const ParamList trailer = simulatedAlarmDeploymentTrailer();
    list.insert(list.end(), trailer.begin(), trailer.end());
    return list;
}

ParamList simulatedLedControl()
{
    return {{"LedControlCount", "1"}, {"LedControlBegin", "1"}, {"ID", "0"},
        {"DisplayMode", "1"}, {"Brightness", "50"}, {"FlickerInterval", "0"},
        {"weekDayCount", "0"}, {"LedControlEnd", "1"}};
}

// Loads the device information, ability, deployment records, LED group and configuration pages
// into the camera.
void playThermalCamera(FakeCamera& camera)
{
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", simulatedDeviceInfo());
    camera.setParams(FakeCamera::kParamCgi, "thermalAbility", simulatedThermalAbility());
    // A set command writes one kind's record and leaves the other kinds' as they are.
    camera.setMarkedRecords(FakeCamera::kParamCgi, "alarmDeploymentParam", "sourceType",
        simulatedAlarmDeploymentHeader(), simulatedAlarmDeploymentRecords(),
        simulatedAlarmDeploymentTrailer());
    camera.setParams(FakeCamera::kParamCgi, "ledControlParam", simulatedLedControl());
    playThermalPages(camera);
}

// Lists 4 base pages, 7 linkages, 20 areas and the LED page, 32 in all, which has to agree with
// kThermalPageCount.
std::vector<std::string> thermalParameterTargets()
{
    const std::string get = "/cgi-bin/param.cgi?action=get&type=";
    std::vector<std::string> targets = {get + "thermalImagerConfigureParam&cameraID=1",
        get + "environmentTemperature&cameraID=1", get + "shieldArea&cameraID=1",
        // The version is the device's, not a channel's.
        get + "AIThermalVersionInfo"};
    // The same query is repeated once per alarm kind, because it does not name a kind: the answer
    // holds the records of all of them.
    targets.insert(targets.end(), simulatedAlarmKinds().size(),
        get + "alarmDeploymentParam&cameraID=1");
    // Areas are numbered from 0, so the queries run from areaID=0 to areaID=19.
    for (int area = 0; area < kSimulatedAlarmAreaCount; ++area)
        targets.push_back(get + "temperAlarmParam&cameraID=1&measureID=0&areaID=" + std::to_string(area));
    targets.push_back(get + "ledControlParam&cameraID=1");
    return targets;
}

// Writes the messages one after the other under a single topic, then lets notificationDocument
// wrap them. The timestamp and the video source token are fixed, so equal notifications give equal
// text.
std::string thermalNotificationXml(const ThermalNotification& notification)
{
    // One prefix serves all elements written here, so opening and closing tags agree.
    const std::string tt = notification.prefixed ? "tt:" : "";
    std::string xml;
    for (const auto& message: notification.messages)
    {
        xml += "        <" + tt + "Message UtcTime=\"2024-05-14T08:21:05.120Z\" "
            "PropertyOperation=\"" + xmlEscape(message.operation) + "\">\n"
            "          <" + tt + "Source>\n"
            + simpleItems(tt, {{"VideoSourceConfigurationToken", "videosource_config_cam1"}},
                "            ")
            + "          </" + tt + "Source>\n";
        // Without the flag the whole element is left out, whereas an empty item list with the flag
        // set still writes the element.
        if (message.withKey)
        {
            xml += "          <" + tt + "Key>\n" + simpleItems(tt, message.key, "            ")
                + "          </" + tt + "Key>\n";
        }
        if (message.withData)
        {
            xml += "          <" + tt + "Data>\n" + simpleItems(tt, message.data, "            ")
                + "          </" + tt + "Data>\n";
        }
        xml += "        </" + tt + "Message>\n";
    }
    return notificationDocument(
        notification.topic, xml, notification.prefixed, notification.prefixedRoot);
}

// Only "State" depends on the argument: an inactive alarm carries the same 38.5 maximum and
// threshold of 35. The operation "Changed" and the key "AreaId" 1 are the defaults of
// ThermalMessage.
ThermalNotification thresholdAlarmNotification(bool active)
{
    ThermalMessage message;
    message.data = {{"State", active ? "true" : "false"}, {"MaxTemperature", "38.5"},
        {"MaxTemperatureCoordinateX", "120"}, {"MaxTemperatureCoordinateY", "80"},
        {"MinTemperature", "20.1"}, {"TemperatureThreshold", "35"}};
    return {simulatedAlarmKind("ThresholdAlarm").topic, {message}};
}

} // namespace test
