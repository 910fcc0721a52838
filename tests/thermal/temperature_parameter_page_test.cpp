// The temperature parameter page: its section, the reading of the camera's
// "thermalImagerConfigureParam" answer, the host values both ways and the ordered set command
// with its conditional groups.

#include <algorithm>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/thermal/temperature_parameter_setting_builder.h>

#include "thermal_pages_test_support.h"

namespace test::thermal_pages {
namespace {

using nx::vms_server_plugins::analytics::thermal::temperatureParameterSettingsBuilder;
using Page = ConfiguredPage<temperatureParameterSettingsBuilder>;

// Names the camera query whose answer the tests supply. The same name follows the set prefix in
// kSetPrefix, so reading and writing go through one parameter group.
const std::string kType = "thermalImagerConfigureParam";
// Root of the host keys. A row is K plus a point and its field name, and a combo value repeats the
// row's key and adds the item, as in TemperatureParameter.dimmingType.auto.
const std::string K = "TemperatureParameter";

// Takes "60" and "60.25"; a sign, a leading point or a trailing point does not match. The tests
// further down hand values straight to the page, so this expression does not filter them.
const std::string kDecimal = R"(^[0-9]+(\.[0-9]+)?$)";
const std::string kDecimalMessage = "Only numbers or decimal values can be entered.";
// The alternatives cover 250-255, 200-249, 100-199 and 0-99 in that order. Leading zeros do not
// match, so "7" passes while "07" and "256" fail.
const std::string kColor = R"(^(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])$)";
const std::string kColorMessage = "Only numbers values can be entered,Restricted to 0 to 255.";
// Serves twice on the read-only rows: as the message of the validation and as the description
// under the field.
const std::string kCannotBeSet = "Can only display, cannot be set.";
// The three notes tie fields to the setting that governs them: kD1 to the dimming range, kD2 to
// the "large" band, kD3 to the "range" band. The "small" band is expected without a note.
const std::string kD1 =
    "This parameter can only be correctly obtained and set when Dimming Mode is manual.";
const std::string kD2 = "This parameter can only be correctly obtained and set when Greater "
    "Prominent Enable is open.";
const std::string kD3 = "This parameter can only be correctly obtained and set when Section "
    "Prominent Enable is open.";

// The suffix brings its own leading point, because it is joined directly to K. An empty d returns
// the item without passing it through described(), which is how the correction coefficient and the
// "small" temperature are expected.
Json decimalField(const std::string& caption, const std::string& suffix, const std::string& d)
{
    Json item = validated(textField(caption, K + suffix, "0"), kDecimal, kDecimalMessage);
    return d.empty() ? item : described(item, d);
}

// Builds the group of one prominence band. Here name comes without a point and is the stem of the
// keys: "large" gives K.largeEnable and K.largeColor_R. The order is switch, temperatures, then
// the three colours, and it counts, because the result is compared as a JSON array.
Json band(const std::string& caption, const std::string& name, Json temperatures,
    const std::string& d)
{
    Json items = Json::array({checkBox("Enable", K + "." + name + "Enable")});
    // The temperatures arrive finished, with their notes already added by decimalField, so they
    // are copied as they are. "large" and "small" bring one, "range" brings a minimum and a
    // maximum.
    for (const auto& t: temperatures)
        items.push_back(t);
    for (const char* c: {"R", "G", "B"})
    {
        // The letter goes into both the caption and the key, so "R" in the "range" band gives the
        // caption Color_R and the key K.rangeColor_R.
        Json color = validated(textField(std::string("Color_") + c,
            K + "." + name + "Color_" + c, "0"), kColor, kColorMessage);
        items.push_back(d.empty() ? color : described(color, d));
    }
    return groupBox(caption, items);
}

// Writes the whole section out by hand, independently of the builder, so that a changed caption,
// key, default, expression or order shows up as a difference. The rows add up to 40: 20 directly
// in the main group and 20 under "Advanced", namely 3 for dimming, 5 for "large", 6 for "range", 5
// for "small" and the upload interval.
Json expectedSection()
{
    // Built first because it becomes the last item of the main group. Combo items are written as
    // suffixes with their point, the same tails that end the host values in the tests below.
    Json advanced = Json::array({
        comboBox("Dimming Mode", K + ".dimmingType", ".auto", {{".auto", "Auto"},
            {".manual", "Manual"}}),
        decimalField("Temperature Range Min", ".tempRangeMin", kD1),
        decimalField("Temperature Range Max", ".tempRangeMax", kD1),
        band("Greater Prominent", "large",
            {decimalField("Temperature", ".largeTemperature", kD2)}, kD2),
        band("Section Prominent", "range",
            {decimalField("Minimum Temperature", ".rangeMinTemperature", kD3),
                decimalField("Maximum Temperature", ".rangeMaxTemperature", kD3)},
            kD3),
        band("Less Prominent", "small", {decimalField("Temperature", ".smallTemperature", "")},
            ""),
        comboBox("Raw Data Upload Interval(F/S)", K + ".rawUploadInterval", ".1",
            {{".1", "1"}, {".2", "2"}, {".3", "3"}, {".4", "4"}, {".5", "5"}}),
    });
    // The defaults here belong to the form, not to the page's state: the anti-burn time stands at
    // 60 here, while a page whose camera did not report it gives the host 5. The longer
    // expressions spell out ranges by digit count: the alarm interval takes 1800, 1000-1799 and
    // 1-999, and the anti-burn time takes 180, 100-179, 5-9 and 10-99.
    Json main = Json::array({
        checkBox("Temperature Measurement", K + ".enable"),
        comboBox("Temperature Units", K + ".temperatureUnits", ".celsius",
            {{".celsius", "Celsius"}, {".fahrenheit", "Fahrenheit"}}),
        described(comboBox("Length Units", K + ".lengthUnits", ".meters",
            {{".meters", "Meters"}, {".feet", "Feet"}}),
            "After switching units,please change the configuration item about distance in "
            "the relevant temperature measurement accordingly."),
        described(validated(textField("Cavity Temperature", K + ".cavityTemperature", "50"),
            kDecimal, kCannotBeSet), kCannotBeSet),
        decimalField("Correction Coefficient", ".correctionCoefficient", ""),
        comboBox("Area ID Display Mode", K + ".areaIdDisplayType", ".areaID",
            {{".areaID", "Area ID"}, {".areaName", "Area Name"}}),
        comboBox("Temperature Consume Mode", K + ".temperatureConsumeType", ".close",
            {{".close", "Close"}, {".jpegAndTemperature", "Jpeg+Temperature"},
                {".temperature", "Temperature"}}),
        validated(textField("Transmissivity[0-100%]", K + ".transmissivity", "0"),
            "^(100|[1-9]?[0-9])$", "Only numbers values can be entered."),
        comboBox("Area Temperature Display Mode", K + ".areaTempDisplayType", ".lowLeft",
            {{".hiddenAreaAndTempDisplay", "Hidden Area and Temperature Display"},
                {".lowLeft", "Low Left"}, {".lowRight", "Low Right"},
                {".upperRight", "Upper Right"}, {".displayAreaOnly", "Display Area Only"},
                {".followArea", "Follow Area"}}),
        checkBox("Font Border", K + ".fontBorder"),
        comboBox("Font Size", K + ".fontSizeType", ".mid",
            {{".small", "Small"}, {".mid", "Mid"}, {".big", "Big"}}),
        comboBox("Area Temperature Type", K + ".areaTempType", ".higTemp",
            {{".higTemp", "Highest Temperature"},
                {".higAndLowTemp", "Highest Temperature&Lowest Temperature"},
                {".higAndLowAndAverageTemp",
                    "Highest Temperature&Lowest Temperature&Average Temperature"}}),
        comboBox("Measure Mode", K + ".measureType", ".general", {{".general", "General"}}),
        checkBox("Display Alarm Area", K + ".displayAlarmArea"),
        validated(textField("Area Alarm Interval(s)", K + ".areaAlarmInterval", "10"),
            "^(1800|1[0-7][0-9]{2}|[1-9][0-9]{0,2})$",
            "Only numbers values can be entered,Restricted to 1 to 1800 seconds"),
        validated(textField("Area Alarm Delay(s)", K + ".areaAlarmDelay", "0"),
            "^(10|[0-9])$", "Only numbers values can be entered,Restricted to 1 to 10 seconds"),
        described(validated(textField("Temperature Range", K + ".temperatureRange", "0"), "",
            kCannotBeSet), kCannotBeSet),
        comboBox("Temperature Measurement Information Mapping Visible Light",
            K + ".maptoOpticalType", ".close", {{".close", "Close"}, {".on", "On"}}),
        checkBox("Prevent Overheating", K + ".preventOverheatMode"),
        validated(textField("Anti Burn Protection Time(s)", K + ".autoMasking", "60"),
            "^(180|1[0-7][0-9]|[5-9]|[1-9][0-9])$",
            "Only numbers values can be entered,Restricted to 5 to 180 seconds."),
        groupBox("Advanced", advanced),
    });
    // The section holds a single group box, and the rows sit inside that. This is why the test
    // below reaches them through ["items"][0]["items"].
    return section("thermal.TemperatureParameter", "Temperature Parameter",
        Json::array({groupBox("Temperature Parameter", main)}));
}

// Needs no camera: the model is taken from a freshly constructed builder, before any query.
TEST(ThermalTemperatureParameterPage, SectionHasTheFortyRowsInTheirGroups)
{
    const temperatureParameterSettingsBuilder page;
    const std::string piece = page.getDefaultModel();
    const Json actual = sectionOf(piece);
    const Json expected = expectedSection();
    // Twenty rows plus the "Advanced" group make 21. This is an ASSERT because the loop below
    // indexes that many items.
    ASSERT_EQ(actual["items"][0]["items"].size(), 21U);
    // Comparing item by item first makes a failure name the row that differs, instead of printing
    // two whole sections.
    for (size_t i = 0; i < 21; ++i)
    {
        // The "Advanced" group is built from a caption and items without a key, so the fallback
        // text labels it in the trace.
        SCOPED_TRACE(expected["items"][0]["items"][i].value("name", "Advanced"));
        EXPECT_EQ(actual["items"][0]["items"][i], expected["items"][0]["items"][i]);
    }
    // Covers what the loop leaves out: the section's own name and caption and the enclosing group
    // box.
    EXPECT_EQ(actual, expected);
    // The expressions as they stand in the JSON text, backslashes doubled.
    EXPECT_NE(piece.find(R"("^[0-9]+(\\.[0-9]+)?$")"), std::string::npos);
}

/** A camera answer and the host values it gives. */
struct ReadCase
{
    const char* name;
    // Raw "key=value" lines in the order the camera would send them. Order and repetition matter
    // to some cases.
    std::vector<std::string> lines;
    // Holds just the values a case is about; the remaining rows are checked by their number.
    Values expected;
};

// Each case reads one made-up answer into a fresh page and looks at what the host would be shown,
// including the stand-by item for a code the form does not offer.
TEST(ThermalTemperatureParameterPage, CameraAnswerToHostValues)
{
    // The range text is cut, not rounded: "-20.55" becomes "-20.5", and "150." keeps its bare
    // point. Overheat protection is off for code 1 and on for 0 and 2. Most combos fall back to a
    // fixed item for an unknown code, but the upload interval puts the code itself into the value,
    // so 7 gives ".7" though the form ends at 5. In the repeated AlarmDelay case, AlarmInterval=30
    // is there so that the answer still reports a field and counts as a reading.
    const std::vector<ReadCase> cases = {
        {"range in camera order", {"TemperatureMax=150", "TemperatureMin=-20.55"},
            {{K + ".temperatureRange", "-20.5 deg F ~ 150 deg F"}}},
        {"range min first", {"TemperatureMin=-20.55", "TemperatureMax=150"},
            {{K + ".temperatureRange", "-20.5 deg F ~ 150 deg F"}}},
        {"range with one decimal kept", {"TemperatureMin=36.0", "TemperatureMax=150."},
            {{K + ".temperatureRange", "36.0 deg F ~ 150. deg F"}}},
        {"maximum only", {"TemperatureMax=150"}, {{K + ".temperatureRange", " ~ 150 deg F"}}},
        {"no range", {"IsOpenTemperatureMeasure=1"},
            {{K + ".temperatureRange", ""}, {K + ".enable", "true"}}},
        {"overheat 1 is off", {"PreventOverheatMode=1"}, {{K + ".preventOverheatMode", "false"}}},
        {"overheat 2 is on", {"PreventOverheatMode=2"}, {{K + ".preventOverheatMode", "true"}}},
        {"overheat 0 is on", {"PreventOverheatMode=0"}, {{K + ".preventOverheatMode", "true"}}},
        {"measurement TRUE", {"IsOpenTemperatureMeasure=TRUE"}, {{K + ".enable", "true"}}},
        {"unit without item", {"TemperatureUnit=7"},
            {{K + ".temperatureUnits", K + ".temperatureUnits.celsius"}}},
        {"unit fahrenheit", {"TemperatureUnit=1"},
            {{K + ".temperatureUnits", K + ".temperatureUnits.fahrenheit"}}},
        {"display mode fallback", {"DisplayMode=9"},
            {{K + ".areaTempDisplayType", K + ".areaTempDisplayType.lowLeft"}}},
        {"font size fallback", {"FontSizeMode=0"},
            {{K + ".fontSizeType", K + ".fontSizeType.mid"}}},
        {"area temperature type 5", {"AreaFeatureTemprShowMode=5"},
            {{K + ".areaTempType", K + ".areaTempType.higAndLowAndAverageTemp"}}},
        {"area temperature type fallback", {"AreaFeatureTemprShowMode=1"},
            {{K + ".areaTempType", K + ".areaTempType.higTemp"}}},
        {"measure mode always general", {"ThermalMeasureMode=3"},
            {{K + ".measureType", K + ".measureType.general"}}},
        {"dimming fallback", {"DrcMode=0"}, {{K + ".dimmingType", K + ".dimmingType.auto"}}},
        {"upload interval without item", {"RawUploadInterval=7"},
            {{K + ".rawUploadInterval", K + ".rawUploadInterval.7"}}},
        {"decimals", {"Physicsinfo=0.5", "LargeTemperature=60.25", "CavityTemoperature=36.6"},
            {{K + ".correctionCoefficient", "0.5"}, {K + ".largeTemperature", "60.25"},
                {K + ".cavityTemperature", "36.6"}}},
        {"blanks after the equals sign skipped", {"AlarmInterval=   30\r"},
            {{K + ".areaAlarmInterval", "30"}}},
        // The camera's last word on a field is its value: one that is not a number is none.
        {"a value that is not a number is not taken", {"AlarmDelay=4", "AlarmDelay=soon",
            "AlarmInterval=30"}, {{K + ".areaAlarmDelay", "0"}}},
        {"initial anti-burn time", {"IsOpenTemperatureMeasure=1"},
            {{K + ".autoMasking", "5"}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answerOf(c.lines)));
        const Values values = page.update();
        // The host gets a value for all 40 rows however little the camera reported; unreported
        // ones carry the page's starting values.
        EXPECT_EQ(values.size(), 40U);
        for (const auto& [key, value]: c.expected)
            EXPECT_EQ(values.at(key), value) << key;
    }
}

// The range shown is put together from two separate camera lines. Reading the same body twice
// proves that the parts start empty on each read; text left from the first read would otherwise
// run into the second.
TEST(ThermalTemperatureParameterPage, SecondReadBuildsTheRangeAnew)
{
    Page page;
    const std::string body = answerOf({"TemperatureMax=150", "TemperatureMin=-20.55"});
    ASSERT_TRUE(page.readAnswer(kType, body));
    ASSERT_TRUE(page.readAnswer(kType, body));
    EXPECT_EQ(page.update().at(K + ".temperatureRange"), "-20.5 deg F ~ 150 deg F");
}

// Start of the set commands expected here, up to the camera number. The fields follow, each
// introduced by "&".
const std::string kSetPrefix =
    kSet + "thermalImagerConfigureParam&cameraID=1";

TEST(ThermalTemperatureParameterPage, SimulatedCameraRoundTrip)
{
    // What the camera holds goes back unchanged, in the camera's order: manual dimming sends
    // its range, the greater band its values, the bands that are off only their switch.
    Page page;
    ASSERT_TRUE(page.read());
    Values values = page.update();
    EXPECT_EQ(values.at(K + ".temperatureRange"), "-20.5 deg F ~ 150 deg F");
    // Decimals go out with six places, switches as words and combos as numeric codes.
    // Transmissivity and anti-burn time come last, after the upload interval, although the form
    // shows them much earlier.
    EXPECT_EQ(page.apply(values), kSetPrefix + "&IsOpenTemperatureMeasure=true"
        "&TemperatureUnit=0&lengthUnit=0&Physicsinfo=0.500000&areaIdDisplayMode=1"
        "&tempConsumeMode=2&DisplayMode=3&OSDFontBorderEnable=true&FontSizeMode=2"
        "&AreaFeatureTemprShowMode=5&IsDisplayAlarmArea=true&AlarmInterval=30&AlarmDelay=2"
        "&MaptoOpticalMode=1&PreventOverheatMode=2&DrcMode=2"
        "&DrcModeTemperatureMin=20.000000&DrcModeTemperatureMax=45.500000"
        "&LargeEnable=true&LargeTemperature=60.000000&LargeColor_R=255&LargeColor_G=0"
        "&LargeColor_B=0&RangeEnable=false&SmallEnable=false&RawUploadInterval=2"
        "&Transmissivity=95&AutoMasking=60");
}

/** Host values applied over the simulated camera's, and what the set command then holds. */
struct ApplyCase
{
    const char* name;
    // Laid over the complete set the page reported, so a case lists just what the user would have
    // changed.
    Values values;
    // Parts the command must contain. A part spanning several fields also proves their order and
    // that nothing stands between them: "&DrcMode=1&LargeEnable=" leaves no room for a dimming
    // range.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Covers the way from host to camera: which fields a mode or switch lets through, how values are
// written, and that an unusable value leaves the field as the camera reported it.
TEST(ThermalTemperatureParameterPage, HostValuesToSetCommand)
{
    // A closing "&" pins the whole value, so "&PreventOverheatMode=2&" would not match 20. The
    // upload interval is taken from what follows the last point of the host value: ".3" at the end
    // gives 3, while a value without a point, or with nothing after it, leaves the camera's 2. In
    // the last case the "&" before TemperatureMin is needed, because DrcModeTemperatureMin, which
    // is rightly sent, contains the same word.
    const std::vector<ApplyCase> cases = {
        {"automatic dimming sends no range",
            {{K + ".dimmingType", K + ".dimmingType.auto"}},
            {"&DrcMode=1&LargeEnable="}, {"DrcModeTemperature"}},
        {"manual dimming sends the range",
            {{K + ".dimmingType", K + ".dimmingType.manual"}, {K + ".tempRangeMin", "20"},
                {K + ".tempRangeMax", "80.5"}},
            {"&DrcMode=2&DrcModeTemperatureMin=20.000000&DrcModeTemperatureMax=80.500000"
             "&LargeEnable="},
            {}},
        {"bands off send only their switches",
            {{K + ".largeEnable", "false"}, {K + ".rangeEnable", "false"},
                {K + ".smallEnable", "false"}},
            {"&LargeEnable=false&RangeEnable=false&SmallEnable=false&RawUploadInterval="},
            {"LargeTemperature", "LargeColor", "RangeMin", "RangeColor", "SmallTemperature",
                "SmallColor"}},
        {"bands on send their values in order",
            {{K + ".rangeEnable", "true"}, {K + ".rangeMinTemperature", "30"},
                {K + ".rangeMaxTemperature", "40.5"}, {K + ".rangeColor_R", "1"},
                {K + ".rangeColor_G", "2"}, {K + ".rangeColor_B", "3"},
                {K + ".smallEnable", "1"}, {K + ".smallTemperature", "-5"},
                {K + ".smallColor_R", "7"}},
            {"&RangeEnable=true&RangeMinTemperature=30.000000&RangeMaxTemperature=40.500000"
             "&RangeColor_R=1&RangeColor_G=2&RangeColor_B=3&SmallEnable=true"
             "&SmallTemperature=-5.000000&SmallColor_R=7&SmallColor_G=0&SmallColor_B=255"
             "&RawUploadInterval=2"},
            {}},
        {"overheat protection on is 2", {{K + ".preventOverheatMode", "true"}},
            {"&PreventOverheatMode=2&"}, {}},
        {"overheat protection off is 1", {{K + ".preventOverheatMode", "false"}},
            {"&PreventOverheatMode=1&"}, {}},
        {"switches go as words", {{K + ".enable", "1"}, {K + ".fontBorder", "false"}},
            {"&IsOpenTemperatureMeasure=true&", "&OSDFontBorderEnable=false&"}, {}},
        {"upload interval item", {{K + ".rawUploadInterval", K + ".rawUploadInterval.3"}},
            {"&RawUploadInterval=3"}, {}},
        {"upload interval without a point keeps the field", {{K + ".rawUploadInterval", "4"}},
            {"&RawUploadInterval=2"}, {}},
        {"upload interval ending in a point keeps the field",
            {{K + ".rawUploadInterval", K + ".rawUploadInterval."}}, {"&RawUploadInterval=2"},
            {}},
        {"combo value that is no item keeps the code",
            {{K + ".temperatureUnits", K + ".temperatureUnits.kelvin"},
                {K + ".fontSizeType", K + ".fontSizeType.big"}},
            {"&TemperatureUnit=0&", "&FontSizeMode=3&"}, {}},
        {"numbers that do not read keep the field",
            {{K + ".areaAlarmInterval", "often"}, {K + ".correctionCoefficient", "x"}},
            {"&AlarmInterval=30&", "&Physicsinfo=0.500000&"}, {}},
        // Every editable field reaches the camera, after the others; read-only ones do not.
        {"read-only rows unsent, transmissivity and anti-burn time sent",
            {{K + ".transmissivity", "50"}, {K + ".autoMasking", "90"},
                {K + ".cavityTemperature", "40"}, {K + ".temperatureRange", "x"}},
            {"&RawUploadInterval=2&Transmissivity=50&AutoMasking=90"},
            {"CavityTemoperature", "&TemperatureMin", "&TemperatureMax"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.read());
        Values values = page.update();
        // Overwrites single entries, so the other fields go back exactly as they were shown.
        for (const auto& [key, value]: c.values)
            values[key] = value;
        const std::string command = page.apply(values);
        // rfind with position 0 matches only at the start of the text, so this checks the
        // beginning of the command without searching the rest. The measurement switch is its first
        // field.
        ASSERT_EQ(command.rfind(kSetPrefix + "&IsOpenTemperatureMeasure=", 0), 0U) << command;
        for (const auto& text: c.present)
            EXPECT_NE(command.find(text), std::string::npos) << text << " in " << command;
        for (const auto& text: c.absent)
            EXPECT_EQ(command.find(text), std::string::npos) << text << " in " << command;
    }
}

/** The simulated camera's answer with some of its lines changed or left out. */
std::string simulatedAnswerWith(const Values& changed, const std::vector<std::string>& without = {})
{
    std::vector<std::string> lines;
    // Walks the simulated camera's own list, so the order of the lines is kept. A key in changed
    // that this list lacks has no effect.
    for (const auto& [key, value]: simulatedTemperatureParameters())
    {
        // Leaving out is decided before changing: a key named in both lists does not appear in the
        // answer.
        if (std::find(without.begin(), without.end(), key) != without.end())
            continue;
        const auto it = changed.find(key);
        lines.push_back(key + "=" + (it == changed.end() ? value : it->second));
    }
    return answerOf(lines);
}

/** The simulated camera's values as the set command sends them, with codes put in. */
std::string simulatedSetWith(const std::string& unit, const std::string& fontSize,
    const std::string& overheat, const std::string& tail = "&Transmissivity=95&AutoMasking=60")
{
    // With unit "0", font size "2" and overheat "2" this is the command of the round-trip test.
    // The tail is a parameter because the last two fields drop out when the camera did not report
    // them. A new field in the command has to be added here and in the round-trip test.
    return kSetPrefix + "&IsOpenTemperatureMeasure=true&TemperatureUnit=" + unit
        + "&lengthUnit=0&Physicsinfo=0.500000&areaIdDisplayMode=1&tempConsumeMode=2"
        "&DisplayMode=3&OSDFontBorderEnable=true&FontSizeMode=" + fontSize
        + "&AreaFeatureTemprShowMode=5&IsDisplayAlarmArea=true&AlarmInterval=30&AlarmDelay=2"
        "&MaptoOpticalMode=1&PreventOverheatMode=" + overheat + "&DrcMode=2"
        "&DrcModeTemperatureMin=20.000000&DrcModeTemperatureMax=45.500000"
        "&LargeEnable=true&LargeTemperature=60.000000&LargeColor_R=255&LargeColor_G=0"
        "&LargeColor_B=0&RangeEnable=false&SmallEnable=false&RawUploadInterval=2" + tail;
}

// The form has to show some item for a code it does not know, and the host then sends that item
// back. The page must tell this echo from a real choice, or saving an untouched form would
// overwrite the camera's setting.
TEST(ThermalTemperatureParameterPage, CameraCodeWithoutItemGoesBackUntilTheUserPicksAnother)
{
    // None of the three codes is one the page itself would write: the units offered are 0 and 1,
    // the font sizes 1 to 3, and overheat protection goes out as 1 or 2.
    const std::string answer = simulatedAnswerWith({{"TemperatureUnit", "7"},
        {"FontSizeMode", "9"}, {"PreventOverheatMode", "0"}});
    // The echo and the empty reply must give the same command, with 7, 9 and 0 intact. When just
    // the switch is changed, its code becomes 1 and the other two stay as they were.
    const HostReply cases[] = {
        {"sent back as shown", {}, true, simulatedSetWith("7", "9", "0")},
        {"not sent at all", {}, false, simulatedSetWith("7", "9", "0")},
        {"the user picks other items",
            {{K + ".temperatureUnits", K + ".temperatureUnits.fahrenheit"},
                {K + ".fontSizeType", K + ".fontSizeType.small"},
                {K + ".preventOverheatMode", "false"}},
            true, simulatedSetWith("1", "1", "1")},
        {"a switch turned off and on again", {{K + ".preventOverheatMode", "false"}}, true,
            simulatedSetWith("7", "9", "1")},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answer));
        const Values shown = page.update();
        // These are the stand-by items the user sees. They equal what the first case sends back,
        // so that case would fail if the page simply translated items into codes.
        EXPECT_EQ(shown.at(K + ".temperatureUnits"), K + ".temperatureUnits.celsius");
        EXPECT_EQ(shown.at(K + ".fontSizeType"), K + ".fontSizeType.mid");
        EXPECT_EQ(shown.at(K + ".preventOverheatMode"), "true");
        EXPECT_EQ(page.apply(c.valuesAfter(shown)), c.expected);
    }

