// Single and double line crossing against the fake camera: the set commands, the reading of
// the camera's answers, the settings section, error texts and notifications to events.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include <support/log_capture.h>
#include <support/simulated_line_rules.h>

#include "line_rule_cases.h"

namespace test::line_rules {
namespace {

using nx::vms_server_plugins::analytics::kSetUnanswered;

using nx::sdk::Ptr;
using nx::sdk::analytics::EventMetadata;

// Holds what differs between the rules, so that one test body can run over several of them. The
// case tables keep a reference or a pointer to one of the constants below; those live at namespace
// scope and outlast every test.
struct LineRule
{
    const char* name;
    // Returns a new builder through the base class, so a case never sees lines, codes or switches
    // that an earlier case left in its builder.
    std::function<std::unique_ptr<LineRuleBuilder>()> make;
    // Prefix of the rule's setting ids and start of its event caption: "LineCrossing" gives
    // "LineCrossing.enable", "LineCrossing.line1.figure" and "LineCrossing:STARTED".
    std::string key;
    // Value of the `type` argument in param.cgi. Single and double line crossing use one type to
    // read and to write; the type given for people counting is the one it is read with.
    std::string paramType;
    std::string topic;
    std::string eventType;
    // Id of the host's switch for reporting events. It is separate from `key` + ".enable", which
    // is written to the camera as enableFlag: with this one "false" a valid notification gives no
    // event.
    std::string reportSwitch;
};

// Each line is a region of its own, with its position opened by regionBegin or next_regionURL. Two
// keys carry the direction: a figure with "absent" or no direction is written as isBidirection=1
// and triggerDirection=0, "left" as 0 and 1, "right" as 0 and 2.
const LineRule kSingle{"single", [] { return std::make_unique<lineCrossingSettingsBuilder>(); },
    "LineCrossing", "tripWireParam", "tns1:RuleEngine/LineDetector/Crossed",
    "intelligent.lineCrossing", "event.lineCrossing.enable"};
// Both lines travel in a single region, so regionCount is 1 whether one or two are drawn, and the
// second line's keys end in 2. There is no isBidirection key: "left" is written as code 1, "right"
// as 2, and "absent" as 1 too. A drawn line moves to the front: a figure in slot 2 with slot 1
// empty goes out under the keys without the suffix, and the second line's keys carry zeros.
const LineRule kDouble{"double",
    [] { return std::make_unique<doubleLineCrossingSettingsBuilder>(); },
    "DoubleLineCrossing", "multiTripWireParam", "tns1:RuleEngine/DoubleLineDetector/Crossed",
    "intelligent.doubleLineCrossing", "event.doubleLineCrossing.enable"};

// Takes part in the schedule test only; there it shows where people counting reads a schedule as
// the line rules do and where it does not.
const LineRule kPeople{"people", [] { return std::make_unique<peopleCountSettingsBuilder>(); },
    "PeopleCount", "getStatisticsCfg", "tns1:RuleEngine/CountAggregation/Counter",
    "intelligent.peopleCount", "event.peopleCount.enable"};

// Does what `attach` does, with the builder's type taken from the rule at run time. The camera's
// answers may be set before or after this call, as long as they are there before
// postGetReqCommand.
std::unique_ptr<LineRuleBuilder> attachRule(const LineRule& rule, const RuleCamera& camera)
{
    auto builder = rule.make();
    builder->setDeviceInfo(camera.device());
    return builder;
}

// Slots count from 1, so slot 2 of the single rule is "LineCrossing.line2.figure". A slot is the
// line's place in the host's settings, not its region on the camera: slots 2, 5 and 6 can be
// regions 1, 2 and 3.
std::string figureId(const LineRule& rule, int slot)
{
    return rule.key + ".line" + std::to_string(slot) + ".figure";
}

/** The camera's own double line crossing rule: two lines, "left" then "right". */
ParamList cameraPair()
{
    // Relies on the order of the simulated rules: index 0 is single line crossing and index 1 the
    // double one. `at` throws if the list gets shorter, but a changed order would silently hand
    // another rule's record to the double line cases.
    return simulatedLineRules().at(1).params;
}

/** A single or double line crossing rule as a camera keeps it with nothing set. */
const ParamList kQuietLineRecord{{"enableFlag", "0"}, {"alarmInterval", "1"},
    {"targetTypeEnable", "0"}, {"targetType", "0"}, {"alarmOut", "0"}, {"alarmOut2", "0"},
    {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"}, {"alarmSound", "0"},
    {"alarmLED", "0"}, {"regionCount", "0"}, {"weekDayCount", "0"}};

/** Switches and actions at their initial values, as the set command sends them. */
const std::string kInitialSwitches = "&enableFlag=1&alarmInterval=1&targetTypeEnable=0"
    "&targetType=0&alarmOut=0&alarmOut2=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0"
    "&alarmLED=0";

// Each case gives the camera a record, reads it once, applies host values and compares the whole
// command. Ids the values leave out keep what was read: the case that draws one line where the
// camera had two sends alarmInterval=5 and targetType=1 without naming either.
TEST(LineRules, hostValuesBecomeTheSetCommand)
{
    struct Case
    {
        const char* name;
        // The reference is to kSingle or kDouble and not to a copy, so the table must not be given
        // a temporary rule.
        const LineRule& rule;
        /** The camera's parameter answer read before the values are applied; empty: a quiet one. */
        ParamList before;
        // Empty leaves the builder at its initial two outputs, and the command then has both
        // alarmOut and alarmOut2. Otherwise only the value of the first pair is used, as
        // alarmOutCount. With one output alarmOut2 is not sent at all, and a host value that picks
        // only the second output gives alarmOut=0.
        ParamList ability;
        Values values;
        // Compared as text, so the order of the keys and the six decimals of the coordinates are
        // part of what is expected.
        std::string query;
    };

    const std::string k = kSingle.key;
    const std::string d = kDouble.key;
    // Host coordinates run from 0 to 1 and the camera's from 0 to 100: 0.125 is sent as 12.500000.
    // In the first case slot 1 is empty, slot 3 has three points and slot 4 is not given, so slots
    // 2, 5 and 6 are numbered 1, 2 and 3 without gaps. The whole week is added only where the rule
    // is on and has a line; switched off, or on without lines, it sends weekDayCount=0.
    const std::vector<Case> cases{
        {"single: three lines among eight slots, person filter, both outputs", kSingle, {},
            {{"alarmOutCount", "2"}},
            {
                {"event.lineCrossing.enable", "true"}, {k + ".enable", "true"},
                {k + ".alarmInterval", "45"}, {k + ".limitType", k + ".limitType.person"},
                {k + ".outputChannel", "[\"" + k + ".outputChannel1\",\"" + k
                    + ".outputChannel2\"]"},
                {k + ".audibleAlarm", "true"}, {k + ".flashlightAlarm", "false"},
                {k + ".alarmRecord", "true"}, {k + ".SMTP", "false"}, {k + ".FTPLoad", "true"},
                {figureId(kSingle, 1), kEmptyFigure},
                {figureId(kSingle, 2), lineFigure(0.25, 0.5, 0.75, 0.5, "left")},
                {figureId(kSingle, 3), R"({"figure": {"points": [[0, 0], [1, 0], [1, 1]]}})"},
                {figureId(kSingle, 5), lineFigure(0.125, 0.25, 0.375, 0.5, "right")},
                {figureId(kSingle, 6), lineFigure(0, 0, 1, 1)},
            },
            "/cgi-bin/param.cgi?action=set&type=tripWireParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&targetTypeEnable=1&targetType=1&alarmOut=1"
            "&alarmOut2=1&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"
            "&regionCount=3&regionBegin=1"
            "&isBidirection=0&triggerDirection=1&lineCrossStartX=25.000000"
            "&lineCrossStartY=50.000000&lineCrossEndX=75.000000&lineCrossEndY=50.000000"
            "&next_regionURL=2"
            "&isBidirection=0&triggerDirection=2&lineCrossStartX=12.500000"
            "&lineCrossStartY=25.000000&lineCrossEndX=37.500000&lineCrossEndY=50.000000"
            "&next_regionURL=3"
            "&isBidirection=1&triggerDirection=0&lineCrossStartX=0.000000"
            "&lineCrossStartY=0.000000&lineCrossEndX=100.000000&lineCrossEndY=100.000000"
            "&regionEnd=3" + kWholeWeek},
        {"single: switched off, filter closed, one output offered", kSingle, {},
            {{"alarmOutCount", "1"}},
            {
                {k + ".enable", "false"}, {k + ".alarmInterval", "5"},
                {k + ".limitType", k + ".limitType.close"},
                {k + ".outputChannel", "[\"" + k + ".outputChannel2\"]"},
                {figureId(kSingle, 1), lineFigure(0.5, 0, 0.5, 1, "absent")},
            },
            "/cgi-bin/param.cgi?action=set&type=tripWireParam&cameraID=1"
            "&enableFlag=0&alarmInterval=5&targetTypeEnable=0&targetType=0&alarmOut=0"
            "&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&isBidirection=1&triggerDirection=0"
            "&lineCrossStartX=50.000000&lineCrossStartY=0.000000&lineCrossEndX=50.000000"
            "&lineCrossEndY=100.000000&regionEnd=1&weekDayCount=0"},
        {"single: switched on without lines gets no schedule", kSingle, {}, {},
            {{k + ".enable", "true"}, {figureId(kSingle, 1), kEmptyFigure}},
            "/cgi-bin/param.cgi?action=set&type=tripWireParam&cameraID=1" + kInitialSwitches
            + "&regionCount=0&weekDayCount=0"},
        {"double: zero lines", kDouble, {}, {},
            {{d + ".enable", "true"}, {figureId(kDouble, 1), kEmptyFigure},
                {figureId(kDouble, 2), kEmptyFigure}},
            "/cgi-bin/param.cgi?action=set&type=multiTripWireParam&cameraID=1"
            + kInitialSwitches + "&regionCount=0&weekDayCount=0"},
        {"double: one line, drawn second, where the camera had two", kDouble, cameraPair(), {},
            {{figureId(kDouble, 1), kEmptyFigure},
                {figureId(kDouble, 2), lineFigure(0.25, 0.25, 0.75, 0.25, "absent")}},
            "/cgi-bin/param.cgi?action=set&type=multiTripWireParam&cameraID=1"
            "&enableFlag=1&alarmInterval=5&targetTypeEnable=1&targetType=1&alarmOut=0"
            "&alarmOut2=1&alarmRecord=0&alarmSMTP=0&alarmFTP=1&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&triggerDirection=1&triggerDirection2=0"
            "&lineCrossStartX=25.000000&lineCrossStartY=25.000000&lineCrossEndX=75.000000"
            "&lineCrossEndY=25.000000&lineCrossStartX2=0.000000&lineCrossStartY2=0.000000"
            "&lineCrossEndX2=0.000000&lineCrossEndY2=0.000000&regionEnd=1" + kWholeWeek},
        {"double: two lines, right then left", kDouble, {}, {},
            {{d + ".enable", "true"}, {d + ".limitType", d + ".limitType.car"},
                {figureId(kDouble, 1), lineFigure(0.25, 0.25, 0.75, 0.25, "right")},
                {figureId(kDouble, 2), lineFigure(0.25, 0.75, 0.75, 0.75, "left")}},
            "/cgi-bin/param.cgi?action=set&type=multiTripWireParam&cameraID=1"
            "&enableFlag=1&alarmInterval=1&targetTypeEnable=1&targetType=2&alarmOut=0"
            "&alarmOut2=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&triggerDirection=2&triggerDirection2=1"
            "&lineCrossStartX=25.000000&lineCrossStartY=25.000000&lineCrossEndX=75.000000"
            "&lineCrossEndY=25.000000&lineCrossStartX2=25.000000&lineCrossStartY2=75.000000"
            "&lineCrossEndX2=75.000000&lineCrossEndY2=75.000000&regionEnd=2" + kWholeWeek},
    };

    // Camera and builder are made anew for each case. An ASSERT that fails in here ends the whole
    // test, so the cases after it do not run.
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        // Every field read from the camera: the command carries each, the camera's or the
        // user's.
        camera.camera.setParams(FakeCamera::kParamCgi, c.rule.paramType,
            c.before.empty() ? kQuietLineRecord : c.before);
        auto builder = attachRule(c.rule, camera);
        std::string err;
        // The ability text is handed straight to the parser instead of being requested. It has one
        // key=value pair per line, hence the newline at the end.
        if (!c.ability.empty())
        {
            ASSERT_EQ(builder->parseGetAbilityReqCommand(
                "alarmOutCount=" + c.ability.front().second + "\n"), 0);
        }
        // The read has to come before the values are applied, since the command fills the fields
        // the host does not name from it.
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        expectSetCommand(*builder, camera, c.values, c.query);
    }
}

/** Directions of the figures the host is shown, slot by slot; "-" for the empty figure. */
std::vector<std::string> shownDirections(LineRuleBuilder& builder, const LineRule& rule,
    int slots)
{
    // Starts empty, so what is found here afterwards was written by updateCurrentSetting.
    Values values;
    builder.updateCurrentSetting(values);
    std::vector<std::string> directions;
    for (int slot = 1; slot <= slots; ++slot)
    {
        // An id the builder did not write comes back as an empty text, which is not kEmptyFigure.
        // Parsing it then throws and fails the test, so a missing slot is not taken for an empty
        // one.
        const std::string& text = values[figureId(rule, slot)];
        if (text == kEmptyFigure)
        {
            directions.push_back("-");
            continue;
        }
        const auto figure = nlohmann::json::parse(text);
        // The label carries the rule's key and the slot, for example "LineCrossing#2#".
        EXPECT_EQ(figure["label"], rule.key + "#" + std::to_string(slot) + "#");
        // Needs the direction to be a JSON string. A line whose code has no direction name is
        // still shown, with an empty text here, which differs from the "-" of a slot without a
        // line.
        directions.push_back(figure["figure"]["direction"]);
    }
    return directions;
}

// One line from (10, 20) to (30, 40) in the camera's scale; the suffix "2" makes it the second
// line of a pair. The values must not all become 0, because such a line is read as not drawn.
ParamList coordinates(const std::string& suffix = "")
{
    return {{"lineCrossStartX" + suffix, "10"}, {"lineCrossStartY" + suffix, "20"},
        {"lineCrossEndX" + suffix, "30"}, {"lineCrossEndY" + suffix, "40"}};
}

// Joins the parts in order and keeps repeated keys. The answers depend on that: triggerDirection
// and the coordinates come once per line under the same names, and only their place after
// regionBegin or next_regionURL tells which line they belong to.
ParamList lines(std::initializer_list<ParamList> parts)
{
    ParamList result;
    for (const ParamList& part: parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

// An answer has one of two outcomes. Either it is a reading, and the shown directions and the
// enable switch are compared, or it is none, and then the call returns -1, the builder holds no
// camera values and the reason is logged. An empty `directions` selects the second.
TEST(LineRules, parameterAnswers)
{
    struct Case
    {
        const char* name;
        const LineRule& rule;
        /** An answer read before the one under test; empty: none. */
        ParamList before;
        ParamList answer;
        /** Empty: the answer is no reading. */
        std::vector<std::string> directions;
        /** Why an answer is no reading, as logged. */
        std::string log;
        // Expected state of the enable switch after a reading. It is false in the cases whose
        // answer has no enableFlag, since a new builder starts switched off.
        bool enabled = false;
    };
    // Start of an answer with two lines: the count, then the position of the first. The second
    // line opens with next_regionURL=2 in the cases that use this.
    const ParamList single = {{"regionCount", "2"}, {"regionBegin", "1"}};
    const std::vector<Case> cases{
        {"single: the bidirectional flag carries over to the next line", kSingle, {},
            lines({single, {{"isBidirection", "1"}}, coordinates(), {{"next_regionURL", "2"},
                {"triggerDirection", "2"}}, coordinates()}),
            {"absent", "absent", "-", "-", "-", "-", "-", "-"}, "", false},
        {"single: one-way lines", kSingle, {},
            lines({single, {{"isBidirection", "0"}, {"triggerDirection", "1"}}, coordinates(),
                {{"next_regionURL", "2"}, {"triggerDirection", "2"}}, coordinates()}),
            {"left", "right", "-", "-", "-", "-", "-", "-"}, "", false},
        {"single: a direction code the figure cannot show", kSingle, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "1"}, {"isBidirection", "0"},
                {"triggerDirection", "5"}}, coordinates()}),
            {"", "-", "-", "-", "-", "-", "-", "-"}, "", false},
        {"single: a line whose coordinates are all 0 is not drawn", kSingle, {},
            {{"regionCount", "1"}, {"regionBegin", "1"}, {"lineCrossStartX", "0"},
                {"lineCrossStartY", "0"}, {"lineCrossEndX", "0"},
                {"lineCrossEndY", "0.000000"}},
            {"-", "-", "-", "-", "-", "-", "-", "-"}, "", false},
        {"single: position 0 is no line", kSingle, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "0"}}, coordinates(),
                {{"enableFlag", "1"}}}),
            {}, "figures do not add up", false},
        {"single: position 1 of 1", kSingle, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "1"}, {"isBidirection", "0"},
                {"triggerDirection", "1"}}, coordinates(), {{"enableFlag", "1"}}}),
            {"left", "-", "-", "-", "-", "-", "-", "-"}, "", true},
        {"single: the count after the lines", kSingle, {},
            lines({{{"regionBegin", "1"}, {"isBidirection", "0"}, {"triggerDirection", "1"}},
                coordinates(), {{"regionEnd", "1"}, {"regionCount", "1"}, {"enableFlag", "1"}}}),
            {"left", "-", "-", "-", "-", "-", "-", "-"}, "", true},
        {"single: position 8 of a count above the capacity", kSingle, {},
            lines({{{"regionCount", "12"}, {"next_regionURL", "8"}, {"isBidirection", "0"},
                {"triggerDirection", "2"}}, coordinates(), {{"enableFlag", "1"}}}),
            {}, "figures do not add up", false},
        {"single: a second line beyond the count", kSingle, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "1"}}, coordinates(),
                {{"next_regionURL", "2"}}, coordinates(), {{"enableFlag", "1"}}}),
            {}, "figures do not add up", false},
        {"single: a line without its end", kSingle, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "1"}, {"lineCrossStartX", "10"},
                {"lineCrossStartY", "20"}, {"enableFlag", "1"}}}),
            {}, "figures do not add up", false},
        {"double: region count 1 is the pair", kDouble, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "1"}, {"triggerDirection", "0"},
                {"triggerDirection2", "2"}}, coordinates(), coordinates("2"),
                {{"enableFlag", "1"}}}),
            {"left", "right"}, "", true},
        {"double: region count 0 brings back no line", kDouble, cameraPair(),
            {{"regionCount", "0"}, {"enableFlag", "1"}},
            {"-", "-"}, "", true},
        {"double: a region count above one", kDouble, {},
            lines({{{"regionCount", "9"}, {"regionBegin", "1"}}, coordinates(),
                coordinates("2")}),
            {}, "figures do not add up", false},
        {"double: a second line the camera gives no coordinates of", kDouble, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "1"}, {"triggerDirection", "2"}},
                coordinates()}),
            {"right", "-"}, "", false},
        {"double: position 0 is no pair", kDouble, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "0"}}, coordinates(),
                {{"enableFlag", "1"}}}),
            {}, "figures do not add up", false},
        {"double: position 2", kDouble, {},
            lines({{{"regionCount", "1"}, {"regionBegin", "2"}}, coordinates(),
                {{"enableFlag", "1"}}}),
            {}, "figures do not add up", false},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = attachRule(c.rule, camera);
        std::string err;
        // Gives the builder lines to lose: the case with a region count of 0 must end with two
        // empty figures and not with the pair read here.
        if (!c.before.empty())
        {
            camera.camera.setParams(FakeCamera::kParamCgi, c.rule.paramType, c.before);
            ASSERT_EQ(builder->postGetReqCommand(err), 0);
        }
        camera.camera.setParams(FakeCamera::kParamCgi, c.rule.paramType, c.answer);
        // Created after the earlier reading and before the one under test.
        LogCapture log;
        if (c.directions.empty())
        {
            EXPECT_EQ(builder->postGetReqCommand(err), -1);
            EXPECT_FALSE(builder->holdsCameraValues());
            // The reason comes after a fixed prefix, so this tells an answer that does not add up
            // from other failures that also return -1.
            EXPECT_TRUE(log.contains("::parseGetReqCommand fail, no reading: " + c.log));
            continue;
        }
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");

        // The number of expected directions is also the number of slots looked at, 8 for the
        // single rule and 2 for the double one, so a line that turns up in a slot meant to be
        // empty is noticed.
        EXPECT_EQ(shownDirections(*builder, c.rule, (int) c.directions.size()), c.directions);
        EXPECT_FALSE(log.contains("parseGetReqCommand fail"));
        Values values;
        builder->updateCurrentSetting(values);
        EXPECT_EQ(values[c.rule.key + ".enable"], c.enabled ? "true" : "false");
    }
}

