// Camera exchange of the six area rules against the fake camera: the requests, the reading of
// the camera's answers, the set command and a rule the camera does not have.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include <support/log_capture.h>

#include "area_builder_cases.h"

namespace test::area_rules {
namespace {

using nx::vms_server_plugins::analytics::kSetUnanswered;

// Compared as text with what the builder reports, so spacing and key order count. It also serves
// as the input for slots in which nothing is drawn.
const std::string kEmptyFigure = R"({"figure": null, "label": "", "showOnCamera": false})";

/** A rule as a camera keeps it: switched on, one triangle, one schedule entry. */
ParamList typicalParams()
{
    // Shared by all rules, so some of them receive keys they do not have, such as "sensitivity"
    // for retrograde or "alarmSnap" for intrusion, and must not report them. Lists are flat:
    // "pointBegin" opens the first entry, "next_pointURL" names the index of the next and
    // "pointEnd" closes the last. "alarmFTP" is "true" where the other switches use digits, which
    // covers both spellings.
    return {
        {"enableFlag", "1"}, {"alarmInterval", "30"}, {"sensitivity", "4"},
        {"targetTypeEnable", "1"}, {"targetType", "1"}, {"alarmOut", "0"}, {"alarmOut2", "1"},
        {"alarmRecord", "1"}, {"alarmSMTP", "0"}, {"alarmFTP", "true"}, {"alarmSound", "1"},
        {"alarmLED", "0"}, {"alarmSnap", "1"},
        {"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "3"}, {"pointBegin", "1"},
        {"pointX", "10"}, {"pointY", "20"}, {"next_pointURL", "2"},
        {"pointX", "30.5"}, {"pointY", "20"}, {"next_pointURL", "3"},
        {"pointX", "30"}, {"pointY", "40"}, {"pointEnd", "3"}, {"regionEnd", "1"},
        {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "2"}, {"startTime", "0"},
        {"endTime", "3600"}, {"weekDayEnd", "1"},
    };
}

// Compares parsed JSON, so the text layout of a figure does not matter here. An empty text or a
// null figure makes nlohmann throw, which fails the test.
void expectFigure(const std::string& text, const std::string& color, const std::string& label,
    const std::vector<std::pair<double, double>>& points, bool showOnCamera = false)
{
    const auto figure = nlohmann::json::parse(text);
    EXPECT_EQ(figure["figure"]["color"], color);
    EXPECT_EQ(figure["label"], label);
    EXPECT_EQ(figure["showOnCamera"], showOnCamera);
    // Stops this helper before the loop could index past the reported points; the calling test
    // goes on.
    ASSERT_EQ(figure["figure"]["points"].size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The camera's percent values are turned into fractions, 30.5 into 0.305, so the
        // comparison allows for rounding.
        EXPECT_NEAR(figure["figure"]["points"][i][0].get<double>(), points[i].first, 1e-6);
        EXPECT_NEAR(figure["figure"]["points"][i][1].get<double>(), points[i].second, 1e-6);
    }
}

TEST(AreaBuilderExchange, asksAbilityThenParametersOfTheAgentChannel)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setAbility(rule, {{"alarmOutCount", "2"}});
        camera.setParams(rule, typicalParams());
        // Any channel but the default 1 would do; it shows that "cameraID" follows the device
        // parameters.
        auto builder = camera.attach(rule, /*channel*/ 2);

        std::string err;
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");
        // Comparing the whole list fixes the order and also proves that neither call sends a
        // second request.
        EXPECT_EQ(camera.camera.requestTargets(), (std::vector<std::string>{
            "/cgi-bin/param.cgi?action=get&type=" + rule.abilityType + "&cameraID=2",
            "/cgi-bin/param.cgi?action=get&type=" + rule.paramType + "&cameraID=2",
        }));
    }
}

TEST(AreaBuilderExchange, cameraAnswerBecomesHostValues)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setParams(rule, typicalParams());
        auto builder = camera.attach(rule);
        std::string err;
        // Without a reading there is nothing to compare, so the rule loop ends here.
        ASSERT_EQ(builder->postGetReqCommand(err), 0);