    // Off and on again: the camera now holds 1, and "true" is 2.
    Page page;
    ASSERT_TRUE(page.readAnswer(kType, answer));
    Values values = page.update();
    values[K + ".preventOverheatMode"] = "false";
    // No new read follows. The page has to remember the 1 it has just sent; comparing with the
    // code first read, 0, would make the second command send 0 instead of 2.
    page.apply(values);
    values[K + ".preventOverheatMode"] = "true";
    EXPECT_EQ(page.apply(values), simulatedSetWith("7", "9", "2"));
}

TEST(ThermalTemperatureParameterPage, TransmissivityAndAntiBurnTimeGoOnlyOnceKnown)
{
    // A camera that reports neither: the page's own starting values are never sent.
    const std::string answer = simulatedAnswerWith({}, {"Transmissivity", "AutoMasking"});
    // In the first case the host sends back the starting values it was shown, and that does not
    // count as setting them. The second case shows that the two fields are judged separately: the
    // transmissivity goes out alone.
    const HostReply cases[] = {
        {"neither set", {}, true, simulatedSetWith("0", "2", "2", "")},
        {"transmissivity set", {{K + ".transmissivity", "40"}}, true,
            simulatedSetWith("0", "2", "2", "&Transmissivity=40")},
        {"both set", {{K + ".transmissivity", "40"}, {K + ".autoMasking", "120"}}, true,
            simulatedSetWith("0", "2", "2", "&Transmissivity=40&AutoMasking=120")},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answer));
        // The values are taken from update() first and changed afterwards, so the page can compare
        // each one with what it last showed.
        EXPECT_EQ(page.apply(c.valuesAfter(page.update())), c.expected);
        // What was sent is what the page shows from now on.
        for (const auto& [id, value]: c.changes)
            EXPECT_EQ(page.update().at(id), value);
    }
}

