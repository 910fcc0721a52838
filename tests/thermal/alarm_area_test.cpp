// The temperature alarm areas: area 0 and area 7 as sections, the reading of the camera's
// "temperAlarmParam" answer (area filter, points), the host values both ways and the set
// command of lines, polygons, point areas and area 0.

#include <string>
#include <vector>

#include "thermal_pages_test_support.h"

namespace test::thermal_pages {
namespace {

// Names the parameter in the get and set commands and keys the answers and refusals given to the
// fake camera, so both sides of a test stay on the same parameter.
const std::string kType = "temperAlarmParam";
const std::string kRegion = "Need to set point region, please go to web settings. There must "
    "be a region in order for other configurations to be successfully set to the device.";
// Digits with an optional fraction: "48" and "60.000000" match, while a sign, "5." and ".5" do
// not.
const std::string kNumber = R"(^[0-9]+(\.[0-9]+)?$)";
const std::string kNumberMessage = "Only numbers or decimal values can be entered";

// Adds the numeric pattern and its message to a text field. The default stays text, so "50" and
// "60.000000" are compared exactly as the section spells them.
Json numberField(const std::string& caption, const std::string& name, const std::string& value)
{
    return validated(textField(caption, name, value), kNumber, kNumberMessage);
}

/** Items 6 to 17 of an area's group, shared by every area. */
Json commonItems(const std::string& k)
{
    // The order counts, since the sections are compared item by item. Duration has a pattern of
    // its own: 1 to 9 with an optional fraction, or 10 with nothing but zeros after the point, so
    // "9.5" passes while "0.5" and "10.5" do not.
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

// A repeater whose template is a group box around one figure. The "#" in the caption and id stands
// for the item's number: the template's ".line#.figure" is the value ".line1.figure" in the tests
// below.
Json repeater(int count, const std::string& caption, const std::string& type,
    const std::string& id, Json figureMembers)
{
    Json figure = {{"type", type}, {"name", id}};
    // The members that differ between figures, such as the point limits, are merged over the
    // shared type and name; a key present in both would take the value from figureMembers.
    figure.update(figureMembers);
    // The figure's id is used twice, as the item's name and in filledCheckItems, and the two have
    // to stay equal.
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
    // Areas with figures start with the area type and the two repeaters, before the enable box and
    // the name. Area 0 has another order, so only the twelve items of commonItems() are shared.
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
    // Checked before the loop, which would otherwise index past the end of a shorter list.
    ASSERT_EQ(actual["items"][0]["items"].size(), items.size());
    // Comparing item by item first makes a failure point at the one item that differs; the
    // comparison of the whole section afterwards also covers the ids and captions around the
    // items.
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual["items"][0]["items"][i], items[i]);
    }
    EXPECT_EQ(actual, expected);
}

TEST(ThermalAlarmArea, AreaZeroIsTheRectangleAreaWithoutFigures)
{
    // No camera is involved here: the section comes from the bare area, before any reading.
    const Area<0> area;
    const std::string k = "AlarmConfiguration0";
    Json items = Json::array({
        checkBox("Enable", k + ".enable"),
        textField("Name", k + ".Name", "Area0"),
        comboBox("Area Type", k + ".areaType", ".rectangle", {{".rectangle", "Rectangle"}}),
    });
    for (const auto& item: commonItems(k))
        items.push_back(item);
    // Area 0 offers no group but None, where area 7 offers the numbers 1 to 6 as well.
    items.push_back(comboBox("Group ID", k + ".groupIDSetting", ".None", {{".None", "None"}}));
    EXPECT_EQ(sectionOf(area.getDefaultModel()), section("thermal.AlarmConfiguration0",
        "Alarm Configuration 0", Json::array({groupBox("Alarm Configuration 0", items)})));
}

// Stands between the camera id and the area id of each set command. It opens a list of one record,
// which the "&temperAlarmParamEnd=1" at the end of each expected command closes.
const std::string kFixedStart = "&measureID=0&temperAlarmParamCount=1&temperAlarmParamStart=1";

/** Host values of an area over what the camera holds for it, and the set command they give. */
struct SetCase
{
    const char* name;
    // Keys are suffixes such as ".Name", and checkSetCases() puts the area's prefix before them.
    // The values are passed on untouched, so a combo box value has to be the full item id, area
    // number included.
    Values values;
    std::string expected; //< After the path prefix; empty: no set command.
    int result = 0;
};

// Applies each case to a page that has just read its area from the simulated camera, then compares
// the request the camera got with the full expected command. A case without an expected command
// must leave the camera without any request.
template<int Id>
void checkSetCases(const std::vector<SetCase>& cases)
{
    const std::string k = "AlarmConfiguration" + std::to_string(Id);
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId="
        + std::to_string(Id);
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A new page and camera for each case: a page keeps what it last wrote, so a shared one
        // would carry points and values from one case into the next.
        ConfiguredPage<Area<Id>> area;
        // The reading comes first because fields the host does not send are filled from it.
        ASSERT_TRUE(area.read());
        Values values;
        for (const auto& [suffix, value]: c.values)
            values[k + suffix] = value;
        std::string err;
        EXPECT_EQ(area.page.applyCurrentSetting(values, err), c.result) << err;
        // Taken right after the apply, so the list holds what this one call sent.
        const auto targets = takeAnsweredTargets(area.camera);
        if (c.expected.empty())
        {
            EXPECT_TRUE(targets.empty());
        }
        else
        {
            // Stops the case here when the count is wrong, since the next line reads the first
            // target.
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

// What the values of threshold() become in a command, with "%1" in place of the shape code. The
// maximum of 60 is not among those values and comes from the camera's record, and the duration of
// 7.5 is cut to 7.
const std::string kThresholdValues = "&areaFlag=true&areaName=Gate&areaShapeType=%1"
    "&alarmType=1&warningValue=40.000000&alarmValue=45.500000&alarmMaxValue=60.000000"
    "&timeDuration=7&emissivity=0.950000&targetSpace=15.000000&reflectTempEnable=1"
    "&reflectTempValue=21.000000&ignoreObjectMode=3&alarmFlag=1&maskEnable=0&groupId=4";

std::string thresholdValues(int shape)
{
    std::string text = kThresholdValues;
    // Replaces the two characters of the single "%1" in a copy of the pattern: shape 2 gives
    // "&areaShapeType=2". The pattern must keep its placeholder, because find() would otherwise
    // return npos and replace() would throw.
    text.replace(text.find("%1"), 2, std::to_string(shape));
    return text;
}

Values threshold(const std::string& areaType)
{
    // The item ids name area 3, so this set serves checkSetCases<3>() only. It holds no maximum
    // alarm value and no figure: the first shows that the camera's value is kept, the second is
    // added by with() where a case needs it.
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
    // Adds the key or overwrites it in the by-value copy, so the cases can use it both for a
    // figure that threshold() lacks and for another ".Name".
    values[key] = value;
    return values;
}

// Shape codes in the expected commands are 1 for a point, 2 for a line, 3 for a rectangle and 4
// for a polygon. A point list closes with QZPointCoordinateEnd=2 for a line and 1 for a polygon.
TEST(ThermalAlarmArea, SetCommands)
{
    // Host points are fractions of the picture and the camera's are percentages: 0.25 is sent as
    // 25.000000 and 0.8 as 80.000000. The far edge is the exception, 1.0 being sent as 99.990000.
    // Color, direction and label are not sent.
    const std::string line = R"({"figure": {"color": "#ff0000", "direction": "right",)"
        R"( "points": [[0.25, 0.5], [1.0, 0.8]]}, "label": "x", "showOnCamera": true})";
    // Three points, the fewest a polygon takes; they go out as (10, 10), (50, 10) and (30, 40).
    const std::string triangle = R"({"figure": {"color": "#ff0000",)"
        R"( "points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]}, "label": "x", "showOnCamera": true})";
    // Area 3 is odd, so the simulated camera holds a four-point polygon for it. That record
    // supplies whatever a case leaves out, down to the case that sends nothing at all.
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
    // A rectangle has no figure, so the command ends without a point list. Temperature rise goes
    // out as alarm type 3 and group None as 0, and the fields not given here, such as the 48, 50
    // and 60 degrees, are the camera's.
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
    // The area type is one the page accepts, so the figure alone makes the call fail.
    Values values = {{"AlarmConfiguration3.areaType", "AlarmConfiguration3.areaType.polygon"},
        {"AlarmConfiguration3.polygon1.figure", ""}};
    std::string err = "earlier;";
    EXPECT_EQ(area.page.applyCurrentSetting(values, err), -1);
    // rfind() with position 0 tests for a prefix: the text already in err has to stay in front.
    EXPECT_EQ(err.rfind("earlier;", 0), 0U);
    // Only the growth of err is checked; the wording of the page's message is left open.
    EXPECT_GT(err.size(), std::string("earlier;").size());
    // The area type is not written on its own either: one unreadable figure stops the whole
    // command.
    EXPECT_TRUE(takeAnsweredTargets(area.camera).empty());
    // The caller's map must come back with its two entries, none added by the lookups of missing
    // settings.
    EXPECT_EQ(values.size(), 2U);
}

