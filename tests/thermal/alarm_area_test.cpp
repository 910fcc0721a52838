// The temperature alarm areas: area 0 and area 7 as sections, the reading of the camera's
// "temperAlarmParam" answer (area filter, points), the host values both ways and the set
// command of lines, polygons, point areas and area 0.

#include <string>
#include <vector>

#include "thermal_pages_test_support.h"

namespace test::thermal_pages {
namespace {

const std::string kType = "temperAlarmParam";
const std::string kRegion = "Need to set point region, please go to web settings. There must "
    "be a region in order for other configurations to be successfully set to the device.";
const std::string kNumber = R"(^[0-9]+(\.[0-9]+)?$)";
const std::string kNumberMessage = "Only numbers or decimal values can be entered";

Json numberField(const std::string& caption, const std::string& name, const std::string& value)
{
    return validated(textField(caption, name, value), kNumber, kNumberMessage);
}

/** Items 6 to 17 of an area's group, shared by every area. */
Json commonItems(const std::string& k)
{
    return Json::array({
        comboBox("Alarm Type", k + ".alarmType", ".temperatureDifference",
            {{".temperatureDifference", "Temperature Difference Alarm"},
                {".threshold", "Threshold Alarm"}, {".temperatureSection", "Section Alarm"},
                {".temperatureRise", "Temperature Rise Alarm"}}),
        described(numberField("Warning Value", k + ".WarningValue", "48"),
            "When the Alarm type is Section Alarm, this value setting does not take effect"),
        numberField("Alarm Value", k + ".AlarmValue", "50"),
        described(numberField("Maximum Alarm Value", k + ".MaximumAlarmValue", "60.000000"),
            "This parameter setting can only take effect when the alarm type is temperature "
            "section alarm"),
        described(validated(textField("Duration(1-10s)", k + ".Duration", "1.000000"),
            R"(^(10(\.0+)?|[1-9](\.[0-9]+)?)$)", kNumberMessage),
            "This parameter setting can only take effect when the alarm type is temperature "
            "rise alarm"),
        numberField("Emission Rate", k + ".EmissionRate", "0.950000"),
        numberField("Distance(m)", k + ".Distance", "15"),
        checkBox("Reflection Temperature On", k + ".ReflectionTemperatureOn"),
        numberField("Reflection Temperature", k + ".ReflectionTemperature", "50"),
        comboBox("Ignore Object", k + ".limitType", ".close", {{".close", "None"},
            {".person", "Person"}, {".car", "Car"}, {".personcar", "Person or Car"}}),
        checkBox("Alarm", k + ".AlarmEnable"),
        checkBox("Masking", k + ".MaskingEnable"),
    });
}

Json repeater(int count, const std::string& caption, const std::string& type,
    const std::string& id, Json figureMembers)
{
    Json figure = {{"type", type}, {"name", id}};
    figure.update(figureMembers);
    return {{"type", "Repeater"}, {"count", count},
        {"template", {{"type", "GroupBox"}, {"caption", caption},
            {"filledCheckItems", {id}}, {"items", {figure}}}}};
}

TEST(ThermalAlarmArea, AreaSevenSection)
{
    ConfiguredPage<Area<7>> area;
    // The camera reports 20 regions; the area offers the one line and one polygon it keeps.
    ASSERT_TRUE(area.read());
    const std::string k = "AlarmConfiguration7";
    Json items = Json::array({
        described(comboBox("Area Type", k + ".areaType", ".point",
            {{".point", "Point"}, {".line", "Line"}, {".polygon", "Polygon"}}), kRegion),
        repeater(1, "Line #", "LineFigure", k + ".line#.figure",
            {{"description", kRegion}, {"minPoints", 2}, {"maxPoints", 2},
                {"allowedDirections", "any"}}),
        repeater(1, "Polygon #", "PolygonFigure", k + ".polygon#.figure",
            {{"description", kRegion}, {"minPoints", 3}, {"maxPoints", 8}}),
        checkBox("Enable", k + ".enable"),
        textField("Name", k + ".Name", "Area7"),
    });
    for (const auto& item: commonItems(k))
        items.push_back(item);
    items.push_back(comboBox("Group ID", k + ".groupIDSetting", ".None", {{".None", "None"},
        {".1", "1"}, {".2", "2"}, {".3", "3"}, {".4", "4"}, {".5", "5"}, {".6", "6"}}));

    const Json actual = sectionOf(area.page.getDefaultModel());
    const Json expected = section("thermal.AlarmConfiguration7", "Alarm Configuration 7",
        Json::array({groupBox("Alarm Configuration 7", items)}));
    ASSERT_EQ(actual["items"][0]["items"].size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual["items"][0]["items"][i], items[i]);
    }
    EXPECT_EQ(actual, expected);
}

TEST(ThermalAlarmArea, AreaZeroIsTheRectangleAreaWithoutFigures)
{
    const Area<0> area;
    const std::string k = "AlarmConfiguration0";
    Json items = Json::array({
        checkBox("Enable", k + ".enable"),
        textField("Name", k + ".Name", "Area0"),
        comboBox("Area Type", k + ".areaType", ".rectangle", {{".rectangle", "Rectangle"}}),
    });
    for (const auto& item: commonItems(k))
        items.push_back(item);
    items.push_back(comboBox("Group ID", k + ".groupIDSetting", ".None", {{".None", "None"}}));
    EXPECT_EQ(sectionOf(area.getDefaultModel()), section("thermal.AlarmConfiguration0",
        "Alarm Configuration 0", Json::array({groupBox("Alarm Configuration 0", items)})));
}

const std::string kFixedStart = "&measureID=0&temperAlarmParamCount=1&temperAlarmParamStart=1";

/** Host values of an area over what the camera holds for it, and the set command they give. */
struct SetCase
{
    const char* name;
    Values values;
    std::string expected; //< After the path prefix; empty: no set command.
    int result = 0;
};

template<int Id>
void checkSetCases(const std::vector<SetCase>& cases)
{
    const std::string k = "AlarmConfiguration" + std::to_string(Id);
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId="
        + std::to_string(Id);
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<Id>> area;
        ASSERT_TRUE(area.read());
        Values values;
        for (const auto& [suffix, value]: c.values)
            values[k + suffix] = value;
        std::string err;
        EXPECT_EQ(area.page.applyCurrentSetting(values, err), c.result) << err;
        const auto targets = takeAnsweredTargets(area.camera);
        if (c.expected.empty())
        {
            EXPECT_TRUE(targets.empty());
        }
        else
        {
            ASSERT_EQ(targets.size(), 1U);
            EXPECT_EQ(targets[0], prefix + c.expected);
        }
    }
}