// A field goes out if the camera reported it or the user changed it, and if the switch or mode
// governing it is known and on. The answer here is sparse on purpose so that both conditions can
// be seen at work.
TEST(ThermalTemperatureParameterPage, OnlyFieldsTheCameraReportedOrTheUserSetAreSent)
{
    // No dimming range, no colours, no range band: the page's starting values for them never
    // reach the camera, nor decide what goes.
    const std::string answer = answerOf({"IsOpenTemperatureMeasure=1", "TemperatureUnit=1",
        "DrcMode=2", "LargeEnable=true", "LargeTemperature=60", "RangeMinTemperature=30",
        "RawUploadInterval=3"});
    // RangeMinTemperature is missing although the camera reported 30, because RangeEnable is
    // unknown. DrcMode=2 would let the dimming range through, but neither of its ends is known.
    const std::string camera = "&IsOpenTemperatureMeasure=true&TemperatureUnit=1&DrcMode=2"
        "&LargeEnable=true&LargeTemperature=60.000000&RawUploadInterval=3";
    // Fields the user sets take their usual place in the order: AlarmDelay lands before DrcMode.
    // One end of a range or one colour can go without its companions. In the last case the switch
    // releases both the camera's 30 and the user's 40, while the band's colours stay out because
    // nobody gave them.
    const HostReply cases[] = {
        {"sent back as shown", {}, true, kSetPrefix + camera},
        {"not sent at all", {}, false, kSetPrefix + camera},
        {"the user sets a delay, the dimming range minimum and one colour",
            {{K + ".areaAlarmDelay", "4"}, {K + ".tempRangeMin", "20"},
                {K + ".largeColor_G", "128"}},
            true, kSetPrefix + "&IsOpenTemperatureMeasure=true&TemperatureUnit=1&AlarmDelay=4"
                "&DrcMode=2&DrcModeTemperatureMin=20.000000&LargeEnable=true"
                "&LargeTemperature=60.000000&LargeColor_G=128&RawUploadInterval=3"},
        {"a band value without its switch stays until the user sets the switch",
            {{K + ".rangeMaxTemperature", "40"}}, true, kSetPrefix + camera},
        {"the user switches the band on",
            {{K + ".rangeEnable", "true"}, {K + ".rangeMaxTemperature", "40"}}, true,
            kSetPrefix + "&IsOpenTemperatureMeasure=true&TemperatureUnit=1&DrcMode=2"
                "&LargeEnable=true&LargeTemperature=60.000000&RangeEnable=true"
                "&RangeMinTemperature=30.000000&RangeMaxTemperature=40.000000"
                "&RawUploadInterval=3"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answer));
        EXPECT_EQ(page.apply(c.valuesAfter(page.update())), c.expected);
    }
}