TEST(LineRules, doubleLineRegionCountThatDoesNotAddUpWithItsPairIsNoReading)
{
    // A region count that does not add up with the whole pair that follows is no reading, as
    // any counted list of the other rules: taken as "no lines", a save of unchanged values
    // would delete the camera's lines. A count of none with no pair after it is no lines.
    const ParamList pairBlock = lines({{{"triggerDirection", "1"}, {"triggerDirection2", "2"}},
        coordinates(), coordinates("2"), {{"regionEnd", "1"}}});
    // Placed before the region keys, with `after` behind them, so the refused answers have good
    // fields on both sides of the count that does not fit.
    const ParamList head{{"enableFlag", "1"}, {"alarmInterval", "10"},
        {"targetTypeEnable", "0"}, {"targetType", "0"}};
    const ParamList after{{"alarmOut", "1"}, {"weekDayCount", "0"}};
    // Rebuilds the answer as the camera sends it, one key=value per line, because the error text
    // of a refused answer quotes it in full.
    const auto answerText =
        [](const ParamList& params)
        {
            std::string text;
            for (const auto& [key, value]: params)
                text += key + "=" + value + "\n";
            return text;
        };

    // Runs twelve combinations: two histories of the builder, three counts and two keys that can
    // open the pair. The history matters because a refused answer must also end the hold on values
    // from an earlier good reading.
    for (const bool readBefore: {false, true})
    {
        // None of these gives a count of one: zero, a negative number, and a text that would be 1
        // only if read as hexadecimal.
        for (const std::string count: {"0", "-1", "0x1"})
        {
            // Either key can give the position, so a pair opened by next_regionURL has to be
            // noticed just as one opened by regionBegin.
            for (const char* open: {"regionBegin", "next_regionURL"})
            {
                SCOPED_TRACE(std::string(readBefore ? "after the camera's pair" : "a new builder")
                    + ", regionCount=" + count + ", " + open);
                RuleCamera camera;
                auto builder = attachRule(kDouble, camera);
                std::string err;
                if (readBefore)
                {
                    camera.camera.setParams(FakeCamera::kParamCgi, kDouble.paramType,
                        cameraPair());
                    ASSERT_EQ(builder->postGetReqCommand(err), 0);
                }
                const ParamList answer =
                    lines({head, {{"regionCount", count}, {open, "1"}}, pairBlock, after});
                camera.camera.setParams(FakeCamera::kParamCgi, kDouble.paramType, answer);
                LogCapture log;
                EXPECT_EQ(builder->postGetReqCommand(err), -1);
                // The error names the request and then repeats the whole answer. The comparison is
                // exact, so the good reading made before in half of the runs must have left no
                // text.
                EXPECT_EQ(err, "GetMultiTripWireParam:" + answerText(answer));
                EXPECT_FALSE(builder->holdsCameraValues());
                EXPECT_TRUE(log.contains("::parseGetReqCommand fail, no reading: "
                    "figures do not add up"));

                // Nothing of the camera's is written: a save of what the host holds sends no
                // set command at all.
                camera.camera.clearRequests();
                Values values;
                builder->updateCurrentSetting(values);
                err.clear();
                // Returns 0 although nothing is sent: holding back the write is not reported to
                // the host as a failure. A builder that has not asked the camera at all behaves
                // differently and does send, as errorTextsAreAppended shows.
                EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
                EXPECT_EQ(camera.camera.setCommand(), "");
            }
        }
    }

    // A count of none alone is the camera's own "no lines".
    RuleCamera camera;
    // The good counterpart: the same fields with a count of 0 and no pair after it must be read,
    // shown as two empty figures and written back as regionCount=0.
    auto builder = attachRule(kDouble, camera);
    camera.camera.setParams(FakeCamera::kParamCgi, kDouble.paramType,
        lines({head, {{"regionCount", "0"}}, after}));
    std::string err;
    ASSERT_EQ(builder->postGetReqCommand(err), 0);
    EXPECT_EQ(err, "");
    Values values;
    builder->updateCurrentSetting(values);
    EXPECT_EQ(values[figureId(kDouble, 1)], kEmptyFigure);
    EXPECT_EQ(values[figureId(kDouble, 2)], kEmptyFigure);
    camera.camera.clearRequests();
    // Fields the answer did not name stay out of the command. It gave alarmOut but not alarmOut2
    // or the other actions, so alarmOut=1 is followed directly by the region count.
    expectSetCommand(*builder, camera, values, "/cgi-bin/param.cgi?action=set"
        "&type=multiTripWireParam&cameraID=1&enableFlag=1&alarmInterval=10&targetTypeEnable=0"
        "&targetType=0&alarmOut=1&regionCount=0&weekDayCount=0");
}

