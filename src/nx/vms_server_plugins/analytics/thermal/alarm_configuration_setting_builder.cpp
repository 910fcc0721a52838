/*
 * Builds the settings page of one temperature alarm area and carries its values between the camera
 * and the host. The table declares the fields and their layout, the page description holds the
 * texts and query of the area, and FieldTablePage works from both. The line or polygon is handled
 * beside that table: recordFault checks an answer without storing it, readParamAnswer takes its
 * points, giveHostValues shows them, takeHostFigures takes what the user drew, and pointList
 * writes them into the set command. The area type decides throughout which of the two figures
 * counts.
 */
#include "alarm_configuration_setting_builder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>

#include "thermal_figures.h"

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

// The area type numbers exchanged with the camera. shape() gives 0 for a field that does not read,
// so 0 must not become the number of a shape.
constexpr int kPointShape = 1;
constexpr int kLineShape = 2;
constexpr int kRectangleShape = 3;
constexpr int kPolygonShape = 4;
/** Figure slots an area reads and writes: one line, one polygon. */
constexpr int kFigureSlots = 1;
/** Coordinates the camera takes are below 100. */
constexpr float kCoordinateLimit = 100.0F;
// Stands in for a coordinate that reaches the limit. It is kept as a double: the nearest float
// would print as 99.989998 with six decimals.
constexpr double kHighestCoordinate = 99.99;

// Digits with an optional fraction: "48" and "0.95" pass, while "-5", ".5", "5." and an empty text
// do not.
const Validation kNumberCheck{
    R"(^[0-9]+(\.[0-9]+)?$)", "Only numbers or decimal values can be entered"};
// One to ten inclusive, decimals allowed: "1.000000", "9.5" and "10.0" pass, "0.5", "10.5" and
// "11" do not.
const Validation kSecondsCheck{
    R"(^(10(\.0+)?|[1-9](\.[0-9]+)?)$)", "Only numbers or decimal values can be entered"};

const std::string kRegionDescription = "Need to set point region, please go to web settings. "
    "There must be a region in order for other configurations to be successfully set to the "
    "device.";