// A reading counts if at least one known field has a usable value and the answer is complete. The
// last body has two good lines, yet the unfinished third one discards them all.
TEST(ThermalTemperatureParameterPage, AnswerThatReportsNoFieldOrLostItsEndIsNoReading)
{
    // Keys that differ in letter case or have blanks before the "=" are none of the page's;
    // a field given empty is not reported; an answer that stops mid-line lost its end.
    for (const std::string& body: {std::string(), answerOf({"other=1", "temperatureUnit=1"}),
        answerOf({"alarminterval=30", "AlarmInterval =40"}),
        answerOf({"AlarmDelay=soon", "TemperatureUnit="}),
        answerOf({"IsOpenTemperatureMeasure=", "AlarmInterval="}),
        std::string("IsOpenTemperatureMeasure=1\nAlarmInterval=10\nAlarmDel")})
    {
        SCOPED_TRACE(body);
        Page page;
        page.camera.setAnswer(FakeCamera::kParamCgi, kType, body);
        std::string err;
        EXPECT_EQ(page.page.postGetReqCommand(err), -1);
        // The answer itself follows the prefix, so with the empty body the error text is the
        // prefix alone.
        EXPECT_EQ(err, "GetTemperatureParameterParam:" + body);
        EXPECT_FALSE(page.page.holdsCameraValues());
        // An answer that cannot be used leaves the page in place, unlike the 404 in the test of
        // the refused query further down.
        EXPECT_TRUE(page.page.isSupported());
        // Forgets the query just made, so that the empty list at the end proves that the set
        // attempt sent nothing.
        page.camera.clearRequests();

        Values values = {{K + ".enable", "true"}};
        // Errors are appended, so the text is emptied to see the next message by itself.
        err.clear();
        // Without a successful reading the page refuses to set anything, even a value the user
        // clearly chose. It reports that on the spot and does not try the query again.
        EXPECT_EQ(page.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "Post Get Request Fail");
        EXPECT_TRUE(page.camera.requests().empty());
    }
}