// The host's figure knows only a few directions and its filter only a few target types, while the
// camera may hold other codes. The builder has to keep the code it read and replace it only when
// the user picks something else, or saving an unrelated change would rewrite the camera's setting.
// Each case reads an answer, takes the values as shown, makes the user's edits and compares the
// command.
TEST(LineRules, codesTheFigureCannotShowGoBackAsTheCameraHoldsThem)
{
    // Builds the full expected command for one line; only the filter, the bidirectional flag and
    // the direction code vary. The coordinates are those of `coordinates()` with six decimals.
    const auto single =
        [](const std::string& filter, const std::string& bidirection, const std::string& code)
        {
            return "/cgi-bin/param.cgi?action=set&type=tripWireParam&cameraID=1&enableFlag=0"
                "&alarmInterval=10" + filter + "&alarmOut=0&alarmOut2=0&alarmRecord=0"
                "&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0&regionCount=1&regionBegin=1"
                "&isBidirection=" + bidirection + "&triggerDirection=" + code
                + "&lineCrossStartX=10.000000&lineCrossStartY=20.000000&lineCrossEndX=30.000000"
                "&lineCrossEndY=40.000000&regionEnd=1&weekDayCount=0";
        };
    // The same for a pair. regionEnd is 2 because both lines are drawn, although the answer read
    // before says regionEnd=1: the builder writes its own count of lines there and not the value
    // it was given.
    const auto pair =
        [](const std::string& first, const std::string& second)
        {
            return "/cgi-bin/param.cgi?action=set&type=multiTripWireParam&cameraID=1"
                "&enableFlag=0&alarmInterval=10&targetTypeEnable=0&targetType=0&alarmOut=0"
                "&alarmOut2=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
                "&regionCount=1&regionBegin=1&triggerDirection=" + first + "&triggerDirection2="
                + second + "&lineCrossStartX=10.000000&lineCrossStartY=20.000000"
                "&lineCrossEndX=30.000000&lineCrossEndY=40.000000&lineCrossStartX2=50.000000"
                "&lineCrossStartY2=60.000000&lineCrossEndX2=70.000000&lineCrossEndY2=80.000000"
                "&regionEnd=2&weekDayCount=0";
        };
    // Changes the first place where `from` occurs. The text must contain it, since `replace`
    // throws when `find` has found nothing.
    const auto replaced =
        [](std::string text, const std::string& from, const std::string& to)
        {
            return text.replace(text.find(from), from.size(), to);
        };
    // Fields that none of the cases vary. The answer builders below hold this list by reference,
    // so it has to stay alive as long as they are used.
    const ParamList head{{"enableFlag", "0"}, {"alarmInterval", "10"}, {"alarmOut", "0"},
        {"alarmOut2", "0"}, {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"},
        {"alarmSound", "0"}, {"alarmLED", "0"}, {"weekDayCount", "0"}};
    const auto singleAnswer =
        [&head](const ParamList& filter, const std::string& bidirection, const std::string& code)
        {
            return lines({head, filter, {{"regionCount", "1"}, {"regionBegin", "1"},
                {"isBidirection", bidirection}, {"triggerDirection", code}},
                coordinates(), {{"regionEnd", "1"}}});
        };
    const auto pairAnswer =
        [&head](const std::string& first, const std::string& second)
        {
            return lines({head, {{"targetTypeEnable", "0"}, {"targetType", "0"},
                {"regionCount", "1"}, {"regionBegin", "1"},
                {"triggerDirection", first}, {"triggerDirection2", second}},
                coordinates(), {{"lineCrossStartX2", "50"}, {"lineCrossStartY2", "60"},
                    {"lineCrossEndX2", "70"}, {"lineCrossEndY2", "80"}, {"regionEnd", "1"}}});
        };
    const std::string k = kSingle.key;
    // The closed filter as the camera's answer gives it. `noFilterSent` is the same pair as the
    // command carries it, so a change to one needs the other changed as well.
    const ParamList noFilter{{"targetTypeEnable", "0"}, {"targetType", "0"}};
    const std::string noFilterSent = "&targetTypeEnable=0&targetType=0";

    struct Case
    {
        const char* name;
        const LineRule& rule;
        ParamList answer;
        /** Directions the user gives figures (by slot), and other values the user changes. */
        std::map<int, std::string> directions;
        Values edits;
        std::string query;
    };
    // Only what the user touched changes. With code 3, picking "right" sends 0 and 2, and "absent"
    // sends 1 and 0, while leaving it sends 0 and 3. With target type 5, picking a person sends
    // type 1, but closing the filter only clears targetTypeEnable and leaves the 5. A flag such as
    // "on" is returned as given, whereas a direction code that is no number is left out of the
    // command.
    const std::vector<Case> cases{
        {"single: code 3 left as shown", kSingle, singleAnswer(noFilter, "0", "3"), {}, {},
            single(noFilterSent, "0", "3")},
        {"single: a negative code left as shown", kSingle, singleAnswer(noFilter, "0", "-1"),
            {}, {}, single(noFilterSent, "0", "-1")},
        {"single: code 3, the user picks right", kSingle, singleAnswer(noFilter, "0", "3"),
            {{1, "right"}}, {}, single(noFilterSent, "0", "2")},
        {"single: code 3, the user picks either way", kSingle,
            singleAnswer(noFilter, "0", "3"), {{1, "absent"}}, {},
            single(noFilterSent, "1", "0")},
        {"single: one-way code 0 goes back one-way", kSingle,
            singleAnswer(noFilter, "0", "0"), {}, {}, single(noFilterSent, "0", "0")},
        {"single: either way with a code goes back with its code", kSingle,
            singleAnswer(noFilter, "1", "2"), {}, {}, single(noFilterSent, "1", "2")},
        {"single: a flag in a form no reader takes goes back as given", kSingle,
            singleAnswer(noFilter, "on", "2"), {}, {}, single(noFilterSent, "on", "2")},
        {"single: a direction code that is no number is not written", kSingle,
            singleAnswer(noFilter, "0", "x"), {}, {},
            replaced(single(noFilterSent, "0", "0"), "&triggerDirection=0", "")},
        {"single: one-way code 0, the user picks left", kSingle,
            singleAnswer(noFilter, "0", "0"), {{1, "left"}}, {}, single(noFilterSent, "0", "1")},
        {"single: target type 5 left as shown", kSingle,
            singleAnswer({{"targetTypeEnable", "1"}, {"targetType", "5"}}, "0", "1"), {}, {},
            single("&targetTypeEnable=1&targetType=5", "0", "1")},
        {"single: target type 5, the user picks person", kSingle,
            singleAnswer({{"targetTypeEnable", "1"}, {"targetType", "5"}}, "0", "1"), {},
            {{k + ".limitType", k + ".limitType.person"}},
            single("&targetTypeEnable=1&targetType=1", "0", "1")},
        {"single: target type 5, the user closes the filter", kSingle,
            singleAnswer({{"targetTypeEnable", "1"}, {"targetType", "5"}}, "0", "1"), {},
            {{k + ".limitType", k + ".limitType.close"}},
            single("&targetTypeEnable=0&targetType=5", "0", "1")},
        {"double: codes 0 and 7 left as shown", kDouble, pairAnswer("0", "7"), {}, {},
            pair("0", "7")},
        {"double: code 0, the user picks right for the first line", kDouble,
            pairAnswer("0", "7"), {{1, "right"}}, {}, pair("2", "7")},
        {"double: known codes", kDouble, pairAnswer("2", "1"), {}, {}, pair("2", "1")},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        camera.camera.setParams(FakeCamera::kParamCgi, c.rule.paramType, c.answer);
        auto builder = attachRule(c.rule, camera);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        Values values;
        builder->updateCurrentSetting(values);
        for (const auto& [slot, direction]: c.directions)
        {
            // Edits the figure the builder has shown, as a user would, so the points stay the same
            // and a difference in the command can only come from the direction.
            auto figure = nlohmann::json::parse(values[figureId(c.rule, slot)]);
            figure["figure"]["direction"] = direction;
            values[figureId(c.rule, slot)] = figure.dump();
        }
        for (const auto& [id, value]: c.edits)
            values[id] = value;
        // Forgets the requests of the read, so the command looked at next belongs to the save.
        camera.camera.clearRequests();
        expectSetCommand(*builder, camera, values, c.query);
    }
}

// The pair shares one region, so the first line cannot be written without deciding about the
// second. These cases fix the rule: an untouched second line goes back with just the keys and
// values the camera gave, while a drawn or deleted one is written with its direction and all four
// coordinates.
TEST(LineRules, secondLineOfThePairGoesBackAsTheCameraGaveIt)
{
    // The first line of the answer as the command repeats it when the user has not redrawn it.
    const std::string first = "&lineCrossStartX=10.000000&lineCrossStartY=20.000000"
        "&lineCrossEndX=30.000000&lineCrossEndY=40.000000";
    // The quiet record already has regionCount=0, and the 1 that follows replaces it. The order
    // therefore matters: with the record put last, the count would be 0 while a pair is present,
    // which is no reading.
    const auto answer =
        [](const ParamList& second)
        {
            return lines({kQuietLineRecord, {{"regionCount", "1"}, {"regionBegin", "1"},
                {"triggerDirection", "2"}}, coordinates(), second, {{"regionEnd", "1"}}});
        };
    // A second line that counts as not drawn, because its coordinates are all 0, but still has a
    // direction code that must not be lost.
    const ParamList zeros{{"triggerDirection2", "1"}, {"lineCrossStartX2", "0"},
        {"lineCrossStartY2", "0"}, {"lineCrossEndX2", "0"}, {"lineCrossEndY2", "0"}};
    // Two of the four coordinates and no direction. Filling in the rest with zeros would write
    // values the camera did not give.
    const ParamList partly{{"lineCrossStartX2", "50"}, {"lineCrossEndY2", "80"}};

    struct Case
    {
        const char* name;
        ParamList second; //< The second line's keys of the camera's answer.
        std::map<int, std::string> figures; //< Figures the user draws, by slot.
        std::string lineList; //< From "&regionCount=" to the schedule.
    };
    // regionEnd follows the second line's coordinates: 1 when they are all 0 and 2 otherwise, so
    // the line given in part counts as a line. Deleting it sends code 0 and four zeros, even for
    // the keys the camera had left out, because otherwise the camera would not be told that the
    // line is gone.
    const std::vector<Case> cases{
        {"a second line at zeros keeps its direction", zeros, {},
            "&regionCount=1&regionBegin=1&triggerDirection=2&triggerDirection2=1" + first
            + "&lineCrossStartX2=0.000000&lineCrossStartY2=0.000000&lineCrossEndX2=0.000000"
            "&lineCrossEndY2=0.000000&regionEnd=1"},
        {"a second line given in part goes back in part", partly, {},
            "&regionCount=1&regionBegin=1&triggerDirection=2" + first
            + "&lineCrossStartX2=50.000000&lineCrossEndY2=80.000000&regionEnd=2"},
        {"the user redraws the first line; the second stays the camera's", zeros,
            {{1, lineFigure(0.5, 0.5, 0.75, 0.75, "left")}},
            "&regionCount=1&regionBegin=1&triggerDirection=1&triggerDirection2=1"
            "&lineCrossStartX=50.000000&lineCrossStartY=50.000000&lineCrossEndX=75.000000"
            "&lineCrossEndY=75.000000&lineCrossStartX2=0.000000&lineCrossStartY2=0.000000"
            "&lineCrossEndX2=0.000000&lineCrossEndY2=0.000000&regionEnd=1"},
        {"the user draws the second line: all of it is written", partly,
            {{2, lineFigure(0.25, 0.25, 0.75, 0.25, "right")}},
            "&regionCount=1&regionBegin=1&triggerDirection=2&triggerDirection2=2" + first
            + "&lineCrossStartX2=25.000000&lineCrossStartY2=25.000000"
            "&lineCrossEndX2=75.000000&lineCrossEndY2=25.000000&regionEnd=2"},
        {"the user deletes the second line: its keys carry zeros", partly,
            {{2, kEmptyFigure}},
            "&regionCount=1&regionBegin=1&triggerDirection=2&triggerDirection2=0" + first
            + "&lineCrossStartX2=0.000000&lineCrossStartY2=0.000000&lineCrossEndX2=0.000000"
            "&lineCrossEndY2=0.000000&regionEnd=1"},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        camera.camera.setParams(FakeCamera::kParamCgi, kDouble.paramType, answer(c.second));
        auto builder = attachRule(kDouble, camera);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        Values values;
        builder->updateCurrentSetting(values);
        for (const auto& [slot, figure]: c.figures)
            values[figureId(kDouble, slot)] = figure;
        camera.camera.clearRequests();
        ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);
        const std::string query = camera.camera.setCommand();
        // Cuts out the part between the switches and the schedule, so that a case has to state
        // only the list of lines. Both marks begin with "&", which keeps the match at the start of
        // a key.
        const size_t start = query.find("&regionCount=");
        const size_t end = query.find("&weekDayCount=");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(query.substr(start, end - start), c.lineList);
    }
}