        // The update must add to the host's map and leave foreign keys alone.
        Values values{{"unrelated", "kept"}};
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);

        const std::string& k = rule.key;
        // Traced from typicalParams(): targetType 1 with its switch on gives "limitType.person";
        // alarmOut 0 and alarmOut2 1 give a list with channel 2 alone; alarmFTP "true" gives
        // "true". The schedule has no host value, so a key for it would fail the comparison.
        Values expected{
            {"unrelated", "kept"},
            {rule.reportSwitch, "true"},
            {k + ".enable", "true"},
            {k + ".alarmInterval", "30"},
            {k + ".limitType", k + ".limitType.person"},
            {k + ".outputChannel", "[\"" + k + ".outputChannel2\"]"},
            {k + ".audibleAlarm", "true"},
            {k + ".flashlightAlarm", "false"},
            {k + ".alarmRecord", "true"},
            {k + ".SMTP", "false"},
            {k + ".FTPLoad", "true"},
        };
        if (rule.sensitivity)
            expected[k + ".sensitivity"] = "4";
        if (rule.snapshot)
            expected[k + ".snapshot"] = "true";
        for (int slot = 1; slot <= 8; ++slot)
        {
            const std::string id = k + ".polygon" + std::to_string(slot) + ".figure";
            // Slot 1 holds decimals, so its text is copied from the result to keep the map
            // comparison about the other entries. If the slot were missing, the lookup would
            // insert an empty text on both sides, and expectFigure() below would then fail to
            // parse it.
            expected[id] = slot == 1 ? values[id] : kEmptyFigure;
        }
        EXPECT_EQ(values, expected);
        expectFigure(values[k + ".polygon1.figure"], rule.defaultColor, k + "#1#",
            {{0.1, 0.2}, {0.305, 0.2}, {0.3, 0.4}});
    }
}

/** Host values that change everything a rule has; slot 3 holds nine points and is skipped. */
Values hostValues(const RuleCase& rule)
{
    const std::string& k = rule.key;
    // Of the eight slots, 2 holds a triangle and 4 a square without colour, label or camera flag;
    // 1 and 5 to 8 are empty. Two regions therefore remain once slot 3 is skipped. Sensitivity and
    // snapshot are given to every rule, so a rule without them has to ignore them.
    Values values{
        {rule.reportSwitch, "true"},
        {k + ".enable", "true"},
        {k + ".alarmInterval", "45"},
        {k + ".sensitivity", "3"},
        {k + ".limitType", k + ".limitType.car"},
        {k + ".outputChannel", "[\"" + k + ".outputChannel1\"]"},
        {k + ".audibleAlarm", "true"},
        {k + ".flashlightAlarm", "false"},
        {k + ".alarmRecord", "true"},
        {k + ".SMTP", "false"},
        {k + ".FTPLoad", "true"},
        {k + ".snapshot", "true"},
        {k + ".polygon1.figure", kEmptyFigure},
        {k + ".polygon2.figure", R"({"figure": {"color": "#112233", "points": )"
            R"([[0.1, 0.2], [0.5, 0.2], [0.5, 0.75]]}, "label": "", "showOnCamera": true})"},
        {k + ".polygon3.figure", R"({"figure": {"color": "#112233", "points": [[0.1, 0.1], )"
            R"([0.2, 0.1], [0.3, 0.1], [0.4, 0.1], [0.5, 0.1], [0.6, 0.1], [0.7, 0.1], )"
            R"([0.8, 0.1], [0.9, 0.5]]}, "label": "", "showOnCamera": false})"},
        {k + ".polygon4.figure", R"({"figure": {"points": [[0, 0], [1, 0], [1, 1], [0, 1]]}})"},
    };
    for (int slot = 5; slot <= 8; ++slot)
        values[k + ".polygon" + std::to_string(slot) + ".figure"] = kEmptyFigure;
    return values;
}