/** The four-point polygon the simulated camera holds for an odd area, as the set sends it. */
const std::string kCameraPolygonOfArea3 = "&QZPointCoordinateCount=4&QZPointCoordinateStart=1"
    "&PointX=10.000000&PointY=10.000000&QZPointCoordinateNext=2&PointX=60.000000"
    "&PointY=10.000000&QZPointCoordinateNext=3&PointX=60.000000&PointY=50.000000"
    "&QZPointCoordinateNext=4&PointX=10.000000&PointY=50.000000&QZPointCoordinateEnd=1";

const std::string kThresholdValues = "&areaFlag=true&areaName=Gate&areaShapeType=%1"
    "&alarmType=1&warningValue=40.000000&alarmValue=45.500000&alarmMaxValue=60.000000"
    "&timeDuration=7&emissivity=0.950000&targetSpace=15.000000&reflectTempEnable=1"
    "&reflectTempValue=21.000000&ignoreObjectMode=3&alarmFlag=1&maskEnable=0&groupId=4";

std::string thresholdValues(int shape)
{
    std::string text = kThresholdValues;
    text.replace(text.find("%1"), 2, std::to_string(shape));
    return text;
}

Values threshold(const std::string& areaType)
{
    return {{".enable", "true"}, {".Name", "Gate"}, {".areaType", areaType},
        {".alarmType", "AlarmConfiguration3.alarmType.threshold"}, {".WarningValue", "40"},
        {".AlarmValue", "45.5"}, {".Duration", "7.5"}, {".EmissionRate", "0.95"},
        {".Distance", "15"}, {".ReflectionTemperatureOn", "1"},
        {".ReflectionTemperature", "21"},
        {".limitType", "AlarmConfiguration3.limitType.personcar"},
        {".AlarmEnable", "1"}, {".MaskingEnable", "0"},
        {".groupIDSetting", "AlarmConfiguration3.groupIDSetting.4"}};
}