// Three lists have to agree here: rows defines the fields, layout places them on the page and
// setCommand names them by suffix. The last is not derived from the rows, so a new row needs its
// own entry there.
FieldTable table(int areaId)
{
    const bool rectangleArea = areaId == 0;

    FieldRow areaType = comboRow(kAreaTypeIntelligentSetting, "Area Type",
        rectangleArea ? ".rectangle" : ".point",
        {{".point", "Point", kPointShape, !rectangleArea},
            {".line", "Line", kLineShape, !rectangleArea},
            {".polygon", "Polygon", kPolygonShape, !rectangleArea},
            {".rectangle", "Rectangle", kRectangleShape, rectangleArea}},
        kAreaShapeType).withFallback(".polygon");
    if (!rectangleArea)
        areaType.describedAs(kRegionDescription);

    std::vector<Choice> groups = {{".None", "None", 0}};
    for (int group = 1; group <= 6; ++group)
    {
        // Suffix, caption and number go together: group 3 is ".3", "3" and 3, while "None" holds
        // 0.
        groups.emplace_back(
            "." + std::to_string(group), std::to_string(group), group, !rectangleArea);
    }

    FieldTable table;
    table.rows = {
        areaType,
        checkBoxRow(".enable", "Enable", kAreaFlag),
        textRow(kNameSetting, "Name", FieldType::text, "Area" + std::to_string(areaId), kAreaName),
        comboRow(kAlarmTypeIntelligentSetting, "Alarm Type", ".temperatureDifference",
            {{".temperatureDifference", "Temperature Difference Alarm", 0},
                {".threshold", "Threshold Alarm", 1},
                {".temperatureSection", "Section Alarm", 2},
                {".temperatureRise", "Temperature Rise Alarm", 3}},
            kAlarmType).withFallback(".temperatureRise"),
        textRow(kWarningValueSetting, "Warning Value", FieldType::decimal, "48", kWarningValue)
            .describedAs("When the Alarm type is Section Alarm, this value setting does not take "
                "effect")
            .validatedBy(kNumberCheck),
        textRow(kAlarmValueSetting, "Alarm Value", FieldType::decimal, "50", kAlarmValue)
            .validatedBy(kNumberCheck),
        textRow(kMaximumAlarmValueSetting, "Maximum Alarm Value", FieldType::decimal,
            "60.000000", kAlarmMaxValue)
            .describedAs("This parameter setting can only take effect when the alarm type is "
                "temperature section alarm")
            .validatedBy(kNumberCheck),
        textRow(kDurationSetting, "Duration(1-10s)", FieldType::integer, "1.000000", kTimeDuration)
            .describedAs("This parameter setting can only take effect when the alarm type is "
                "temperature rise alarm")
            .validatedBy(kSecondsCheck),
        textRow(kEmissionRateSetting, "Emission Rate", FieldType::decimal, "0.950000", kEmissivity)
            .validatedBy(kNumberCheck),
        textRow(kDistanceSetting, "Distance(m)", FieldType::decimal, "15", kTargetSpace)
            .validatedBy(kNumberCheck),
        checkBoxRow(kReflectionTemperatureOnSetting, "Reflection Temperature On",
            kReflectTempEnable).withHostDigits().sentAs(CameraFlag::digits),
        textRow(kReflectionTemperatureSetting, "Reflection Temperature", FieldType::decimal, "50",
            kReflectTempValue).validatedBy(kNumberCheck),
        comboRow(kLimitTypeIntelligentSetting, "Ignore Object", ".close",
            {{".close", "None", 0}, {".person", "Person", 1}, {".car", "Car", 2},
                {".personcar", "Person or Car", 3}},
            kIgnoreObjectMode),
        checkBoxRow(kAlarmEnableSetting, "Alarm", kAlarmFlag)
            .withHostDigits().sentAs(CameraFlag::digits),
        checkBoxRow(kMaskingEnableSetting, "Masking", kMaskEnable)
            .withHostDigits().sentAs(CameraFlag::digits),
        comboRow(kGroupIDIntelligentSetting, "Group ID", ".None", groups, kGroupId).asNumbered(),
    };

    const auto& r = table.rows;
    if (rectangleArea)
    {
        // rowNodes is given the first and last key of a run, so the order of the rows above
        // matters: the switch stays next to the name, and the run from alarm type to group ID
        // stays unbroken.
        table.layout = rowNodes(r, ".enable", kNameSetting);
        table.layout.push_back(rowNode(kAreaTypeIntelligentSetting));
    }
    else
    {
        table.layout = {rowNode(kAreaTypeIntelligentSetting), figuresNode()};
        // Held in a variable because insert needs begin and end of the same vector; two calls of
        // rowNodes would give iterators into two different temporaries.
        const auto switchAndName = rowNodes(r, ".enable", kNameSetting);
        table.layout.insert(table.layout.end(), switchAndName.begin(), switchAndName.end());
    }
    const auto rest = rowNodes(r, kAlarmTypeIntelligentSetting, kGroupIDIntelligentSetting);
    table.layout.insert(table.layout.end(), rest.begin(), rest.end());
    // The group takes in the finished list before the assignment replaces it, which leaves a
    // single node in the layout. Anything meant to appear inside the group has to be added before
    // this step.
    table.layout = {groupNode("Alarm Configuration " + std::to_string(areaId), table.layout)};

    // The suffixes have an order of their own: the switch and the name come before the area type,
    // which is the first of the rows.
    for (const char* suffix: {".enable", ".Name", ".areaType", ".alarmType", ".WarningValue",
        ".AlarmValue", ".MaximumAlarmValue", ".Duration", ".EmissionRate", ".Distance",
        ".ReflectionTemperatureOn", ".ReflectionTemperature", ".limitType", ".AlarmEnable",
        ".MaskingEnable", ".groupIDSetting"})
    {
        table.setCommand.emplace_back(suffix);
    }
    return table;
}