TEST(ThermalAlarmArea, NinePointPolygonKeepsThePreviousOne)
{
    ConfiguredPage<Area<3>> area;
    ASSERT_TRUE(area.read());
    const std::string type = "AlarmConfiguration3.areaType.polygon";
    // Gives the page a three-point polygon to fall back on. The simulated camera began with four
    // points, so the count later tells which polygon was kept.
    area.apply({{"AlarmConfiguration3.areaType", type}, {"AlarmConfiguration3.polygon1.figure",
        R"({"figure": {"points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]}})"}});
    std::string nine = R"({"figure": {"points": [)";
    // Nine points, one more than the eight that the section allows for a polygon. The separator
    // goes before each point but the first, which keeps the text valid JSON, so the count is the
    // reason for refusing it.
    for (int i = 0; i < 9; ++i)
        nine += std::string(i ? ", " : "") + "[0.1, 0.2]";
    nine += "]}}";
    const std::string command = area.apply({{"AlarmConfiguration3.areaType", type},
        {"AlarmConfiguration3.polygon1.figure", nine}});
    // The count is 3, from the write just before, and not the camera's first 4. The closing "&"
    // keeps a longer number that begins with 3 from matching.
    EXPECT_NE(command.find("&QZPointCoordinateCount=3&"), std::string::npos) << command;
}