Values with(Values values, const std::string& key, const std::string& value)
{
    values[key] = value;
    return values;
}

TEST(ThermalAlarmArea, SetCommands)
{
    const std::string line = R"({"figure": {"color": "#ff0000", "direction": "right",)"
        R"( "points": [[0.25, 0.5], [1.0, 0.8]]}, "label": "x", "showOnCamera": true})";
    const std::string triangle = R"({"figure": {"color": "#ff0000",)"
        R"( "points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]}, "label": "x", "showOnCamera": true})";
    checkSetCases<3>({
        {"line", with(threshold("AlarmConfiguration3.areaType.line"), ".line1.figure", line),
            thresholdValues(2) + "&QZPointCoordinateCount=2&QZPointCoordinateStart=1"
            "&PointX=25.000000&PointY=50.000000&QZPointCoordinateNext=2"
            "&PointX=99.990000&PointY=80.000000&QZPointCoordinateEnd=2&temperAlarmParamEnd=1"},
        {"polygon", with(threshold("AlarmConfiguration3.areaType.polygon"), ".polygon1.figure",
            triangle),
            thresholdValues(4) + "&QZPointCoordinateCount=3&QZPointCoordinateStart=1"
            "&PointX=10.000000&PointY=10.000000&QZPointCoordinateNext=2"
            "&PointX=50.000000&PointY=10.000000&QZPointCoordinateNext=3"
            "&PointX=30.000000&PointY=40.000000&QZPointCoordinateEnd=1&temperAlarmParamEnd=1"},
        // A point area is set on the camera itself: written without a point list.
        {"point area", threshold("AlarmConfiguration3.areaType.point"),
            thresholdValues(1) + "&temperAlarmParamEnd=1"},
        {"name with blanks and ampersand",
            with(threshold("AlarmConfiguration3.areaType.point"), ".Name", "Gate 1 & 2=x"),
            thresholdValues(1).replace(thresholdValues(1).find("Gate"), 4,
                "Gate%201%20%26%202%3Dx") + "&temperAlarmParamEnd=1"},
        {"polygon without its figure keeps the camera's points",
            threshold("AlarmConfiguration3.areaType.polygon"),
            thresholdValues(4) + kCameraPolygonOfArea3 + "&temperAlarmParamEnd=1"},
        {"line that is not JSON stops the write",
            with(threshold("AlarmConfiguration3.areaType.line"), ".line1.figure", "{"), "", -1},
        // The camera holds a polygon for area 3: no line of its to keep, so no points at all.
        {"line without exactly two points and none of the camera's sends no points",
            with(threshold("AlarmConfiguration3.areaType.line"), ".line1.figure",
                R"({"figure": {"points": [[0.1, 0.1]]}})"),
            thresholdValues(2) + "&temperAlarmParamEnd=1"},
        {"nothing sent by the host writes the area as the camera holds it", {},
            "&areaFlag=true&areaName=Area3&areaShapeType=4&alarmType=1&warningValue=48.000000"
            "&alarmValue=50.000000&alarmMaxValue=60.000000&timeDuration=1&emissivity=0.950000"
            "&targetSpace=15.000000&reflectTempEnable=0&reflectTempValue=50.000000"
            "&ignoreObjectMode=1&alarmFlag=1&maskEnable=0&groupId=2" + kCameraPolygonOfArea3
            + "&temperAlarmParamEnd=1"},
    });
    checkSetCases<0>({
        {"area 0", {{".enable", "false"}, {".Name", "Whole"},
            {".areaType", "AlarmConfiguration0.areaType.rectangle"},
            {".alarmType", "AlarmConfiguration0.alarmType.temperatureRise"},
            {".groupIDSetting", "AlarmConfiguration0.groupIDSetting.None"}},
            "&areaFlag=false&areaName=Whole&areaShapeType=3&alarmType=3&warningValue=48.000000"
            "&alarmValue=50.000000&alarmMaxValue=60.000000&timeDuration=1&emissivity=0.950000"
            "&targetSpace=15.000000&reflectTempEnable=0&reflectTempValue=50.000000"
            "&ignoreObjectMode=1&alarmFlag=1&maskEnable=0&groupId=0&temperAlarmParamEnd=1"},
    });
}

