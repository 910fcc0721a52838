// Setting values written for the host: the SDK's JSON form, numbers with their shortest digits.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <nx/kit/json.h>
#include <nx/vms_server_plugins/analytics/common/json_text.h>

namespace {

using nx::kit::Json;
using nx::vms_server_plugins::analytics::valueJsonText;

// Runs a table of Json values through valueJsonText and compares each result with the exact text,
// spaces included. The same text is then parsed back and compared with what the SDK's own dump()
// parses to. The first check fixes the spelling, the second the meaning, so a change of number
// format has to satisfy both.
TEST(ValueJsonText, TheSdkFormWithShortestNumbers)
{
    struct Case
    {
        const char* name;
        Json value;
        // Object keys are expected in sorted order: figure, label, showOnCamera.
        std::string expected;
    };
    const Case cases[] = {
        {"a figure", Json(Json::object{{"figure", Json(Json::object{{"color", "#536dfe"},
            {"points", Json(Json::array{Json(Json::array{0.1, 0.6}),
                Json(Json::array{1.0, 0.0})})}})}, {"label", "Intrusion#1#"},
            {"showOnCamera", true}}),
            R"({"figure": {"color": "#536dfe", "points": [[0.1, 0.6], [1, 0]]}, )"
            R"("label": "Intrusion#1#", "showOnCamera": true})"},
        {"an empty figure", Json(Json::object{{"figure", nullptr}, {"label", ""},
            {"showOnCamera", false}}),
            R"({"figure": null, "label": "", "showOnCamera": false})"},
        {"escapes as the SDK writes them", Json("a\"b\\c\n\x01/"), R"("a\"b\\c\n\u0001/")"},
        {"an int", Json(-42), "-42"},
        {"a tiny number without an exponent", Json(0.00000001), "0.00000001"},
        {"a large number without an exponent", Json(1e21), "1000000000000000000000"},
        {"negative zero", Json(-0.0), "0"},
        {"not a number", Json(std::nan("")), "null"},
        {"infinity", Json(std::numeric_limits<double>::infinity()), "null"},
        {"empty containers", Json(Json::array{Json::object{}, Json::array{}}), "[{}, []]"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valueJsonText(c.value), c.expected);
        // Whatever it reads, the host gets the value back.
        std::string error;
        // The reference is the parsed dump() and not c.value, because NaN and infinity are written
        // as null and read back as null, which would never equal the number they came from.
        EXPECT_EQ(Json::parse(valueJsonText(c.value), error), Json::parse(c.value.dump(), error));
    }
}

} // namespace
