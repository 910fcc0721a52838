// The polygon behaviour rules (fall, fight, running, area people limit, illegal parking,
// multi-loitering) against the fake camera: their settings sections, set commands, the reading
// of parameter answers, refusals, error texts and notifications to events.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include <support/log_capture.h>
#include <support/simulated_behaviour_rules.h>

#include "behaviour_rule_cases.h"
#include "line_rule_cases.h"

namespace test::area_rules {
namespace {

using Json = nlohmann::ordered_json;

// Runs each builder through its life with a camera: reading abilities and parameters, showing them
// as host values, writing host values back and turning notifications into events. Tests either
// walk the whole rule table or pick rows by name, and compare complete queries or value maps, so
// an extra, missing or misplaced item fails. A builder writes only from a record it could read,
// and a refused query can take a rule away for good, so the order of the calls in a test is part
// of what it checks.
const std::string kEmptyFigure = R"({"figure": null, "label": "", "showOnCamera": false})";
// The coordinates are fractions here and a hundred times larger in the query: 0.75 becomes
// pointY=75.000000 in kTriangleQuery.
const std::string kTriangle = R"({"figure": {"color": "#112233", "points": )"
    R"([[0.1, 0.2], [0.5, 0.2], [0.5, 0.75]]}, "label": "", "showOnCamera": true})";

// Lists are chained: pointBegin numbers the first point, each next_pointURL announces the number
// of the point after it, and pointEnd repeats the last. Coordinates are written with six decimals.
const std::string kTriangleQuery =
    "&regionCount=1&regionBegin=1"
    "&pointCount=3&pointBegin=1&pointX=10.000000&pointY=20.000000&next_pointURL=2"
    "&pointX=50.000000&pointY=20.000000&next_pointURL=3&pointX=50.000000&pointY=75.000000"
    "&pointEnd=3&regionEnd=1";
// The seven whole-day entries of a switched-on rule without a schedule.
const std::string& kWholeWeekQuery = line_rules::kWholeWeek;
// For a rule that is off, has no figure and has no schedule. Unlike a rule that is on, it is not
// given a whole week of entries.
const std::string kNothingDrawnQuery = "&areaParamAction=remove&regionCount=0&weekDayCount=0";

/**
 * Host values that change every setting any of these rules has: on, one triangle in slot 1,
 * output 2 and all actions but the flashlight and e-mail; `changes` (suffixes after the rule
 * key) go on top.
 */
Values hostValues(const RuleCase& rule, const Values& changes = {})
{
    const std::string& k = rule.key;
    // The map is the same for all rules, so it holds settings that some of them lack, such as a
    // sensitivity for illegal parking. Those have to be ignored and must not reach the query.
    Values values{
        {rule.reportSwitch, "true"},
        {k + ".enable", "true"},
        {k + ".alarmInterval", "45"},
        {k + ".sensitivity", "3"},
        {k + ".outputChannel", "[\"" + k + ".outputChannel2\"]"},
        {k + ".audibleAlarm", "true"},
        {k + ".flashlightAlarm", "false"},
        {k + ".alarmRecord", "true"},
        {k + ".SMTP", "false"},
        {k + ".FTPLoad", "true"},
        {k + ".snapshot", "true"},
        {k + ".polygon1.figure", kTriangle},
    };
    // An entry replaces the default of the same suffix or adds a new one. The report switch does
    // not start with the rule key, so it cannot be changed this way.
    for (const auto& [suffix, value]: changes)
        values[k + suffix] = value;
    return values;
}

/** The rule's own section, parsed without its trailing comma. */
Json section(const AreaRuleBuilder& builder)
{
    // The section is a fragment of a larger list and ends with a comma and a line break, which
    // have to go before parsing. A rule that was taken away has an empty section, for which this
    // subtraction would wrap and substr throw, so call it only for a supported rule.
    std::string text = builder.getDefaultModel();
    EXPECT_EQ(text.substr(text.size() - 2), ",\n");
    return Json::parse(text.substr(0, text.size() - 2));
}

TEST(BehaviourRules, setCommandOfEveryRule)
{
    // One row is a full round: what the camera can do, what it had, what the host changes, and the
    // one query that must result.
    struct Case
    {
        const char* name;
        const char* rule;
        ParamList ability; //< Empty: not asked.
        ParamList params; //< On top of a quiet record, which is read first.
        Values changes;
        std::string expectedQuery;
    };
    // Camera values win where the host has no say: illegal parking sends interval 30 and not the
    // host's 45, and falls back to 1 when the answer has none. A camera with one output gets no
    // alarmOut2. With its limits off, multi-loitering keeps the camera's 3, 9 and 20 and ignores
    // the host's 2, 6 and 15; only forbiddenTypeEnable changes. With the limits on, the host's
    // numbers are sent.
    const std::vector<Case> cases{
        {"fall with every action", "fall", {}, {}, {},
            "/cgi-bin/param.cgi?action=set&type=fallDetectParam&cameraID=1&enableFlag=1"
            "&alarmInterval=45&sensitivity=3&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=1&alarmLED=0&alarmSnap=1" + kTriangleQuery + kWholeWeekQuery},
        {"fight switched off with nothing drawn", "fight", {}, {},
            {{".enable", "false"}, {".polygon1.figure", kEmptyFigure}},
            "/cgi-bin/param.cgi?action=set&type=fightDetectParam&cameraID=1&enableFlag=0"
            "&alarmInterval=45&sensitivity=3&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=1&alarmLED=0&alarmSnap=1" + kNothingDrawnQuery},
        {"running on a camera with one output", "running", {{"alarmOutCount", "1"}}, {}, {},
            "/cgi-bin/param.cgi?action=set&type=runningDetectParam&cameraID=1&enableFlag=1"
            "&alarmInterval=45&sensitivity=3&alarmOut=0&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=1&alarmLED=0&alarmSnap=1" + kTriangleQuery + kWholeWeekQuery},
        {"area people limit", "quelen", {}, {}, {{".sensitivity", "5"}},
            "/cgi-bin/param.cgi?action=set&type=queLenDetectParam&cameraID=1&enableFlag=1"
            "&alarmInterval=45&sensitivity=5&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=1&alarmLED=0&alarmSnap=1" + kTriangleQuery + kWholeWeekQuery},
        {"illegal parking carries the camera's own values", "noparking", {},
            {{"enableFlag", "0"}, {"draw", "1"}, {"alarmInterval", "30"},
                {"minLeftTime", "12"}, {"sensitivity", "4"}, {"alarmSnap", "1"}}, {},
            "/cgi-bin/param.cgi?action=set&type=noParkingParam&cameraID=1&enableFlag=1&draw=1"
            "&alarmInterval=30&minLeftTime=12&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=1&alarmLED=0" + kTriangleQuery + kWholeWeekQuery},
        {"illegal parking whose answer leaves its own values out", "noparking", {}, {}, {},
            "/cgi-bin/param.cgi?action=set&type=noParkingParam&cameraID=1&enableFlag=1"
            "&alarmInterval=1&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=1&alarmLED=0" + kTriangleQuery + kWholeWeekQuery},
        {"multi-loitering with its limits on", "multiLoitering", {}, {},
            {{".limitNumbers", "true"}, {".minlimitNumber", "2"}, {".maxlimitNumber", "6"},
                {".shortestTime", "15"}},
            "/cgi-bin/param.cgi?action=set&type=multiLoiterParam&cameraID=1&enableFlag=1"
            "&alarmInterval=45&minLoiterTime=15&forbiddenTypeEnable=1&minNum=2&maxNum=6"
            "&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1"
            "&alarmLED=0" + kTriangleQuery + kWholeWeekQuery},
        {"multi-loitering with its limits off keeps the camera's", "multiLoitering", {},
            {{"forbiddenTypeEnable", "1"}, {"minNum", "3"}, {"maxNum", "9"},
                {"minLoiterTime", "20"}},
            {{".limitNumbers", "false"}, {".minlimitNumber", "2"}, {".maxlimitNumber", "6"},
                {".shortestTime", "15"}},
            "/cgi-bin/param.cgi?action=set&type=multiLoiterParam&cameraID=1&enableFlag=1"
            "&alarmInterval=45&minLoiterTime=20&forbiddenTypeEnable=0&minNum=3&maxNum=9"
            "&alarmOut=0&alarmOut2=1&alarmRecord=1&alarmSMTP=0&alarmFTP=1&alarmSound=1"
            "&alarmLED=0" + kTriangleQuery + kWholeWeekQuery},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        const RuleCase& rule = behaviourRule(c.rule);
        RuleCamera camera;
        camera.setAbility(rule, c.ability);
        // A later line of a key is the one a camera answer stands for.
        ParamList params = quietRecord(rule);
        // Appending is enough to override the quiet record, because the last value of a repeated
        // key counts.
        params.insert(params.end(), c.params.begin(), c.params.end());
        camera.setParams(rule, params);
        auto builder = camera.attach(rule);
        std::string err;
        // A row without abilities leaves the query out, so the builder works with its defaults,
        // which include the second output.
        if (!c.ability.empty())
        {
            EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        }
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        camera.camera.clearRequests();

        Values values = hostValues(rule, c.changes);
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        // Comparing the whole list also shows that one apply makes exactly one request.
        EXPECT_EQ(camera.camera.requestTargets(), std::vector<std::string>{c.expectedQuery});
    }
}

TEST(BehaviourRules, cameraAnswerBecomesHostValues)
{
    // One answer with the fields of all rules: each builder has to pick its own and pass over the
    // rest. "TRUE" checks that switches are read in any letter case.
    const ParamList answer{
        {"enableFlag", "1"}, {"alarmInterval", "30"}, {"sensitivity", "4"}, {"draw", "1"},
        {"minLeftTime", "9"}, {"forbiddenTypeEnable", "0"}, {"minNum", "2"}, {"alarmOut", "1"},
        {"alarmOut2", "1"}, {"alarmRecord", "0"}, {"alarmSMTP", "1"}, {"alarmFTP", "0"},
        {"alarmSound", "1"}, {"alarmLED", "TRUE"}, {"alarmSnap", "1"},
    };
    // The differences between the rules. Multi-loitering derives limitNumbers from
    // forbiddenTypeEnable, and with that at 0 the camera's minNum of 2 is not shown.
    const std::map<std::string, Values> ownValues{
        {"fall", {{".alarmInterval", "30"}, {".sensitivity", "4"}, {".snapshot", "true"}}},
        {"fight", {{".alarmInterval", "30"}, {".sensitivity", "4"}, {".snapshot", "true"}}},
        {"running", {{".alarmInterval", "30"}, {".sensitivity", "4"}, {".snapshot", "true"}}},
        {"quelen", {{".alarmInterval", "30"}, {".sensitivity", "4"}, {".snapshot", "true"}}},
        {"noparking", {}}, //< Its interval is the camera's own.
        {"multiLoitering", {{".alarmInterval", "30"}, {".limitNumbers", "false"}}},
    };

    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setParams(rule, answer);
        auto builder = camera.attach(rule);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);

