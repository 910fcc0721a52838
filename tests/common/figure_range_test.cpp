// Figure coordinates stay finite and within the camera's range both ways: extreme camera
// answers are shown to the host inside the picture, extreme host figures reach the camera as
// numbers of its own range, and no writer meets a number it cannot write.

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/kit/json.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/json_text.h>

#include <advanced_intelligent_analysis/fire_builder_cases.h>
#include <intelligent_analysis/line_rule_cases.h>

namespace {

using nx::kit::detail::json11::Json;
using namespace nx::vms_server_plugins::analytics;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal to everything, itself included, so it serves only as input here and is never an
// expected result.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Whole numbers in range are written without a decimal point, the rest with an exponent or
// fraction as needed. Infinity and NaN have no form in JSON and become null.
TEST(FigureRange, JsonWriterKeepsEveryNumberItCanAndNeverConvertsBeyondInt64)
{
    struct Case
    {
        double value;
        std::string text;
    };
    // 1.8446744073709552e19 is 2 to the power of 64, and 1e30 is larger still. Both are whole
    // numbers, but converting them to a 64-bit integer would be undefined behaviour, so the writer
    // must check the range before it tries the integer form.
    const Case cases[] = {
        {3, "3"},
        {-7, "-7"},
        {2.5, "2.5"},
        {1e30, "1e+30"},
        {-1e300, "-1.0000000000000001e+300"}, //< Seventeen significant digits.
        {1.8446744073709552e19, "1.8446744073709552e+19"},
        {kInf, "null"},
        {-kInf, "null"},
        {kNan, "null"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Json(c.value).dump(), c.text);
    }
}

// Three conversions of the same number. As a camera value it is clamped from 0 to the limit; as a
// fraction it is clamped and scaled, so 0.25 of 100 gives 25 while 55 gives the full 100; as query
// text it is only formatted.
TEST(FigureRange, CameraUnitsAndQueryNumbers)
{
    struct Case
    {
        double value;
        float limit;
        float within;
        float fromFraction; //< value taken as a fraction of the picture
        std::string sixDecimals;
    };
    // Large finite values go to the nearest edge, but infinity and NaN go to 0, since they tell
    // nothing about a place. The largest double is treated both ways: 100 as a camera value, 0 as
    // a fraction.
    const Case cases[] = {
        {0.25, 100, 0.25F, 25, "0.250000"},
        {55, 100, 55, 100, "55.000000"},
        {-3, 100, 0, 0, "-3.000000"},
        {1e30, 384, 384, 384, "1000000000000000019884624838656.000000"},
        {1e37, 100, 100, 100, "9999999999999999538762658202121142272.000000"},
        {-1e300, 240, 0, 0, ""},
        {DBL_MAX, 100, 100, 0, ""}, //< As a fraction, what JSON beyond the double range gives.
        {-DBL_MAX, 100, 0, 0, ""},
        {kInf, 100, 0, 0, "0.000000"},
        {-kInf, 100, 0, 0, "0.000000"},
        {kNan, 100, 0, 0, "0.000000"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(withinCameraRange(c.value, c.limit), c.within);
        EXPECT_EQ(fractionToCameraUnits(c.value, c.limit), c.fromFraction);
        // An empty text means the row leaves this check out; the values concerned would take
        // hundreds of digits in fixed notation.
        if (!c.sixDecimals.empty())
        {
            // No clamping happens here: -3 stays "-3.000000". A coordinate has to be brought into
            // range before it is written.
            EXPECT_EQ(fixedSixDecimals(c.value), c.sixDecimals);
        }
    }
    EXPECT_EQ(floatToString(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(floatToString(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(floatToString(12.5F), "12.5");
}

TEST(FigureRange, CameraValuesComeBackAsTheCameraSentThem)
{
    // The fraction the host is shown has the fewest digits that give the camera's value back,
    // and going back it gives exactly that value.
    struct Case
    {
        float units;
        float scale;
        // The shortest decimal fraction that still leads back to the same float: 10 of 240 is
        // shown as 0.041666667, and that times 240 rounds to 10 again. Small values keep plain
        // notation, as 0.00000001 does.
        std::string shown;
        // Six decimals of the stored float, not of the number typed: 99.99F lies slightly below
        // 99.99 and is written as "99.989998".
        std::string written;
    };
    const Case cases[] = {
        {20, 100, "0.2", "20.000000"},
        {60, 100, "0.6", "60.000000"},
        {100, 100, "1", "100.000000"},
        {0, 100, "0", "0.000000"},
        {25.123457F, 100, "0.25123457", "25.123457"},
        {99.99F, 100, "0.9999", "99.989998"},
        {33.333332F, 100, "0.33333332", "33.333332"},
        {0.000001F, 100, "0.00000001", "0.000001"},
        {96, 384, "0.25", "96.000000"},
        {115, 384, "0.29947917", "115.000000"},
        {10, 240, "0.041666667", "10.000000"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.shown);
        const double fraction = cameraUnitsToFraction(c.units, c.scale);
        // As the host gets it in a figure value, whichever SDK the plugin is built with.
        EXPECT_EQ(valueJsonText(Json(fraction)), c.shown);
        // Read back with another JSON library than the one that wrote it, and as a double, so the
        // round trip does not rest on one library's own rounding.
        const double hostSent = nlohmann::json::parse(valueJsonText(Json(fraction))).get<double>();
        // Exact equality is intended. A tolerance would hide a drift that adds up each time the
        // host saves the values it was shown.
        EXPECT_EQ(fractionToCameraUnits(hostSent, c.scale), c.units);
        EXPECT_EQ(fixedSixDecimals(fractionToCameraUnits(hostSent, c.scale)), c.written);
    }
    EXPECT_EQ(cameraUnitsToFraction(std::numeric_limits<float>::quiet_NaN(), 100), 0.0);
    EXPECT_EQ(cameraUnitsToFraction(std::numeric_limits<float>::infinity(), 100), 0.0);
}

TEST(FigureRange, RegionListNeverCarriesANonFiniteNumber)
{
    // Both infinities and NaN take a coordinate each and become 0.000000, while the ordinary 10
    // beside the NaN is kept. The bad point is not dropped, so pointCount and the point numbers
    // still agree.
    regionConfig region;
    region.pointCount = 3;
    region.points[0][0] = std::numeric_limits<float>::infinity();
    region.points[0][1] = -std::numeric_limits<float>::infinity();
    region.points[1][0] = std::numeric_limits<float>::quiet_NaN();
    region.points[1][1] = 10;
    region.points[2][0] = 20;
    region.points[2][1] = 30;
    EXPECT_EQ(addRegionToStr(&region, 1),
        "&regionCount=1&regionBegin=1&pointCount=3&pointBegin=1"
        "&pointX=0.000000&pointY=0.000000&next_pointURL=2"
        "&pointX=0.000000&pointY=10.000000&next_pointURL=3"
        "&pointX=20.000000&pointY=30.000000&pointEnd=3&regionEnd=1");
}

//-------------------------------------------------------------------------------------------------
// Through the builders and the fake camera.

/** Every coordinate of a figure value is a number from 0 to 1. */
void expectFigureInsidePicture(const std::string& figureText)
{
    SCOPED_TRACE(figureText);
    // Exceptions are off, so text that is not JSON gives a discarded value and fails the assertion
    // below instead of throwing out of the test.
    const auto value = nlohmann::json::parse(figureText, nullptr, /*allow_exceptions*/ false);
    // A failed ASSERT leaves only this helper; the test that called it carries on with its next
    // step.
    ASSERT_FALSE(value.is_discarded());
    ASSERT_TRUE(value["figure"].is_object());
    const auto& points = value["figure"]["points"];
    // Without points the loops below would check nothing and the figure would pass.
    ASSERT_FALSE(points.empty());
    for (const auto& point: points)
    {
        for (const auto& coordinate: point)
        {
            // Tested before get, which throws on a value that is not a number. A coordinate
            // written as null ends here.
            ASSERT_TRUE(coordinate.is_number());
            EXPECT_GE(coordinate.get<double>(), 0.0);
            EXPECT_LE(coordinate.get<double>(), 1.0);
        }
    }
}

/** Every value of the query's coordinate keys is a finite number from 0 to its key's limit. */
void expectQueryCoordinatesWithin(
    const std::string& query, const std::vector<std::pair<std::string, double>>& keyLimits)
{
    SCOPED_TRACE(query);
    // Searched in the whole query, not just in the coordinates, so a key or rule name containing
    // these letters would fail as well. std::stod accepts "inf" and "nan", so the parsing below
    // would not stop at them.
    EXPECT_EQ(query.find("inf"), std::string::npos);
    EXPECT_EQ(query.find("nan"), std::string::npos);
    int seen = 0;
    // Starts at the first "&", so whatever stands before it is not looked at. Each later "&" opens
    // one key and value pair.
    for (size_t start = query.find('&'); start != std::string::npos;
        start = query.find('&', start + 1))
    {
        const size_t equals = query.find('=', start);
        const size_t end = query.find('&', start + 1);
        const std::string key = query.substr(start + 1, equals - start - 1);
        // For the last pair end is npos, which makes the length very large, and substr then stops
        // at the end of the query. No special case is needed.
        const std::string value = query.substr(equals + 1, end - equals - 1);
        for (const auto& [name, limit]: keyLimits)
        {
            // No early exit after a match: keys such as pointX come once per point, and each
            // occurrence is held to the limit.
            if (key != name)
                continue;
            ++seen;
            const double number = std::stod(value);
            EXPECT_TRUE(std::isfinite(number)) << key;
            EXPECT_GE(number, 0.0) << key;
            EXPECT_LE(number, limit) << key;
        }
    }
    // A query that holds none of the keys would otherwise pass without a single check.
    EXPECT_GT(seen, 0);
}

// Kept as text because the same value serves twice: as the camera's answer, and through std::stod
// as the host's coordinate. All are finite as float; 3.4e38 is just below the largest one.
const char* const kHugeNumbers[] = {"1e30", "-1e30", "3.4e38", "99999999999"};

// Goes both ways for each number: the camera's region is read and shown as a figure, then a host
// figure is applied and the set command is examined.
TEST(FigureRange, PolygonRule)
{
    const auto& intrusion = test::area_rules::allRules().front();
    for (const char* huge: kHugeNumbers)
    {
        SCOPED_TRACE(huge);
        test::area_rules::RuleCamera camera;
        // Keys repeat once per point and a point is known only by its position between the
        // markers, so the order of this list matters.
        camera.setParams(intrusion, {{"enableFlag", "1"}, {"regionCount", "1"},
            {"regionBegin", "1"}, {"pointCount", "3"}, {"pointBegin", "1"}, {"pointX", huge},
            {"pointY", "20"}, {"next_pointURL", "2"}, {"pointX", "30"}, {"pointY", huge},
            {"next_pointURL", "3"}, {"pointX", huge}, {"pointY", huge}, {"pointEnd", "3"},
            {"regionEnd", "1"}});
        auto builder = camera.attach(intrusion);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        test::area_rules::Values values;
        builder->updateCurrentSetting(values);
        expectFigureInsidePicture(values[intrusion.key + ".polygon1.figure"]);

        const double number = std::stod(huge);
        // The number and its negative share a point, so both edges are met whatever its sign. For
        // 1e30 the first point should be sent as 100 and 0, the second as 100 and 50, the third as
        // 50 and 0.
        const std::string figure = nlohmann::json{{"figure", {{"points",
            {{number, -number}, {1e37, 0.5}, {0.5, -1e37}}}}}}.dump();
        test::area_rules::Values host{{intrusion.key + ".polygon1.figure", figure}};
        ASSERT_EQ(builder->applyCurrentSetting(host, err), 0) << err;
        expectQueryCoordinatesWithin(camera.camera.setCommand(),
            {{"pointX", 100}, {"pointY", 100}});
    }
}

TEST(FigureRange, CoordinateBeyondTheDoubleRangeIsNoEdge)
{
    // Read by the SDK's JSON reader as the largest double of its sign, whichever SDK it is: the
    // coordinate counts as 0, as one that is not a number does, and never as an edge.
    const auto& intrusion = test::area_rules::allRules().front();
    test::area_rules::RuleCamera camera;
    // An ordinary region with no 0 in it, so each zero expected in the query must come from the
    // host's figure.
    camera.setParams(intrusion, {{"enableFlag", "1"}, {"regionCount", "1"}, {"regionBegin", "1"},
        {"pointCount", "3"}, {"pointBegin", "1"}, {"pointX", "10"}, {"pointY", "20"},
        {"next_pointURL", "2"}, {"pointX", "30"}, {"pointY", "40"}, {"next_pointURL", "3"},
        {"pointX", "50"}, {"pointY", "60"}, {"pointEnd", "3"}, {"regionEnd", "1"}});
    auto builder = camera.attach(intrusion);
    std::string err;
    ASSERT_EQ(builder->postGetReqCommand(err), 0);
    test::area_rules::Values values;
    builder->updateCurrentSetting(values);

    // Raw text, since 1e400 does not fit in a double and could not be put into a JSON object
    // first. The last coordinate is the largest double itself, which cannot be told from an
    // overflow once read.
    test::area_rules::Values host{{intrusion.key + ".polygon1.figure",
        R"({"figure": {"points": [[1e400, 0.5], [0.25, 1e400], [-1e400, 1.7976931348623157e308]]},)"
        R"( "label": "", "showOnCamera": false})"}};
    ASSERT_EQ(builder->applyCurrentSetting(host, err), 0) << err;
    const std::string query = camera.camera.setCommand();
    // Only the bad coordinates become 0: 0.5 beside 1e400 is still sent as 50, and 0.25 as 25.
    EXPECT_NE(query.find("&pointX=0.000000&pointY=50.000000&next_pointURL=2"
        "&pointX=25.000000&pointY=0.000000&next_pointURL=3"
        "&pointX=0.000000&pointY=0.000000&pointEnd=3"), std::string::npos) << query;
}

TEST(FigureRange, LineRule)
{
    using namespace test::line_rules;
    for (const char* huge: kHugeNumbers)
    {
        SCOPED_TRACE(huge);
        RuleCamera camera;
        // The number stands in the X of one end and the Y of the other, so each axis meets it
        // while each end keeps one ordinary coordinate.
        camera.camera.setParams(test::FakeCamera::kParamCgi, "tripWireParam",
            {{"enableFlag", "1"}, {"regionCount", "1"}, {"regionBegin", "1"},
                {"lineCrossStartX", huge}, {"lineCrossStartY", "10"}, {"lineCrossEndX", "50"},
                {"lineCrossEndY", huge}});
        auto builder = attach<lineCrossingSettingsBuilder>(camera);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        Values values;
        builder->updateCurrentSetting(values);
        expectFigureInsidePicture(values["LineCrossing.line1.figure"]);

        // The number is used with both signs, with 1e37 and its negative between them, so not one
        // of the four coordinates lies inside the picture.
        Values host{{"LineCrossing.line1.figure",
            lineFigure(std::stod(huge), -1e37, 1e37, std::stod(huge) * -1)}};
        ASSERT_EQ(builder->applyCurrentSetting(host, err), 0) << err;
        expectQueryCoordinatesWithin(camera.camera.setCommand(),
            {{"lineCrossStartX", 100}, {"lineCrossStartY", 100}, {"lineCrossEndX", 100},
                {"lineCrossEndY", 100}});
    }
}

// A box is kept by the camera as a corner and a size, on a grid of 384 by 240, so the two axes
// have different limits, unlike the 100 by 100 of polygons and lines.
TEST(FigureRange, FireSpotBoxes)
{
    const auto& fireSpot = test::fire_rules::fireRule("FireSpot");
    for (const char* huge: kHugeNumbers)
    {
        SCOPED_TRACE(huge);
        test::fire_rules::FireCamera camera;
        // Here the size is out of range as well as the corner. The far corner shown to the host is
        // derived from both, and it too must lie between 0 and 1.
        camera.setParams(fireSpot, {{"enableFlag", "1"}, {"motionDetectionAreaCount", "1"},
            {"motionDetectionAreaBegin", "1"}, {"topX", huge}, {"topY", "20"},
            {"width", huge}, {"height", huge}});
        auto builder = camera.attach(fireSpot);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        test::fire_rules::Values values;
        builder->updateCurrentSetting(values);
        expectFigureInsidePicture(values["FireSpot.box1.figure"]);

        const double number = std::stod(huge);
        // The two corners lie beyond opposite sides of the picture on X. Swapping their signs, as
        // the negative number does, swaps which corner is on the left.
        const std::string figure =
            nlohmann::json{{"figure", {{"points", {{-number, 1e37}, {number, 0.75}}}}}}.dump();
        test::fire_rules::Values host{{"FireSpot.box1.figure", figure}};
        ASSERT_EQ(builder->applyCurrentSetting(host, err), 0) << err;
        // Width is held to the limit of X and height to that of Y; 300 would do for a width but
        // not for a height.
        expectQueryCoordinatesWithin(camera.camera.setCommand(),
            {{"topX", 384}, {"topY", 240}, {"width", 384}, {"height", 240}});
    }
}

} // namespace