TEST(ThermalAlarmArea, FigureThatIsNotJsonIsReportedAfterEarlierErrors)
{
    ConfiguredPage<Area<3>> area;
    ASSERT_TRUE(area.read());
    Values values = {{"AlarmConfiguration3.areaType", "AlarmConfiguration3.areaType.polygon"},
        {"AlarmConfiguration3.polygon1.figure", ""}};
    std::string err = "earlier;";
    EXPECT_EQ(area.page.applyCurrentSetting(values, err), -1);
    EXPECT_EQ(err.rfind("earlier;", 0), 0U);
    EXPECT_GT(err.size(), std::string("earlier;").size());
    EXPECT_TRUE(takeAnsweredTargets(area.camera).empty());
    EXPECT_EQ(values.size(), 2U);
}

TEST(ThermalAlarmArea, NinePointPolygonKeepsThePreviousOne)
{
    ConfiguredPage<Area<3>> area;
    ASSERT_TRUE(area.read());
    const std::string type = "AlarmConfiguration3.areaType.polygon";
    area.apply({{"AlarmConfiguration3.areaType", type}, {"AlarmConfiguration3.polygon1.figure",
        R"({"figure": {"points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]}})"}});
    std::string nine = R"({"figure": {"points": [)";
    for (int i = 0; i < 9; ++i)
        nine += std::string(i ? ", " : "") + "[0.1, 0.2]";
    nine += "]}}";
    const std::string command = area.apply({{"AlarmConfiguration3.areaType", type},
        {"AlarmConfiguration3.polygon1.figure", nine}});
    EXPECT_NE(command.find("&QZPointCoordinateCount=3&"), std::string::npos) << command;
}

/** A camera answer for an area and the host values it gives. */
struct ReadCase
{
    const char* name;
    std::vector<std::string> lines;
    Values expected; //< Keys after "AlarmConfiguration5".
};