PageDescription page(int areaId)
{
    PageDescription page;
    page.className = "alarmConfigurationSettingsBuilder";
    page.logPrefix = logPrefixOf(__FILE__);
    page.key = alarmConfigurationKey + std::to_string(areaId);
    page.caption = "Alarm Configuration " + std::to_string(areaId);
    page.paramType = "temperAlarmParam";
    page.paramLabel = "GetAlarmConfigurationParam" + std::to_string(areaId) + ":";
    page.setLabel = "SetPerimeterParam:";
    // Asks for one area alone, so area 7 sends areaID=7; recordFault still compares the id that
    // comes back.
    page.paramQueryExtra = "&measureID=0&areaID=" + std::to_string(areaId);
    return page;
}

/** The figure's point list as the camera answers it; a line holds two points, a polygon eight. */
const BlockGrammar& pointListGrammar(int shape)
{
    // Both grammars are built on the first call and live until the program ends, so the returned
    // reference stays valid.
    static const BlockGrammar line{kQZPointCoordinateCount,
        {kQZPointCoordinateStart, kQZPointCoordinateNext}, {kQZPointCoordinateEnd},
        {kPointX2, kPointY2}, {}, kMaxLinePointCount};
    static const BlockGrammar polygon{kQZPointCoordinateCount,
        {kQZPointCoordinateStart, kQZPointCoordinateNext}, {kQZPointCoordinateEnd},
        {kPointX2, kPointY2}, {}, kMaxRegionPointCount};
    // Any shape but the line gets the polygon grammar, also point, rectangle and 0, so a point
    // list in such an area's answer is held to the polygon's limit.
    return shape == kLineShape ? line : polygon;
}

// Appends one point as an x and y pair, limiting each axis on its own: a point at (100, 42.5) that
// withinCameraRange leaves unchanged goes out as 99.99 and 42.5.
void appendPoint(std::string& query, const float (&point)[2])
{
    for (int axis = 0; axis < 2; ++axis)
    {
        query += axis == 0 ? "&PointX=" : "&PointY=";
        const float value = withinCameraRange(point[axis], kCoordinateLimit);
        query += fixedSixDecimals(value >= kCoordinateLimit ? kHighestCoordinate : value);
    }
}

} // namespace

// The base is built before the members, so both helpers get areaId itself; mConfigSerialNumber has
// no value yet at that moment.
alarmConfigurationSettingsBuilder::alarmConfigurationSettingsBuilder(int areaId):
    FieldTablePage(page(areaId), table(areaId)),
    mConfigSerialNumber(areaId)
{
}

std::string alarmConfigurationSettingsBuilder::figureItems() const
{
    // The area has one line and one polygon: a slot beyond the first would lose what is
    // drawn in it. The camera may still offer none.
    const int slots = std::clamp(maxRegionNum, 0, kFigureSlots);
    const std::string description = R"(, "description": )" + jsonText(kRegionDescription);
    // The "#" in the ids holds the place of the slot number. giveHostValues and takeHostFigures
    // build the same ids with "1" there, so a change to an id has to be made in all three methods.
    return figureRepeater(slots, "Line #", "LineFigure",
            settingId(kLineIntelligentSetting) + "#" + kFigureSetting,
            description + R"(, "minPoints": 2, "maxPoints": 2, "allowedDirections": "any")")
        + ",\n"
        + figureRepeater(slots, "Polygon #", "PolygonFigure",
            settingId(kPolygonIntelligentSetting) + "#" + kFigureSetting,
            description + R"(, "minPoints": 3, "maxPoints": 8)");
}

void alarmConfigurationSettingsBuilder::readAbilityLine(
    const std::string& key, std::string_view text)
{
    if (key == kMaxRegionNum)
        readLeadingInt(text, maxRegionNum);
}

int alarmConfigurationSettingsBuilder::shape() const
{
    // A shape the camera wrote in a form that does not read is none the page can draw.
    const FieldValue& areaShape = value(kAreaTypeIntelligentSetting);
    // The 0 matches neither line nor polygon, so the methods that ask for the shape then leave
    // both figures alone.
    return areaShape.cameraText.empty() ? areaShape.number : 0;
}

