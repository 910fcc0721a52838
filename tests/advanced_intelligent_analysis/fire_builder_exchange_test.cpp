// Camera exchange of the three fire and smoke rules against the fake camera: the requests,
// the whole set commands, the reading of parameter answers and the camera's refusals.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include "fire_builder_cases.h"

namespace test::fire_rules {
namespace {

using nx::vms_server_plugins::analytics::kSetUnanswered;

// A slot with nothing drawn in it. The tests use it both as host input and as what the builder is
// expected to show for an unused slot.
const std::string kEmptyFigure = R"({"figure": null, "label": "", "showOnCamera": false})";

/** The schedule a switched-on rule with figures but no schedule gets: all week. */
std::string wholeWeekQuery()
{
    // Entry 1 reads "&weekDay=0&startTime=0&endTime=86400&next_weekDayURL=2"; the last one has
    // weekDay=6 and closes with "&weekDayEnd=7". 86400 is a whole day in seconds.
    std::string query = "&weekDayCount=7&weekDayBegin=1";
    for (int day = 0; day < 7; ++day)
    {
        query += "&weekDay=" + std::to_string(day) + "&startTime=0&endTime=86400";
        // Weekdays count from 0 and entries from 1, so the entry after that of `day` has number
        // day + 2: after weekday 5 comes entry 7.
        query += day < 6 ? "&next_weekDayURL=" + std::to_string(day + 2) : "&weekDayEnd=7";
    }
    return query;
}

// The channel is fixed at 1, the default of FireCamera::attach(), so this fits only builders
// attached without a channel of their own.
std::string setPrefix(const FireCase& rule)
{
    return "/cgi-bin/param.cgi?action=set&type=" + rule.paramType + "&cameraID=1";
}

// A figure as the host sends it. `points` is a JSON array and goes in unquoted; color and label
// are put in without escaping, so they must not hold quotes or backslashes. showOnCamera is true
// here, while the figures the builder gives back are expected with false.
std::string figure(const std::string& color, const std::string& points, const std::string& label)
{
    return R"({"figure":{"color":")" + color + R"(","points":)" + points + R"(},"label":")"
        + label + R"(","showOnCamera":true})";
}

/** JSON values alike, numbers to within single precision. */
void expectJsonNear(const nlohmann::json& actual, const nlohmann::json& expected)
{
    // Numbers come first, so that an integer and a floating value can match. Coordinates pass
    // through float: 40 / 384 comes back as roughly 0.1041667, not as the double in the expected
    // text, and 1e-6 covers the difference.
    if (actual.is_number() && expected.is_number())
    {
        EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 1e-6);
    }
    else if (actual.is_structured() && actual.type() == expected.type()
        && actual.size() == expected.size())
    {
        // The sizes are equal at this point and at() throws for a missing key, so an object with
        // other member names cannot pass.
        for (auto it = expected.begin(); it != expected.end(); ++it)
        {
            // Object members are paired by name and array elements by position; key() may be
            // called only on an object's iterator, hence the choice.
            expectJsonNear(expected.is_object() ? actual.at(it.key())
                : actual.at((size_t) std::distance(expected.begin(), it)), it.value());
        }
    }
    else
    {
        // Reached by strings, booleans and nulls, and by structures whose type or size differs;
        // the latter fail here with both values printed whole.
        EXPECT_EQ(actual, expected);
    }
}

/** Host values written by updateCurrentSetting match; figures compared as JSON. */
void expectValues(const Values& actual, const Values& expected)
{
    // Only the expected keys are looked at. Further keys in `actual` pass, so a case may list just
    // the settings it is about.
    for (const auto& [key, value]: expected)
    {
        SCOPED_TRACE(key);
        const auto it = actual.find(key);
        // Ends this function only, before the end iterator is dereferenced below; the calling test
        // goes on.
        ASSERT_NE(it, actual.end());
        // Figures are JSON texts in which member order and the spelling of numbers may differ
        // without a change of meaning, so they are parsed and not compared as strings.
        if (key.find(".figure") != std::string::npos)
            expectJsonNear(nlohmann::json::parse(it->second), nlohmann::json::parse(value));
        else
            EXPECT_EQ(it->second, value);
    }
}