TEST(ThermalAlarmArea, CameraAnswerToHostValues)
{
    const std::string empty = R"({"figure": null, "label": "", "showOnCamera": false})";
    const std::vector<ReadCase> cases = {
        {"values and mappings",
            {"areaId=5", "areaFlag=1", "areaName=Boiler room", "areaShapeType=1",
                "alarmType=7", "warningValue=48", "alarmValue=50.5", "alarmMaxValue=60",
                "timeDuration=3", "emissivity=0.95", "targetSpace=15", "reflectTempEnable=true",
                "reflectTempValue=-2.5", "ignoreObjectMode=9", "alarmFlag=TRUE",
                "maskEnable=0", "groupId=9"},
            {{".enable", "true"}, {".Name", "Boiler"}, {".areaType", ".areaType.point"},
                {".alarmType", ".alarmType.temperatureRise"}, {".WarningValue", "48"},
                {".AlarmValue", "50.5"}, {".MaximumAlarmValue", "60"}, {".Duration", "3"},
                {".EmissionRate", "0.95"}, {".Distance", "15"},
                {".ReflectionTemperatureOn", "1"}, {".ReflectionTemperature", "-2.5"},
                {".limitType", ".limitType.close"}, {".AlarmEnable", "1"},
                {".MaskingEnable", "0"}, {".groupIDSetting", ".groupIDSetting.9"}}},
        {"group none and rectangle", {"areaId=5", "groupId=0", "areaShapeType=3"},
            {{".groupIDSetting", ".groupIDSetting.None"}, {".areaType", ".areaType.rectangle"}}},
        {"numbers that do not read keep their value",
            {"areaId=5", "alarmValue=50", "alarmValue=hot", "timeDuration=x"},
            {{".AlarmValue", "50"}, {".Duration", "0"}}},
        {"polygon counts its next lines",
            {"areaId=5", "areaShapeType=4", "PointX=10", "PointY=20", "QZPointCoordinateNext=2",
                "PointX=30", "PointY=40", "QZPointCoordinateNext=3", "QZPointCoordinateNext=4",
                "QZPointCoordinateNext=5"},
            {{".polygon1.figure", R"({"figure": {"color": "#536dfe", "points": [[0.1, 0.2],)"
                R"( [0.3, 0.4], [0, 0], [0, 0], [0, 0]]}, "label": "AlarmConfiguration#1#",)"
                R"( "showOnCamera": false})"},
                {".line1.figure", empty}}},
        {"line takes two points",
            {"areaId=5", "areaShapeType=2", "PointX=0", "PointY=0", "QZPointCoordinateNext=2",
                "PointX=50", "PointY=100", "QZPointCoordinateNext=3", "PointX=70"},
            {{".line1.figure", R"({"figure": {"color": "#536dfe", "direction": "left",)"
                R"( "points": [[0, 0], [0.5, 1]]}, "label": "AlarmConfiguration#1#",)"
                R"( "showOnCamera": false})"},
                {".polygon1.figure", empty}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<5>> area;
        ASSERT_TRUE(area.readAnswer(kType, answerOf(c.lines)));
        const Values values = area.update();
        for (const auto& [suffix, value]: c.expected)
        {
            const std::string key = "AlarmConfiguration5" + suffix;
            ASSERT_EQ(values.count(key), 1U) << key;
            if (value.rfind("{", 0) == 0)
                EXPECT_EQ(Json::parse(values.at(key)), Json::parse(value)) << key;
            else if (value.rfind(".", 0) == 0)
                EXPECT_EQ(values.at(key), "AlarmConfiguration5" + value) << key;
            else
                EXPECT_EQ(values.at(key), value) << key;
        }
    }
}

TEST(ThermalAlarmArea, AnswerThatDoesNotDescribeTheAreaIsNoReading)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"another area's answer", {"areaId=6", "areaFlag=true", "areaName=Other",
            "areaShapeType=4", "PointX=10", "PointY=10"}},
        {"no area id", {"areaFlag=true", "areaName=Kiln", "areaShapeType=2"}},
        {"an area id that is not a number", {"areaId=five", "areaFlag=true"}},
        {"the area's id only after another one", {"areaId=6", "areaId=5", "areaFlag=true"}},
        {"the area's id alone", {"areaId=5"}},
        {"no field of the area", {"areaId=5", "measureID=0", "temperAlarmParamEnd=1"}},
        {"no field that reads", {"areaId=5", "alarmValue=hot", "PointX=10"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<5>> area;
        const std::string body = answerOf(c.lines);
        area.camera.setAnswer(FakeCamera::kParamCgi, kType, body);
        std::string err = "earlier;";
        EXPECT_EQ(area.page.postGetReqCommand(err), -1);
        EXPECT_EQ(err, "earlier;GetAlarmConfigurationParam5:" + body);
        EXPECT_FALSE(area.page.holdsCameraValues());
        EXPECT_TRUE(area.page.isSupported());
        area.camera.clearRequests();

        // As good as no answer: such an area is never written with what the page holds.
        Values values = {{"AlarmConfiguration5.enable", "true"}};
        err.clear();
        EXPECT_EQ(area.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "Post Get Request Fail");
        EXPECT_TRUE(area.camera.requests().empty());

        // Its own record is read and written afterwards.
        area.camera.removeAnswer(FakeCamera::kParamCgi, kType);
        ASSERT_TRUE(area.read());
        EXPECT_EQ(area.apply(area.update()).rfind(kSet + kType + "&cameraID=1" + kFixedStart
            + "&areaId=5&areaFlag=true&areaName=Area5&areaShapeType=4&", 0), 0U);
    }
}

TEST(ThermalAlarmArea, OnlyWhatTheCameraReportedOrTheUserSetIsWritten)
{
    const std::string k = "AlarmConfiguration5";
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId=5";
    const std::string triangle = R"({"figure": {"color": "#ff0000",)"
        R"( "points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]}, "showOnCamera": true})";
    const std::string trianglePoints = "&QZPointCoordinateCount=3&QZPointCoordinateStart=1"
        "&PointX=10.000000&PointY=10.000000&QZPointCoordinateNext=2"
        "&PointX=50.000000&PointY=10.000000&QZPointCoordinateNext=3"
        "&PointX=30.000000&PointY=40.000000&QZPointCoordinateEnd=1";
    struct Case
    {
        const char* name;
        std::vector<std::string> answer;
        HostReply reply;
    };
    const Case cases[] = {
        {"a few fields", {"areaId=5", "areaFlag=1", "alarmValue=50.5"},
            {"sent back as shown", {}, true,
                prefix + "&areaFlag=true&alarmValue=50.500000&temperAlarmParamEnd=1"}},
        {"a few fields", {"areaId=5", "areaFlag=1", "alarmValue=50.5"},
            {"the user names the area and sets its distance",
                {{k + ".Name", "Kiln"}, {k + ".Distance", "12"}}, true,
                prefix + "&areaFlag=true&areaName=Kiln&alarmValue=50.500000"
                "&targetSpace=12.000000&temperAlarmParamEnd=1"}},
        {"a polygon area without points", {"areaId=5", "areaShapeType=4"},
            {"sent back as shown", {}, true, prefix + "&areaShapeType=4&temperAlarmParamEnd=1"}},
        {"a polygon area without points", {"areaId=5", "areaShapeType=4"},
            {"the user draws the polygon", {{k + ".polygon1.figure", triangle}}, true,
                prefix + "&areaShapeType=4" + trianglePoints + "&temperAlarmParamEnd=1"}},
        {"a line area without points", {"areaId=5", "areaShapeType=2", "groupId=3"},
            {"not sent at all", {}, false,
                prefix + "&areaShapeType=2&groupId=3&temperAlarmParamEnd=1"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string(c.name) + ": " + c.reply.name);
        ConfiguredPage<Area<5>> area;
        ASSERT_TRUE(area.readAnswer(kType, answerOf(c.answer)));
        const Values shown = area.update();
        // A figure the camera did not report shows as none.
        for (const char* figure: {".line1.figure", ".polygon1.figure"})
        {
            if (shown.count(k + figure))
            {
                EXPECT_TRUE(Json::parse(shown.at(k + figure))["figure"].is_null()) << figure;
            }
        }
        EXPECT_EQ(area.apply(c.reply.valuesAfter(shown)), c.reply.expected);
    }
}