int alarmConfigurationSettingsBuilder::shapeIn(const CameraAnswer& answer) const
{
    // An answer being checked is not stored yet, so the held shape may be an outdated one: if the
    // area was a polygon and the answer says 2, its points must be judged as a line.
    const std::string* text = answer.value(kAreaShapeType);
    if (!text)
        return shape();
    int answered = 0;
    return readLeadingInt(*text, answered) ? answered : 0;
}

std::string alarmConfigurationSettingsBuilder::recordFault(const CameraAnswer& answer) const
{
    // The camera may answer for another area, or for none: only an answer for this one is
    // read.
    int answeredId = -1;
    for (const AnswerLine& line: answer.lines())
    {
        if (line.key != kAreaId)
            continue;
        // No area has the id -1, so an id that does not read is refused in the same way as a
        // missing one.
        if (!readLeadingInt(line.value, answeredId))
            answeredId = -1;
        break;
    }
    if (answeredId != mConfigSerialNumber)
    {
        PLUGIN_LOG_WITH_PREFIX(m_page.logPrefix) << "areaId= " << answeredId
            << "not equle mConfigSerialNumber=: " << mConfigSerialNumber << " skip parse";
        return "the answer is not this area's";
    }
    const CountedBlock points = readCountedBlock(answer, pointListGrammar(shapeIn(answer)));
    if (points.broken())
        return "its points do not add up: " + points.fault;
    // A scratch copy that is thrown away: the conversion is tried here just to learn whether it
    // works, leaving the held figure untouched. It has room for the largest list either grammar
    // allows.
    float read[kMaxRegionPointCount][2];
    if (points.described() && !takeAnsweredPoints(points.entries, kPointX2, kPointY2, read))
        return "a point of it is not a number";
    return FieldTablePage::recordFault(answer);
}

void alarmConfigurationSettingsBuilder::readParamAnswer(const CameraAnswer& answer)
{
    // Must come first: shape() below reads the area type that the base takes from this same
    // answer.
    FieldTablePage::readParamAnswer(answer);
    // A figure is the camera's only with all its points; a line has two. An area whose
    // answer gives none keeps the figure it held.
    const CountedBlock points = readCountedBlock(answer, pointListGrammar(shape()));
    const int count = (int) points.entries.size();
    // The count is tested before the conversion, so a list of the wrong length never writes into
    // the held line. The known flag is set last, once the points are really there.
    if (shape() == kLineShape && count == kMaxLinePointCount
        && takeAnsweredPoints(points.entries, kPointX2, kPointY2, m_line.points))
    {
        m_line.pointCount = kMaxLinePointCount;
        m_lineKnown = true;
    }
    else if (shape() == kPolygonShape && count > 0
        && takeAnsweredPoints(points.entries, kPointX2, kPointY2, m_region.points))
    {
        m_region.pointCount = count;
        m_regionKnown = true;
    }
}

// Fills in both figure settings for a line or polygon area, the unused one with an empty figure,
// so that a drawing from an earlier shape does not stay on the page. Other shapes add no figure
// values.
void alarmConfigurationSettingsBuilder::giveHostValues(SettingValues& values) const
{
    FieldTablePage::giveHostValues(values);
    const std::string label = alarmConfigurationKey + "#1#";
    const std::string lineId = settingId(kLineIntelligentSetting) + "1" + kFigureSetting;
    const std::string polygonId = settingId(kPolygonIntelligentSetting) + "1" + kFigureSetting;
    const std::string empty = figureValue(nullptr, 0, {}, false, {}, false);
    if (shape() == kLineShape)
    {
        values[lineId] = figureValue(m_line.points, m_line.pointCount, m_line.color,
            m_line.showOnCamera, label, /*isLine*/ true);
        values[polygonId] = empty;
    }
    else if (shape() == kPolygonShape)
    {
        values[lineId] = empty;
        values[polygonId] = figureValue(m_region.points, m_region.pointCount, m_region.color,
            m_region.showOnCamera, label, /*isLine*/ false);
    }
}