        // A value of another rule is already in the map. It has to survive, since the builders add
        // their values to a map they do not own.
        Values values{{"event.smartMotion.enable", "false"}};
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);

        const std::string& k = rule.key;
        Values expected{
            {"event.smartMotion.enable", "false"},
            {rule.reportSwitch, "true"},
            {k + ".enable", "true"},
            {k + ".outputChannel", "[\"" + k + ".outputChannel1\",\"" + k + ".outputChannel2\"]"},
            {k + ".audibleAlarm", "true"},
            {k + ".flashlightAlarm", "true"},
            {k + ".alarmRecord", "false"},
            {k + ".SMTP", "true"},
            {k + ".FTPLoad", "false"},
        };
        // at() throws for a rule without an entry, so a rule added to the table cannot slip
        // through unchecked.
        for (const auto& [suffix, value]: ownValues.at(rule.name))
            expected[k + suffix] = value;
        // The answer has no region list, yet all eight slots are reported, each with the empty
        // figure and not left out.
        for (int slot = 1; slot <= 8; ++slot)
            expected[k + ".polygon" + std::to_string(slot) + ".figure"] = kEmptyFigure;
        EXPECT_EQ(values, expected);
    }
}

/** Points of the figure in a host value; empty for the empty figure. */
std::vector<std::pair<double, double>> figurePoints(const std::string& text)
{
    std::vector<std::pair<double, double>> points;
    const auto figure = nlohmann::json::parse(text);
    // An empty figure has null here, so this check has to come before the points are looked up.
    // The JSON is const, and its subscript does not create members, so the text must have a
    // "figure" member.
    if (figure["figure"].is_null())
        return points;
    for (const auto& point: figure["figure"]["points"])
        points.emplace_back(point[0].get<double>(), point[1].get<double>());
    return points;
}