// Channel 2 is used because a query with a fixed channel 1 would go unnoticed with the default.
// The list comparison also holds the order, ability before parameters, and that nothing else is
// asked.
TEST(FireBuilderExchange, asksAbilityThenParametersOfTheAgentChannel)
{
    for (const FireCase& rule: fireRules())
    {
        SCOPED_TRACE(rule.name);
        FireCamera camera;
        camera.setAbility(rule, {{"alarmOutCount", "2"}});
        camera.setParams(rule, {{"enableFlag", "1"}});
        auto builder = camera.attach(rule, /*channel*/ 2);

        std::string err;
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(camera.takeTargets(), (std::vector<std::string>{
            "/cgi-bin/param.cgi?action=get&type=" + rule.abilityType + "&cameraID=2",
            "/cgi-bin/param.cgi?action=get&type=" + rule.paramType + "&cameraID=2",
        }));
    }
}

// Compares the one set command as a whole text, so that a missing, extra or reordered parameter
// fails. The cases also fix when the seven-day schedule is added: the rule must be on and have a
// figure. Switched on without a region or box, or with a box but switched off, it sends
// weekDayCount=0.
TEST(FireBuilderExchange, setCommandsWhole)
{
    // Polygon points are fractions of the picture here and percentages in the command: 0.125 goes
    // out as pointX=12.500000.
    const std::string triangle = figure(
        "#7c4dff", "[[0.125,0.25],[0.5,0.25],[0.25,0.75]]", "Smoker#1#");
    const std::string quietActions =
        "&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0";

    // The ability matters for the outputs: with alarmOutCount 1 the command has no alarmOut2,
    // although the host's values choose both outputs.
    struct Case
    {
        const char* name;
        std::string key;
        ParamList ability; //< Empty: no ability query, two outputs.
        Values values;
        std::string expectedQuery; //< After "cameraID=1".
    };
    // Boxes go out in cells of a 384 by 240 grid, cut and not rounded. The box from (0.3, 0.25) to
    // (0.7, 0.9) has topX 0.3 * 384 = 115.2, sent as 115, and width 0.4 * 384 = 153.6, sent as
    // 153. In the last case the far corner (1.2, 1.5) is held at the grid's edge, giving 384 by
    // 240, and the empty slot 2 is skipped, so the figure of slot 3 becomes entry 2.
    const std::vector<Case> cases{
        {"smoker: no sensitivity, one polygon, default week", "Smoker", {},
            {{"event.smoker.enable", "true"}, {"Smoker.enable", "true"},
                {"Smoker.alarmInterval", "20"}, {"Smoker.sensitivity", "4"},
                {"Smoker.outputChannel", R"(["Smoker.outputChannel1","Smoker.outputChannel2"])"},
                {"Smoker.audibleAlarm", "true"}, {"Smoker.SMTP", "true"},
                {"Smoker.polygon1.figure", triangle}},
            "&enableFlag=1&alarmInterval=20&alarmOut=1&alarmOut2=1&alarmRecord=0&alarmSMTP=1"
            "&alarmFTP=0&alarmSound=1&alarmLED=0"
            "&regionCount=1&regionBegin=1&pointCount=3&pointBegin=1"
            "&pointX=12.500000&pointY=25.000000&next_pointURL=2"
            "&pointX=50.000000&pointY=25.000000&next_pointURL=3"
            "&pointX=25.000000&pointY=75.000000&pointEnd=3&regionEnd=1" + wholeWeekQuery()},
        {"smoke and flame: one output, no region, no default week", "SmokeFlame",
            {{"alarmOutCount", "1"}},
            {{"SmokeFlame.enable", "true"}, {"SmokeFlame.alarmInterval", "1800"},
                {"SmokeFlame.sensitivity", "5"},
                {"SmokeFlame.outputChannel",
                    R"(["SmokeFlame.outputChannel1","SmokeFlame.outputChannel2"])"}},
            "&enableFlag=1&alarmInterval=1800&sensitivity=5&alarmOut=1" + quietActions
                + "&areaParamAction=remove&regionCount=0&weekDayCount=0"},
        {"fire spot: no box, no remove action, no default week", "FireSpot", {},
            {{"FireSpot.enable", "true"}, {"FireSpot.sensitivity", "100"},
                {"FireSpot.outputChannel", "[]"}},
            "&enableFlag=1&alarmInterval=1&sensitivity=100&alarmOut=0&alarmOut2=0" + quietActions
                + "&regionCount=1&regionBegin=1&motionDetectionAreaCount=0&regionEnd=1"
                "&weekDayCount=0"},
        {"fire spot: one box, cut toward zero", "FireSpot", {},
            {{"FireSpot.box1.figure",
                figure("#ff4081", "[[0.3,0.25],[0.7,0.9]]", "FireSpot#1#")}},
            "&enableFlag=0&alarmInterval=1&sensitivity=1&alarmOut=0&alarmOut2=0" + quietActions
                + "&regionCount=1&regionBegin=1&motionDetectionAreaCount=1"
                "&motionDetectionAction=cover&motionDetectionAreaBegin=1"
                "&topX=115&topY=60&width=153&height=156&motionDetectionAreaEnd=1&regionEnd=1"
                "&weekDayCount=0"},
        {"fire spot: boxes packed, far corners cut at the grid, default week", "FireSpot", {},
            {{"FireSpot.enable", "true"},
                {"FireSpot.box1.figure",
                    figure("#ff4081", "[[0.25,0.5],[0.75,1.0]]", "FireSpot#1#")},
                {"FireSpot.box2.figure", kEmptyFigure},
                {"FireSpot.box3.figure",
                    figure("#00ff00", "[[0,0],[1.2,1.5]]", "FireSpot#3#")}},
            "&enableFlag=1&alarmInterval=1&sensitivity=1&alarmOut=0&alarmOut2=0" + quietActions
                + "&regionCount=1&regionBegin=1&motionDetectionAreaCount=2"
                "&motionDetectionAction=cover&motionDetectionAreaBegin=1"
                "&topX=96&topY=120&width=192&height=120&next_motionDetectionAreaURL=2"
                "&topX=0&topY=0&width=384&height=240&motionDetectionAreaEnd=2&regionEnd=1"
                + wholeWeekQuery()},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const FireCase& rule = fireRule(c.key);
        FireCamera camera;
        // Every field read from the camera: the command carries each, the camera's or the
        // user's.
        auto builder = camera.attachRead(rule, quietRecord(rule));
        std::string err;
        if (!c.ability.empty())
        {
            // Set only now, after the parameters were read, and queried at once: the builder has
            // to know its outputs before the set command is built.
            camera.setAbility(rule, c.ability);
            ASSERT_EQ(builder->postGetAbilityReqCommand(err), 0);
            // Takes the ability query out of the list, so that the set command stands alone in the
            // comparison below.
            camera.takeTargets();
        }

        // applyCurrentSetting() takes a reference it may write to, and the cases are const.
        Values values = c.values;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(camera.takeTargets(),
            std::vector<std::string>{setPrefix(rule) + c.expectedQuery});
    }
}

