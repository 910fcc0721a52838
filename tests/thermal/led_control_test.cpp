// The LED control page against the fake camera: the set command of every display mode, the
// camera's values as host values, and a refusing camera.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/thermal/led_control_setting_builder.h>

#include "thermal_test_support.h"

namespace {

namespace thermal = nx::vms_server_plugins::analytics::thermal;
using test::FakeCamera;
using Values = std::map<std::string, std::string>;

// Each test gives a fake camera an answer, lets the page read it, hands the page host values and
// compares the resulting set command as one exact string, so the order of its parameters counts
// too. Reading comes first, because a value the host leaves out or sends in an unreadable form is
// filled from the camera's answer. Other tests send the shown values straight back, to prove that
// showing a setting does not alter it. Page and camera are built anew for each case, so no reading
// or recorded request carries over. This constant opens the expected commands for LED 0.
const std::string kLedSet = test::kSet + "ledControlParam&cameraID=1"
    "&LedControlCount=1&LedControlBegin=1&ID=0";
// The schedule expected when the camera gave none: seven entries, each from 0 to 86400, the
// seconds of a full day. Entry numbers count from 1 and weekDay from 0, so entry 2
// (next_weekDayURL=2) holds weekDay=1 and weekDayEnd=7 follows weekDay=6.
const std::string kWholeWeek = "&weekDayCount=7&weekDayBegin=1"
    "&weekDay=0&startTime=0&endTime=86400&next_weekDayURL=2"
    "&weekDay=1&startTime=0&endTime=86400&next_weekDayURL=3"
    "&weekDay=2&startTime=0&endTime=86400&next_weekDayURL=4"
    "&weekDay=3&startTime=0&endTime=86400&next_weekDayURL=5"
    "&weekDay=4&startTime=0&endTime=86400&next_weekDayURL=6"
    "&weekDay=5&startTime=0&endTime=86400&next_weekDayURL=7"
    "&weekDay=6&startTime=0&endTime=86400&weekDayEnd=7";

using LedOnCamera = test::PageOnCamera<thermal::ledControlSettingsBuilder>;

// Builds the four values of the page for LED 0. A choice carries its setting's name as a prefix,
// so mode "close" becomes "LedControl.ledDisplayType.close". Nothing is checked here, which lets
// the cases pass an unknown mode such as "disco" or a number such as "fast".
Values hostValues(const std::string& mode, const std::string& interval = "0",
    const std::string& brightness = "50")
{
    return {{"LedControl.ledControlId", "LedControl.ledControlId.0"},
        {"LedControl.ledDisplayType", "LedControl.ledDisplayType." + mode},
        {"LedControl.FlickerInterval", interval}, {"LedControl.Brightness", brightness}};
}

// Shows which parameters each mode adds to the common ones. FlickerInterval goes out with mode 3
// alone and the week schedule with mode 4 alone; the "close" case passes an interval of 300 and
// its command must not mention it.
TEST(ThermalLedControl, SetCommandOfEveryDisplayMode)
{
    struct Case
    {
        const char* name;
        // May be partial: the case with LED id 3 sends no brightness, and the expected 50 then
        // comes from the simulated camera's answer.
        Values values;
        test::ParamList camera; //< Extra lines of the camera's answer.
        std::string sent;
    };
    // A flicker interval of "0" is written as 100, while 250 goes out unchanged. Text that is not
    // a number counts as not sent: "fast" leaves the camera's 700 in place and "bright" its 50.
    // The timer mode repeats the camera's own schedule where there is one and falls back to the
    // whole week otherwise.
    const Case cases[] = {
        {"open", hostValues("open"), {}, kLedSet + "&DisplayMode=1&Brightness=50&LedControlEnd=1"},
        {"close", hostValues("close", "300", "0"), {},
            kLedSet + "&DisplayMode=2&Brightness=0&LedControlEnd=1"},
        {"flicker without an interval", hostValues("flicker"), {},
            kLedSet + "&DisplayMode=3&Brightness=50&FlickerInterval=100&LedControlEnd=1"},
        {"flicker every 250 ms", hostValues("flicker", "250"), {},
            kLedSet + "&DisplayMode=3&Brightness=50&FlickerInterval=250&LedControlEnd=1"},
        {"timer without a camera schedule", hostValues("timer"), {},
            kLedSet + "&DisplayMode=4&Brightness=50" + kWholeWeek + "&LedControlEnd=1"},
        {"timer with the camera's schedule", hostValues("timer"),
            {{"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "3"},
                {"startTime", "3600"}, {"endTime", "7200"}, {"weekDayEnd", "1"}},
            kLedSet + "&DisplayMode=4&Brightness=50&weekDayCount=1&weekDayBegin=1&weekDay=3"
                "&startTime=3600&endTime=7200&weekDayEnd=1&LedControlEnd=1"},
        {"alarm always on", hostValues("alarmAlwaysOn"), {},
            kLedSet + "&DisplayMode=8&Brightness=50&LedControlEnd=1"},
        {"another LED id still sends 0",
            {{"LedControl.ledControlId", "LedControl.ledControlId.3"},
                {"LedControl.ledDisplayType", "LedControl.ledDisplayType.close"}},
            {}, kLedSet + "&DisplayMode=2&Brightness=50&LedControlEnd=1"},
        {"an unknown mode keeps the camera's", hostValues("disco"),
            {{"DisplayMode", "8"}}, kLedSet + "&DisplayMode=8&Brightness=50&LedControlEnd=1"},
        {"numbers that do not read keep the camera's", hostValues("flicker", "fast", "bright"),
            {{"FlickerInterval", "700"}},
            kLedSet + "&DisplayMode=3&Brightness=50&FlickerInterval=700&LedControlEnd=1"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        LedOnCamera onCamera;
        auto params = test::simulatedLedControl();
        // The extra lines go behind the simulated ones, so a DisplayMode or FlickerInterval named
        // by a case is the last one in the answer.
        params.insert(params.end(), c.camera.begin(), c.camera.end());
        onCamera.camera.setParams(FakeCamera::kParamCgi, "ledControlParam", params);
        // Stops the test on a failed read, since the command compared below is built on what was
        // read.
        ASSERT_TRUE(onCamera.read());
        EXPECT_EQ(onCamera.apply(c.values), c.sent);
    }
}

// Checks the opposite direction, from the camera's numbers to the host's texts. Fields the camera
// leaves out still get a value, so the host receives all four settings in each case.
TEST(ThermalLedControl, CameraValuesAsHostValues)
{
    struct Case
    {
        const char* name;
        test::ParamList answer;
        // The complete map, compared as a whole: a missing key fails the case, and so does an
        // additional one.
        Values expected;
    };
    // The last answer holds nothing but DisplayMode=5, a number none of the five choices stands
    // for. It shows as "open", and the absent id, interval and brightness show as 0. What is shown
    // can therefore differ from what the camera holds, which is why writing back needs the tests
    // further down.
    const Case cases[] = {
        {"the simulated LED", test::simulatedLedControl(),
            {{"LedControl.ledControlId", "LedControl.ledControlId.0"},
                {"LedControl.ledDisplayType", "LedControl.ledDisplayType.open"},
                {"LedControl.FlickerInterval", "0"}, {"LedControl.Brightness", "50"}}},
        {"LED 1 flickering", {{"ID", "1"}, {"DisplayMode", "3"}, {"Brightness", "80"},
            {"FlickerInterval", "400"}},
            {{"LedControl.ledControlId", "LedControl.ledControlId.1"},
                {"LedControl.ledDisplayType", "LedControl.ledDisplayType.flicker"},
                {"LedControl.FlickerInterval", "400"}, {"LedControl.Brightness", "80"}}},
        {"a mode without a choice shows as open", {{"DisplayMode", "5"}},
            {{"LedControl.ledControlId", "LedControl.ledControlId.0"},
                {"LedControl.ledDisplayType", "LedControl.ledDisplayType.open"},
                {"LedControl.FlickerInterval", "0"}, {"LedControl.Brightness", "0"}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        LedOnCamera onCamera;
        onCamera.camera.setParams(FakeCamera::kParamCgi, "ledControlParam", c.answer);
        ASSERT_TRUE(onCamera.read());
        // Starts empty, so that the comparison sees exactly the keys the page put in.
        Values values;
        EXPECT_EQ(onCamera.page.updateCurrentSetting(values), 0);
        EXPECT_EQ(values, c.expected);
    }

}

// The camera's mode 5 is shown as "open", whose own number is 1. If the page simply translated the
// returned choice, saving an unrelated change would switch the camera from 5 to 1. The number may
// change only when the returned choice differs from the one shown.
TEST(ThermalLedControl, DisplayModeWithoutAChoiceGoesBackAsTheCameraHoldsIt)
{
    // The flag tells what the reply is based on: with true the shown values are sent back with the
    // changes laid over them, with false just the changes are sent. With brightness changed to 70
    // the shown "open" still comes along, yet DisplayMode stays 5.
    const test::HostReply cases[] = {
        {"sent back as shown", {}, true,
            kLedSet + "&DisplayMode=5&Brightness=40&LedControlEnd=1"},
        {"not sent at all", {}, false, kLedSet + "&DisplayMode=5&Brightness=40&LedControlEnd=1"},
        {"the user picks another mode",
            {{"LedControl.ledDisplayType", "LedControl.ledDisplayType.close"}}, true,
            kLedSet + "&DisplayMode=2&Brightness=40&LedControlEnd=1"},
        {"the user changes the brightness only", {{"LedControl.Brightness", "70"}}, true,
            kLedSet + "&DisplayMode=5&Brightness=70&LedControlEnd=1"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        LedOnCamera onCamera;
        onCamera.camera.setParams(FakeCamera::kParamCgi, "ledControlParam",
            {{"ID", "0"}, {"DisplayMode", "5"}, {"Brightness", "40"}});
        ASSERT_TRUE(onCamera.read());
        // The shown values have to be taken before apply, because the host's reply is derived from
        // them.
        const Values shown = onCamera.update();
        // Makes sure the case really starts from a shown choice that does not match the camera's
        // number.
        EXPECT_EQ(shown.at("LedControl.ledDisplayType"), "LedControl.ledDisplayType.open");
        EXPECT_EQ(onCamera.apply(c.valuesAfter(shown)), c.expected);
    }
}

// A schedule that is only partly understood would be written back with entries missing or altered.
// The page therefore refuses the whole answer, including a mode and a brightness that read well by
// themselves.
TEST(ThermalLedControl, TimerScheduleIsReadWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        test::ParamList schedule;
        std::string sent; //< The schedule of the set command; empty: no reading.
    };
    // The position of the count does not matter: it may follow the entries, and the command still
    // puts it first. The number of entries and their numbering do matter. A count of three with
    // entries 1 and 3 leaves entry 2 open and is refused, and so are an entry numbered 71 and an
    // empty weekDay, which must not pass for day 0.
    const Case cases[] = {
        {"the count after its entries", {{"weekDayBegin", "1"}, {"weekDay", "2"},
            {"startTime", "60"}, {"endTime", "120"}, {"weekDayEnd", "1"}, {"weekDayCount", "1"}},
            "&weekDayCount=1&weekDayBegin=1&weekDay=2&startTime=60&endTime=120&weekDayEnd=1"},
        {"entry 71", {{"weekDayCount", "1"}, {"weekDayBegin", "71"}, {"weekDay", "5"},
            {"startTime", "10"}, {"endTime", "20"}}, ""},
        {"a count of three with one entry", {{"weekDayCount", "3"}, {"weekDayBegin", "1"},
            {"weekDay", "2"}, {"startTime", "60"}, {"endTime", "120"}, {"weekDayEnd", "3"}}, ""},
        {"entries 1 and 3 under a count of three", {{"weekDayCount", "3"},
            {"weekDayBegin", "1"}, {"weekDay", "2"}, {"startTime", "60"}, {"endTime", "120"},
            {"next_weekDayURL", "3"}, {"weekDay", "6"}, {"startTime", "0"}, {"endTime", "30"},
            {"weekDayEnd", "3"}}, ""},
        {"an entry given empty", {{"weekDayCount", "1"}, {"weekDayBegin", "1"},
            {"weekDay", ""}, {"startTime", "60"}, {"endTime", "120"}}, ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        LedOnCamera onCamera;
        // Mode 4 is the one whose set command carries the schedule, so an accepted schedule
        // becomes visible in the command.
        test::ParamList answer = {{"DisplayMode", "4"}, {"Brightness", "30"}};
        answer.insert(answer.end(), c.schedule.begin(), c.schedule.end());
        onCamera.camera.setParams(FakeCamera::kParamCgi, "ledControlParam", answer);
        EXPECT_EQ(onCamera.read(), !c.sent.empty());
        // An accepted schedule has to come back unchanged when the shown values are written. The
        // empty expectation belongs to the answers that gave no reading.
        onCamera.expectShownValuesWritten(c.sent.empty() ? std::string()
            : kLedSet + "&DisplayMode=4&Brightness=30" + c.sent + "&LedControlEnd=1");
    }
}

// A field missing from the answer is shown to the host as 0, but that 0 is a stopgap and must not
// reach the camera when it comes back. Such a field is written once the user gives it a value of
// its own.
TEST(ThermalLedControl, OnlyWhatTheCameraReportedOrTheUserSetIsWritten)
{
    // Ends before the ID parameter, unlike the constant at the top, because the LED number differs
    // between these cases.
    const std::string head = test::kSet + "ledControlParam&cameraID=1"
        "&LedControlCount=1&LedControlBegin=1";
    struct Case
    {
        const char* name;
        // Raw text, so that a case can hold an empty value or a word in place of a number. The
        // closing OK line is added in the loop.
        std::string answer;
        test::HostReply reply;
    };
    // With "ID=1" read, picking LED 0 and brightness 90 still sends ID=1, otherwise LED 1's mode
    // would land on another LED. For flicker without an interval, the plain reply sends no
    // FlickerInterval, and the user's 300 adds one.
    const Case cases[] = {
        // The LED's values belong to the LED the camera described.
        {"LED 1", "ID=1\nDisplayMode=2\nBrightness=40\n",
            {"sent back as shown", {}, true,
                head + "&ID=1&DisplayMode=2&Brightness=40&LedControlEnd=1"}},
        {"LED 1", "ID=1\nDisplayMode=2\nBrightness=40\n",
            {"the user picks LED 0 and a brightness",
                {{"LedControl.ledControlId", "LedControl.ledControlId.0"},
                    {"LedControl.Brightness", "90"}}, true,
                head + "&ID=1&DisplayMode=2&Brightness=90&LedControlEnd=1"}},
        {"a mode alone", "DisplayMode=2\n", {"sent back as shown", {}, true,
            head + "&ID=0&DisplayMode=2&LedControlEnd=1"}},
        {"brightness given empty", "ID=0\nDisplayMode=1\nBrightness=\n",
            {"sent back as shown", {}, true, head + "&ID=0&DisplayMode=1&LedControlEnd=1"}},
        {"flicker without its interval", "ID=0\nDisplayMode=3\nBrightness=40\n",
            {"sent back as shown", {}, true,
                head + "&ID=0&DisplayMode=3&Brightness=40&LedControlEnd=1"}},
        {"flicker without its interval", "ID=0\nDisplayMode=3\nBrightness=40\n",
            {"the user sets the interval", {{"LedControl.FlickerInterval", "300"}}, true,
                head + "&ID=0&DisplayMode=3&Brightness=40&FlickerInterval=300&LedControlEnd=1"}},
        // A mode in a form no reader takes goes back as the camera gave it.
        {"a mode that does not read", "ID=0\nDisplayMode=blink\nBrightness=40\n",
            {"sent back as shown", {}, true,
                head + "&ID=0&DisplayMode=blink&Brightness=40&LedControlEnd=1"}},
        {"a mode that does not read", "ID=0\nDisplayMode=blink\nBrightness=40\n",
            {"the user picks close",
                {{"LedControl.ledDisplayType", "LedControl.ledDisplayType.close"}}, true,
                head + "&ID=0&DisplayMode=2&Brightness=40&LedControlEnd=1"}},
    };
    for (const auto& c: cases)
    {
        // Several cases share the name of their answer, so the reply's name is needed to tell them
        // apart in a failure message.
        SCOPED_TRACE(std::string(c.name) + ": " + c.reply.name);
        LedOnCamera onCamera;
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, "ledControlParam", c.answer + "OK\n");
        ASSERT_TRUE(onCamera.read());
        const Values shown = onCamera.update();
        EXPECT_EQ(onCamera.apply(c.reply.valuesAfter(shown)), c.reply.expected);
    }
}

// A failed read leaves the page without camera values, and a later apply must then fail before
// sending anything. Otherwise the brightness of 0 below would go out together with made-up values
// for the rest.
TEST(ThermalLedControl, AnswerWithoutAFieldOfTheLedIsNoReading)
{
    const char* const answers[] = {
        "deviceName=QVM-F\nserialNumber=A1\n", //< Another group's answer.
        "", //< An empty 200.
        "ID=0\nDisplayMode=1\nBright", //< Cut short on the wire.
        "DisplayMode=\nBrightness=\n",
    };
    for (const char* answer: answers)
    {
        SCOPED_TRACE(answer);
        LedOnCamera onCamera;
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, "ledControlParam", answer);
        std::string err;
        EXPECT_EQ(onCamera.page.postGetReqCommand(err), -1);
        // The error text carries the raw answer after the name of the query, even when that answer
        // is empty.
        EXPECT_EQ(err, std::string("GetLedControlParam:") + answer);
        EXPECT_FALSE(onCamera.page.holdsCameraValues());
        // Drops the read's own request, so that the emptiness check at the end speaks about apply
        // alone.
        onCamera.camera.clearRequests();
        Values values = {{"LedControl.Brightness", "0"}};
        err.clear();
        EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "Post Get Request Fail");
        EXPECT_TRUE(onCamera.camera.requests().empty());
    }
}

// The three refusals have different results. A refused parameter query withdraws the page, a
// refused ability query is reported but leaves the page's model in place, and a refused set is
// reported with the camera's text.
TEST(ThermalLedControl, RefusalsAndFailures)
{
    {
        SCOPED_TRACE("refused parameter query");
        LedOnCamera onCamera;
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, "ledControlParam", "Error,return=-1");
        // Text already in the error must survive, because the page appends its message to what is
        // there.
        std::string err = "a;";
        EXPECT_EQ(onCamera.page.postGetReqCommand(err), -1);
        EXPECT_EQ(err, "a;GetLedControlParam:Error,return=-1");
        EXPECT_EQ(onCamera.page.getDefaultModel(), "");
        onCamera.camera.clearRequests();
        Values values;
        err.clear();
        // A withdrawn page answers 0 to further calls and sends nothing. This differs from an
        // unreadable answer, after which apply returns -1.
        EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), 0);
        EXPECT_EQ(onCamera.page.postGetReqCommand(err), 0);
        EXPECT_EQ(onCamera.page.postGetAbilityReqCommand(err), 0);
        EXPECT_TRUE(onCamera.camera.requests().empty());
        EXPECT_EQ(err, "");
    }
    {
        SCOPED_TRACE("refused ability query");
        LedOnCamera onCamera;
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "Error,return=-3");
        std::string err;
        EXPECT_EQ(onCamera.page.postGetAbilityReqCommand(err), -1);
        EXPECT_EQ(err, "GetConverseAbility:Error,return=-3");
        EXPECT_NE(onCamera.page.getDefaultModel(), "");
    }
    {
        SCOPED_TRACE("refused set");
        LedOnCamera onCamera;
        ASSERT_TRUE(onCamera.read());
        onCamera.camera.refuseSet(FakeCamera::kParamCgi, "ledControlParam", "Error,return=-2");
        Values values = hostValues("close");
        std::string err = "a;";
        EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "a;SetLedControlParam:Error,return=-2");
    }
}