TEST(BehaviourRules, listsAtTheRecordsCapacityAreReadWhole)
{
    // Eight regions of eight points and seventy schedule entries, the counts after their
    // lists: all of it is read, shown and written back.
    ParamList answer{{"enableFlag", "1"}};
    // The answer and the expected query grow side by side in the loops. They differ in the place
    // of the counts, which the answer gives after the items and the query before them.
    std::string expectedRegions = "&regionCount=8&regionBegin=1";
    for (int region = 1; region <= 8; ++region)
    {
        // The first item of a list is announced by its begin key and later ones by the next key,
        // the same pattern for regions, points and schedule entries.
        answer.emplace_back(region == 1 ? "regionBegin" : "next_regionURL",
            std::to_string(region));
        expectedRegions += "&pointCount=8&pointBegin=1";
        for (int point = 1; point <= 8; ++point)
        {
            // The x value names its place: region 3, point 5 gives 35, and the range runs from 11
            // to 88. A point stored in the wrong region or position would therefore change the
            // query.
            const std::string x = std::to_string(region * 10 + point);
            answer.insert(answer.end(), {{point == 1 ? "pointBegin" : "next_pointURL",
                std::to_string(point)}, {"pointX", x}, {"pointY", std::to_string(point)}});
            expectedRegions += "&pointX=" + x + ".000000&pointY=" + std::to_string(point)
                + ".000000" + (point < 8 ? "&next_pointURL=" + std::to_string(point + 1)
                : std::string("&pointEnd=8"));
        }
        answer.emplace_back("pointCount", "8");
        expectedRegions += region < 8
            ? "&next_regionURL=" + std::to_string(region + 1) : std::string("&regionEnd=8");
    }
    answer.emplace_back("regionCount", "8");
    std::string expectedSchedule = "&weekDayCount=70&weekDayBegin=1";
    for (int entry = 1; entry <= 70; ++entry)
    {
        // Days run through 0 to 6 ten times, and the end times rise from 60 to 4200, so no two
        // entries are alike and a swapped or lost one is noticed.
        const std::string day = std::to_string(entry % 7);
        const std::string end = std::to_string(entry * 60);
        answer.insert(answer.end(), {{entry == 1 ? "weekDayBegin" : "next_weekDayURL",
            std::to_string(entry)}, {"weekDay", day}, {"startTime", "0"}, {"endTime", end}});
        expectedSchedule += "&weekDay=" + day + "&startTime=0&endTime=" + end
            + (entry < 70 ? "&next_weekDayURL=" + std::to_string(entry + 1)
            : std::string("&weekDayEnd=70"));
    }
    answer.emplace_back("weekDayCount", "70");

    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        auto builder = camera.attachRead(rule, answer);
        // Stops here if the read failed, because a builder without camera values sends nothing and
        // the checks below would only fail in a less clear way.
        ASSERT_TRUE(builder->holdsCameraValues());

        Values values;
        builder->updateCurrentSetting(values);
        EXPECT_EQ(figurePoints(values[rule.key + ".polygon8.figure"]).size(), 8U);
        std::string err;
        // The values just reported are handed back, figures included. Without them the write would
        // remove all regions.
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        // Nothing stands between enableFlag and the regions: settings the camera's answer did not
        // have are not invented for the write.
        EXPECT_EQ(camera.camera.requestTargets(), std::vector<std::string>{
            "/cgi-bin/param.cgi?action=set&type=" + rule.paramType + "&cameraID=1&enableFlag=1"
            + expectedRegions + expectedSchedule});
    }
}