// Calls the list builders directly, with no camera, and passes more lines than a rule can have.
// The single rule must stop after 8 lines and the double one after its 2.
TEST(LineRules, lineListsHoldWhatTheRecordHoldsAtMost)
{
    // Ten lines in the caller's table: a line past the rule's room would show as its own
    // values in the list.
    nx::vms_server_plugins::analytics::lineConfig table[10];
    // Gives each line its own x values, i and i + 50, and a direction code that repeats 0, 1, 2,
    // so a skipped or swapped line changes the text. The y values are not set and are expected as
    // 0.
    for (int i = 0; i < 10; ++i)
    {
        table[i].pointCount = 2;
        table[i].direction = i % 3;
        table[i].points[0][0] = (float) i;
        table[i].points[1][0] = (float) (i + 50);
    }
    const auto coordinatesOf = [](int i, const std::string& suffix)
        {
            return "&lineCrossStartX" + suffix + "=" + std::to_string(i) + ".000000"
                + "&lineCrossStartY" + suffix + "=0.000000&lineCrossEndX" + suffix + "="
                + std::to_string(i + 50) + ".000000&lineCrossEndY" + suffix + "=0.000000";
        };
    std::string single = "&regionCount=8&regionBegin=1";
    for (int i = 0; i < 8; ++i)
    {
        single += std::string("&isBidirection=") + (i % 3 == 0 ? "1" : "0")
            + "&triggerDirection=" + std::to_string(i % 3) + coordinatesOf(i, "")
            + (i < 7 ? "&next_regionURL=" + std::to_string(i + 2) : "&regionEnd=8");
    }
    // For the pair the codes are written as they stand, 0 and 1, with no bidirectional flag beside
    // them.
    const std::string pair = "&regionCount=1&regionBegin=1&triggerDirection=0"
        "&triggerDirection2=1" + coordinatesOf(0, "") + coordinatesOf(1, "2") + "&regionEnd=2";

    lineCrossingSettingsBuilder singleLine;
    doubleLineCrossingSettingsBuilder doubleLine;
    // A count of 12 is more than the ten entries of the table, so the limit has to be applied
    // before an entry is read and not after the list is built.
    for (const int count: {9, 12})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(singleLine.addLineRegionToStr(table, count), single);
        EXPECT_EQ(doubleLine.addLineRegionToStr(table, count), pair);
    }
}