// The part of the set command that is the same for every rule. Fractions become percent with six
// decimals, 0.75 giving 75.000000, and slots 2 and 4 become regions 1 and 2. The record read
// before had no schedule, yet after applyCurrentSetting the command carries all seven days from 0
// to 86400, the seconds of a full day.
const std::string kSetTail =
    "&regionCount=2&regionBegin=1"
    "&pointCount=3&pointBegin=1&pointX=10.000000&pointY=20.000000&next_pointURL=2"
    "&pointX=50.000000&pointY=20.000000&next_pointURL=3&pointX=50.000000&pointY=75.000000"
    "&pointEnd=3&next_regionURL=2"
    "&pointCount=4&pointBegin=1&pointX=0.000000&pointY=0.000000&next_pointURL=2"
    "&pointX=100.000000&pointY=0.000000&next_pointURL=3&pointX=100.000000&pointY=100.000000"
    "&next_pointURL=4&pointX=0.000000&pointY=100.000000&pointEnd=4&regionEnd=2"
    "&weekDayCount=7&weekDayBegin=1"
    "&weekDay=0&startTime=0&endTime=86400&next_weekDayURL=2"
    "&weekDay=1&startTime=0&endTime=86400&next_weekDayURL=3"
    "&weekDay=2&startTime=0&endTime=86400&next_weekDayURL=4"
    "&weekDay=3&startTime=0&endTime=86400&next_weekDayURL=5"
    "&weekDay=4&startTime=0&endTime=86400&next_weekDayURL=6"
    "&weekDay=5&startTime=0&endTime=86400&next_weekDayURL=7"
    "&weekDay=6&startTime=0&endTime=86400&weekDayEnd=7";

TEST(AreaBuilderExchange, hostValuesBecomeTheSetCommand)
{
    // Written out in full instead of being put together from RuleCase, so a wrong row in the table
    // cannot make its own expectation true. "limitType.car" becomes targetTypeEnable=1 and
    // targetType=2, and the output list with channel 1 alone becomes alarmOut=1 and alarmOut2=0. A
    // new rule needs an entry under its `name`, or at() throws below.
    const std::map<std::string, std::string> expectedHeads{
        {"intrusion", "/cgi-bin/param.cgi?action=set&type=perimeterParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&sensitivity=3&targetTypeEnable=1&targetType=2"
            "&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"},
        {"perimeter", "/cgi-bin/param.cgi?action=set&type=periIntrusDetectParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&sensitivity=3&targetTypeEnable=1&targetType=2"
            "&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"
            "&alarmSnap=1"},
        {"enter area", "/cgi-bin/param.cgi?action=set&type=enterAreaParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&sensitivity=3&targetTypeEnable=1&targetType=2"
            "&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"},
        {"leave area", "/cgi-bin/param.cgi?action=set&type=leaveAreaParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&sensitivity=3&targetTypeEnable=1&targetType=2"
            "&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"},
        {"smart motion", "/cgi-bin/param.cgi?action=set&type=smartMotionParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&sensitivity=3&targetTypeEnable=1&targetType=2"
            "&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"},
        {"retrograde", "/cgi-bin/param.cgi?action=set&type=converseParam&cameraID=1"
            "&enableFlag=1&alarmInterval=45&targetTypeEnable=1&targetType=2"
            "&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1&alarmLED=0"},
    };

    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        // Every field read from the camera: the command carries each, the camera's or the
        // user's.
        auto builder = camera.attachRead(rule, quietRecord(rule));

        Values values = hostValues(rule);
        std::string err;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        // A single request: applying does not read the parameters again first.
        EXPECT_EQ(camera.camera.requestTargets(),
            std::vector<std::string>{expectedHeads.at(rule.name) + kSetTail});

        // The drawn polygons come back packed from slot 1, with their colours and labels.
        Values reported;
        // No further read is made, so this reports what the builder itself kept from the host's
        // values.
        builder->updateCurrentSetting(reported);
        const std::string& k = rule.key;
        // This is the triangle from slot 2. Its colour and camera flag survive, while the empty
        // label is replaced by one made from the key and the new slot number.
        expectFigure(reported[k + ".polygon1.figure"], "#112233", k + "#1#",
            {{0.1, 0.2}, {0.5, 0.2}, {0.5, 0.75}}, /*showOnCamera*/ true);
        // The square from slot 4 had no colour and gets the rule's default.
        expectFigure(reported[k + ".polygon2.figure"], rule.defaultColor, k + "#2#",
            {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Both drawn polygons moved up, so slot 3 is now empty instead of holding the nine points.
        EXPECT_EQ(reported[k + ".polygon3.figure"], kEmptyFigure);
        EXPECT_EQ(reported[k + ".limitType"], k + ".limitType.car");
        EXPECT_EQ(reported[k + ".outputChannel"], "[\"" + k + ".outputChannel1\"]");
        EXPECT_EQ(reported.count(k + ".sensitivity"), rule.sensitivity ? 1U : 0U);
        EXPECT_EQ(reported.count(k + ".snapshot"), rule.snapshot ? 1U : 0U);
    }
}

TEST(AreaBuilderExchange, refusedRuleDisappearsAndIsNeverAskedAgain)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera; //< Knows no group of this rule: every request is answered 404.
        auto builder = camera.attach(rule);

        std::string err;
        // A refused parameter query means that the camera lacks the rule. A refused ability query
        // does not, as refusedAbilityQueryKeepsTheRule shows.
        EXPECT_EQ(builder->postGetReqCommand(err), -1);
        EXPECT_EQ(err, rule.paramLabel + "Error,return=404");
        // Forgets the refused query, so that the check for an empty request list below covers just
        // the calls made after it.
        camera.camera.clearRequests();

        // Empty texts leave the rule out of the settings models and of the event list.
        EXPECT_EQ(builder->getSupportModel(), "");
        EXPECT_EQ(builder->getDefaultModel(), "");
        EXPECT_EQ(builder->buildEventSupport(), "");

        err.clear();
        Values values = hostValues(rule);
        // Copy taken before the calls, to show that neither applying nor updating touches the
        // host's map.
        const Values sent = values;
        // From here on each call reports success without sending anything, so a camera without the
        // rule raises no error at every settings change.
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);
        EXPECT_EQ(values, sent);
        EXPECT_EQ(err, "");
        EXPECT_TRUE(camera.camera.requestTargets().empty());

        tinyxml2::XMLDocument document;
        Notification own;
        own.topic = rule.topic;
        own.data = {{rule.stateItem, "true"}};
        BestShots bestShots;
        // Even a notification with the rule's own topic and state item yields no event now.
        EXPECT_EQ(builder->parseNotifyMessagePacket(build(document, own), bestShots), nullptr);
    }
}