/** A camera answer for an area and the host values it gives. */
struct ReadCase
{
    const char* name;
    std::vector<std::string> lines;
    // The first character of a value chooses how it is compared: "{" means JSON, "." means an item
    // id that still needs the area's prefix, and other values are plain text.
    Values expected; //< Keys after "AlarmConfiguration5".
};

TEST(ThermalAlarmArea, CameraAnswerToHostValues)
{
    // How a figure without points looks to the host. A line area shows it for its polygon, and a
    // polygon area for its line.
    const std::string empty = R"({"figure": null, "label": "", "showOnCamera": false})";
    // Codes without an item fall back: alarm type 7 shows as temperature rise and ignore mode 9 as
    // none, while group 9 keeps its number. Percentages come back as fractions, so PointX=10 and
    // PointY=20 give [0.1, 0.2]. The order of PointX and PointY within a point, and of the count
    // and the points, does not matter.
    const std::vector<ReadCase> cases = {
        {"values and mappings",
            {"areaId=5", "areaFlag=1", "areaName=Boiler room", "areaShapeType=1",
                "alarmType=7", "warningValue=48", "alarmValue=50.5", "alarmMaxValue=60",
                "timeDuration=3", "emissivity=0.95", "targetSpace=15", "reflectTempEnable=true",
                "reflectTempValue=-2.5", "ignoreObjectMode=9", "alarmFlag=TRUE",
                "maskEnable=0", "groupId=9"},
            {{".enable", "true"}, {".Name", "Boiler room"}, {".areaType", ".areaType.point"},
                {".alarmType", ".alarmType.temperatureRise"}, {".WarningValue", "48"},
                {".AlarmValue", "50.5"}, {".MaximumAlarmValue", "60"}, {".Duration", "3"},
                {".EmissionRate", "0.95"}, {".Distance", "15"},
                {".ReflectionTemperatureOn", "1"}, {".ReflectionTemperature", "-2.5"},
                {".limitType", ".limitType.close"}, {".AlarmEnable", "1"},
                {".MaskingEnable", "0"}, {".groupIDSetting", ".groupIDSetting.9"}}},
        {"group none and rectangle", {"areaId=5", "groupId=0", "areaShapeType=3"},
            {{".groupIDSetting", ".groupIDSetting.None"}, {".areaType", ".areaType.rectangle"}}},
        // The camera's last word on a field is its value: one that is not a number is none.
        {"numbers that do not read are not taken",
            {"areaId=5", "alarmValue=50", "alarmValue=hot", "timeDuration=x", "areaFlag=1"},
            {{".AlarmValue", "0"}, {".Duration", "0"}}},
        {"polygon with its count after its points",
            {"areaId=5", "areaShapeType=4", "QZPointCoordinateStart=1", "PointX=10",
                "PointY=20", "QZPointCoordinateNext=2", "PointY=40", "PointX=30",
                "QZPointCoordinateNext=3", "PointX=50", "PointY=60", "QZPointCoordinateEnd=1",
                "QZPointCoordinateCount=3"},
            {{".polygon1.figure", R"({"figure": {"color": "#536dfe", "points": [[0.1, 0.2],)"
                R"( [0.3, 0.4], [0.5, 0.6]]}, "label": "AlarmConfiguration#1#",)"
                R"( "showOnCamera": false})"},
                {".line1.figure", empty}}},
        {"line of two points, one at the origin",
            {"areaId=5", "areaShapeType=2", "QZPointCoordinateCount=2",
                "QZPointCoordinateStart=1", "PointX=0", "PointY=0", "QZPointCoordinateNext=2",
                "PointX=50", "PointY=100", "QZPointCoordinateEnd=2"},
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
        // Only the listed keys are looked at, so a case can name the few values it is about.
        for (const auto& [suffix, value]: c.expected)
        {
            const std::string key = "AlarmConfiguration5" + suffix;
            // Ends the test when the key is missing, because at() below would throw; the key goes
            // into the message.
            ASSERT_EQ(values.count(key), 1U) << key;
            // Figures are compared as parsed JSON, so neither spacing nor the order of members
            // matters, and 0 equals 0.0.
            if (value.rfind("{", 0) == 0)
                EXPECT_EQ(Json::parse(values.at(key)), Json::parse(value)) << key;
            else if (value.rfind(".", 0) == 0)
                EXPECT_EQ(values.at(key), "AlarmConfiguration5" + value) << key;
            else
                EXPECT_EQ(values.at(key), value) << key;
        }
    }
}

// A reading needs the area's own id, as the first id in the answer, and at least one field of the
// area that reads. Points, measureID and the end mark do not count as fields.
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
        // The text put in beforehand shows that the page appends to err instead of replacing it.
        std::string err = "earlier;";
        EXPECT_EQ(area.page.postGetReqCommand(err), -1);
        EXPECT_EQ(err, "earlier;GetAlarmConfigurationParam5:" + body);
        // The page reports that it holds nothing and yet stays supported. That differs from the
        // camera's error answer in the last tests, after which the area is no longer offered.
        EXPECT_FALSE(area.page.holdsCameraValues());
        EXPECT_TRUE(area.page.isSupported());
        // Drops the failed get from the record, so that the check for no requests below sees only
        // what the apply does.
        area.camera.clearRequests();

        // As good as no answer: such an area is never written with what the page holds.
        Values values = {{"AlarmConfiguration5.enable", "true"}};
        err.clear();
        // Without a reading the page fails before it asks the camera for anything, even though the
        // host sent a valid value.
        EXPECT_EQ(area.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "Post Get Request Fail");
        EXPECT_TRUE(area.camera.requests().empty());

        // Its own record is read and written afterwards.
        area.camera.removeAnswer(FakeCamera::kParamCgi, kType);
        // The same page recovers: a failed reading does not block a later good one.
        ASSERT_TRUE(area.read());
        // A prefix check up to the shape code is enough to show that the area's own record went
        // out and nothing of the refused answer.
        EXPECT_EQ(area.apply(area.update()).rfind(kSet + kType + "&cameraID=1" + kFixedStart
            + "&areaId=5&areaFlag=true&areaName=Area5&areaShapeType=4&", 0), 0U);
    }
}

