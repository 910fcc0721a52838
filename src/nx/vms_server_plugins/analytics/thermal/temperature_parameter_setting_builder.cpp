/*
 * Describes the thermal camera's temperature measurement settings as a table of field rows that
 * the base page works from. rows() lists the fields, and table() cuts runs out of that list by
 * their first and last suffix, for the groups on the page and for the colour bands in the set
 * command, so the order of the rows carries meaning. The constructor hands the table and the
 * page's names to FieldTablePage. What the class adds itself is the temperature range text, pieced
 * together from two lines of a camera answer.
 */
#include "temperature_parameter_setting_builder.h"

#include <cctype>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

const Validation kDisplayOnlyCheck{R"(^[0-9]+(\.[0-9]+)?$)", "Can only display, cannot be set."};
// Unsigned, with digits required on both sides of a point: 36 and 36.5 match, while .5 and 36. do
// not.
const Validation kDecimalCheck{
    R"(^[0-9]+(\.[0-9]+)?$)", "Only numbers or decimal values can be entered."};
const Validation kPercentCheck{R"(^(100|[1-9]?[0-9])$)", "Only numbers values can be entered."};
// The branches are 1800 itself, 1000 to 1799, and 1 to 999 without leading zeros, so 0, 045 and
// 1801 match none of them.
const Validation kAlarmIntervalCheck{R"(^(1800|1[0-7][0-9]{2}|[1-9][0-9]{0,2})$)",
    "Only numbers values can be entered,Restricted to 1 to 1800 seconds"};
const Validation kAlarmDelayCheck{
    R"(^(10|[0-9])$)", "Only numbers values can be entered,Restricted to 1 to 10 seconds"};
const Validation kRangeTextCheck{"", "Can only display, cannot be set."};
// The branches are 180, 100 to 179, 5 to 9 and 10 to 99, so 4 and 181 match none. The row using
// this check also has startingAt(5), so a new lower bound has to be changed in both places.
const Validation kAntiBurnCheck{R"(^(180|1[0-7][0-9]|[5-9]|[1-9][0-9])$)",
    "Only numbers values can be entered,Restricted to 5 to 180 seconds."};
// One colour component in a byte's range: 250 to 255, 200 to 249, 100 to 199, then 0 to 99 without
// a leading zero.
const Validation kColorCheck{R"(^(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])$)",
    "Only numbers values can be entered,Restricted to 0 to 255."};

const std::string kCannotBeSet = "Can only display, cannot be set.";
// Tells the user of the condition that table() puts on the two dimming range rows; keep the text
// and that condition in step.
const std::string kManualOnly =
    "This parameter can only be correctly obtained and set when Dimming Mode is manual.";
const std::string kGreaterOnly = "This parameter can only be correctly obtained and set when "
    "Greater Prominent Enable is open.";
const std::string kSectionOnly = "This parameter can only be correctly obtained and set when "
    "Section Prominent Enable is open.";

// Used both as the code of the "Manual" choice in rows() and as the condition for sending the
// dimming range in table(), so the two cannot drift apart.
constexpr int kManualDimming = 2;

/** A colour band: its switch, its temperature(s) and its three colour components. */
void addBand(std::vector<FieldRow>& rows, const std::string& name, const std::string& camera,
    const std::vector<std::pair<std::string, std::string>>& temperatures,
    const std::string& description)
{
    // The switch has to be the band's first row and Color_B its last: table() picks up the whole
    // band as the run between these two, so a row pushed outside them would be missing from both
    // the group and the set command.
    rows.push_back(checkBoxRow("." + name + "Enable", "Enable", camera + "Enable"));
    for (const auto& [suffix, caption]: temperatures)
    {
        // The camera's name is the setting suffix with its first letter raised: "largeTemperature"
        // is shown under ".largeTemperature" and exchanged as "LargeTemperature". The cast is
        // needed because toupper is undefined for negative char values.
        std::string cameraKey = suffix;
        cameraKey[0] = (char) std::toupper((unsigned char) cameraKey[0]);
        rows.push_back(textRow("." + suffix, caption, FieldType::decimal, "0", cameraKey)
            .describedAs(description).validatedBy(kDecimalCheck));
    }
    for (const char* component: {"R", "G", "B"})
    {
        // For the band "large" and component "R" this gives the setting ".largeColor_R" and the
        // camera name "LargeColor_R".
        rows.push_back(textRow("." + name + "Color_" + component, std::string("Color_") + component,
            FieldType::integer, "0", camera + "Color_" + component)
            .describedAs(description).validatedBy(kColorCheck));
    }
}