TEST(AreaBuilderExchange, abilityAnswerSetsOutputsAndPolygonSlots)
{
    struct Case
    {
        const char* name;
        ParamList ability;
        int expectedResult;
        int expectedRepeaterCount;
        size_t expectedOutputs;
    };
    // Slots are held between 0 and 8: 16 becomes 8 and -3 becomes 0. A missing or unreadable
    // number keeps the defaults, which are 8 slots and 2 outputs. None of these answers counts as
    // a failure.
    const std::vector<Case> cases{
        {"one output", {{"alarmOutCount", "1"}, {"maxRegionNum", "4"}}, 0, 4, 1},
        {"region slots beyond capacity", {{"maxRegionNum", "16"}}, 0, 8, 2},
        {"negative region slots", {{"maxRegionNum", "-3"}}, 0, 0, 2},
        {"neither key", {{"other", "1"}}, 0, 8, 2},
        {"not numbers", {{"alarmOutCount", "x"}, {"maxRegionNum", ""}}, 0, 8, 2},
    };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.name);
            RuleCamera camera;
            camera.setAbility(rule, c.ability);
            // The record contains both alarm outputs, so a missing "alarmOut2" in the command
            // below can only come from the ability answer.
            auto builder = camera.attachRead(rule, quietRecord(rule));
            std::string err;
            EXPECT_EQ(builder->postGetAbilityReqCommand(err), c.expectedResult);

            std::string section = builder->getDefaultModel();
            // The model is a fragment ending in a comma, ready to be joined with others; the comma
            // has to go before it parses as JSON by itself.
            section.erase(section.rfind(','));
            const auto json = nlohmann::json::parse(section);
            // Items are found by position: the first is the polygon repeater and the third holds
            // the choice of outputs. Moving items in the model means changing these indexes.
            const auto& group = json["items"][0]["items"];
            EXPECT_EQ(group[0]["count"], c.expectedRepeaterCount);
            EXPECT_EQ(group[2]["items"][0]["range"].size(), c.expectedOutputs);

            Values values = hostValues(rule);
            builder->applyCurrentSetting(values, err);
            const std::string setCommand = camera.camera.setCommand();
            // With one output the second is left out of the command altogether, not sent as 0.
            EXPECT_EQ(setCommand.find("&alarmOut2=") != std::string::npos, c.expectedOutputs == 2);
        }
    }
}