// A field the camera did not report is left out of the set command unless the user gives it a
// value, so a default on the page never reaches the camera as if it were a setting.
TEST(ThermalAlarmArea, OnlyWhatTheCameraReportedOrTheUserSetIsWritten)
{
    const std::string k = "AlarmConfiguration5";
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId=5";
    const std::string triangle = R"({"figure": {"color": "#ff0000",)"
        R"( "points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]}, "showOnCamera": true})";
    // The triangle above in percent, as in the set commands of area 3.
    const std::string trianglePoints = "&QZPointCoordinateCount=3&QZPointCoordinateStart=1"
        "&PointX=10.000000&PointY=10.000000&QZPointCoordinateNext=2"
        "&PointX=50.000000&PointY=10.000000&QZPointCoordinateNext=3"
        "&PointX=30.000000&PointY=40.000000&QZPointCoordinateEnd=1";
    struct Case
    {
        const char* name;
        std::vector<std::string> answer;
        // What the host sends after seeing the values: the changes laid over them, whether the
        // shown values are sent back at all, and the command that has to follow.
        HostReply reply;
    };
    // With only areaFlag and alarmValue reported, only those two go back. When the user adds a
    // name and a distance, they join at their usual places in the command and not at its end.
    // Blanks around a name are dropped and those inside it are kept and escaped.
    const Case cases[] = {
        {"a few fields", {"areaId=5", "areaFlag=1", "alarmValue=50.5"},
            {"sent back as shown", {}, true,
                prefix + "&areaFlag=true&alarmValue=50.500000&temperAlarmParamEnd=1"}},
        {"a few fields", {"areaId=5", "areaFlag=1", "alarmValue=50.5"},
            {"the user names the area and sets its distance",
                {{k + ".Name", "Kiln"}, {k + ".Distance", "12"}}, true,
                prefix + "&areaFlag=true&areaName=Kiln&alarmValue=50.500000"
                "&targetSpace=12.000000&temperAlarmParamEnd=1"}},
        // A name is the line's whole text: cut at a blank, it would go back cut.
        {"a name with blanks and signs", {"areaId=5", "areaName=  Boiler room&=#\xC3\xA9 \r"},
            {"sent back as shown", {}, true,
                prefix + "&areaName=Boiler%20room%26%3D%23%C3%A9&temperAlarmParamEnd=1"}},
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
        // Several cases share the same answer, so the reply's name is needed to tell them apart.
        SCOPED_TRACE(std::string(c.name) + ": " + c.reply.name);
        ConfiguredPage<Area<5>> area;
        ASSERT_TRUE(area.readAnswer(kType, answerOf(c.answer)));
        const Values shown = area.update();
        // A figure the camera did not report shows as none.
        for (const char* figure: {".line1.figure", ".polygon1.figure"})
        {
            // The key may be missing from the view altogether, which is accepted; at() is called
            // only when it is there.
            if (shown.count(k + figure))
            {
                EXPECT_TRUE(Json::parse(shown.at(k + figure))["figure"].is_null()) << figure;
            }
        }
        EXPECT_EQ(area.apply(c.reply.valuesAfter(shown)), c.reply.expected);
    }
}