TEST(ThermalTemperatureParameterPage, SwitchesAndCodesNoReaderTakesGoBackAsTheCameraWroteThem)
{
    // What a switch or a code in such a form decides is not known: the fields it decides for
    // are not sent.
    const std::string answer = answerOf({"IsOpenTemperatureMeasure=on", "TemperatureUnit=kelvin",
        "PreventOverheatMode=on", "DrcMode=manual", "DrcModeTemperatureMin=20",
        "LargeEnable=1.0", "LargeTemperature=60"});
    // "manual" and "1.0" are not read as a mode and a switch, so the minimum of 20 and the
    // temperature of 60 are held back in the first case. Once the user sets both, they become
    // DrcMode=2 and true, and the held values follow. The overheat switch, left alone, still goes
    // back as "on".
    const HostReply cases[] = {
        {"sent back as shown", {}, true, kSetPrefix + "&IsOpenTemperatureMeasure=on"
            "&TemperatureUnit=kelvin&PreventOverheatMode=on&DrcMode=manual&LargeEnable=1.0"},
        {"the user sets them", {{K + ".enable", "true"},
            {K + ".temperatureUnits", K + ".temperatureUnits.fahrenheit"},
            {K + ".dimmingType", K + ".dimmingType.manual"}, {K + ".largeEnable", "true"}},
            true, kSetPrefix + "&IsOpenTemperatureMeasure=true&TemperatureUnit=1"
            "&PreventOverheatMode=on&DrcMode=2&DrcModeTemperatureMin=20.000000&LargeEnable=true"
            "&LargeTemperature=60.000000"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answer));
        const Values shown = page.update();
        // A switch in an unknown form is shown as off, so the user's "true" in the second case is
        // a real change and replaces "on".
        EXPECT_EQ(shown.at(K + ".enable"), "false");
        EXPECT_EQ(shown.at(K + ".temperatureUnits"), K + ".temperatureUnits.celsius");
        EXPECT_EQ(page.apply(c.valuesAfter(shown)), c.expected);
    }
}