TEST(AreaBuilderExchange, refusedAbilityQueryKeepsTheRule)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.camera.setAnswer(FakeCamera::kParamCgi, rule.abilityType, "Error,return=-1");
        auto builder = camera.attach(rule);
        // Text already present shows that the error is appended, so a caller can collect the
        // errors of several calls in one string.
        std::string err = "before;";
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), -1);
        EXPECT_EQ(err, "before;" + rule.abilityLabel + "Error,return=-1");
        // A non-empty model means that the rule is still offered.
        EXPECT_NE(builder->getDefaultModel(), "");
    }
}

TEST(AreaBuilderExchange, requestWithoutAnswerIsReportedAndChangesNothing)
{
    const RuleCase& rule = allRules().front();
    RuleCamera camera;
    camera.setParams(rule, typicalParams());
    camera.setAbility(rule, {{"maxRegionNum", "2"}});
    auto builder = camera.attach(rule);

    // Two requests are dropped per call, so that a second attempt within the same call would go
    // unanswered as well.
    camera.camera.dropNext(2);
    std::string err;
    EXPECT_NE(builder->postGetAbilityReqCommand(err), 0);
    // Without an answer the message is a fixed text, with neither the rule's label nor an answer
    // in it.
    EXPECT_EQ(err, "Post Get Ability Request Fail");

    camera.camera.dropNext(2);
    // Errors are appended, so the string is emptied before each exact comparison.
    err.clear();
    EXPECT_NE(builder->postGetReqCommand(err), 0);
    EXPECT_EQ(err, "Post Get Request Fail");
    EXPECT_NE(builder->getDefaultModel(), ""); //< Still supported.

    camera.camera.dropNext(2);
    err.clear();
    Values values = hostValues(rule);
    // Only a non-zero result is asked for here, unlike the exact -1 for an answer that refuses.
    EXPECT_NE(builder->applyCurrentSetting(values, err), 0);
    EXPECT_EQ(err, kSetUnanswered);
}

TEST(AreaBuilderExchange, parameterAnswerEdgeCases)
{
    // Each answer is read, then written back unchanged: the set command shows what was kept.
    struct Case
    {
        const char* name;
        ParamList answer;
        // Put between the lines of the answer. With "\r\n" the carriage return must not stay in a
        // value, or "10.5" would no longer read as a number.
        std::string lineEnding;
        // Searched for anywhere in the command, so it has to be one unbroken piece of it.
        std::string expectedSetTail; //< After "alarmLED=...".
        std::vector<std::pair<double, double>> polygon8; //< Empty: the empty figure.
    };
    // Lists may come before their counts, so the two can be compared only once the whole answer is
    // read. "9x" is read as 9, while "a b" and an empty number drop their key from the command.
    // "TRUE" is understood and written as 1, but "on" and "1.0" go back unchanged, and "x&y=1" is
    // escaped because a bare "&" would start another parameter. The keys follow the command's own
    // order, not that of the answer.
    const std::vector<Case> cases{
        {"carriage returns", {{"enableFlag", "1"}, {"regionCount", "1"}, {"regionBegin", "1"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "10.5"}, {"pointY", "20"},
            {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "3"}, {"startTime", "60"},
            {"endTime", "120"}}, "\r\n",
            "&regionCount=1&regionBegin=1&pointCount=1&pointBegin=1&pointX=10.500000"
            "&pointY=20.000000&pointEnd=1&regionEnd=1&weekDayCount=1&weekDayBegin=1&weekDay=3"
            "&startTime=60&endTime=120&weekDayEnd=1", {}},
        {"schedule ending at 0 is none; regions the answer leaves out are not written",
            {{"enableFlag", "1"}, {"weekDayCount", "2"}, {"weekDayBegin", "1"},
                {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "0"}, {"next_weekDayURL", "2"},
                {"weekDay", "2"}, {"startTime", "0"}, {"endTime", "0"}}, "\n",
            "&enableFlag=1&weekDayCount=0", {}},
        {"counts after their lists", {{"regionBegin", "1"}, {"pointBegin", "1"},
            {"pointX", "10"}, {"pointY", "20"}, {"pointCount", "1"}, {"regionCount", "1"},
            {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "10"},
            {"weekDayCount", "1"}}, "\n",
            "&regionCount=1&regionBegin=1&pointCount=1&pointBegin=1&pointX=10.000000"
            "&pointY=20.000000&pointEnd=1&regionEnd=1&weekDayCount=1&weekDayBegin=1&weekDay=1"
            "&startTime=0&endTime=10&weekDayEnd=1", {}},
        {"numbers that are no number or empty are not written",
            {{"enableFlag", "1"}, {"alarmInterval", "a b"}, {"sensitivity", ""},
                {"targetType", "9x"}, {"targetTypeEnable", "1"}}, "\n",
            "&enableFlag=1&targetTypeEnable=1&targetType=9", {}},
        {"switches in forms no reader takes go back as given", {{"enableFlag", "on"},
            {"alarmOut", "1.0"}, {"alarmRecord", "TRUE"}, {"alarmSMTP", "x&y=1"}}, "\n",
            "&enableFlag=on&alarmOut=1.0&alarmRecord=1&alarmSMTP=x%26y%3D1", {}},
    };

    // This rule has a sensitivity, which the case with the empty number needs.
    const RuleCase& rule = allRules().front();
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        camera.camera.setLineEnding(c.lineEnding);
        camera.setParams(rule, c.answer);
        auto builder = camera.attach(rule);
        std::string err;
        EXPECT_EQ(builder->postGetReqCommand(err), 0);

        Values values;
        builder->updateCurrentSetting(values);
        const std::string polygon8 = values[rule.key + ".polygon8.figure"];
        if (c.polygon8.empty())
        {
            EXPECT_EQ(polygon8, kEmptyFigure);
        }
        else
        {
            expectFigure(polygon8, rule.defaultColor, rule.key + "#8#", c.polygon8);
        }

        // Without figures the host's values carry no regions, so read the command itself.
        const std::string setCommand = builder->createSetReqCommand();
        EXPECT_NE(setCommand.find(c.expectedSetTail), std::string::npos) << setCommand;
    }
}