TEST(ThermalAlarmArea, DecimalsAndSwitchesGoBackAsTheCameraWroteThem)
{
    const std::string k = "AlarmConfiguration5";
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId=5";
    const std::string answer = answerOf({"areaId=5", "areaFlag=on", "warningValue=23.2",
        "alarmValue=48.3", "alarmMaxValue=16777217", "alarmFlag=1.0", "maskEnable=TRUE"});
    // The flags "on" and "1.0" go back in the camera's own spelling while the user leaves them
    // alone, whereas "TRUE" for the mask goes back as 1. Once the user switches the area on,
    // areaFlag becomes "true".
    const HostReply cases[] = {
        {"sent back as shown", {}, true, prefix + "&areaFlag=on&warningValue=23.200000"
            "&alarmValue=48.300000&alarmMaxValue=16777217.000000&alarmFlag=1.0&maskEnable=1"
            "&temperAlarmParamEnd=1"},
        {"the user switches the area on and types a value",
            {{k + ".enable", "true"}, {k + ".AlarmValue", "48.35"}}, true,
            prefix + "&areaFlag=true&warningValue=23.200000&alarmValue=48.350000"
            "&alarmMaxValue=16777217.000000&alarmFlag=1.0&maskEnable=1&temperAlarmParamEnd=1"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<5>> area;
        ASSERT_TRUE(area.readAnswer(kType, answer));
        const Values shown = area.update();
        // "on" is not read as switched on, so the host sees the area as off although the camera's
        // word is kept for the write.
        EXPECT_EQ(shown.at(k + ".enable"), "false");
        // Shown as the camera wrote it, without the six decimals of the set command.
        EXPECT_EQ(shown.at(k + ".AlarmValue"), "48.3");
        EXPECT_EQ(shown.at(k + ".MaximumAlarmValue"), "16777217");
        EXPECT_EQ(area.apply(c.valuesAfter(shown)), c.expected);
    }
}

TEST(ThermalAlarmArea, CameraCodesWithoutAnItemGoBackAsTheCameraHoldsThem)
{
    // Codes 9, 7 and 5 for the shape, the alarm type and the ignored object match no item of the
    // combo boxes; the remaining fields are ordinary values.
    const std::string answer = answerOf({"areaId=5", "areaFlag=true", "areaName=Kiln",
        "areaShapeType=9", "alarmType=7", "warningValue=40", "alarmValue=45.5",
        "alarmMaxValue=60", "timeDuration=3", "emissivity=0.9", "targetSpace=12",
        "reflectTempEnable=1", "reflectTempValue=20", "ignoreObjectMode=5", "alarmFlag=1",
        "maskEnable=1", "groupId=3"});
    const std::string k = "AlarmConfiguration5";
    const std::string prefix = kSet + kType + "&cameraID=1" + kFixedStart + "&areaId=5"
        "&areaFlag=true&areaName=Kiln";
    // The fields between the alarm type and the ignored object, the same in all three replies,
    // because none of them touches these.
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
        // Falls back to the last item of the list here, while the ignored object below falls back
        // to its first, the one shown as "None".
        EXPECT_EQ(shown.at(k + ".alarmType"), k + ".alarmType.temperatureRise");
        EXPECT_EQ(shown.at(k + ".limitType"), k + ".limitType.close");
        EXPECT_EQ(area.apply(c.valuesAfter(shown)), c.expected);
    }
}