// The fields in page order. A row put between ".enable" and ".autoMasking" lands in the main
// group, one between ".dimmingType" and ".tempRangeMax" in the advanced group. A row outside the
// runs named in table() has to be placed in the layout by hand, and a new row is sent only once it
// is added to the set command too.
std::vector<FieldRow> rows()
{
    // In a combo row the suffix before the choices is the one shown for a code without a choice.
    // The area temperature type, for example, lists codes 0, 2 and 5, so a camera code of 3 shows
    // as ".higTemp".
    std::vector<FieldRow> rows = {
        checkBoxRow(".enable", "Temperature Measurement", kIsOpenTemperatureMeasure),
        comboRow(".temperatureUnits", "Temperature Units", ".celsius",
            {{".celsius", "Celsius", 0}, {".fahrenheit", "Fahrenheit", 1}}, kTemperatureUnit),
        comboRow(".lengthUnits", "Length Units", ".meters",
            {{".meters", "Meters", 0}, {".feet", "Feet", 1}}, kLengthUnit)
            .describedAs("After switching units,please change the configuration item about "
                "distance in the relevant temperature measurement accordingly."),
        textRow(".cavityTemperature", "Cavity Temperature", FieldType::decimal, "50",
            kCavityTemoperature)
            .describedAs(kCannotBeSet).validatedBy(kDisplayOnlyCheck).readWhole(),
        textRow(".correctionCoefficient", "Correction Coefficient", FieldType::decimal, "0",
            kPhysicsinfo).validatedBy(kDecimalCheck),
        comboRow(".areaIdDisplayType", "Area ID Display Mode", ".areaID",
            {{".areaID", "Area ID", 0}, {".areaName", "Area Name", 1}}, kAreaIdDisplayMode),
        comboRow(".temperatureConsumeType", "Temperature Consume Mode", ".close",
            {{".close", "Close", 0}, {".jpegAndTemperature", "Jpeg+Temperature", 1},
                {".temperature", "Temperature", 2}},
            kTempConsumeMode),
        textRow(".transmissivity", "Transmissivity[0-100%]", FieldType::integer, "0",
            kTransmissivity).validatedBy(kPercentCheck),
        comboRow(".areaTempDisplayType", "Area Temperature Display Mode", ".lowLeft",
            {{".hiddenAreaAndTempDisplay", "Hidden Area and Temperature Display", 0},
                {".lowLeft", "Low Left", 1}, {".lowRight", "Low Right", 2},
                {".upperRight", "Upper Right", 3}, {".displayAreaOnly", "Display Area Only", 4},
                {".followArea", "Follow Area", 5}},
            kDisplayMode),
        checkBoxRow(".fontBorder", "Font Border", kOSDFontBorderEnable),
        comboRow(".fontSizeType", "Font Size", ".mid",
            {{".small", "Small", 1}, {".mid", "Mid", 2}, {".big", "Big", 3}}, kFontSizeMode),
        comboRow(".areaTempType", "Area Temperature Type", ".higTemp",
            {{".higTemp", "Highest Temperature", 0},
                {".higAndLowTemp", "Highest Temperature&Lowest Temperature", 2},
                {".higAndLowAndAverageTemp",
                    "Highest Temperature&Lowest Temperature&Average Temperature", 5}},
            kAreaFeatureTemprShowMode),
        comboRow(".measureType", "Measure Mode", ".general", {{".general", "General", 0}},
            kThermalMeasureMode),
        checkBoxRow(".displayAlarmArea", "Display Alarm Area", kIsDisplayAlarmArea),
        textRow(".areaAlarmInterval", "Area Alarm Interval(s)", FieldType::integer, "10",
            kThermalAlarmInterval).validatedBy(kAlarmIntervalCheck),
        textRow(".areaAlarmDelay", "Area Alarm Delay(s)", FieldType::integer, "0", kAlarmDelay)
            .validatedBy(kAlarmDelayCheck),
        // Built from the "TemperatureMin" and "TemperatureMax" lines, never sent.
        textRow(".temperatureRange", "Temperature Range", FieldType::text, "0", "")
            .describedAs(kCannotBeSet).validatedBy(kRangeTextCheck),
        comboRow(".maptoOpticalType", "Temperature Measurement Information Mapping Visible Light",
            ".close", {{".close", "Close", 0}, {".on", "On", 1}}, kMaptoOpticalMode),
        checkBoxRow(".preventOverheatMode", "Prevent Overheating", kPreventOverheatMode)
            .sentAs(CameraFlag::twoWhenOn),
        textRow(".autoMasking", "Anti Burn Protection Time(s)", FieldType::integer, "60",
            kAutoMasking).validatedBy(kAntiBurnCheck).startingAt(5),
        comboRow(".dimmingType", "Dimming Mode", ".auto",
            {{".auto", "Auto", 1}, {".manual", "Manual", kManualDimming}}, kDrcMode),
        textRow(".tempRangeMin", "Temperature Range Min", FieldType::decimal, "0",
            kDrcModeTemperatureMin).describedAs(kManualOnly).validatedBy(kDecimalCheck),
        textRow(".tempRangeMax", "Temperature Range Max", FieldType::decimal, "0",
            kDrcModeTemperatureMax).describedAs(kManualOnly).validatedBy(kDecimalCheck),
    };
    // The bands follow the dimming rows, each as an unbroken run. "range" has two temperatures and
    // so six rows, the other two bands five.
    addBand(rows, "large", "Large", {{"largeTemperature", "Temperature"}}, kGreaterOnly);
    addBand(rows, "range", "Range",
        {{"rangeMinTemperature", "Minimum Temperature"},
            {"rangeMaxTemperature", "Maximum Temperature"}},
        kSectionOnly);
    addBand(rows, "small", "Small", {{"smallTemperature", "Temperature"}}, "");
    rows.push_back(comboRow(".rawUploadInterval", "Raw Data Upload Interval(F/S)", ".1",
        {{".1", "1", 1}, {".2", "2", 2}, {".3", "3", 3}, {".4", "4", 4}, {".5", "5", 5}},
        kRawUploadInterval).asNumbered());
    return rows;
}