TEST(ThermalTemperatureParameterPage, DecimalsGoBackAsTheCameraWroteThem)
{
    // The numbers are ones that single precision would spoil: with six places 48.3 would come out
    // as 48.299999 and 23.2 as 23.200001, and 16777217, which is 2 to the 24th plus 1, would
    // become 16777216.
    const std::string answer = answerOf({"Physicsinfo=48.3", "DrcMode=2",
        "DrcModeTemperatureMin=23.2", "DrcModeTemperatureMax=16777217"});
    const HostReply cases[] = {
        {"sent back as shown", {}, true, kSetPrefix + "&Physicsinfo=48.300000&DrcMode=2"
            "&DrcModeTemperatureMin=23.200000&DrcModeTemperatureMax=16777217.000000"},
        {"the user types one", {{K + ".tempRangeMin", "0.1"}}, true, kSetPrefix
            + "&Physicsinfo=48.300000&DrcMode=2&DrcModeTemperatureMin=0.100000"
            "&DrcModeTemperatureMax=16777217.000000"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answer));
        const Values shown = page.update();
        // The host sees the camera's own text, not the six-place form used in the command.
        EXPECT_EQ(shown.at(K + ".correctionCoefficient"), "48.3");
        EXPECT_EQ(shown.at(K + ".tempRangeMax"), "16777217");
        EXPECT_EQ(page.apply(c.valuesAfter(shown)), c.expected);
    }
}