/** Area 5's record as the simulated camera holds it, up to its point list. */
std::string area5Fields(int shape)
{
    std::string text;
    // Walks the simulated record in its own order, changes the shape and leaves out the point list
    // and the end mark, so that a case can append a point list of its own.
    for (const auto& [key, value]: simulatedAlarmArea(5))
    {
        if (key == "areaShapeType")
            text += key + "=" + std::to_string(shape) + "\n";
        else if (key.find("Point") == std::string::npos && key != "temperAlarmParamEnd")
            text += key + "=" + value + "\n";
    }
    return text;
}

/** Points as the camera lists them, each its own coordinates; without the count. */
std::string pointLines(int count, int firstNumber = 1)
{
    std::string text = "QZPointCoordinateStart=1\n";
    for (int i = 0; i < count; ++i)
    {
        // The first point is opened by the Start line, so the Next lines begin with the second.
        // With firstNumber 1 they run 2, 3 and so on; with 0 the second point is numbered 1 and
        // repeats the first.
        if (i > 0)
            text += "QZPointCoordinateNext=" + std::to_string(i + firstNumber) + "\n";
        // Point i is (i + 1, i + 11), so the third is (3, 13). No two points are alike, which
        // makes a swapped, lost or doubled one visible in the command.
        text += "PointX=" + std::to_string(i + 1) + "\nPointY=" + std::to_string(i + 11) + "\n";
    }
    return text;
}