// Returns -1 with err filled by the parser when the text does not parse, 0 when no figure was
// taken, and otherwise the number of points now held.
int alarmConfigurationSettingsBuilder::takeHostFigures(
    const SettingValues& values, std::string& err)
{
    // Only lines and polygons have a figure: point and rectangle areas are written as they are.
    if (shape() != kLineShape && shape() != kPolygonShape)
        return 0;
    const std::string id = settingId(shape() == kLineShape
        ? kLineIntelligentSetting : kPolygonIntelligentSetting) + "1" + kFigureSetting;
    // Not sent, or sent back as shown: the figure stays as the camera holds it.
    const std::string* text = changedHostValue(values, id);
    if (!text)
        return 0;

    Json valueJson;
    if (!parseFigureValue(*text, valueJson, err))
        return -1;
    const Json& figure = valueJson[kFigureJsonSetting];
    // A null figure does not erase anything: the held points and the known flag stay as they were.
    if (figure.is_null())
        return 0;
    if (shape() == kLineShape)
    {
        const Json::array& points = figure[kPointsJsonSetting].array_items();
        // A line with any other number of points is passed over without an error, and the held one
        // stays.
        if (points.size() != (size_t) kMaxLinePointCount)
            return 0;
        m_line.pointCount = kMaxLinePointCount;
        figurePointsInCameraUnits(points, m_line.points);
        m_line.color = figure[kColorJsonSetting].string_value();
        const std::string& direction = figure[kDirectionJsonSetting].string_value();
        // "left" becomes 1 and "right" 2; any other text, an empty one included, counts as 0.
        m_line.direction = direction == "left" ? 1 : direction == "right" ? 2 : 0;
        m_line.showOnCamera = valueJson[kShowOnCameraJsonSetting].bool_value();
        m_lineKnown = true;
        return m_line.pointCount;
    }
    // The flag below is set after this succeeds, because pointList sends the polygon as soon as it
    // is marked as known.
    if (!takePolygonFigure(figure, m_region))
        return 0;
    m_region.showOnCamera = valueJson[kShowOnCameraJsonSetting].bool_value();
    m_regionKnown = true;
    return m_region.pointCount;
}

std::string alarmConfigurationSettingsBuilder::setQueryParams() const
{
    // The fields and points belong to the one area that the start and end parameters enclose, so
    // additions to the area go before the closing one.
    return "&measureID=0&temperAlarmParamCount=1&temperAlarmParamStart=1&areaId="
        + std::to_string(mConfigSerialNumber) + tableQueryParams() + pointList()
        + "&temperAlarmParamEnd=1";
}

std::string alarmConfigurationSettingsBuilder::pointList() const
{
    // A figure neither reported by the camera nor drawn by the user is not sent: its points
    // would be the page's starting ones.
    std::string query;
    if (shape() == kLineShape && m_lineKnown)
    {
        appendQueryParam(query, kQZPointCoordinateCount, m_line.pointCount);
        appendQueryParam(query, kQZPointCoordinateStart, 1);
        appendPoint(query, m_line.points[0]);
        appendQueryParam(query, kQZPointCoordinateNext, 2);
        appendPoint(query, m_line.points[1]);
        appendQueryParam(query, kQZPointCoordinateEnd, 2);
    }
    else if (shape() == kPolygonShape && m_regionKnown)
    {
        // Keeps the loop within the eight points of the array, and the announced count equal to
        // the number of points written.
        const int count = std::clamp(m_region.pointCount, 0, kMaxRegionPointCount);
        appendQueryParam(query, kQZPointCoordinateCount, count);
        appendQueryParam(query, kQZPointCoordinateStart, 1);
        for (int i = 0; i < count; ++i)
        {
            // The first point follows the start parameter, so the next ones are numbered from 2:
            // at i = 1 the value is 2, and a polygon of four points ends with 4.
            if (i > 0)
                appendQueryParam(query, kQZPointCoordinateNext, i + 1);
            appendPoint(query, m_region.points[i]);
        }
        appendQueryParam(query, kQZPointCoordinateEnd, 1);
    }
    return query;
}

} // namespace nx::vms_server_plugins::analytics::thermal