TEST(ThermalTemperatureParameterPage, FieldsThatAreOnlyShownSendNothing)
{
    // An empty expected text means that no request goes out at all, not a command without fields.
    // The last case shows that one editable change is enough to send a command, which then holds
    // just that field.
    const HostReply cases[] = {
        {"sent back as shown", {}, true, ""},
        {"the user edits a field that is only shown", {{K + ".cavityTemperature", "40"}}, true,
            ""},
        {"the user turns measurement on", {{K + ".enable", "true"}}, true,
            kSetPrefix + "&IsOpenTemperatureMeasure=true"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType,
            answerOf({"CavityTemoperature=36.6", "TemperatureMin=-20", "TemperatureMax=150"})));
        Values values = c.valuesAfter(page.update());
        EXPECT_EQ(values.at(K + ".temperatureRange"), "-20 deg F ~ 150 deg F");
        std::string err;
        // Having nothing to send counts as success, so the result is 0 in all three cases.
        EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0) << err;
        // An empty expectation has to become an empty list; a list holding one empty string would
        // stand for one request.
        EXPECT_EQ(takeAnsweredTargets(page.camera), c.expected.empty()
            ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
    }
}

TEST(ThermalTemperatureParameterPage, CavityTemperatureFromTheHostDropsItsFraction)
{
    Page page;
    ASSERT_TRUE(page.read());
    page.apply({{K + ".cavityTemperature", "36.9"}});
    EXPECT_EQ(page.update().at(K + ".cavityTemperature"), "36");
}

