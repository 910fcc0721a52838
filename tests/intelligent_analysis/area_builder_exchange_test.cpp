// Camera exchange of the six area rules against the fake camera: the requests, the reading of
// the camera's answers, the set command and a rule the camera does not have.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include <support/log_capture.h>

#include "area_builder_cases.h"

namespace test::area_rules {
namespace {

const std::string kEmptyFigure = R"({"figure": null, "label": "", "showOnCamera": false})";

/** A rule as a camera keeps it: switched on, one triangle, one schedule entry. */
ParamList typicalParams()
{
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

void expectFigure(const std::string& text, const std::string& color, const std::string& label,
    const std::vector<std::pair<double, double>>& points, bool showOnCamera = false)
{
    const auto figure = nlohmann::json::parse(text);
    EXPECT_EQ(figure["figure"]["color"], color);
    EXPECT_EQ(figure["label"], label);
    EXPECT_EQ(figure["showOnCamera"], showOnCamera);
    ASSERT_EQ(figure["figure"]["points"].size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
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
        auto builder = camera.attach(rule, /*channel*/ 2);

        std::string err;
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");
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
        ASSERT_EQ(builder->postGetReqCommand(err), 0);

        Values values{{"unrelated", "kept"}};
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);

        const std::string& k = rule.key;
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
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);

        Values values = hostValues(rule);
        std::string err;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(camera.camera.requestTargets(),
            std::vector<std::string>{expectedHeads.at(rule.name) + kSetTail});

        // The drawn polygons come back packed from slot 1, with their colours and labels.
        Values reported;
        builder->updateCurrentSetting(reported);
        const std::string& k = rule.key;
        expectFigure(reported[k + ".polygon1.figure"], "#112233", k + "#1#",
            {{0.1, 0.2}, {0.5, 0.2}, {0.5, 0.75}}, /*showOnCamera*/ true);
        expectFigure(reported[k + ".polygon2.figure"], rule.defaultColor, k + "#2#",
            {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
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
        EXPECT_EQ(builder->postGetReqCommand(err), -1);
        EXPECT_EQ(err, rule.paramLabel + "Error,return=404");
        camera.camera.clearRequests();

        EXPECT_EQ(builder->getSupportModel(), "");
        EXPECT_EQ(builder->getDefaultModel(), "");
        EXPECT_EQ(builder->buildEventSupport(), "");

        err.clear();
        Values values = hostValues(rule);
        const Values sent = values;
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
            camera.setParams(rule, {});
            auto builder = camera.attach(rule);
            std::string err;
            EXPECT_EQ(builder->postGetAbilityReqCommand(err), c.expectedResult);

            std::string section = builder->getDefaultModel();
            section.erase(section.rfind(','));
            const auto json = nlohmann::json::parse(section);
            const auto& group = json["items"][0]["items"];
            EXPECT_EQ(group[0]["count"], c.expectedRepeaterCount);
            EXPECT_EQ(group[2]["items"][0]["range"].size(), c.expectedOutputs);

            Values values = hostValues(rule);
            builder->applyCurrentSetting(values, err);
            const std::string setCommand = camera.camera.requestTargets().back();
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
        std::string err = "before;";
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), -1);
        EXPECT_EQ(err, "before;" + rule.abilityLabel + "Error,return=-1");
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

    camera.camera.dropNext(2);
    std::string err;
    EXPECT_NE(builder->postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(err, "Post Get Ability Request Fail");

    camera.camera.dropNext(2);
    err.clear();
    EXPECT_NE(builder->postGetReqCommand(err), 0);
    EXPECT_EQ(err, "Post Get Request Fail");
    EXPECT_NE(builder->getDefaultModel(), ""); //< Still supported.

    camera.camera.dropNext(2);
    err.clear();
    Values values = hostValues(rule);
    EXPECT_NE(builder->applyCurrentSetting(values, err), 0);
    EXPECT_EQ(err, "Post Set Request Fail");
}

TEST(AreaBuilderExchange, parameterAnswerEdgeCases)
{
    // Each answer is read, then written back unchanged: the set command shows what was kept.
    struct Case
    {
        const char* name;
        ParamList answer;
        std::string lineEnding;
        std::string expectedSetTail; //< After "alarmLED=...".
        std::vector<std::pair<double, double>> polygon8; //< Empty: the empty figure.
    };
    const std::vector<Case> cases{
        {"carriage returns", {{"enableFlag", "1"}, {"regionCount", "1"}, {"regionBegin", "1"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "10.5"}, {"pointY", "20"},
            {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "3"}, {"startTime", "60"},
            {"endTime", "120"}}, "\r\n",
            "&regionCount=1&regionBegin=1&pointCount=1&pointBegin=1&pointX=10.500000"
            "&pointY=20.000000&pointEnd=1&regionEnd=1&weekDayCount=1&weekDayBegin=1&weekDay=3"
            "&startTime=60&endTime=120&weekDayEnd=1", {}},
        {"region number beyond the slots", {{"regionCount", "12"}, {"regionBegin", "9"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "50"}, {"pointY", "50"},
            {"next_regionURL", "8"}, {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "5"},
            {"pointY", "6"}, {"enableFlag", "1"}}, "\n",
            "&enableFlag=1", {{0.05, 0.06}}},
        {"schedule count beyond capacity", {{"enableFlag", "1"}, {"weekDayCount", "100"},
            {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "10"}}, "\n",
            "&weekDayCount=70&", {}},
        {"schedule entry beyond capacity", {{"enableFlag", "1"}, {"weekDayCount", "2"},
            {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "10"},
            {"next_weekDayURL", "71"}, {"weekDay", "5"}}, "\n", "&weekDayCount=70&", {}},
        {"schedule ending at 0 is none", {{"enableFlag", "1"}, {"weekDayCount", "2"},
            {"weekDayBegin", "1"}, {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "0"},
            {"next_weekDayURL", "2"}, {"weekDay", "2"}, {"endTime", "0"}}, "\n",
            "&areaParamAction=remove&regionCount=0&weekDayCount=0", {}},
        {"region beyond the announced count stops reading", {{"enableFlag", "1"},
            {"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "0"},
            {"next_regionURL", "2"}, {"pointCount", "1"}, {"alarmInterval", "99"}}, "\n",
            "&enableFlag=1&alarmInterval=1&", {}},
        {"point beyond the announced count stops reading", {{"enableFlag", "1"},
            {"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "1"},
            {"pointBegin", "1"}, {"pointX", "1"}, {"next_pointURL", "2"}, {"pointX", "2"},
            {"alarmInterval", "99"}}, "\n", "&enableFlag=1&alarmInterval=1&", {}},
        {"numbers that are not numbers keep their values", {{"enableFlag", "1"},
            {"alarmInterval", "abc"}, {"sensitivity", ""}, {"targetType", "9x"},
            {"targetTypeEnable", "1"}}, "\n",
            "&enableFlag=1&alarmInterval=1&sensitivity=1&targetTypeEnable=1&targetType=9&", {}},
    };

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
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        LogCapture log;

        Values values{{rule.key + ".enable", "true"}};
        std::string err;
        builder->applyCurrentSetting(values, err);
        EXPECT_EQ(log.has(rule.logPrefix + "applyCurrentSetting Key: " + rule.key
            + ".enable, Value: true"), rule.logsHostValues);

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

TEST(AreaBuilderExchange, parameterAnswerThatRunsPastItsCountsIsLoggedWhereItStops)
{
    struct Case
    {
        const char* name;
        ParamList answer;
        std::string expectedLineAfterClass; //< Indexes count from 0.
    };
    const std::vector<Case> cases{
        {"region", {{"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "0"},
            {"next_regionURL", "2"}, {"pointCount", "1"}},
            "::parseGetReqCommand fail regionId:1 count:1"},
        {"point", {{"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "1"},
            {"pointBegin", "1"}, {"pointX", "1"}, {"next_pointURL", "2"}, {"pointX", "2"}},
            "::parseGetReqCommand fail regionId:0 pointId:1 count:1"},
        {"schedule entry", {{"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "1"},
            {"endTime", "10"}, {"next_weekDayURL", "2"}, {"weekDay", "2"}},
            "::parseGetReqCommand fail scheduleId:1 count:1"},
    };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.name);
            RuleCamera camera;
            camera.setParams(rule, c.answer);
            auto builder = camera.attach(rule);
            LogCapture log;
            std::string err;
            EXPECT_EQ(builder->postGetReqCommand(err), 0);
            EXPECT_EQ(err, "");
            EXPECT_TRUE(log.has(rule.logPrefix + rule.className + c.expectedLineAfterClass));
        }
    }
}

} // namespace
} // namespace test::area_rules
