// Host values of the six area rules: what is kept when the host leaves a setting out or sends
// something that is not a number, figure values both ways, and how a camera write that fails
// is reported.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "area_builder_cases.h"

namespace test::area_rules {
namespace {

// Pushes host settings through the rule builders and checks them on two sides: the set query that
// the fake camera recorded and the values the builder reports back. Where a test starts from
// cameraRule(), the builder first reads that record, then takes host values in applyCurrentSetting
// and last shows its state in updateCurrentSetting. The order counts, because a write carries the
// whole rule and settings the host left out are filled from the earlier read. figureValues needs
// no camera and calls the two figure conversions directly.
const std::string kEmptyFigure = R"({"figure": null, "label": "", "showOnCamera": false})";
// Leaves out the label and showOnCamera members, so a figure without them has to be accepted. Its
// corners are those of cameraRule() divided by a hundred: camera point 30, 40 is 0.3, 0.4 here.
const std::string kTriangle =
    R"({"figure": {"color": "#abcdef", "points": [[0.1, 0.2], [0.3, 0.2], [0.3, 0.4]]}})";

/** A rule the camera keeps switched on, with one triangle and one schedule entry. */
ParamList cameraRule()
{
    // The list is ordered and repeats keys: pointX and pointY occur once for each corner, and
    // next_pointURL between two corners gives the number of the one that follows. Interval 30 and
    // sensitivity 4 are what the tests below expect when a host value is not taken, so a change
    // here has to be made there too.
    return {
        {"enableFlag", "1"}, {"alarmInterval", "30"}, {"sensitivity", "4"},
        {"targetTypeEnable", "1"}, {"targetType", "1"}, {"alarmOut", "0"}, {"alarmOut2", "1"},
        {"alarmRecord", "1"}, {"alarmSMTP", "1"}, {"alarmFTP", "1"}, {"alarmSound", "1"},
        {"alarmLED", "1"}, {"alarmSnap", "1"},
        {"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "3"}, {"pointBegin", "1"},
        {"pointX", "10"}, {"pointY", "20"}, {"next_pointURL", "2"}, {"pointX", "30"},
        {"pointY", "20"}, {"next_pointURL", "3"}, {"pointX", "30"}, {"pointY", "40"},
        {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "2"}, {"startTime", "0"},
        {"endTime", "3600"},
    };
}

/** A builder that has read cameraRule() from its camera. */
std::unique_ptr<AreaRuleBuilder> readRule(RuleCamera& camera, const RuleCase& rule)
{
    camera.setParams(rule, cameraRule());
    auto builder = camera.attach(rule);
    std::string err;
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
    // returns void. A failed read is therefore reported here, but the calling test goes on.
    EXPECT_EQ(builder->postGetReqCommand(err), 0);
    // Drops the read itself from the recorded requests, so that a test which later finds the list
    // empty knows that no write was sent.
    camera.camera.clearRequests();
    return builder;
}

TEST(AreaBuilderValues, settingsTheHostLeavesOutKeepTheirValuesAndAreNotAdded)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        auto builder = readRule(camera, rule);

        Values values{{rule.key + ".alarmInterval", "60"}};
        std::string err;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        // The same map object went into the call, so a lookup that inserts missing keys would show
        // up here as an extra entry.
        EXPECT_EQ(values, (Values{{rule.key + ".alarmInterval", "60"}}));

        // Switches, numbers, filter and outputs stay as the camera had them; figure slots the
        // host did not send are empty ones.
        const std::string set = camera.camera.setCommand();
        EXPECT_NE(set.find("&enableFlag=1&alarmInterval=60&"), std::string::npos) << set;
        EXPECT_NE(set.find("&targetTypeEnable=1&targetType=1&alarmOut=0&alarmOut2=1"
            "&alarmRecord=1&alarmSMTP=1&alarmFTP=1&alarmSound=1&alarmLED=1"), std::string::npos);
        // The camera's record has a sensitivity for all rules, but only a rule that knows the
        // setting may send it. The closing ampersand keeps a value such as 40 from passing as 4.
        EXPECT_EQ(set.find("&sensitivity=4&") != std::string::npos, rule.sensitivity);
        EXPECT_EQ(set.find("&alarmSnap=1") != std::string::npos, rule.snapshot);
        // The camera had one triangle, yet the write removes the regions, because a figure the
        // host does not send counts as erased. The schedule is no host value here and goes back as
        // read: day 2, from 0 to 3600.
        const std::string tail = "&areaParamAction=remove&regionCount=0"
            "&weekDayCount=1&weekDayBegin=1&weekDay=2&startTime=0&endTime=3600&weekDayEnd=1";
        // The minimum guards the unsigned subtraction. With a command shorter than the tail the
        // start would wrap to a huge position and substr would throw; this way the comparison just
        // fails and shows the text.
        EXPECT_EQ(set.substr(set.size() - std::min(set.size(), tail.size())), tail);

        Values reported;
        builder->updateCurrentSetting(reported);
        EXPECT_EQ(reported[rule.reportSwitch], "true");
    }
}

TEST(AreaBuilderValues, fewerFigureSlotsThanEightCanBeWritten)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setAbility(rule, {{"maxRegionNum", "4"}});
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        std::string err;
        builder->postGetAbilityReqCommand(err);