// Serves an answer, reads it and checks what the builder then shows the host. A case that names a
// schedule also writes the shown values back and looks at the schedule in the command.
TEST(FireBuilderExchange, parameterAnswers)
{
    // The slots from `from` up to 8, each expected as an empty figure: with ".box" and 2 these are
    // box2.figure to box8.figure. Unused slots have to be written too, not left out.
    const auto slots = [](const std::string& key, const std::string& suffix, int from)
        {
            Values values;
            for (int slot = from; slot <= 8; ++slot)
                values[key + suffix + std::to_string(slot) + ".figure"] = kEmptyFigure;
            return values;
        };
    // insert() keeps a key that is already there, so `more` cannot replace a slot. That is why
    // slots() starts at 2 where the case gives slot 1 itself.
    const auto with = [](Values values, const Values& more)
        {
            values.insert(more.begin(), more.end());
            return values;
        };

    // The answers are mostly fragments of a record: settings they leave out do not make the
    // reading fail.
    struct Case
    {
        const char* name;
        std::string key;
        ParamList answer;
        Values expected;
        /** Start of the schedule part of the next set command; empty: not looked at. */
        std::string schedule;
    };
    // A box's far corner is its near corner plus its size, over 384 and 240. For 10/20/30/40 that
    // is (10 + 30) / 384 = 0.104167 and (20 + 40) / 240 = 0.25. With the width sent first, the
    // corner is still (48 + 96) / 384 = 0.375, so the sum cannot be made before the whole box is
    // known. Polygon points arrive as percentages: 50 becomes 0.5. Counts may likewise come after
    // the lists they describe.
    const std::vector<Case> cases{
        {"box reading: corners from top-left, width and height", "FireSpot",
            {{"motionDetectionAreaCount", "1"}, {"motionDetectionAreaBegin", "1"},
                {"topX", "96"}, {"topY", "120"}, {"width", "192"}, {"height", "120"}},
            with(slots("FireSpot", ".box", 2), {{"FireSpot.box1.figure",
                R"({"figure":{"color":"#ff4081","points":[[0.25,0.5],[0.75,1.0]]},)"
                R"("label":"FireSpot#1#","showOnCamera":false})"}}),
            ""},
        {"box 10/20/30/40 has corners (10, 20) and (40, 60)", "FireSpot",
            {{"motionDetectionAreaCount", "1"}, {"motionDetectionAreaBegin", "1"},
                {"topX", "10"}, {"topY", "20"}, {"width", "30"}, {"height", "40"}},
            {{"FireSpot.box1.figure", R"({"figure":{"color":"#ff4081","points":)"
                R"([[0.026041666666666668,0.08333333333333333],)"
                R"([0.10416666666666667,0.25]]},"label":"FireSpot#1#","showOnCamera":false})"}},
            ""},
        {"a width before its box's topX counts from that box's corner", "FireSpot",
            {{"motionDetectionAreaCount", "1"}, {"motionDetectionAreaBegin", "1"},
                {"width", "96"}, {"topX", "48"}, {"topY", "0"}, {"height", "240"}},
            {{"FireSpot.box1.figure", R"({"figure":{"color":"#ff4081","points":)"
                R"([[0.125,0],[0.375,1]]},"label":"FireSpot#1#","showOnCamera":false})"}},
            ""},
        {"counts after their lists", "SmokeFlame",
            {{"regionBegin", "1"}, {"pointBegin", "1"}, {"pointX", "0"}, {"pointY", "0"},
                {"next_pointURL", "2"}, {"pointX", "50"}, {"pointY", "0"},
                {"next_pointURL", "3"}, {"pointX", "50"}, {"pointY", "50"},
                {"pointEnd", "3"}, {"pointCount", "3"}, {"regionEnd", "1"},
                {"regionCount", "1"}, {"alarmInterval", "99"}},
            with(slots("SmokeFlame", ".polygon", 2), {
                {"SmokeFlame.alarmInterval", "99"},
                {"SmokeFlame.polygon1.figure", R"({"figure":{"color":"#b2ff59","points":)"
                    R"([[0,0],[0.5,0],[0.5,0.5]]},"label":"SmokeFlame#1#",)"
                    R"("showOnCamera":false})"}}),
            ""},
        {"numbers that are not numbers keep their values", "SmokeFlame",
            {{"alarmInterval", "soon"}, {"sensitivity", ""}, {"alarmOut", "1"}},
            {{"SmokeFlame.alarmInterval", "1"}, {"SmokeFlame.sensitivity", "1"},
                {"SmokeFlame.outputChannel", R"(["SmokeFlame.outputChannel1"])"}},
            ""},
        {"smoker ignores a sensitivity from the camera", "Smoker",
            {{"sensitivity", "3"}, {"alarmOut2", "1"}},
            {{"Smoker.sensitivity", "1"},
                {"Smoker.outputChannel", R"(["Smoker.outputChannel2"])"}},
            ""},
        {"entries that all end at 0 count as no schedule", "SmokeFlame",
            {{"weekDayCount", "3"}, {"weekDayBegin", "1"}, {"weekDay", "1"},
                {"startTime", "0"}, {"endTime", "0"}, {"next_weekDayURL", "2"},
                {"weekDay", "2"}, {"startTime", "0"}, {"endTime", "0"},
                {"next_weekDayURL", "3"}, {"weekDay", "3"}, {"startTime", "0"},
                {"endTime", "0"}, {"weekDayEnd", "3"}},
            {}, "&weekDayCount=0"},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const FireCase& rule = fireRule(c.key);
        FireCamera camera;
        // Served before the builder is attached and read through a plain query, so that the result
        // and the error text can be checked here, which attachRead() does not allow.
        camera.setParams(rule, c.answer);
        auto builder = camera.attach(rule);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");

        // Starts empty, so whatever is found in it was written by the builder.
        Values values;
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);
        expectValues(values, c.expected);

        if (c.schedule.empty())
            continue;
        // Drops the parameter query, so that the set command is the only target left.
        camera.takeTargets();
        // The values go back just as the builder gave them, so the schedule in the command comes
        // from the camera's answer and not from a change by the user.
        ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);
        const auto targets = camera.takeTargets();
        ASSERT_EQ(targets.size(), 1U);
        const auto schedule = targets[0].find("&weekDayCount=");
        ASSERT_NE(schedule, std::string::npos);
        // Compares only as many characters as the case gives; what follows them in the command is
        // not looked at.
        EXPECT_EQ(targets[0].substr(schedule, c.schedule.size()), c.schedule);
        EXPECT_EQ(targets[0].find("endTime=999"), std::string::npos);
    }
}

// Each case must count as no reading at all, which is neither a success nor a refusal: the query
// returns -1 with the page's label, yet the rule remains supported and can be read again.
TEST(FireBuilderExchange, answersThatDoNotAddUpAreNoReading)
{
    // Lists whose entries disagree with their counts, or that run past what a record holds:
    // the rule is not read, the camera's lists stay as they are, and nothing is written.
    ParamList seventyOne{{"weekDayCount", "80"}};
    // Entry i takes weekday i % 7 and runs from second 60 * i for half a minute: entry 8 is
    // weekday 1, from 480 to 510. The first is opened by weekDayBegin and the others by
    // next_weekDayURL. The entries themselves are well formed; it is their number, 71 under a
    // count of 80, that does not add up.
    for (int i = 1; i <= 71; ++i)
    {
        seventyOne.insert(seventyOne.end(), {{i == 1 ? "weekDayBegin" : "next_weekDayURL",
            std::to_string(i)}, {"weekDay", std::to_string(i % 7)},
            {"startTime", std::to_string(60 * i)}, {"endTime", std::to_string(60 * i + 30)}});
    }
    struct Case
    {
        const char* name;
        std::string key;
        ParamList answer;
    };
    // The lists have an entry too many, a field too few or a count above the eight slots. The
    // cases written out here also carry a good enableFlag or alarmInterval before the broken list,
    // and even that must not count as a reading.
    const std::vector<Case> cases{
        {"a box beyond the count", "FireSpot",
            {{"enableFlag", "1"}, {"motionDetectionAreaCount", "1"},
                {"motionDetectionAreaBegin", "1"}, {"topX", "0"}, {"topY", "0"},
                {"width", "384"}, {"height", "240"}, {"next_motionDetectionAreaURL", "2"},
                {"topX", "5"}, {"topY", "5"}, {"width", "5"}, {"height", "5"}}},
        {"a box count above eight", "FireSpot",
            {{"enableFlag", "1"}, {"motionDetectionAreaCount", "12"},
                {"motionDetectionAreaBegin", "9"}, {"topX", "10"}, {"topY", "10"},
                {"width", "10"}, {"height", "10"}}},
        {"a box without its height", "FireSpot",
            {{"enableFlag", "1"}, {"motionDetectionAreaCount", "1"},
                {"motionDetectionAreaBegin", "1"}, {"topX", "10"}, {"topY", "10"},
                {"width", "10"}}},
        {"a region beyond the count", "SmokeFlame",
            {{"alarmInterval", "99"}, {"regionCount", "1"}, {"regionBegin", "1"},
                {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "0"}, {"pointY", "0"},
                {"next_regionURL", "2"}, {"pointCount", "1"}, {"pointBegin", "1"},
                {"pointX", "5"}, {"pointY", "5"}}},
        {"a region count above eight", "SmokeFlame",
            {{"enableFlag", "1"}, {"regionCount", "9"}, {"regionBegin", "9"},
                {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "10"}, {"pointY", "10"}}},
        {"an entry beyond the count", "Smoker",
            {{"enableFlag", "1"}, {"weekDayCount", "1"}, {"weekDayBegin", "1"},
                {"weekDay", "3"}, {"startTime", "60"}, {"endTime", "600"},
                {"next_weekDayURL", "2"}, {"weekDay", "4"}, {"startTime", "60"},
                {"endTime", "600"}}},
        {"seventy-one entries under a count of eighty", "SmokeFlame", seventyOne},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const FireCase& rule = fireRule(c.key);
        FireCamera camera;
        camera.setParams(rule, c.answer);
        auto builder = camera.attach(rule);
        std::string err;
        EXPECT_EQ(builder->postGetReqCommand(err), -1);
        // rfind() from position 0 asks whether the text starts with the label; the reason after it
        // is left open.
        EXPECT_EQ(err.rfind(rule.paramLabel, 0), 0U) << err;
        EXPECT_FALSE(builder->holdsCameraValues());
        EXPECT_NE(builder->getDefaultModel(), ""); //< Still supported: read again later.

        Values values;
        // These are the builder's own values, so they hold no change by the user. Writing them
        // must report success and still send nothing, since a command made of defaults would wipe
        // the lists the camera has.
        builder->updateCurrentSetting(values);
        camera.takeTargets();
        err.clear();
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_TRUE(camera.takeTargets().empty());
    }
}

// The first four cases are one box drawn from each of its corners: x from 0.25 * 384 = 96 with
// width 192, y from 0.5 * 240 = 120 with height 120. The two drawn along the other diagonal show
// that x and y have to be ordered each on its own. In the last case both corners coincide, and the
// box is still sent, with size 0.
TEST(FireBuilderExchange, boxCornersAreOrderedBeforeTheSizeIsTaken)
{
    // However the box was drawn, the camera gets its top-left corner and a size of 0 or more.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[[0.25,0.5],[0.75,1.0]]", "&topX=96&topY=120&width=192&height=120"},
        {"[[0.75,1.0],[0.25,0.5]]", "&topX=96&topY=120&width=192&height=120"},
        {"[[0.75,0.5],[0.25,1.0]]", "&topX=96&topY=120&width=192&height=120"},
        {"[[0.25,1.0],[0.75,0.5]]", "&topX=96&topY=120&width=192&height=120"},
        {"[[0.5,0.5],[0.5,0.5]]", "&topX=192&topY=120&width=0&height=0"},
    };
    const FireCase& rule = fireRule("FireSpot");
    for (const auto& [points, box]: cases)
    {
        SCOPED_TRACE(points);
        FireCamera camera;
        // The quiet record leaves the rule switched off, so the expected command ends with
        // weekDayCount=0 although a box is drawn.
        auto builder = camera.attachRead(rule, quietRecord(rule));
        Values values{{"FireSpot.box1.figure", figure("#ff4081", points, "FireSpot#1#")}};
        std::string err;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(camera.takeTargets(), std::vector<std::string>{setPrefix(rule)
            + "&enableFlag=0&alarmInterval=1&sensitivity=1&alarmOut=0&alarmOut2=0"
            "&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&motionDetectionAreaCount=1"
            "&motionDetectionAction=cover&motionDetectionAreaBegin=1" + box
            + "&motionDetectionAreaEnd=1&regionEnd=1&weekDayCount=0"});
    }
}

// Calls the list writer directly with grid coordinates, without the host's fractions in between.
TEST(FireBuilderExchange, boxListHoldsEightBoxesAtMost)
{
    // Ten boxes in the caller's table: a ninth in the list would show as its own values.
    nx::vms_server_plugins::analytics::regionConfig boxes[10];
    // Box i spans (i, 0) to (i + 10, 5), so each has its own topX while width 10 and height 5 stay
    // the same; a box out of order or one too many shows at once. points[0][1] is not set here and
    // is expected to be 0.
    for (int i = 0; i < 10; ++i)
    {
        boxes[i].pointCount = 2;
        boxes[i].points[0][0] = (float) i;
        boxes[i].points[1][0] = (float) (i + 10);
        boxes[i].points[1][1] = 5;
    }
    std::string expected = "&regionCount=1&regionBegin=1&motionDetectionAreaCount=8"
        "&motionDetectionAction=cover";
    for (int i = 0; i < 8; ++i)
    {
        // The conditional ends at the parenthesis, and the number belongs to its second branch
        // only: box 0 opens with "&motionDetectionAreaBegin=1", box 1 with
        // "&next_motionDetectionAreaURL=2".
        expected += (i == 0 ? "&motionDetectionAreaBegin=1" : "&next_motionDetectionAreaURL="
            + std::to_string(i + 1)) + "&topX=" + std::to_string(i) + "&topY=0&width=10&height=5";
    }
    expected += "&motionDetectionAreaEnd=8&regionEnd=1";
    // Eight fits exactly and nine is one over. Twelve is more than the table's ten elements, so
    // the limit has to apply before a box is read and not just before it is written.
    for (const int count: {8, 9, 12})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(fire::fireSpotSettingsBuilder::addFireSpotRegionToStr(
            boxes, count), expected);
    }
}

// The smoker's sensitivity is kept by the plugin: it is neither read from the camera nor sent to
// it, and a value set by the user outlives the next reading.
TEST(FireBuilderExchange, smokerSensitivityStaysWithThePlugin)
{
    const FireCase& rule = fireRule("Smoker");
    FireCamera camera;
    // The camera's 2 differs from the initial 1 and from the user's 4 below, so a value taken from
    // the camera could not be mistaken for either.
    auto builder = camera.attachRead(rule, {{"enableFlag", "1"}, {"sensitivity", "2"}});

    Values values;
    builder->updateCurrentSetting(values);
    EXPECT_EQ(values["Smoker.sensitivity"], "1");

    values["Smoker.sensitivity"] = "4";
    std::string err;
    ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);
    const auto targets = camera.takeTargets();
    ASSERT_EQ(targets.size(), 1U);
    // Searches for the bare name, so the parameter must be absent whatever its value.
    EXPECT_EQ(targets[0].find("sensitivity"), std::string::npos);

    // A second parameter query after the user's change; it must leave the 4 in place.
    ASSERT_EQ(builder->postGetReqCommand(err), 0);
    Values after;
    builder->updateCurrentSetting(after);
    EXPECT_EQ(after["Smoker.sensitivity"], "4");
}

// Separates the failures a rule survives from the one that ends it. A refused ability query and
// unanswered requests leave the rule supported; a refused parameter query withdraws it, and from
// then on nothing is sent.
TEST(FireBuilderExchange, refusalsAndFailures)
{
    for (const FireCase& rule: fireRules())
    {
        SCOPED_TRACE(rule.name);
        const std::string refusal = "Error,return=-1";
        {
            SCOPED_TRACE("refused ability: labelled, the rule stays");
            FireCamera camera;
            camera.camera.setAnswer(FakeCamera::kParamCgi, rule.abilityType, refusal);
            auto builder = camera.attach(rule);
            // The text already there must still lead afterwards: errors are appended, not
            // assigned.
            std::string err = "before;";
            EXPECT_EQ(builder->postGetAbilityReqCommand(err), -1);
            EXPECT_EQ(err, "before;" + rule.abilityLabel + refusal);
            EXPECT_NE(builder->getSupportModel(), "");
        }
        // These answers are all refusals although four of the five contain "OK", before or after
        // the error or inside it. Finding "OK" somewhere in the answer is therefore not enough to
        // count a set command as accepted.
        for (const std::string& answer: {refusal, "OK\n" + refusal, refusal + " OK",
            std::string("Error: NOT OK"), std::string("ERROR: BAD TOKEN\nOK")})
        {
            SCOPED_TRACE("refused set, labelled: " + answer);
            FireCamera camera;
            camera.camera.refuseSet(FakeCamera::kParamCgi, rule.paramType, answer);
            // Only the set command is refused, so the parameters are still read and the builder
            // has values to send.
            auto builder = camera.attachRead(rule, quietRecord(rule));
            std::string err;
            Values values;
            // The host's values are empty, yet the command goes out, because the rule holds a
            // complete record from the camera.
            EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
            EXPECT_EQ(err, rule.setLabel + answer);
        }
        {
            SCOPED_TRACE("no answer: request failure texts");
            FireCamera camera;
            // Both requests are dropped by the camera before the builder makes its first one, so
            // this builder never holds camera values.
            camera.camera.setDrop(FakeCamera::kParamCgi, rule.paramType, true);
            camera.camera.setDrop(FakeCamera::kParamCgi, rule.abilityType, true);
            auto builder = camera.attach(rule);
            std::string err;
            // A change of the user's is all the builder has to write.
            Values values{{rule.key + ".enable", "true"}};
            EXPECT_NE(builder->postGetAbilityReqCommand(err), 0);
            EXPECT_NE(builder->postGetReqCommand(err), 0);
            EXPECT_NE(builder->applyCurrentSetting(values, err), 0);
            // The error text is not cleared between the three calls, so one comparison checks each
            // text and their order. The return codes are only required not to be 0.
            EXPECT_EQ(err, "Post Get Ability Request FailPost Get Request Fail" + kSetUnanswered);
            EXPECT_NE(builder->getSupportModel(), "");
        }
        {
            SCOPED_TRACE("refused parameters: the rule is gone for good");
            FireCamera camera;
            // The answer to the parameter query alone decides this; the ability query is not made
            // before it.
            camera.camera.setAnswer(FakeCamera::kParamCgi, rule.paramType, refusal);
            auto builder = camera.attach(rule);
            std::string err;
            EXPECT_EQ(builder->postGetReqCommand(err), -1);
            EXPECT_EQ(err, rule.paramLabel + refusal);
            camera.takeTargets();

            // With a change by the user at hand, an empty request list shows that the rule itself
            // is off and not merely without anything to write.
            Values values{{rule.key + ".enable", "true"}};
            EXPECT_EQ(builder->getSupportModel(), "");
            EXPECT_EQ(builder->getDefaultModel(), "");
            EXPECT_EQ(builder->buildEventSupport(), "");
            // Once the rule is gone the calls return 0 without a request, so a caller going
            // through its usual sequence gets no further errors.
            EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
            EXPECT_EQ(builder->postGetReqCommand(err), 0);
            EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
            EXPECT_EQ(builder->updateCurrentSetting(values), 0);
            // updateCurrentSetting() must add no settings of a withdrawn rule to the host's
            // values.
            EXPECT_EQ(values, (Values{{rule.key + ".enable", "true"}}));
            EXPECT_TRUE(camera.takeTargets().empty());
        }
    }
}

TEST(FireBuilderExchange, hostValuesThatAreAbsentOrBroken)
{
    for (const FireCase& rule: fireRules())
    {
        SCOPED_TRACE(rule.name);
        const std::string slot = rule.key + rule.figureSuffix;
        FireCamera camera;
        // The interval 7 differs from the 1 a builder starts with, so the test can tell a kept
        // camera value from a default.
        camera.setParams(rule, {{"enableFlag", "1"}, {"alarmInterval", "7"}});
        auto builder = camera.attach(rule);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        camera.takeTargets();

        // Only a figure in slot 3 and an interval that is no number: the other slots are
        // empty ones, the switches and numbers keep the camera's values, and nothing is added
        // to the host's values.
        const std::string drawn = figure(
            "#123456", "[[0.25,0.25],[0.5,0.5],[0.25,0.5]]", rule.key + "#3#");
        // The word "often" does not read as a number, so the interval has to stay at the camera's
        // 7.
        const Values sent{{slot + "3.figure", drawn}, {rule.key + ".alarmInterval", "often"}};
        Values values = sent;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(values, sent);
        auto targets = camera.takeTargets();
        ASSERT_EQ(targets.size(), 1U);
        // The closing "&" pins the whole number: 70 would not match.
        EXPECT_NE(targets[0].find("&enableFlag=1&alarmInterval=7&"), std::string::npos);
        // The figure from slot 3 is sent as the first of a list of one, since empty slots take no
        // place. The box rule is checked by its box count and the polygon rules by their first
        // region.
        EXPECT_NE(targets[0].find(rule.key == "FireSpot"
            ? "&motionDetectionAreaCount=1&" : "&regionCount=1&regionBegin=1&pointCount=3&"),
            std::string::npos);

        // A figure that is not JSON stops the write; the parser's text is appended.
        err = "earlier;";
        // The good figure is still in slot 3. One unreadable figure stops the whole command, so
        // the readable part is not sent either.
        values[slot + "5.figure"] = "{not json";
        EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err.rfind("earlier;", 0), 0U);
        // Asks only that something was added, so that the test does not depend on the parser's
        // wording.
        EXPECT_GT(err.size(), std::string("earlier;").size());
        EXPECT_TRUE(camera.takeTargets().empty());
    }
}

} // namespace
} // namespace test::fire_rules