// Checks both directions of travel: first the camera's record as the host is shown it, then a
// figure from the host as it comes back after a save.
TEST(LineRules, readLinesKeepCoordinatesColourAndLabel)
{
    RuleCamera camera;
    camera.camera.setParams(FakeCamera::kParamCgi, "tripWireParam",
        simulatedLineRules().at(0).params);
    auto builder = attach<lineCrossingSettingsBuilder>(camera);
    std::string err;
    ASSERT_EQ(builder->postGetReqCommand(err), 0);

    Values values;
    builder->updateCurrentSetting(values);
    const auto first = nlohmann::json::parse(values["LineCrossing.line1.figure"]);
    EXPECT_EQ(first["figure"]["direction"], "absent");
    EXPECT_EQ(first["showOnCamera"], false);
    // Camera values are divided by 100 on the way to the host, and 0.1 and 0.6 have no exact
    // binary form, so these need a tolerance. The points further down are compared exactly,
    // because 0.25, 0.5 and 0.75 do have one.
    EXPECT_NEAR(first["figure"]["points"][0][0].get<double>(), 0.1, 1e-6);
    EXPECT_NEAR(first["figure"]["points"][1][0].get<double>(), 0.6, 1e-6);
    // The colour shown before the host has sent one.
    EXPECT_EQ(first["figure"]["color"], "#536dfe");
    EXPECT_EQ(first["label"], "LineCrossing#1#");

    // A colour and the show-on-camera flag live in the builder and come back as they went.
    Values host{{"LineCrossing.line1.figure", lineFigure(0.25, 0.5, 0.75, 0.5, "right")}};
    ASSERT_EQ(builder->applyCurrentSetting(host, err), 0);
    // Empties the map so that the figure checked next is newly written and not left from the first
    // reading.
    values.clear();
    builder->updateCurrentSetting(values);
    const auto applied = nlohmann::json::parse(values["LineCrossing.line1.figure"]);
    EXPECT_EQ(applied["figure"]["color"], "#112233");
    EXPECT_EQ(applied["figure"]["direction"], "right");
    EXPECT_EQ(applied["showOnCamera"], true);
    EXPECT_EQ(applied["figure"]["points"], nlohmann::json::parse("[[0.25, 0.5], [0.75, 0.5]]"));
    EXPECT_EQ(values["LineCrossing.line2.figure"], kEmptyFigure);
}