TEST(AreaBuilderExchange, logLinesCarryTheRuleFileAndClass)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        // An empty group is still a known one, so the rule does not vanish with a 404 before its
        // log lines are checked.
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        // Created after the builder is attached, so it sees the lines of the calls below.
        LogCapture log;

        Values values{{rule.key + ".enable", "true"}};
        std::string err;
        builder->applyCurrentSetting(values, err);
        // Compared with the flag instead of simply expected, so a rule that should stay silent
        // fails if it logs the value.
        EXPECT_EQ(log.has(rule.logPrefix + "applyCurrentSetting Key: " + rule.key
            + ".enable, Value: true"), rule.logsHostValues);

        // From here the camera refuses the set command, and the raw answer has to appear in the
        // log after the class and method name.
        camera.camera.refuseSet(FakeCamera::kParamCgi, rule.paramType, "Error,return=-1");
        builder->applyCurrentSetting(values, err);
        EXPECT_TRUE(log.has(rule.logPrefix + rule.className
            + "::parseSetReqCommand urlResponse fail, urlResponse:Error,return=-1"));

        camera.camera.setAnswer(FakeCamera::kParamCgi, rule.abilityType, "Error,return=7");
        builder->postGetAbilityReqCommand(err);
        EXPECT_TRUE(log.has(rule.logPrefix + rule.className
            + "::parseGetAbilityReqCommand urlResponse fail, urlResponse:Error,return=7"));

        // A refused parameter query is the last one: the rule is not asked again.
        camera.camera.setAnswer(FakeCamera::kParamCgi, rule.paramType, "Error,return=5");
        builder->postGetReqCommand(err);
        EXPECT_TRUE(log.has(rule.logPrefix + rule.className
            + "::parseGetReqCommand urlResponse fail, urlResponse:Error,return=5"));
    }
}