FieldTable table()
{
    FieldTable table;
    table.rows = rows();
    const auto& r = table.rows;

    // The advanced group is put together first because it is moved into the main group as that
    // group's last item.
    std::vector<ModelNode> advanced = rowNodes(r, ".dimmingType", ".tempRangeMax");
    advanced.push_back(groupNode("Greater Prominent",
        rowNodes(r, ".largeEnable", ".largeColor_B")));
    advanced.push_back(groupNode("Section Prominent",
        rowNodes(r, ".rangeEnable", ".rangeColor_B")));
    advanced.push_back(groupNode("Less Prominent", rowNodes(r, ".smallEnable", ".smallColor_B")));
    advanced.push_back(rowNode(".rawUploadInterval"));

    // Covers the rows up to the anti burn time, including the display-only ones: cavity
    // temperature, measure mode and temperature range are in the layout but have no entry in the
    // set command.
    std::vector<ModelNode> main = rowNodes(r, ".enable", ".autoMasking");
    main.push_back(groupNode("Advanced", std::move(advanced)));
    table.layout = {groupNode("Temperature Parameter", std::move(main))};

    // The camera's order; a band's values go only while the band is on, the dimming range
    // only in manual dimming.
    table.setCommand = {{".enable"}, {".temperatureUnits"}, {".lengthUnits"},
        {".correctionCoefficient"}, {".areaIdDisplayType"}, {".temperatureConsumeType"},
        {".areaTempDisplayType"}, {".fontBorder"}, {".fontSizeType"}, {".areaTempType"},
        {".displayAlarmArea"}, {".areaAlarmInterval"}, {".areaAlarmDelay"},
        {".maptoOpticalType"}, {".preventOverheatMode"}, {".dimmingType"},
        {".tempRangeMin", ".dimmingType", kManualDimming},
        {".tempRangeMax", ".dimmingType", kManualDimming}};
    for (const std::string band: {"large", "range", "small"})
    {
        const std::string enable = "." + band + "Enable";
        table.setCommand.push_back({enable});
        // The band's layout run serves here as its list of suffixes, so a row added in addBand()
        // is sent without a change here. For "large" the entries are ".largeEnable", then
        // ".largeTemperature" and the three colours, each tied to ".largeEnable".
        for (const auto& node: rowNodes(r, enable, "." + band + "Color_B"))
        {
            // The switch already has its unconditional entry above. Tied to itself it would go out
            // only while on, and the camera would never be told to turn the band off.
            if (node.suffixOrCaption != enable)
                table.setCommand.push_back({node.suffixOrCaption, enable});
        }
    }
    table.setCommand.push_back({".rawUploadInterval"});
    // Editable on the page, so sent as well, after the others.
    table.setCommand.push_back({".transmissivity"});
    table.setCommand.push_back({".autoMasking"});
    return table;
}