TEST(ThermalAlarmArea, CameraCodesWithoutAnItemGoBackAsTheCameraHoldsThem)
{
    const std::string answer = answerOf({"areaId=5", "areaFlag=true", "areaName=Kiln",
        "areaShapeType=9", "alarmType=7", "warningValue=40", "alarmValue=45.5",
        "alarmMaxValue=60", "timeDuration=3", "emissivity=0.9", "targetSpace=12",
        "reflectTempEnable=1", "reflectTempValue=20", "ignoreObjectMode=5", "alarmFlag=1",
        "maskEnable=1", "groupId=3"});
    const std::string k = "AlarmConfiguration5";
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId=5"
        "&areaFlag=true&areaName=Kiln";
    const std::string middle = "&warningValue=40.000000&alarmValue=45.500000"
        "&alarmMaxValue=60.000000&timeDuration=3&emissivity=0.900000&targetSpace=12.000000"
        "&reflectTempEnable=1&reflectTempValue=20.000000";
    const std::string end = "&alarmFlag=1&maskEnable=1&groupId=3&temperAlarmParamEnd=1";

    const HostReply cases[] = {
        {"sent back as shown", {}, true,
            prefix + "&areaShapeType=9&alarmType=7" + middle + "&ignoreObjectMode=5" + end},
        {"not sent at all", {}, false,
            prefix + "&areaShapeType=9&alarmType=7" + middle + "&ignoreObjectMode=5" + end},
        {"the user picks other items",
            {{k + ".areaType", k + ".areaType.point"},
                {k + ".alarmType", k + ".alarmType.threshold"},
                {k + ".limitType", k + ".limitType.person"}},
            true, prefix + "&areaShapeType=1&alarmType=1" + middle + "&ignoreObjectMode=1" + end},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<5>> area;
        ASSERT_TRUE(area.readAnswer(kType, answer));
        const Values shown = area.update();
        // What the host's view can show of the codes.
        EXPECT_EQ(shown.at(k + ".areaType"), k + ".areaType.polygon");
        EXPECT_EQ(shown.at(k + ".alarmType"), k + ".alarmType.temperatureRise");
        EXPECT_EQ(shown.at(k + ".limitType"), k + ".limitType.close");
        EXPECT_EQ(area.apply(c.valuesAfter(shown)), c.expected);
    }
}