TEST(AreaBuilderExchange, answerThatIsNoReadingIsLoggedWithWhyAndNotWritten)
{
    // An answer cut short, or whose lists do not add up, or about something else: the rule is
    // not read (an earlier reading no longer counts), the error names the rule's label and the
    // answer, and a write sends nothing.
    struct Case
    {
        const char* name;
        // Raw text and not a ParamList, because a list of pairs could not express a line that is
        // cut off.
        std::string answer; //< As the camera sends it, line feeds included.
        std::string why; //< After the class name.
    };
    // Each answer breaks one rule of a complete reading. "sensi" has no line feed after it; a
    // count of 1 is followed by an entry 2; a count of 5 or 7 comes with a single entry; 12
    // regions exceed the 8 slots. A schedule count of 100 is rejected by its range of 0 to 70,
    // before its entries matter. Whole lines without any key of the rule, or no lines at all, are
    // no reading either.
    const std::vector<Case> cases{
        {"cut mid-line", "enableFlag=1\nalarmInterval=10\nsensi",
            "::parseGetReqCommand fail, no reading: the answer stops mid-line"},
        {"region beyond the count",
            "regionCount=1\nregionBegin=1\npointCount=0\nnext_regionURL=2\npointCount=0\n"
            "alarmInterval=99\n",
            "::parseGetReqCommand fail, no reading: figures do not add up"},
        {"point beyond the count",
            "regionCount=1\nregionBegin=1\npointCount=1\npointBegin=1\npointX=1\npointY=1\n"
            "next_pointURL=2\npointX=2\npointY=2\n",
            "::parseGetReqCommand fail, no reading: figures do not add up"},
        {"fewer points than the count",
            "regionCount=1\nregionBegin=1\npointCount=5\npointBegin=1\npointX=1\npointY=1\n",
            "::parseGetReqCommand fail, no reading: figures do not add up"},
        {"region count above the slots",
            "regionCount=12\nregionBegin=9\npointCount=0\nenableFlag=1\n",
            "::parseGetReqCommand fail, no reading: figures do not add up"},
        {"schedule entry beyond the count",
            "weekDayCount=1\nweekDayBegin=1\nweekDay=1\nstartTime=0\nendTime=10\n"
            "next_weekDayURL=2\nweekDay=2\nstartTime=0\nendTime=10\n",
            "::parseGetReqCommand fail, no reading: schedule: \"weekDayCount=1\" with 2 entries"},
        {"fewer schedule entries than the count",
            "enableFlag=1\nweekDayCount=7\nweekDayBegin=1\nweekDay=1\nstartTime=0\n"
            "endTime=10\n",
            "::parseGetReqCommand fail, no reading: schedule: \"weekDayCount=7\" with 1 entries"},
        {"schedule count beyond seventy",
            "enableFlag=1\nweekDayCount=100\nweekDayBegin=1\nweekDay=1\nstartTime=0\n"
            "endTime=10\n",
            "::parseGetReqCommand fail, no reading: schedule: \"weekDayCount=100\" is no count "
            "from 0 to 70"},
        {"another record", "deviceName=cam\nfirmwareVersion=1.0\n",
            "::parseGetReqCommand fail, no reading: no key of the rule"},
        {"empty", "", "::parseGetReqCommand fail, no reading: no key of the rule"},
    };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.name);
            RuleCamera camera;
            auto builder = camera.attachRead(rule, typicalParams());
            // Proves that the first reading was accepted; otherwise the check for false further
            // down would show nothing.
            ASSERT_TRUE(builder->holdsCameraValues());
            camera.camera.setAnswer(FakeCamera::kParamCgi, rule.paramType, c.answer);
            LogCapture log;
            std::string err;
            EXPECT_EQ(builder->postGetReqCommand(err), -1);
            // The error carries the answer unchanged, line feeds included.
            EXPECT_EQ(err, rule.paramLabel + c.answer);
            EXPECT_TRUE(log.has(rule.logPrefix + rule.className + c.why)) << c.why;
            EXPECT_FALSE(builder->holdsCameraValues());
            // The result is -1 as for a refusal, but the rule stays on offer and can be read again
            // later.
            EXPECT_NE(builder->getDefaultModel(), "");

            Values values;
            builder->updateCurrentSetting(values);
            // Removes the read request, so that the list below shows what applying sends.
            camera.camera.clearRequests();
            err.clear();
            // Holding back the write counts as success. Sending values that rest on a broken
            // reading could overwrite settings the camera still has.
            EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
            EXPECT_TRUE(camera.camera.requestTargets().empty());
        }
    }
}

} // namespace
} // namespace test::area_rules