TEST(BehaviourRules, positionsAndCountsOutsideTheRecordsAreNoReading)
{
    // A region, point or entry numbered outside what its count or the record allows: the
    // answer does not add up, so nothing of it is taken or written.
    const std::vector<std::pair<const char*, ParamList>> cases{
        {"region 8 of 8 alone", {{"regionCount", "8"}, {"regionBegin", "8"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "5"}, {"pointY", "6"}}},
        {"region 9", {{"regionCount", "9"}, {"regionBegin", "9"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "5"}, {"pointY", "6"}}},
        {"region 0", {{"regionCount", "1"}, {"regionBegin", "0"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "5"}, {"pointY", "6"}}},
        {"region count above 8", {{"regionCount", "12"}, {"regionBegin", "8"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "5"}, {"pointY", "6"}}},
        {"point 8 of 8 alone", {{"regionCount", "1"}, {"regionBegin", "1"},
            {"pointCount", "8"}, {"pointBegin", "8"}, {"pointX", "70"}, {"pointY", "80"}}},
        {"point 9", {{"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "9"},
            {"pointBegin", "9"}, {"pointX", "70"}, {"pointY", "80"}}},
        {"point 0", {{"regionCount", "1"}, {"regionBegin", "1"},
            {"pointCount", "1"}, {"pointBegin", "0"}, {"pointX", "70"}, {"pointY", "80"}}},
        {"a point without its y", {{"regionCount", "1"}, {"regionBegin", "1"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "70"}}},
        {"a point that is no number", {{"regionCount", "1"}, {"regionBegin", "1"},
            {"pointCount", "1"}, {"pointBegin", "1"}, {"pointX", "seventy"}, {"pointY", "8"}}},
        {"schedule count above 70", {{"weekDayCount", "100"}, {"weekDayBegin", "1"},
            {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "10"}}},
        {"schedule entry 70 of 70 alone", {{"weekDayCount", "70"}, {"weekDayBegin", "70"},
            {"weekDay", "3"}, {"startTime", "5"}, {"endTime", "10"}}},
        {"schedule entry 71", {{"weekDayCount", "2"}, {"weekDayBegin", "1"},
            {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "10"}, {"next_weekDayURL", "71"},
            {"weekDay", "5"}, {"startTime", "0"}, {"endTime", "10"}}},
    };

    for (const RuleCase& rule: behaviourRules())
    {
        for (const auto& [name, answer]: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + name);
            RuleCamera camera;
            ParamList withSwitch = answer;
            // Adds a readable switch to the answer, to show that one bad list spoils the whole
            // reading and not just the list.
            withSwitch.emplace_back("enableFlag", "1");
            camera.setParams(rule, withSwitch);
            auto builder = camera.attach(rule);
            std::string err;
            EXPECT_EQ(builder->postGetReqCommand(err), -1);
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the error begins with the rule's label.
            EXPECT_EQ(err.rfind(rule.paramLabel, 0), 0U);
            EXPECT_FALSE(builder->holdsCameraValues());

            Values values;
            builder->updateCurrentSetting(values);
            camera.camera.clearRequests();
            // Not writing is no error here: the result is 0 although no request leaves. Writing
            // would replace the camera's regions and schedule with values that were never read.
            EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
            EXPECT_TRUE(camera.camera.requestTargets().empty());
        }
    }
}

TEST(BehaviourRules, refusalsThatTakeTheRuleAwayForGood)
{
    struct Case
    {
        const char* rule;
        bool refuseAbility; //< Otherwise the parameter query is refused.
        bool expectedSupported;
    };
    std::vector<Case> cases;
    for (const RuleCase& rule: behaviourRules())
    {
        // Each rule gets two rows, one for each query that can be refused. A refused parameter
        // query takes away any of the rules.
        cases.push_back({rule.name, /*refuseAbility*/ false, /*expectedSupported*/ false});
        // Only illegal parking takes a refused ability query as a missing rule.
        cases.push_back({rule.name, true, rule.name != std::string("noparking")});
    }

    for (const Case& c: cases)
    {
        const RuleCase& rule = behaviourRule(c.rule);
        SCOPED_TRACE(std::string(c.rule) + (c.refuseAbility ? ": ability" : ": parameters"));
        RuleCamera camera;
        camera.setAbility(rule, {{"alarmOutCount", "2"}});
        camera.setParams(rule, {{"enableFlag", "1"}});
        // Overrides the answer of one query type only. The other one keeps its good answer, so the
        // outcome depends on the refusal under test.
        camera.camera.setAnswer(FakeCamera::kParamCgi,
            c.refuseAbility ? rule.abilityType : rule.paramType, "Error,return=-1");
        auto builder = camera.attach(rule);

        std::string err = "before;";
        const int result = c.refuseAbility
            ? builder->postGetAbilityReqCommand(err)
            : builder->postGetReqCommand(err);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err, "before;"
            + (c.refuseAbility ? rule.abilityLabel : rule.paramLabel) + "Error,return=-1");

        // A rule that was taken away disappears from the switch list, the settings and the event
        // types together, so that the host does not offer half a rule.
        EXPECT_EQ(builder->getSupportModel().empty(), !c.expectedSupported);
        EXPECT_EQ(builder->getDefaultModel().empty(), !c.expectedSupported);
        EXPECT_EQ(builder->buildEventSupport().empty(), !c.expectedSupported);

        // Once taken away, the rule is never asked, written or reported again.
        camera.camera.removeAnswer(FakeCamera::kParamCgi, rule.abilityType);
        // With the overriding answers gone, the camera no longer refuses. A rule that still stays
        // silent does so because it remembers the refusal.
        camera.camera.removeAnswer(FakeCamera::kParamCgi, rule.paramType);
        camera.camera.clearRequests();
        err.clear();
        Values values = hostValues(rule);
        const Values sent = values;
        builder->postGetAbilityReqCommand(err);
        builder->postGetReqCommand(err);
        // After a parameter refusal this call must leave without a request, without an error and
        // without touching the values, which the comparison with the copy in "sent" proves.
        builder->applyCurrentSetting(values, err);
        builder->updateCurrentSetting(values);
        tinyxml2::XMLDocument document;
        Notification own;
        own.topic = rule.topic;
        own.data = {{rule.stateItem, "1"}};
        BestShots bestShots;
        // The notification would start an event for a supported rule, so a missing event shows
        // that the rule is gone and not that the message was unsuitable.
        const bool eventMade =
            builder->parseNotifyMessagePacket(build(document, own), bestShots) != nullptr;
        EXPECT_EQ(eventMade, c.expectedSupported);
        // For the rules that survive a refused ability query, this checks the opposite: their
        // requests do go out again.
        EXPECT_EQ(camera.camera.requestTargets().empty(), !c.expectedSupported);
        if (!c.expectedSupported)
        {
            EXPECT_EQ(values, sent);
            EXPECT_EQ(err, "");
        }
    }
}