// Reads a schedule, saves the values unchanged and looks at the schedule in the command. A
// schedule that does not add up makes the whole answer no reading, lines and switches included.
TEST(LineRules, scheduleOfTheParameterAnswer)
{
    struct Case
    {
        const char* name;
        // The rules the case holds for; the line rules and people counting differ in what they do
        // with entry keys that come before any begin.
        std::vector<const LineRule*> rules;
        ParamList schedule;
        /** The start of the schedule list of the next set command; empty: no reading. */
        std::string sent;
    };
    const std::vector<const LineRule*> lineLists{&kSingle, &kDouble};
    const std::vector<const LineRule*> all{&kSingle, &kDouble, &kPeople};
    // Times are in seconds of the day, up to 86400. The number of entries has to equal the count,
    // each entry needs its start, and neither the count nor a position may go above 70. Two
    // entries that both end at 0 are taken as no schedule, and since the rule is on and has a
    // line, the command then carries the whole week.
    const std::vector<Case> cases{
        {"entry keys before the first begin fill entry 1", lineLists,
            {{"weekDayCount", "1"}, {"weekDay", "3"}, {"startTime", "60"}, {"endTime", "120"}},
            "&weekDayCount=1&weekDayBegin=1&weekDay=3&startTime=60&endTime=120&weekDayEnd=1"},
        {"the count after the entries", all,
            {{"weekDayBegin", "1"}, {"weekDay", "3"}, {"startTime", "60"}, {"endTime", "120"},
                {"weekDayEnd", "1"}, {"weekDayCount", "1"}},
            "&weekDayCount=1&weekDayBegin=1&weekDay=3&startTime=60&endTime=120&weekDayEnd=1"},
        {"entries that all end at 0 are none", all,
            {{"weekDayCount", "2"}, {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"},
                {"endTime", "0"}, {"next_weekDayURL", "2"}, {"weekDay", "2"},
                {"startTime", "0"}, {"endTime", "0"}},
            kWholeWeek},
        // People counting opens no entry before a begin: its schedule does not add up.
        {"entry keys before any begin", {&kPeople},
            {{"weekDayCount", "1"}, {"weekDay", "3"}, {"startTime", "60"}, {"endTime", "120"}},
            ""},
        {"entries beyond the count", all,
            {{"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"},
                {"endTime", "10"}, {"next_weekDayURL", "2"}, {"weekDay", "2"},
                {"startTime", "0"}, {"endTime", "20"}},
            ""},
        {"fewer entries than the count", all,
            {{"weekDayCount", "2"}, {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"},
                {"endTime", "10"}},
            ""},
        {"an entry without its start", all,
            {{"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "1"}, {"endTime", "10"}},
            ""},
        {"a count above 70", all,
            {{"weekDayCount", "99"}, {"weekDayBegin", "1"}, {"weekDay", "3"},
                {"startTime", "0"}, {"endTime", "9"}},
            ""},
        {"an entry beyond 70", all,
            {{"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "4"}, {"startTime", "0"},
                {"endTime", "50"}, {"next_weekDayURL", "71"}, {"weekDay", "6"},
                {"startTime", "0"}, {"endTime", "99"}},
            ""},
    };

    for (const Case& c: cases)
    {
        for (const LineRule* rule: c.rules)
        {
            SCOPED_TRACE(std::string(rule->name) + ": " + c.name);
            RuleCamera camera;
            // The type under which people counting is read is a "get" one, so the type for writing
            // is given to the camera as well. A set request without an answer would make
            // applyCurrentSetting return -1.
            camera.camera.setParams(FakeCamera::kParamCgi, "setStatisticsCfg", {});
            // The same answer serves the three rules, with the second line's keys there for the
            // pair. The rule is switched on and has a line on purpose: without both, a line rule
            // sends no whole week in place of an empty schedule.
            camera.camera.setParams(FakeCamera::kParamCgi, rule->paramType,
                lines({{{"enableFlag", "1"}, {"regionCount", "1"}, {"regionBegin", "1"}},
                    coordinates(), coordinates("2"), c.schedule}));
            auto builder = attachRule(*rule, camera);
            std::string err;
            if (c.sent.empty())
            {
                EXPECT_EQ(builder->postGetReqCommand(err), -1);
                EXPECT_FALSE(builder->holdsCameraValues());
                continue;
            }
            ASSERT_EQ(builder->postGetReqCommand(err), 0);
            Values values;
            builder->updateCurrentSetting(values);
            ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);

            const std::string query = camera.camera.setCommand();
            // Takes the rest of the command from the schedule on; `substr` throws if the command
            // has no schedule.
            const std::string schedule = query.substr(query.find("&weekDayCount="));
            // Only the start is compared, so a case need not state what a rule may send after its
            // schedule.
            EXPECT_EQ(schedule.substr(0, c.sent.size()), c.sent);
            EXPECT_EQ(schedule.find("endTime=99"), std::string::npos);
        }
    }
}

// One error text is passed through several calls, so a builder must add to it and not overwrite
// it. The seed "earlier;" stands for what a previous call has left.
TEST(LineRules, errorTextsAreAppended)
{
    struct Case
    {
        const char* name;
        const LineRule& rule;
        std::function<void(RuleCamera&)> setUp;
        Values values;
        // The complete text expected, seed included. Empty where the message comes from the JSON
        // parser, whose wording is not fixed here.
        std::string err;
        // Whether a request reached the camera. It is false for a figure that cannot be parsed:
        // the values are checked before anything is sent, so the camera does not get half of a
        // change.
        bool sent;
    };
    const auto nothing = [](RuleCamera&) {};
    // An answer has to be OK and free of an error word: "Error: NOT OK" contains OK and is still a
    // refusal. The text after the request's name is the camera's answer unchanged.
    const std::vector<Case> cases{
        {"single: set request without answer", kSingle,
            [](RuleCamera& c) { c.camera.setDrop(FakeCamera::kParamCgi, "tripWireParam", true); },
            {{"LineCrossing.enable", "true"}}, "earlier;" + kSetUnanswered, true},
        {"double: set request without answer", kDouble,
            [](RuleCamera& c)
            {
                c.camera.setDrop(FakeCamera::kParamCgi, "multiTripWireParam", true);
            },
            {{"DoubleLineCrossing.enable", "true"}}, "earlier;" + kSetUnanswered, true},
        {"double: set answer without OK", kDouble,
            [](RuleCamera& c)
            {
                c.camera.refuseSet(FakeCamera::kParamCgi, "multiTripWireParam", "Refused");
            },
            {{"DoubleLineCrossing.enable", "true"}}, "earlier;SetMultiTripWireParam:Refused",
            true},
        {"single: set answer that says error besides OK", kSingle,
            [](RuleCamera& c)
            {
                c.camera.refuseSet(FakeCamera::kParamCgi, "tripWireParam", "Error: NOT OK");
            },
            {{"LineCrossing.enable", "true"}}, "earlier;SetTripWireParam:Error: NOT OK", true},
        {"single: a figure that is not JSON", kSingle, nothing,
            {{"LineCrossing.line4.figure", "{\"figure\": "}}, "", false},
        {"double: an empty figure text", kDouble, nothing,
            {{"DoubleLineCrossing.line2.figure", ""}}, "", false},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        c.setUp(camera);
        auto builder = attachRule(c.rule, camera);
        Values values = c.values;
        std::string err = "earlier;";
        EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
        if (!c.err.empty())
        {
            EXPECT_EQ(err, c.err);
        }
        else
        {
            // The parser's message follows what was there.
            EXPECT_EQ(err.rfind("earlier;", 0), 0u);
            EXPECT_GT(err.size(), std::string("earlier;").size());
        }
        // No requests need clearing first, because nothing has been read: attaching the builder to
        // the camera sends none.
        EXPECT_EQ(!camera.camera.requestTargets().empty(), c.sent);
    }
}

// After the camera has rejected the parameter request, the rule offers no settings and no event
// type, and later calls return 0 without a request. The host can therefore go on calling them for
// a camera that lacks the rule without collecting more errors.
TEST(LineRules, rejectedParameterAnswerMarksTheRuleUnsupportedForGood)
{
    for (const LineRule* rule: {&kSingle, &kDouble})
    {
        SCOPED_TRACE(rule->name);
        RuleCamera camera;
        camera.camera.setAnswer(FakeCamera::kParamCgi, rule->paramType, "Error,return=-5");
        auto builder = attachRule(*rule, camera);
        std::string err = "earlier;";
        EXPECT_EQ(builder->postGetReqCommand(err), -1);
        EXPECT_EQ(err, "earlier;" + std::string(rule == &kSingle
            ? "GetTripWireParam:" : "GetMultiTripWireParam:") + "Error,return=-5");
        EXPECT_EQ(builder->getSupportModel(), "");
        EXPECT_EQ(builder->getDefaultModel(), "");
        EXPECT_EQ(builder->buildEventSupport(), "");

        camera.camera.clearRequests();
        // Applied although the rule is unsupported; the same map is used below to see that
        // updateCurrentSetting neither adds an id nor changes this one.
        Values values{{rule->key + ".enable", "true"}};
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_TRUE(camera.camera.requestTargets().empty());
        builder->updateCurrentSetting(values);
        EXPECT_EQ(values, (Values{{rule->key + ".enable", "true"}}));
    }
}

// The builder returns a fragment meant to be joined with others, ending in a comma that JSON does
// not allow at the end. Cutting from the last comma is right only while that comma is there;
// without it the cut would fall inside the object and the parse would throw.
nlohmann::json section(const LineRuleBuilder& builder)
{
    std::string text = builder.getDefaultModel();
    text.erase(text.rfind(','));
    return nlohmann::json::parse(text);
}

// The section is made from the builder alone, with no camera attached; only the ability text, when
// there is one, changes it.
TEST(LineRules, settingsSection)
{
    struct Case
    {
        const char* name;
        const LineRule& rule;
        // Empty leaves the initial limits: 8 lines for the single rule and two outputs.
        std::string ability;
        // Follows maxRegionNum for the single rule, so 4 gives four figures. The double rule keeps
        // 2, since its lines are a pair and not regions to be counted.
        int repeaterCount;
        // "any" lets the user leave a line open to both directions; "one" makes the user choose,
        // as the pair has no key for either way.
        std::string allowedDirections;
        // With nullopt the member must be missing altogether; an empty description would fail.
        std::optional<std::string> description;
        std::vector<std::string> outputs;
    };
    const std::vector<Case> cases{
        {"single as the engine shows it", kSingle, "", 8, "any", std::nullopt,
            {"LineCrossing.outputChannel1", "LineCrossing.outputChannel2"}},
        {"single on a camera of four lines and one output", kSingle,
            "maxRegionNum=4\nalarmOutCount=1\n", 4, "any", std::nullopt,
            {"LineCrossing.outputChannel1"}},
        {"double whatever the camera's region count", kDouble,
            "maxRegionNum=4\nalarmOutCount=1\n", 2, "one",
            "You need to set up two zones at the same time!",
            {"DoubleLineCrossing.outputChannel1"}},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        auto builder = c.rule.make();
        if (!c.ability.empty())
        {
            ASSERT_EQ(builder->parseGetAbilityReqCommand(c.ability), 0);
        }

        const auto model = section(*builder);
        const std::string& k = c.rule.key;
        EXPECT_EQ(model["name"], "intelligent." + k);
        // The group's items are looked up by position: the repeated figures first, then the rule's
        // switches, then the alarm actions. A new block put between them shifts the indexes below.
        const auto& group = model["items"][0];
        EXPECT_EQ(group["caption"], model["caption"]);
        const auto& repeater = group["items"][0];
        EXPECT_EQ(repeater["count"], c.repeaterCount);
        // The template is written once, with "#" where `figureId` puts the slot number, so
        // "LineCrossing.line#.figure" covers "LineCrossing.line1.figure" and the rest.
        const auto& figureGroup = repeater["template"];
        EXPECT_EQ(figureGroup["caption"], "Line #");
        if (c.description)
            EXPECT_EQ(figureGroup["description"], *c.description);
        else
            EXPECT_FALSE(figureGroup.contains("description"));
        EXPECT_EQ(figureGroup["filledCheckItems"][0], k + ".line#.figure");
        EXPECT_EQ(figureGroup["items"][0], nlohmann::json({{"type", "LineFigure"},
            {"name", k + ".line#.figure"}, {"minPoints", 2}, {"maxPoints", 2},
            {"allowedDirections", c.allowedDirections}}));

        std::vector<std::string> config;
        for (const auto& item: group["items"][1]["items"])
            config.push_back(item["caption"]);
        EXPECT_EQ(config, (std::vector<std::string>{
            "Enable", "Alarm Interval(1-1800S)", "LimitType"}));
        std::vector<std::string> actions;
        for (const auto& item: group["items"][2]["items"])
            actions.push_back(item["caption"]);
        EXPECT_EQ(actions, (std::vector<std::string>{"Output Channel", "Audible Alarm",
            "Flashlight Alarm", "Alarm Record", "SMTP", "FTP Upload"}));
        EXPECT_EQ(group["items"][2]["items"][0]["range"], nlohmann::json(c.outputs));

        // This text ends in a comma too and is cut in the same way before it is parsed.
        EXPECT_EQ(nlohmann::json::parse(
            builder->getSupportModel().substr(0, builder->getSupportModel().rfind(','))),
            nlohmann::json({{"type", "CheckBox"}, {"caption", model["caption"]},
                {"name", c.rule.reportSwitch}, {"defaultValue", true}}));
        EXPECT_NE(builder->buildEventSupport().find("\"" + c.rule.eventType + "\""),
            std::string::npos);
    }
}

// Starts from a notification that gives an active event and lets each case change one thing, so
// the outcome can be put down to that change. The cases run for both line rules, each with its own
// topic.
TEST(LineRules, notificationsToEvents)
{
    using Change = std::function<void(Notification&)>;
    struct Case
    {
        const char* name;
        Change change;
        // A value is the expected state of the event: true is captioned "STARTED" and false
        // "FINISHED".
        std::optional<bool> active; //< nullopt: no event.
        // False switches the rule's reporting off before the notification arrives, which must drop
        // even a valid one.
        bool reporting = true;
    };
    // Copies the id into the returned function, which runs only later, when the parameter of this
    // one is gone.
    const auto objectId = [](const std::string& id)
        { return [id](Notification& n) { n.data = {{"ObjectId", id}}; }; };
    // The whole object id is compared and not just its first character: "1" and "TRUE" mean
    // active, "12" and "0" do not. Of two object ids the later one decides, so "1" followed by "5"
    // is inactive. A notification with no object id, no operation or the operation "Initialized"
    // gives no event at all, not a finished one.
    const std::vector<Case> cases{
        {"object id 1", objectId("1"), true},
        {"object id true", objectId("TRUE"), true},
        {"object id 12", objectId("12"), false},
        {"object id 0", objectId("0"), false},
        {"class type before the object id",
            [](Notification& n) { n.data = {{"ClassTypes", "Human"}, {"ObjectId", "1"}}; },
            true},
        {"a later object id decides",
            [](Notification& n) { n.data = {{"ObjectId", "1"}, {"ObjectId", "5"}}; }, false},
        {"operation Initialized", [](Notification& n) { n.operation = "Initialized"; },
            std::nullopt},
        {"no operation", [](Notification& n) { n.operation.reset(); }, std::nullopt},
        {"no object id", [](Notification& n) { n.data = {{"ClassTypes", "Human"}}; },
            std::nullopt},
        {"another channel's video source",
            [](Notification& n) { n.source = {{"VideoSource", "videosource_cam2"}}; },
            std::nullopt},
        {"another rule's topic",
            [](Notification& n) { n.topic = "tns1:RuleEngine/FieldDetector/ObjectsInside"; },
            std::nullopt},
        {"report switch off", [](Notification&) {}, std::nullopt, false},
    };

    for (const LineRule* rule: {&kSingle, &kDouble})
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule->name) + ": " + c.name);
            auto builder = rule->make();
            nx::vms_server_plugins::analytics::DeviceParam device;
            // The channel is what the video source is matched against; a source that belongs to
            // channel 2 gives no event here.
            device.channel = 1;
            builder->setDeviceInfo(device);
            // The switch reaches the builder through a normal save, so for this a camera is
            // attached that can answer it. It is gone again when the notification is parsed, which
            // needs no camera.
            if (!c.reporting)
            {
                RuleCamera camera;
                builder->setDeviceInfo(camera.device());
                Values values{{rule->reportSwitch, "false"}};
                std::string err;
                builder->applyCurrentSetting(values, err);
            }

            Notification notification;
            notification.topic = rule->topic;
            notification.data = {{"ObjectId", "1"}};
            // Applied last, so that a case can replace the topic and the data set just above.
            c.change(notification);
            // Holds the elements the parser is given, so it has to outlive the call.
            tinyxml2::XMLDocument document;
            BestShots bestShots;
            const Ptr<EventMetadata> event = builder->parseNotifyMessagePacket(
                area_rules::build(document, notification), bestShots);

            // Stops the test if an event is present where none is expected, or the reverse; the
            // checks below then have both an event and an expected state.
            ASSERT_EQ(event != nullptr, c.active.has_value());
            if (!event)
                continue;
            EXPECT_EQ(std::string(event->typeId()), rule->eventType);
            EXPECT_EQ(std::string(event->caption()),
                rule->key + (*c.active ? ":STARTED" : ":FINISHED"));
            EXPECT_EQ(event->isActive(), *c.active);
            EXPECT_EQ(std::string(event->description()), "");
            EXPECT_EQ(event->attributeCount(), 0);
            EXPECT_TRUE(bestShots.empty());
        }
    }
}