        // What a host shows for four slots: four figure ids.
        Values values{{rule.key + ".enable", "true"}};
        for (int slot = 1; slot <= 4; ++slot)
        {
            // Only slot 3 is drawn, but the expected query says regionCount=1 and regionBegin=1:
            // drawn figures are numbered from 1 without gaps, whatever slot they came from. Slots
            // 5 to 8 are absent from the map and must not make the call fail.
            values[rule.key + ".polygon" + std::to_string(slot) + ".figure"] =
                slot == 3 ? kTriangle : kEmptyFigure;
        }
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        EXPECT_NE(camera.camera.setCommand().find("&regionCount=1&regionBegin=1&pointCount=3"),
            std::string::npos);
    }
}

TEST(AreaBuilderValues, figureThatDoesNotParseStopsTheWrite)
{
    for (const RuleCase& rule: allRules())
    {
        // All three texts are invalid JSON: empty, cut off and plain words. Valid JSON without a
        // figure, such as {} or 5, is a different case and counts as an empty figure, as
        // figureValues shows.
        for (const std::string figure: {"", "{\"figure\": ", "not json"})
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + figure);
            RuleCamera camera;
            auto builder = readRule(camera, rule);

            Values values{
                {rule.key + ".alarmInterval", "60"},
                {rule.key + ".polygon1.figure", kTriangle},
                {rule.key + ".polygon2.figure", figure},
            };
            std::string err;
            EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
            EXPECT_NE(err, "");
            EXPECT_TRUE(camera.camera.requestTargets().empty());

            // The camera's regions stay; the values read before the bad figure are taken.
            Values reported;
            builder->updateCurrentSetting(reported);
            // The failed call is not rolled back: the builder now reports 60 while the camera,
            // which got no request, still has 30.
            EXPECT_EQ(reported[rule.key + ".alarmInterval"], "60");
            EXPECT_NE(reported[rule.key + ".polygon1.figure"], kEmptyFigure);
        }
    }
}

TEST(AreaBuilderValues, numbersThatAreNotNumbersKeepTheirValues)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // Leading digits are enough, so 12abc gives 12, and a plus sign is accepted. The twenty-digit
    // number does not fit 64 bits and is treated like text without digits: the camera's 30 stays.
    const std::vector<Case> cases{
        {"45", "45"}, {"+7", "7"}, {"abc", "30"}, {"", "30"}, {" ", "30"},
        {"99999999999999999999", "30"}, {"12abc", "12"},
    };

    // One rule is enough here, but it has to be one with a sensitivity, since the loop checks that
    // setting as well.
    const RuleCase& rule = allRules().front();
    for (const Case& c: cases)
    {
        SCOPED_TRACE("\"" + c.text + "\"");
        RuleCamera camera;
        auto builder = readRule(camera, rule);
        Values values{{rule.key + ".alarmInterval", c.text}, {rule.key + ".sensitivity", c.text}};
        std::string err;
        builder->applyCurrentSetting(values, err);

        Values reported;
        builder->updateCurrentSetting(reported);
        EXPECT_EQ(reported[rule.key + ".alarmInterval"], c.expected);
        // An expected 30 stands for "not taken", where the sensitivity keeps its own 4. For this
        // reason no case may use 30 as a number that is taken. Otherwise both settings get the
        // same number, so 45 comes back twice.
        EXPECT_EQ(reported[rule.key + ".sensitivity"], c.expected == "30" ? "4" : c.expected);
    }
}