TEST(BehaviourRules, failuresAreAppendedToTheErrorText)
{
    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        LogCapture log;

        // Makes the next request go without an answer. This is a different failure from a refusal:
        // it has its own text without the rule's label, and the rule stays available.
        camera.camera.dropNext(1);
        std::string err = "before;";
        EXPECT_NE(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "before;Post Get Request Fail");
        EXPECT_NE(builder->getDefaultModel(), ""); //< A request without answer keeps the rule.
        // Only the area people limit rule logs a parameter request that got no answer.
        EXPECT_EQ(log.has(rule.logPrefix + "postGetReqCommand Fail nRet:-1"),
            rule.name == std::string("quelen"));

        Values values = hostValues(rule);
        camera.camera.dropNext(1);
        // Reset for each step, because the builder appends to the text and the earlier failure
        // would still be in it.
        err = "before;";
        EXPECT_NE(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "before;" + nx::vms_server_plugins::analytics::kSetUnanswered);

        // Now the camera does answer, but with a refusal. The error is then the set label and the
        // camera's own words, and the log line also names the class.
        camera.camera.refuseSet(FakeCamera::kParamCgi, rule.paramType, "Error,return=-1");
        err = "before;";
        EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "before;" + rule.setLabel + "Error,return=-1");
        EXPECT_TRUE(log.has(rule.logPrefix + rule.className
            + "::parseSetReqCommand urlResponse fail, urlResponse:Error,return=-1"));
    }
}

TEST(BehaviourRules, hostValuesLeftOutOrNotNumbersKeepTheRule)
{
    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        std::string err;
        // The first write gives the reference query. It needs drawn figures, since only then does
        // it contain a region list that the second write can lose.
        Values values = hostValues(rule, {{".polygon2.figure", kTriangle}});
        ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);
        const std::string before = camera.camera.setCommand();
        camera.camera.clearRequests();

        // Only the switch: nothing is added to the host's values, and nothing else changes.
        const std::string& k = rule.key;
        // Text that is no number counts like a missing setting, so the 45 and, where the rule has
        // one, the sensitivity of 3 from the first write must show up again.
        Values partial{{k + ".enable", "true"}, {k + ".alarmInterval", "abc"},
            {k + ".sensitivity", ""}, {k + ".minlimitNumber", "x"}};
        const Values sent = partial;
        EXPECT_EQ(builder->applyCurrentSetting(partial, err), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(partial, sent);
        // The figures the host left out count as empty slots.
        std::string expected = before;
        const size_t regions = expected.find("&regionCount=");
        const size_t schedule = expected.find("&weekDayCount=");
        // Cuts out everything from the region count up to the schedule and puts the removal in its
        // place. The rest of the query has to match the first write character for character, which
        // relies on the regions coming before the schedule.
        expected.replace(regions, schedule - regions, "&areaParamAction=remove&regionCount=0");
        EXPECT_EQ(camera.camera.setCommand(), expected);
    }
}

TEST(BehaviourRules, figureThatDoesNotParseStopsTheWrite)
{
    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        // The broken figure is in slot 3, behind the good triangle of slot 1, so figures that were
        // already converted must not be written either.
        Values values = hostValues(rule, {{".polygon3.figure", "{not json"}});
        std::string err = "before;";
        EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
        EXPECT_NE(err, "before;");
        // Together with the check above: the earlier text is still at the front and something was
        // added behind it.
        EXPECT_EQ(err.rfind("before;", 0), 0U);
        EXPECT_TRUE(camera.camera.requestTargets().empty());
    }
}

//-------------------------------------------------------------------------------------------------
// Settings sections.

Json checkBox(const std::string& caption, const std::string& name)
{
    // nlohmann::json turns a brace list of pairs that start with a string into an object. The
    // order of the pairs matters as well, since ordered_json keeps it and compares by it.
    return {{"type", "CheckBox"}, {"caption", caption}, {"name", name}, {"defaultValue", false}};
}