// Runs the simulated rules through the same path as a real camera, abilities first and parameters
// second, and expects no error text and no logged failure. It ties the simulator to the parsers: a
// record changed in one and not understood by the other shows here.
TEST(LineRules, simulatedCameraAnswersAreReadWhole)
{
    for (const SimulatedRule& rule: simulatedLineRules())
    {
        SCOPED_TRACE(rule.key);
        RuleCamera camera;
        camera.camera.setParams(FakeCamera::kParamCgi, rule.abilityType, rule.ability);
        camera.camera.setParams(FakeCamera::kParamCgi, rule.paramType, rule.params);
        std::unique_ptr<LineRuleBuilder> builder;
        // The key picks the builder, and whatever is neither single nor double is taken as people
        // counting. A further simulated rule needs a branch of its own here.
        if (rule.key == "LineCrossing")
            builder = attach<lineCrossingSettingsBuilder>(camera);
        else if (rule.key == "DoubleLineCrossing")
            builder = attach<doubleLineCrossingSettingsBuilder>(camera);
        else
            builder = attach<peopleCountSettingsBuilder>(camera);

        LogCapture log;
        std::string err;
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");
        EXPECT_FALSE(log.contains("fail"));
        Values values;
        builder->updateCurrentSetting(values);
        // Needs each simulated record to be switched on and to have a line in the first slot; a
        // quiet record would fail here even if it were read correctly.
        EXPECT_EQ(values[rule.key + ".enable"], "true");
        EXPECT_NE(values[rule.key + ".line1.figure"], kEmptyFigure);
        EXPECT_NE(builder->buildEventSupport().find(rule.eventTypeId), std::string::npos);
    }
}

} // namespace
} // namespace test::line_rules