TEST(ThermalAlarmArea, PointsBeyondTheFigureAreIgnored)
{
    // Each point its own coordinates, so that one stored in a wrong place would show.
    const auto points =
        [](int count)
        {
            std::vector<std::string> lines;
            for (int i = 0; i < count; ++i)
            {
                if (i > 0)
                    lines.push_back("QZPointCoordinateNext=" + std::to_string(i + 1));
                lines.push_back("PointX=" + std::to_string(i + 1));
                lines.push_back("PointY=" + std::to_string(i + 11));
            }
            return lines;
        };
    const auto sentPoints =
        [](int count, bool line)
        {
            std::string text = "&QZPointCoordinateCount=" + std::to_string(count)
                + "&QZPointCoordinateStart=1";
            for (int i = 0; i < count; ++i)
            {
                if (i > 0)
                    text += "&QZPointCoordinateNext=" + std::to_string(i + 1);
                text += "&PointX=" + std::to_string(i + 1) + ".000000&PointY="
                    + std::to_string(i + 11) + ".000000";
            }
            return text + "&QZPointCoordinateEnd=" + (line ? "2" : "1");
        };
    const auto shownPoints =
        [](int count)
        {
            Json pairs = Json::array();
            for (int i = 0; i < count; ++i)
                pairs.push_back({(i + 1) / 100.0, (i + 11) / 100.0});
            return pairs;
        };

    struct Case
    {
        const char* name;
        int shape;
        int answeredPoints;
        int keptPoints;
    };
    const Case cases[] = {
        {"a polygon of twelve points keeps eight", 4, 12, 8},
        {"a polygon of nine points keeps eight", 4, 9, 8},
        {"a line of three points keeps two", 2, 3, 2},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<5>> area;
        // The simulated area's record with another shape and other points.
        std::vector<std::string> lines;
        for (const auto& [key, value]: simulatedAlarmArea(5))
        {
            if (key == "areaShapeType")
                lines.push_back(key + "=" + std::to_string(c.shape));
            else if (key.find("Point") == std::string::npos && key != "temperAlarmParamEnd")
                lines.push_back(key + "=" + value);
        }
        const auto answered = points(c.answeredPoints);
        lines.insert(lines.end(), answered.begin(), answered.end());
        ASSERT_TRUE(area.readAnswer(kType, answerOf(lines)));

        const bool line = c.shape == 2;
        const Values values = area.update();
        const std::string figureId =
            std::string("AlarmConfiguration5") + (line ? ".line1.figure" : ".polygon1.figure");
        EXPECT_EQ(Json::parse(values.at(figureId))["figure"]["points"], shownPoints(c.keptPoints));
        EXPECT_EQ(area.apply(values), kSet + kType + "&cameraID=1" + kFixedStart
            + "&areaId=5&areaFlag=true&areaName=Area5&areaShapeType=" + std::to_string(c.shape)
            + "&alarmType=1&warningValue=48.000000&alarmValue=50.000000&alarmMaxValue=60.000000"
            "&timeDuration=1&emissivity=0.950000&targetSpace=15.000000&reflectTempEnable=0"
            "&reflectTempValue=50.000000&ignoreObjectMode=1&alarmFlag=1&maskEnable=0&groupId=2"
            + sentPoints(c.keptPoints, line) + "&temperAlarmParamEnd=1");
    }
}