TEST(ThermalAlarmArea, PointListIsReadWholeOrNotAtAll)
{
    const std::string k = "AlarmConfiguration5";
    const std::string head = kSet + kType + "&cameraID=1" + kFixedStart
        + "&areaId=5&areaFlag=true&areaName=Area5&areaShapeType=";
    // The fields that area5Fields() copies from the simulated record, as the page writes them;
    // only the shape code before them changes.
    const std::string fields = "&alarmType=1&warningValue=48.000000&alarmValue=50.000000"
        "&alarmMaxValue=60.000000&timeDuration=1&emissivity=0.950000&targetSpace=15.000000"
        "&reflectTempEnable=0&reflectTempValue=50.000000&ignoreObjectMode=1&alarmFlag=1"
        "&maskEnable=0&groupId=2";
    struct Case
    {
        const char* name;
        std::string answer;
        std::string sent; //< Empty: no reading, nothing written.
    };
    // To be read, the number of points has to equal the reported count and fit the shape: two for
    // a line, at most eight for a polygon. The two good cases also show that the count may stand
    // before or after the points.
    const Case cases[] = {
        {"a polygon with its count after its points",
            area5Fields(4) + pointLines(3) + "QZPointCoordinateEnd=1\nQZPointCoordinateCount=3\n",
            head + "4" + fields + "&QZPointCoordinateCount=3&QZPointCoordinateStart=1"
            "&PointX=1.000000&PointY=11.000000&QZPointCoordinateNext=2&PointX=2.000000"
            "&PointY=12.000000&QZPointCoordinateNext=3&PointX=3.000000&PointY=13.000000"
            "&QZPointCoordinateEnd=1&temperAlarmParamEnd=1"},
        {"a line of two", area5Fields(2) + "QZPointCoordinateCount=2\n" + pointLines(2)
            + "QZPointCoordinateEnd=2\n",
            head + "2" + fields + "&QZPointCoordinateCount=2&QZPointCoordinateStart=1"
            "&PointX=1.000000&PointY=11.000000&QZPointCoordinateNext=2&PointX=2.000000"
            "&PointY=12.000000&QZPointCoordinateEnd=2&temperAlarmParamEnd=1"},
        {"a count of five with four points",
            area5Fields(4) + "QZPointCoordinateCount=5\n" + pointLines(4), ""},
        {"four points under a count of three",
            area5Fields(4) + "QZPointCoordinateCount=3\n" + pointLines(4), ""},
        {"a polygon of twelve points", area5Fields(4) + "QZPointCoordinateCount=12\n"
            + pointLines(12), ""},
        {"a line of three points", area5Fields(2) + "QZPointCoordinateCount=3\n"
            + pointLines(3), ""},
        {"points without a count", area5Fields(4) + pointLines(4), ""},
        {"a point given twice", area5Fields(4) + "QZPointCoordinateCount=2\n"
            + pointLines(2, 0), ""},
        // "60" lost its "0" and the rest of the answer on the wire.
        {"cut inside a point", area5Fields(4) + "QZPointCoordinateCount=4\n"
            "QZPointCoordinateStart=1\nPointX=10\nPointY=10\nQZPointCoordinateNext=2\nPointX=6",
            ""},
        {"a point that is not a number", area5Fields(4) + "QZPointCoordinateCount=1\n"
            "QZPointCoordinateStart=1\nPointX=ten\nPointY=10\n", ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ConfiguredPage<Area<5>> area;
        // A bad point list rejects the whole answer, although the name, the temperatures and the
        // other fields in front of it are readable. Keeping them would let a later write go out
        // with an incomplete shape.
        EXPECT_EQ(area.readAnswer(kType, c.answer), !c.sent.empty());
        EXPECT_EQ(area.page.holdsCameraValues(), !c.sent.empty());
        area.expectShownValuesWritten(c.sent);
    }
}

TEST(ThermalAlarmArea, SimulatedCameraAreaRoundTrip)
{
    ConfiguredPage<Area<1>> area;
    ASSERT_TRUE(area.read());
    Values values = area.update();
    EXPECT_EQ(values.at("AlarmConfiguration1.areaType"), "AlarmConfiguration1.areaType.polygon");
    // Unchanged values give back the camera's own record, with decimals written to six places and
    // the duration as a whole number. The full text is compared, so the order of the fields is
    // checked as well.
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
    // The ability query comes before the area's own query, and the list of targets below checks
    // that order.
    EXPECT_EQ(area.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(area.page.postGetReqCommand(err), 0);
    // The get spells its key "areaID" where the set command has "areaId".
    EXPECT_EQ(takeAnsweredTargets(area.camera), (std::vector<std::string>{
        kGet + "thermalAbility&cameraID=1",
        kGet + kType + "&cameraID=1&measureID=0&areaID=7"}));

    // An error answer from the camera, as opposed to a record that cannot be read.
    area.camera.setAnswer(FakeCamera::kParamCgi, kType, "Error,return=-2");
    err = "earlier;";
    EXPECT_EQ(area.page.postGetReqCommand(err), -1);
    EXPECT_EQ(err, "earlier;GetAlarmConfigurationParam7:Error,return=-2");
    // An empty model takes the area out of the host's settings.
    EXPECT_EQ(area.page.getDefaultModel(), "");
    // Clears the refused get, so the last check covers just the calls that follow.
    area.camera.clearRequests();
    Values values;
    // After the refusal both calls succeed without doing anything, so an area the camera lacks
    // does not make the whole page set fail. An area with an unreadable answer returns -1 instead.
    EXPECT_EQ(area.page.applyCurrentSetting(values, err), 0);
    EXPECT_EQ(area.page.postGetReqCommand(err), 0);
    EXPECT_TRUE(area.update().empty());
    EXPECT_TRUE(area.camera.requests().empty());
}

TEST(ThermalAlarmArea, RefusedSetIsAppended)
{
    ConfiguredPage<Area<0>> area;
    ASSERT_TRUE(area.read());
    // Only the set is refused and the reading has already succeeded, so the error can come from
    // nowhere but the write.
    area.camera.refuseSet(FakeCamera::kParamCgi, kType, "Error,return=-1");
    // No host values are needed, as the page then writes the area as the camera holds it.
    Values values;
    std::string err = "earlier;";
    EXPECT_EQ(area.page.applyCurrentSetting(values, err), -1);
    // The camera's answer follows the prefix word for word. Unlike the message of a failed get,
    // this one carries no area number.
    EXPECT_EQ(err, "earlier;SetPerimeterParam:Error,return=-1");
}

} // namespace
} // namespace test::thermal_pages