// The page's model is a fragment ending in a comma and a line break. Both characters are cut off
// before parsing, since a JSON parser rejects a trailing comma. No camera is involved, so the
// section exists before anything was read.
TEST(ThermalLedControl, SectionPiece)
{
    thermal::ledControlSettingsBuilder page;
    std::string piece = page.getDefaultModel();
    ASSERT_EQ(piece.substr(piece.size() - 2), ",\n");
    piece.resize(piece.size() - 2);
    const auto section = nlohmann::ordered_json::parse(piece);
    EXPECT_EQ(section["name"], "thermal.LedControl");
    EXPECT_EQ(section["caption"], "Settings");
    const auto& items = section["items"][0]["items"];
    EXPECT_EQ(items[1]["range"], nlohmann::ordered_json::parse(R"(["LedControl.ledDisplayType.open",
        "LedControl.ledDisplayType.close", "LedControl.ledDisplayType.flicker",
        "LedControl.ledDisplayType.timer", "LedControl.ledDisplayType.alarmAlwaysOn"])"));
    EXPECT_EQ(items[1]["itemCaptions"]["LedControl.ledDisplayType.alarmAlwaysOn"],
        "Alarm always on");
    // Accepts 0, the numbers 100 to 9999 without a leading zero, and 10000. A value such as 50 or
    // 0100 does not match.
    EXPECT_EQ(items[2]["validationRegex"], "^(0|[1-9][0-9]{2,3}|10000)$");
    // Accepts 0 to 100 without leading zeros: "7" and "70" match, "07" and "101" do not.
    EXPECT_EQ(items[3]["validationRegex"], "^(100|[1-9]?[0-9])$");
    EXPECT_EQ(page.getSupportModel(), "");
}

} // namespace