TEST(ThermalAlarmArea, SimulatedCameraAreaRoundTrip)
{
    ConfiguredPage<Area<1>> area;
    ASSERT_TRUE(area.read());
    Values values = area.update();
    EXPECT_EQ(values.at("AlarmConfiguration1.areaType"), "AlarmConfiguration1.areaType.polygon");
    EXPECT_EQ(area.apply(values), kSet + kType + "&cameraID=1" + kFixedStart
        + "&areaId=1&areaFlag=true&areaName=Area1&areaShapeType=4&alarmType=1"
        "&warningValue=48.000000&alarmValue=50.000000&alarmMaxValue=60.000000&timeDuration=1"
        "&emissivity=0.950000&targetSpace=15.000000&reflectTempEnable=0"
        "&reflectTempValue=50.000000&ignoreObjectMode=1&alarmFlag=1&maskEnable=0&groupId=2"
        "&QZPointCoordinateCount=4&QZPointCoordinateStart=1&PointX=10.000000&PointY=10.000000"
        "&QZPointCoordinateNext=2&PointX=60.000000&PointY=10.000000&QZPointCoordinateNext=3"
        "&PointX=60.000000&PointY=50.000000&QZPointCoordinateNext=4&PointX=10.000000"
        "&PointY=50.000000&QZPointCoordinateEnd=1&temperAlarmParamEnd=1");
}

TEST(ThermalAlarmArea, QueriesNameTheAreaAndARefusalHidesIt)
{
    ConfiguredPage<Area<7>> area;
    std::string err;
    EXPECT_EQ(area.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(area.page.postGetReqCommand(err), 0);
    EXPECT_EQ(takeAnsweredTargets(area.camera), (std::vector<std::string>{
        kGet + "thermalAbility&cameraID=1",
        kGet + kType + "&cameraID=1&measureID=0&areaID=7"}));

    area.camera.setAnswer(FakeCamera::kParamCgi, kType, "Error,return=-2");
    err = "earlier;";
    EXPECT_EQ(area.page.postGetReqCommand(err), -1);
    EXPECT_EQ(err, "earlier;GetAlarmConfigurationParam7:Error,return=-2");
    EXPECT_EQ(area.page.getDefaultModel(), "");
    area.camera.clearRequests();
    Values values;
    EXPECT_EQ(area.page.applyCurrentSetting(values, err), 0);
    EXPECT_EQ(area.page.postGetReqCommand(err), 0);
    EXPECT_TRUE(area.update().empty());
    EXPECT_TRUE(area.camera.requests().empty());
}

TEST(ThermalAlarmArea, RefusedSetIsAppended)
{
    ConfiguredPage<Area<0>> area;
    ASSERT_TRUE(area.read());
    area.camera.refuseSet(FakeCamera::kParamCgi, kType, "Error,return=-1");
    Values values;
    std::string err = "earlier;";
    EXPECT_EQ(area.page.applyCurrentSetting(values, err), -1);
    EXPECT_EQ(err, "earlier;SetPerimeterParam:Error,return=-1");
}

} // namespace
} // namespace test::thermal_pages