// The host may pass a partial map, and keys of other pages may be in it. Fields it does not
// mention keep what the camera reported.
TEST(ThermalTemperatureParameterPage, MissingHostValuesKeepTheFieldsAndAreNotAdded)
{
    Page page;
    ASSERT_TRUE(page.read());
    Values values = {{"Other.key", "x"}, {K + ".areaAlarmDelay", "7"}};
    const std::string command = page.apply(values);
    // Applying must not fill the caller's map with the page's own keys; the two entries given are
    // still the whole of it.
    EXPECT_EQ(values.size(), 2U);
    // The untouched interval of 30 stands next to the new delay of 7 in one command, so a partial
    // map still sends the complete set.
    EXPECT_NE(command.find("&AlarmInterval=30&AlarmDelay=7&"), std::string::npos) << command;
    EXPECT_NE(command.find("&DrcMode=2&DrcModeTemperatureMin=20.000000"), std::string::npos);
}

TEST(ThermalTemperatureParameterPage, RefusedParameterQueryHidesThePageForGood)
{
    Page page;
    // The status 404 on the parameter query is what hides the page. The ability query is left as
    // it was and still succeeds just below.
    page.camera.setAnswer(FakeCamera::kParamCgi, kType, "", 404);
    std::string err = "before;";
    EXPECT_EQ(page.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(page.page.postGetReqCommand(err), -1);
    // The earlier text must survive, since the caller collects the errors of several steps in one
    // string.
    EXPECT_EQ(err, "before;GetTemperatureParameterParam:Error,return=404");
    // An unsupported page contributes no section to the settings model.
    EXPECT_EQ(page.page.getDefaultModel(), "");
    page.camera.clearRequests();

    Values values = {{"Other.key", "x"}};
    // From here on the calls report success and do nothing, so a camera without this feature does
    // not make the whole settings exchange fail. The host's map comes back untouched and no
    // request reaches the camera.
    EXPECT_EQ(page.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(page.page.postGetReqCommand(err), 0);
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0);
    EXPECT_EQ(page.page.updateCurrentSetting(values), 0);
    EXPECT_EQ(values, (Values{{"Other.key", "x"}}));
    EXPECT_TRUE(page.camera.requests().empty());
}

TEST(ThermalTemperatureParameterPage, FailuresAreAppendedToTheErrorText)
{
    Page page;
    // Here the refusal is in the text of the answer. It is reported, but it does not hide the page
    // as the 404 does.
    page.camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "Error,return=500");
    std::string err = "earlier;";
    EXPECT_EQ(page.page.postGetAbilityReqCommand(err), -1);
    EXPECT_EQ(err, "earlier;GetConverseAbility:Error,return=500");
    // This reading is also needed for the next step: without it, applying would stop at "Post Get
    // Request Fail" before reaching the refused set command.
    EXPECT_EQ(page.page.postGetReqCommand(err), 0); //< Still supported.
    EXPECT_TRUE(page.page.isSupported());

    page.camera.refuseSet(FakeCamera::kParamCgi, kType, "Error,return=-1");
    Values values = page.update();
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), -1);
    // The two messages stand side by side with nothing between them, as the page adds no separator
    // of its own.
    EXPECT_EQ(err, "earlier;GetConverseAbility:Error,return=500SetPerimeterParam:Error,return=-1");

    // An answer that says "error" is a refusal, though it holds "OK" too.
    for (const char* refusal: {"Error: NOT OK", "ERROR: BAD TOKEN OK"})
    {
        SCOPED_TRACE(refusal);
        page.camera.refuseSet(FakeCamera::kParamCgi, kType, refusal);
        err.clear();
        // Searching the answer for "OK" alone would take both texts for success. The word "error"
        // has to decide, in whatever letter case it comes.
        EXPECT_EQ(page.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, std::string("SetPerimeterParam:") + refusal);
    }
}

} // namespace
} // namespace test::thermal_pages
