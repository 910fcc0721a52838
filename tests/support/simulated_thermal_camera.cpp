#include "simulated_thermal_camera.h"

#include <stdexcept>

#include "simulated_thermal_pages.h"

namespace test {

namespace {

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

std::string items(const std::string& tt,
    const std::vector<std::pair<std::string, std::string>>& list, const std::string& indent)
{
    std::string xml;
    for (const auto& [name, value]: list)
    {
        xml += indent + "<" + tt + "SimpleItem Name=\"" + xmlEscape(name) + "\" Value=\""
            + xmlEscape(value) + "\"/>\n";
    }
    return xml;
}

} // namespace

const std::vector<SimulatedAlarmKind>& simulatedAlarmKinds()
{
    static const std::vector<SimulatedAlarmKind> kinds = makeKinds();
    return kinds;
}

const SimulatedAlarmKind& simulatedAlarmKind(const std::string& key)
{
    for (const auto& kind: simulatedAlarmKinds())
    {
        if (kind.key == key)
            return kind;
    }
    throw std::out_of_range("no simulated alarm kind " + key);
}

ParamList simulatedThermalAbility()
{
    return {{"IsThermal", "true"}, {"alarmOutCount", "2"}, {"maxRegionNum", "20"}};
}

ParamList simulatedAlarmDeployment()
{
    ParamList list = {{"temperAlarmDeploymentParamCount", "7"},
        {"temperAlarmDeploymentParamStart", "1"}};
    for (const auto& kind: simulatedAlarmKinds())
    {
        list.emplace_back("sourceType", std::to_string(kind.sourceType));
        if (kind.sourceType == 31)
        {
            // Output 1 and recording on linkage channel 2, on working days' office hours.
            list.insert(list.end(), {{"AlarmLinkageCount", "2"}, {"AlarmLinkageBegin", "1"},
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
            list.insert(list.end(), {{"AlarmLinkageCount", "1"}, {"AlarmLinkageBegin", "1"},
                {"ActionID", "0"}, {"ActionType", "10"}, {"AlarmLinkageEnd", "1"},
                {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "7"},
                {"startTime", "0"}, {"endTime", "86400"}, {"weekDayEnd", "1"}});
        }
        else
        {
            list.insert(list.end(), {{"AlarmLinkageCount", "0"}, {"AlarmLinkageBegin", "1"},
                {"AlarmLinkageEnd", "0"}, {"weekDayCount", "0"}});
        }
    }
    list.emplace_back("temperAlarmDeploymentParamEnd", "7");
    return list;
}

ParamList simulatedLedControl()
{
    return {{"LedControlCount", "1"}, {"LedControlBegin", "1"}, {"ID", "0"},
        {"DisplayMode", "1"}, {"Brightness", "50"}, {"FlickerInterval", "0"},
        {"weekDayCount", "0"}, {"LedControlEnd", "1"}};
}

void playThermalCamera(FakeCamera& camera)
{
    camera.setParams(FakeCamera::kParamCgi, "thermalAbility", simulatedThermalAbility());
    camera.setParams(FakeCamera::kParamCgi, "alarmDeploymentParam", simulatedAlarmDeployment());
    camera.setParams(FakeCamera::kParamCgi, "ledControlParam", simulatedLedControl());
    playThermalPages(camera);
}

std::vector<std::string> thermalParameterTargets()
{
    const std::string get = "/cgi-bin/param.cgi?action=get&type=";
    std::vector<std::string> targets = {get + "thermalImagerConfigureParam&cameraID=1",
        get + "environmentTemperature&cameraID=1", get + "shieldArea&cameraID=1",
        // The version is the device's, not a channel's.
        get + "AIThermalVersionInfo"};
    targets.insert(targets.end(), simulatedAlarmKinds().size(),
        get + "alarmDeploymentParam&cameraID=1");
    for (int area = 0; area < 20; ++area)
        targets.push_back(get + "temperAlarmParam&cameraID=1&measureID=0&areaID=" + std::to_string(area));
    targets.push_back(get + "ledControlParam&cameraID=1");
    return targets;
}

std::string thermalNotificationXml(const ThermalNotification& notification)
{
    const std::string tt = notification.prefixed ? "tt:" : "";
    const std::string wsnt = notification.prefixed ? "wsnt:" : "";
    const std::string root = notification.prefixedRoot ? "tt:MetadataStream" : "MetadataStream";

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<" + root + " xmlns=\"http://www.onvif.org/ver10/schema\""
        " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
        " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
        " xmlns:tns1=\"http://www.onvif.org/ver10/topics\">\n"
        "  <" + tt + "Event>\n"
        "    <" + wsnt + "NotificationMessage>\n"
        "      <" + wsnt + "Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet\">"
        + xmlEscape(notification.topic) + "</" + wsnt + "Topic>\n"
        "      <" + wsnt + "Message>\n";
    for (const auto& message: notification.messages)
    {
        xml += "        <" + tt + "Message UtcTime=\"2024-05-14T08:21:05.120Z\" "
            "PropertyOperation=\"" + xmlEscape(message.operation) + "\">\n"
            "          <" + tt + "Source>\n"
            "            <" + tt + "SimpleItem Name=\"VideoSourceConfigurationToken\" "
            "Value=\"videosource_config_cam1\"/>\n"
            "          </" + tt + "Source>\n";
        if (message.withKey)
        {
            xml += "          <" + tt + "Key>\n" + items(tt, message.key, "            ")
                + "          </" + tt + "Key>\n";
        }
        if (message.withData)
        {
            xml += "          <" + tt + "Data>\n" + items(tt, message.data, "            ")
                + "          </" + tt + "Data>\n";
        }
        xml += "        </" + tt + "Message>\n";
    }
    xml += "      </" + wsnt + "Message>\n"
        "    </" + wsnt + "NotificationMessage>\n"
        "  </" + tt + "Event>\n"
        "</" + root + ">\n";
    return xml;
}

ThermalNotification thresholdAlarmNotification(bool active)
{
    ThermalMessage message;
    message.data = {{"State", active ? "true" : "false"}, {"MaxTemperature", "38.5"},
        {"MaxTemperatureCoordinateX", "120"}, {"MaxTemperatureCoordinateY", "80"},
        {"MinTemperature", "20.1"}, {"TemperatureThreshold", "35"}};
    return {simulatedAlarmKind("ThresholdAlarm").topic, {message}};
}

} // namespace test