// The default is passed separately from the range; both spin boxes used below start at their
// minimum of 1.
Json spinBox(const std::string& caption, const std::string& name, int value, int min, int max)
{
    return {{"type", "SpinBox"}, {"caption", caption}, {"name", name}, {"defaultValue", value},
        {"minValue", min}, {"maxValue", max}};
}

TEST(BehaviourRules, settingsSectionOfEveryRule)
{
    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        // No camera is attached, so this is the section a builder offers before it has read
        // anything: eight polygon slots and two output channels.
        const auto builder = rule.make();
        const std::string& k = rule.key;
        const std::string figure = k + ".polygon#.figure";
        const bool parking = rule.key == "NoParking";
        const bool loitering = rule.key == "MultiLoitering";

        Json config = Json::array({checkBox("Enable", k + ".enable")});
        // Illegal parking shows no interval, in line with its set command, which sends the
        // camera's own.
        if (!parking)
            config.push_back(spinBox("Alarm Interval(1-1800S)", k + ".alarmInterval", 1, 1, 1800));
        if (rule.sensitivity)
            config.push_back(spinBox("Sensitivity", k + ".sensitivity", 1, 1, 5));
        // The section has only the switch for the limits. Their numbers and the shortest time are
        // not part of it, although applyCurrentSetting understands them.
        if (loitering)
        {
            config.push_back({{"type", "CheckBox"}, {"caption", "Limit Numbers"},
                {"name", k + ".limitNumbers"}, {"isActive", true}, {"defaultValue", false}});
        }
        // The same braces give two kinds of value: two plain strings under "range" become an
        // array, while the two pairs under "itemCaptions" become an object that maps each channel
        // to its caption.
        Json action = Json::array({
            {{"type", "CheckBoxGroup"}, {"caption", "Output Channel"},
                {"name", k + ".outputChannel"}, {"defaultValue", Json::array()},
                {"range", {k + ".outputChannel1", k + ".outputChannel2"}},
                {"itemCaptions", {{k + ".outputChannel1", "1"}, {k + ".outputChannel2", "2"}}}},
            checkBox("Audible Alarm", k + ".audibleAlarm"),
            checkBox("Flashlight Alarm", k + ".flashlightAlarm"),
            checkBox("Alarm Record", k + ".alarmRecord"),
            checkBox("SMTP", k + ".SMTP"),
            checkBox("FTP Upload", k + ".FTPLoad"),
        });
        if (rule.snapshot)
            action.push_back(checkBox("Snapshot", k + ".snapshot"));

        // The name puts "intelligent." before the key with its capitals, as in
        // "intelligent.QueLen", which differs from the lower-case names in the rule table.
        const Json expected{{"type", "Section"}, {"name", "intelligent." + k},
            {"caption", rule.displayName},
            {"items", {{{"type", "GroupBox"}, {"caption", rule.displayName}, {"items", {
                {{"type", "Repeater"}, {"count", 8}, {"template",
                    {{"type", "GroupBox"}, {"caption", "Polygon #"},
                        {"filledCheckItems", {figure}},
                        {"items", {{{"type", "PolygonFigure"}, {"name", figure},
                            {"minPoints", 3}, {"maxPoints", 8}}}}}}},
                {{"type", "GroupBox"}, {"caption", "Config"}, {"items", config}},
                {{"type", "GroupBox"}, {"caption", "Action"}, {"items", action}},
            }}}}}};
        EXPECT_EQ(section(*builder), expected);

        std::string support = builder->getSupportModel();
        // Cuts at the last comma, which is the separator behind the object. Without that separator
        // the cut would fall inside the object and the parse would fail.
        EXPECT_EQ(Json::parse(support.substr(0, support.rfind(','))), (Json{
            {"type", "CheckBox"}, {"caption", rule.displayName}, {"name", rule.reportSwitch},
            {"defaultValue", true}}));
        std::string eventType = builder->buildEventSupport();
        EXPECT_EQ(Json::parse(eventType.substr(0, eventType.rfind(','))),
            (Json{{"eventTypeId", rule.eventType}}));
        EXPECT_EQ(builder->ruleKey(), rule.key);
    }
}

//-------------------------------------------------------------------------------------------------
// Notifications.

class BehaviourRulesNotification: public ::testing::Test
{
protected:
    // Takes back the override in the fixture's destructor, which also runs when an ASSERT leaves a
    // test early. Otherwise the setting would carry over into later tests of the same process.
    ~BehaviourRulesNotification() override
    {
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(
            std::nullopt);
    }
};