PageDescription page()
{
    PageDescription page;
    page.className = "temperatureParameterSettingsBuilder";
    page.logPrefix = logPrefixOf(__FILE__);
    page.key = temperatureParameterKey;
    page.caption = "Temperature Parameter";
    page.paramType = "thermalImagerConfigureParam";
    page.paramLabel = "GetTemperatureParameterParam:";
    page.setLabel = "SetPerimeterParam:";
    return page;
}

/** "-20.55" becomes "-20.5": one digit after the first point at most. */
std::string shortenedTemperature(std::string_view value)
{
    // The digits are cut, not rounded: "36.58" gives "36.5". A text without a point, or with
    // nothing after it, comes back unchanged.
    const size_t point = value.find('.');
    if (point != std::string_view::npos && point + 1 < value.size())
        value = value.substr(0, point + 2);
    return std::string(value);
}

} // namespace

// page() and table() are free functions, not members, so they can be called here before the base
// object exists.
temperatureParameterSettingsBuilder::temperatureParameterSettingsBuilder():
    FieldTablePage(page(), table())
{
}

void temperatureParameterSettingsBuilder::readParamAnswer(const CameraAnswer& answer)
{
    FieldTablePage::readParamAnswer(answer);
    // Each answer builds the range text anew, from its range lines in their order.
    std::string& range = value(".temperatureRange").text;
    // Without this the "+=" below would add to the text of the previous answer. An answer with
    // neither range line leaves the text empty.
    range.clear();
    for (const AnswerLine& line: answer.lines())
    {
        // The minimum is put in front and the maximum at the end, so the camera may send the two
        // in either order: 32.04 and 1022.15 give "32.0 deg F ~ 1022.1 deg F" both ways. With the
        // maximum alone the text starts at the " ~ ".
        if (line.key == kTemperatureMin)
            range = shortenedTemperature(line.value) + " deg F" + range;
        else if (line.key == kTemperatureMax)
            range += " ~ " + shortenedTemperature(line.value) + " deg F";
    }
}

// The range row has an empty camera name, so the table cannot tie these two lines to a field.
// Either one is enough for the answer to count as carrying values of this page.
bool temperatureParameterSettingsBuilder::reportsOwnValues(const CameraAnswer& answer) const
{
    return answer.names(kTemperatureMin) || answer.names(kTemperatureMax);
}

} // namespace nx::vms_server_plugins::analytics::thermal