TEST(AreaBuilderValues, limitTypeAndOutputs)
{
    struct Case
    {
        std::string limitType; //< After the rule key.
        std::string outputs;
        std::string expectedParams;
        std::string expectedLimitType;
        std::string expectedOutputs;
    };
    // The filter is two parameters: personcar, person and car are types 0, 1 and 2 with the switch
    // at 1, while close sets the switch to 0 and leaves the camera's type 1 alone. An unknown
    // choice changes neither, so it reads back as person. An empty output list clears alarmOut2,
    // which the camera had at 1.
    const std::vector<Case> cases{
        {".limitType.close", "[]", "&targetTypeEnable=0&targetType=1&alarmOut=0&alarmOut2=0",
            ".limitType.close", "[]"},
        {".limitType.personcar", "[\"K.outputChannel2\"]",
            "&targetTypeEnable=1&targetType=0&alarmOut=0&alarmOut2=1", ".limitType.personcar",
            "[\"K.outputChannel2\"]"},
        {".limitType.car", "[\"K.outputChannel1\",\"K.outputChannel2\"]",
            "&targetTypeEnable=1&targetType=2&alarmOut=1&alarmOut2=1", ".limitType.car",
            "[\"K.outputChannel1\",\"K.outputChannel2\"]"},
        {".limitType.unknown", "[\"K.outputChannel1\"]",
            "&targetTypeEnable=1&targetType=1&alarmOut=1&alarmOut2=0", ".limitType.person",
            "[\"K.outputChannel1\"]"},
    };

    const auto withKey =
        [](std::string text, const std::string& key)
        {
            // Only the letter K is replaced and the dot stays, so "K.outputChannel2" becomes the
            // key followed by ".outputChannel2". The search goes on behind the inserted key, so
            // the key's own text is never replaced again.
            for (size_t at = text.find("K."); at != std::string::npos;
                at = text.find("K.", at + key.size()))
            {
                text.replace(at, 1, key);
            }
            return text;
        };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.limitType);
            RuleCamera camera;
            auto builder = readRule(camera, rule);
            Values values{
                {rule.key + ".limitType", rule.key + c.limitType},
                {rule.key + ".outputChannel", withKey(c.outputs, rule.key)},
            };
            std::string err;
            EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
            EXPECT_NE(camera.camera.setCommand().find(c.expectedParams), std::string::npos);

            Values reported;
            builder->updateCurrentSetting(reported);
            EXPECT_EQ(reported[rule.key + ".limitType"], rule.key + c.expectedLimitType);
            EXPECT_EQ(reported[rule.key + ".outputChannel"], withKey(c.expectedOutputs, rule.key));
        }
    }
}