TEST_F(BehaviourRulesNotification, notificationsToEvents)
{
    struct Expected
    {
        std::string caption;
        bool active;
    };
    // A row without an expected event means that the builder must return null for this
    // notification.
    struct Case
    {
        const char* name;
        const char* rule;
        Notification notification; //< Its topic is the rule's own unless set.
        std::optional<Expected> expected; //< nullopt: no event.
        bool reportEnabled = true;
    };
    // Builds a notification from its data items alone and leaves the other fields at their
    // defaults, so each variation below changes just the field it is about.
    const auto data =
        [](std::vector<Item> items)
        {
            Notification n;
            n.data = std::move(items);
            return n;
        };
    Notification initialized = data({{"IsFalling", "true"}});
    initialized.operation = "Initialized";
    Notification noOperation = data({{"IsFalling", "true"}});
    noOperation.operation.reset();
    Notification channel2 = data({{"IsRunning", "true"}});
    // The rule reads channel 1, so a video source that names camera 2 is not its own. The next
    // variation has the same value under the item name "Rule", which is not a video source and
    // must not filter the event out.
    channel2.source = {{"VideoSource", "videosource_cam2"}};
    Notification otherSource = data({{"IsRunning", "true"}});
    otherSource.source = {{"Rule", "videosource_cam2"}};
    Notification fightTopic = data({{"IsFalling", "true"}});
    fightTopic.topic = "tns1:RuleEngine/FightingDetector/Fighting";
    Notification otherCaseTopic = data({{"isfalling", "TRUE"}});
    // Other namespace prefix and other letter case, in the topic as well as in the item name: both
    // must still match.
    otherCaseTopic.topic = "vx:RULEENGINE/FallingDetector/falling";
    otherCaseTopic.prefix = "";

    // The state item decides between start and finish, and only 1 or true, in any case, means
    // start, so object number 17 gives a finished event. A time stamp is different: 0 finishes and
    // any other number in the table starts. With repeated items the first one decides for illegal
    // parking, while the last one wins for fall and multi-loitering.
    const std::vector<Case> cases{
        {"fall started", "fall", data({{"IsFalling", "true"}}), Expected{"Fall:STARTED", true}},
        {"fall finished", "fall", data({{"IsFalling", "0"}}), Expected{"Fall:FINISHED", false}},
        {"fall: later state wins", "fall", data({{"IsFalling", "1"}, {"IsFalling", "false"}}),
            Expected{"Fall:FINISHED", false}},
        {"fall: topic and names by local name and any case", "fall", otherCaseTopic,
            Expected{"Fall:STARTED", true}},
        {"fall: not a change", "fall", initialized, std::nullopt},
        {"fall: no operation", "fall", noOperation, std::nullopt},
        {"fall: no state item", "fall",
            data({{"ObjectId", "1"}, {"ClassTypes", "Human"}, {"Other", "1"}}), std::nullopt},
        {"fall: another rule's topic", "fall", fightTopic, std::nullopt},
        {"fall: report switch off", "fall", data({{"IsFalling", "true"}}), std::nullopt,
            /*reportEnabled*/ false},
        {"fight started", "fight", data({{"IsFighting", "TRUE"}}), Expected{"Fight:STARTED", true}},
        {"running finished", "running", data({{"IsRunning", "false"}}),
            Expected{"Running:FINISHED", false}},
        {"running on another channel", "running", channel2, std::nullopt},
        {"running: a source that is no video source", "running", otherSource,
            Expected{"Running:STARTED", true}},
        {"area people limit started", "quelen", data({{"IsOverLimit", "1"}}),
            Expected{"Area People Detect:STARTED", true}},
        {"area people limit finished", "quelen", data({{"IsOverLimit", "false"}}),
            Expected{"Area People Detect:FINISHED", false}},
        {"parking: object id true", "noparking", data({{"ObjectId", "true"}}),
            Expected{"NoParking:STARTED", true}},
        {"parking: object number", "noparking", data({{"ObjectId", "17"}}),
            Expected{"NoParking:FINISHED", false}},
        {"parking: time stamp 0", "noparking", data({{"TimeStamp", "0"}}),
            Expected{"NoParking:FINISHED", false}},
        {"parking: time stamp", "noparking", data({{"TimeStamp", "1715674865"}}),
            Expected{"NoParking:STARTED", true}},
        {"parking: first of time stamp and object id decides", "noparking",
            data({{"TimeStamp", "0"}, {"ObjectId", "1"}}), Expected{"NoParking:FINISHED", false}},
        {"parking: first object id decides", "noparking",
            data({{"ObjectId", "1"}, {"ObjectId", "0"}}), Expected{"NoParking:STARTED", true}},
        {"parking: neither item", "noparking", data({{"ClassTypes", "Car"}}), std::nullopt},
        {"loitering started", "multiLoitering", data({{"ObjectId", "1"}}),
            Expected{"MultiLoitering:STARTED", true}},
        {"loitering: object number", "multiLoitering", data({{"ObjectId", "17"}}),
            Expected{"MultiLoitering:FINISHED", false}},
        {"loitering: later object id wins", "multiLoitering",
            data({{"ObjectId", "0"}, {"Since", "2024-05-14T08:21:05Z"}, {"ObjectId", "TRUE"}}),
            Expected{"MultiLoitering:STARTED", true}},
        {"loitering: only since and classes", "multiLoitering",
            data({{"Since", "2024-05-14T08:21:05Z"}, {"ClassTypes", "Human"}}), std::nullopt},
        {"loitering: item without value skipped", "multiLoitering",
            data({{"ObjectId", std::nullopt}}), std::nullopt},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        const RuleCase& rule = behaviourRule(c.rule);
        RuleCamera camera;
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        if (!c.reportEnabled)
        {
            Values values{{rule.reportSwitch, "false"}};
            std::string err;
            // The report switch is a host value, so it is turned off the way a host would do it.
            // The rule itself stays, but it makes no events.
            builder->applyCurrentSetting(values, err);
        }

        Notification notification = c.notification;
        // Applies only when the row has not set a topic. Otherwise the rows about foreign or
        // differently written topics would lose what they test.
        if (!notification.topic)
            notification.topic = rule.topic;
        tinyxml2::XMLDocument document;
        BestShots bestShots;
        const auto event =
            builder->parseNotifyMessagePacket(build(document, notification), bestShots);
        // Rows without an event end here, before the pointer is used.
        if (!c.expected)
        {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        ASSERT_NE(event, nullptr);
        EXPECT_STREQ(event->typeId(), rule.eventType.c_str());
        EXPECT_EQ(event->caption(), c.expected->caption);
        EXPECT_EQ(event->isActive(), c.expected->active);
        EXPECT_STREQ(event->description(), "");
        // None of the rows that lead to an event has object classes, so there is nothing to turn
        // into attributes or best shots.
        EXPECT_EQ(event->attributeCount(), 0);
        EXPECT_TRUE(bestShots.empty());
    }
}

TEST_F(BehaviourRulesNotification, objectClassesAndLogLines)
{
    // Forces attribute support on, so the outcome does not depend on the surroundings of the test.
    // The fixture's destructor undoes it.
    nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(true);
    for (const RuleCase& rule: behaviourRules())
    {
        SCOPED_TRACE(rule.name);
        const bool loitering = rule.key == "MultiLoitering";
        const bool parking = rule.key == "NoParking";
        auto builder = rule.make();
        DeviceParam device;
        // The builder has no camera here, so the channel that notifications are matched against
        // has to be set by hand.
        device.channel = 1;
        builder->setDeviceInfo(device);
        LogCapture log;

        Notification notification;
        notification.topic = rule.topic;
        // Object 17 is in the key part, while the state is in the data part. For the rules whose
        // state item is also called ObjectId, the two must be kept apart.
        notification.key = {{"ObjectId", "17"}};
        // One message with items for all rules, so that the differences in the checks below come
        // from the builders and not from the input.
        notification.data = {{"ClassTypes", "Human"}, {"Image", "/9j/4AAQ"},
            {"Since", "2024-05-14T08:21:05Z"}, {rule.stateItem, "1"}};
        tinyxml2::XMLDocument document;
        BestShots bestShots;
        const auto event =
            builder->parseNotifyMessagePacket(build(document, notification), bestShots);
        ASSERT_NE(event, nullptr);

        // Only multi-loitering turns the object classes into attributes.
        EXPECT_EQ(event->attributeCount(), loitering ? 1 : 0);
        EXPECT_EQ(bestShots.size(), loitering ? 1U : 0U);
        // The class is logged by rules that make no attribute of it, too. Illegal parking is the
        // exception and logs a line with its own method name instead.
        EXPECT_EQ(log.has(rule.logPrefix + "parse ClassType:Human"), !parking);
        EXPECT_EQ(log.has(rule.logPrefix + "parse Since:2024-05-14T08:21:05Z"), loitering);
        EXPECT_EQ(log.has(rule.logPrefix + "parse objectId:17"), loitering); //< The key.
        EXPECT_EQ(log.has(rule.logPrefix + "noparkingSettingsBuilder::parseNotifyMessagePacket"),
            parking);
    }
}

TEST(BehaviourRules, simulatedCameraPlaysEveryRule)
{
    const std::vector<SimulatedRule> simulated = simulatedBehaviourRules();
    // Equal sizes are checked first, since the loop walks only the simulated rules and would not
    // notice a rule that the simulation lacks.
    ASSERT_EQ(simulated.size(), behaviourRules().size());
    for (const SimulatedRule& played: simulated)
    {
        SCOPED_TRACE(played.key);
        // The two calls for the ends of the range give iterators of the same vector only because
        // behaviourRules() returns a reference to one static table.
        const auto rule = std::find_if(behaviourRules().begin(), behaviourRules().end(),
            [&played](const RuleCase& r) { return r.key == played.key; });
        ASSERT_NE(rule, behaviourRules().end());
        EXPECT_EQ(played.eventTypeId, rule->eventType);
        EXPECT_EQ(played.abilityType, rule->abilityType);
        EXPECT_EQ(played.paramType, rule->paramType);
        // Topic and state item must agree with the table, or the simulated camera would send
        // notifications that the builder passes over without an error.
        EXPECT_EQ(played.topic, rule->topic);
        EXPECT_EQ(played.stateItem, rule->stateItem);

        RuleCamera camera;
        camera.setAbility(*rule, played.ability);
        camera.setParams(*rule, played.params);
        auto builder = camera.attach(*rule);
        LogCapture log;
        std::string err;
        EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
        EXPECT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");
        EXPECT_FALSE(log.contains("::parseGetReqCommand fail")); //< Read to the end.

        // What was read goes back unchanged (figure coordinates within float precision).
        Values values;
        builder->updateCurrentSetting(values);
        // Taken before the write, while the builder still has exactly what it read. Afterwards its
        // figures come from the host values.
        const std::string readBack = builder->createSetReqCommand();
        ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);
        const std::string written = camera.camera.setCommand();
        // Keeps the text before the first point, that is the settings, the region count and the
        // first region's point count. A query without points is kept whole.
        const auto rulePart = [](const std::string& query)
            { return query.substr(0, query.find("&pointBegin=")); };
        // Together the two parts leave out the coordinates, which go from camera units to
        // fractions and back and may differ in the last printed digits. The query must contain a
        // schedule count, or substr would throw.
        const auto schedulePart = [](const std::string& query)
            { return query.substr(query.find("&weekDayCount=")); };
        EXPECT_EQ(rulePart(written), rulePart(readBack));
        EXPECT_EQ(schedulePart(written), schedulePart(readBack));
    }
}

} // namespace
} // namespace test::area_rules