TEST(AreaBuilderValues, figureValues)
{
    struct Case
    {
        const char* name;
        std::string figure;
        int expectedResult;
        int expectedPoints;
    };
    // The result is the number of points, or -1 for text that does not parse. Nine points, one
    // above the limit of eight, give 0 like an empty figure, but leave the region at its mark of
    // -1 instead of setting it to 0. Points with unusable or missing coordinates still count, so
    // three of them give 3.
    const std::vector<Case> cases{
        {"triangle", kTriangle, 3, 3},
        {"empty figure", kEmptyFigure, 0, 0},
        {"no figure member", "{}", 0, 0},
        {"not an object", "5", 0, 0},
        {"nine points are skipped", R"({"figure": {"points": [[0,0],[1,0],[1,1],[0,1],[0,0],)"
            R"([1,0],[1,1],[0,1],[0.5,0.5]]}})", 0, -1},
        {"non-numeric coordinates count as 0",
            R"({"figure": {"points": [["a", 0.5], [1e300, null], [0.5]]}})", 3, 3},
        {"empty text", "", -1, -1},
    };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.name);
            const auto builder = rule.make();
            nx::vms_server_plugins::analytics::regionConfig region;
            region.pointCount = -1; //< Marks a region left untouched.
            std::string err;
            EXPECT_EQ(builder->getReginPoint(c.figure, region, err), c.expectedResult);
            EXPECT_EQ(region.pointCount, c.expectedPoints);
            EXPECT_EQ(err.empty(), c.expectedResult >= 0);
        }

        // Camera units are a hundred times the figure's; a colour without "#" is the rule's own.
        const auto builder = rule.make();
        nx::vms_server_plugins::analytics::regionConfig region;
        region.pointCount = 2;
        region.points[0][0] = 10;
        region.points[0][1] = 20;
        region.points[1][0] = 99.5F;
        region.points[1][1] = 0;
        region.showOnCamera = true;
        std::string figure;
        EXPECT_EQ(builder->setReginPoint(3, figure, region), 0);
        const auto json = nlohmann::json::parse(figure);
        EXPECT_EQ(json["figure"]["color"], rule.defaultColor);
        EXPECT_EQ(json["label"], rule.key + "#3#");
        EXPECT_EQ(json["showOnCamera"], true);

        nx::vms_server_plugins::analytics::regionConfig back;
        std::string err;
        // The figure text written above is read back with exact float comparison: 10 becomes 0.1
        // in the text and has to return as 10, and the half in 99.5 must survive. Two points are
        // accepted by both conversions.
        EXPECT_EQ(builder->getReginPoint(figure, back, err), 2);
        EXPECT_EQ(back.points[0][0], 10.0F);
        EXPECT_EQ(back.points[0][1], 20.0F);
        EXPECT_EQ(back.points[1][0], 99.5F);
        EXPECT_EQ(back.color, rule.defaultColor);

        // A slot number of -1 asks for the empty figure even though the region still has its two
        // points. The comparison is on the text, so spacing and member order count.
        EXPECT_EQ(builder->setReginPoint(-1, figure, region), 0);
        EXPECT_EQ(figure, kEmptyFigure);
        region.pointCount = 0;
        EXPECT_EQ(builder->setReginPoint(1, figure, region), 0);
        EXPECT_EQ(figure, kEmptyFigure);
    }
}

TEST(AreaBuilderValues, cameraWriteAnswers)
{
    struct Case
    {
        const char* name;
        std::string answer;
        int status;
        int expectedResult;
        std::string expectedErrAfterLabel; //< Only when the write fails.
        /** The error is the client's, not the camera's answer after the rule's label. */
        bool unlabelled = false;
    };
    // OK has to be found inside a longer answer, but "TOKEN" also contains those letters, so a
    // plain search would take that refusal for a success. With status 404 the body is ignored and
    // the error text is built from the status.
    const std::vector<Case> cases{
        {"OK", "OK", 200, 0, ""},
        {"OK within a text", "SetParam OK\r\n", 200, 0, ""},
        {"refusal", "Error,return=-1", 200, -1, "Error,return=-1"},
        {"refusal that mentions OK", "Error,return=-2 TOKEN", 200, -1, "Error,return=-2 TOKEN"},
        {"empty answer", "", 200, -1, ""},
        {"status other than 200", "OK", 404, -1, "Error,return=404"},
        // The camera could not serve the write then: no refusal of the values.
        {"busy status", "OK", 500, -1,
            "Post Set Request Fail: the camera answered with HTTP status 500", true},
    };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.name);
            RuleCamera camera;
            auto builder = readRule(camera, rule);
            // Set only after readRule(), so that the read succeeds and just the write meets the
            // prepared answer.
            camera.camera.refuseSet(FakeCamera::kParamCgi, rule.paramType, c.answer, c.status);

            Values values{{rule.key + ".enable", "false"}};
            std::string err = "earlier;";
            EXPECT_EQ(builder->applyCurrentSetting(values, err), c.expectedResult);
            // Errors are appended: a success leaves "earlier;" as it was, and status 404 gives
            // "earlier;", the rule's set label and "Error,return=404". Status 500 has no label in
            // between.
            EXPECT_EQ(err, c.expectedResult == 0 ? "earlier;"
                : "earlier;" + (c.unlabelled ? "" : rule.setLabel) + c.expectedErrAfterLabel);
        }
    }
}

} // namespace
} // namespace test::area_rules
