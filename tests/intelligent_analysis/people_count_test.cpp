// People counting against the fake camera: its set command, its parameter answer, its settings
// section, the "Set Correction Value" active setting and its counter notifications.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/simulated_line_rules.h>

#include "line_rule_cases.h"

namespace test::line_rules {
namespace {

using nx::sdk::Ptr;
using nx::sdk::analytics::EventMetadata;

// The rule is written under one type and read under another, so the fake camera needs a separate
// answer for each.
const std::string kSetPath = "/cgi-bin/param.cgi?action=set&type=setStatisticsCfg&cameraID=1";
const std::string kParamType = "getStatisticsCfg";
// The common prefix of this rule's setting ids, which are put together from it throughout the
// tests.
const std::string k = "PeopleCount";

ParamList cameraRule()
{
    // This depends on the order of the simulated rules: people counting has to stay at index 2.
    // Many expected texts below repeat this rule's values, such as interval code 3, threshold 50
    // and the line from (10, 60) to (90, 60).
    return simulatedLineRules().at(2).params;
}

/** A people counting builder on a camera that takes its set command (another type). */
std::unique_ptr<peopleCountSettingsBuilder> attachCounting(RuleCamera& camera)
{
    // An empty answer is enough for the write to count as accepted. Tests set the answer to the
    // read type themselves.
    camera.camera.setParams(FakeCamera::kParamCgi, "setStatisticsCfg", {});
    return attach<peopleCountSettingsBuilder>(camera);
}

// Each day but the last ends with next_weekDayURL naming the day that follows, and the last one
// closes the list with weekDayEnd. These are the days of the camera's rule, so finding them in a
// set command shows they were written back unchanged.
const std::string kWorkingDays =
    "&weekDayCount=5&weekDayBegin=1"
    "&weekDay=1&startTime=28800&endTime=64800&next_weekDayURL=2"
    "&weekDay=2&startTime=28800&endTime=64800&next_weekDayURL=3"
    "&weekDay=3&startTime=28800&endTime=64800&next_weekDayURL=4"
    "&weekDay=4&startTime=28800&endTime=64800&next_weekDayURL=5"
    "&weekDay=5&startTime=28800&endTime=64800&weekDayEnd=5";

// Coordinates are written with six decimals even when they are zero.
const std::string kNoLine = "&lineCrossStartX=0.000000&lineCrossStartY=0.000000"
    "&lineCrossEndX=0.000000&lineCrossEndY=0.000000";

/** The rule as a camera keeps it with nothing set, its line at the origin. */
const ParamList kQuietRecord{{"enableFlag", "0"}, {"OSDEnable", "0"},
    {"ClearStatisticsInterval", "1"}, {"RegionType", "1"}, {"CorrectionEnable", "0"},
    {"CorrectionValue", "10"}, {"AlarmEnable", "0"}, {"AlarmThreshold", "1"}, {"alarmOut", "0"},
    {"alarmOut2", "0"}, {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"},
    {"alarmSound", "0"}, {"alarmLED", "0"}, {"lineCrossStartX", "0"}, {"lineCrossStartY", "0"},
    {"lineCrossEndX", "0"}, {"lineCrossEndY", "0"}, {"weekDayCount", "0"}};

TEST(PeopleCount, hostValuesBecomeTheSetCommand)
{
    struct Case
    {
        const char* name;
        ParamList before; //< Empty: a quiet record, so that every field is the camera's.
        // The raw text of an ability answer. When empty, no ability is parsed and the builder
        // keeps its constructed one, which has two outputs.
        std::string ability;
        Values values;
        // The weekly schedule is not a host setting. A rule switched on with no days gets the
        // whole week, one left off keeps weekDayCount=0, and days the camera already holds are
        // kept.
        std::string query;
    };
    // Figure coordinates run from 0 to 1 and are written as percentages, so 0.125 becomes
    // 12.500000. The interval choices become codes: half an hour 2, one day 5, an unknown text 1.
    // CorrectionValue is written only while its switch is on, so the 99 in the second case is
    // dropped. With alarmOutCount=1 there is no alarmOut2, and the figure of a second line is
    // ignored. Texts that are not numbers leave the 10 and 1 of the quiet record.
    const std::vector<Case> cases{
        {"with the correction value, half-hour clearing, a drawn line", {}, "",
            {
                {"event.peopleCount.enable", "true"}, {k + ".enable", "true"},
                {k + ".osdEnable", "true"}, {k + ".countclear.interval", k + ".interval.halfhour"},
                {k + ".areaType", k + ".areaType.line"}, {k + ".setCorrectionValue", "true"},
                {k + ".countCorrectionValue", "25"}, {k + ".overpeoplealarm", "true"},
                {k + ".alarmshould", "300"},
                {k + ".outputChannel", "[\"" + k + ".outputChannel1\",\"" + k
                    + ".outputChannel2\"]"},
                {k + ".audibleAlarm", "true"}, {k + ".flashlightAlarm", "false"},
                {k + ".alarmRecord", "false"}, {k + ".SMTP", "true"}, {k + ".FTPLoad", "false"},
                {k + ".line1.figure", lineFigure(0.125, 0.5, 0.875, 0.5, "right")},
            },
            kSetPath + "&enableFlag=1&OSDEnable=1&ClearStatisticsInterval=2&RegionType=1"
            "&CorrectionEnable=1&CorrectionValue=25&AlarmEnable=1&AlarmThreshold=300"
            "&alarmOut=1&alarmOut2=1&alarmRecord=0&alarmSMTP=1&alarmFTP=0&alarmSound=1"
            "&alarmLED=0&lineCrossStartX=12.500000&lineCrossStartY=50.000000"
            "&lineCrossEndX=87.500000&lineCrossEndY=50.000000" + kWholeWeek},
        {"without the correction value, daily clearing, one output, no line ever drawn", {},
            "alarmOutCount=1\nmaxRegionNum=3\n",
            {
                {k + ".enable", "true"}, {k + ".countclear.interval", k + ".interval.oneday"},
                {k + ".setCorrectionValue", "false"}, {k + ".countCorrectionValue", "99"},
                {k + ".line1.figure", kEmptyFigure}, {k + ".line2.figure", lineFigure(0, 0, 1, 1)},
            },
            kSetPath + "&enableFlag=1&OSDEnable=0&ClearStatisticsInterval=5&RegionType=1"
            "&CorrectionEnable=0&AlarmEnable=0&AlarmThreshold=1&alarmOut=0&alarmRecord=0"
            "&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0" + kNoLine + kWholeWeek},
        {"unknown interval and texts that are not numbers", {}, "",
            {
                {k + ".enable", "false"}, {k + ".countclear.interval", ""},
                {k + ".areaType", "elsewhere"}, {k + ".setCorrectionValue", "true"},
                {k + ".countCorrectionValue", "x"}, {k + ".alarmshould", "many"},
            },
            kSetPath + "&enableFlag=0&OSDEnable=0&ClearStatisticsInterval=1&RegionType=1"
            "&CorrectionEnable=1&CorrectionValue=10&AlarmEnable=0&AlarmThreshold=1&alarmOut=0"
            "&alarmOut2=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
            + kNoLine + "&weekDayCount=0"},
        // The camera's rule has no second output: the builder does not make one up.
        {"an empty figure keeps the camera's line, values left out keep the camera's",
            cameraRule(), "",
            {{k + ".line1.figure", kEmptyFigure}},
            kSetPath + "&enableFlag=1&OSDEnable=1&ClearStatisticsInterval=3&RegionType=1"
            "&CorrectionEnable=0&AlarmEnable=1&AlarmThreshold=50&alarmOut=1"
            "&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=1&alarmLED=0"
            "&lineCrossStartX=10.000000&lineCrossStartY=60.000000&lineCrossEndX=90.000000"
            "&lineCrossEndY=60.000000" + kWorkingDays},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = attachCounting(camera);
        std::string err;
        if (!c.ability.empty())
        {
            ASSERT_EQ(builder->parseGetAbilityReqCommand(c.ability), 0);
        }
        // The record has to be read before the values are applied, because fields that neither the
        // camera nor the user gave are left out of the set command.
        camera.camera.setParams(FakeCamera::kParamCgi, kParamType,
            c.before.empty() ? kQuietRecord : c.before);
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        expectSetCommand(*builder, camera, c.values, c.query);
    }
}

TEST(PeopleCount, parameterAnswers)
{
    // The figure is compared as text, so key order and spacing count. The points are the camera's
    // percentages divided by 100: 10 and 60 become 0.1 and 0.6.
    const std::string line = R"({"figure": {"color": "#536dfe", "direction": "left", )"
        R"("points": [[0.1, 0.6], [0.9, 0.6]]}, "label": "PeopleCount#1#", "showOnCamera": false})";
    struct Case
    {
        const char* name;
        // An earlier answer, read first, so that a second answer naming only some fields shows
        // that the others keep their values.
        ParamList before;
        ParamList answer;
        /** Host values held before the update. */
        Values held;
        Values expected;
    };
    // What the host is shown for the camera's unchanged rule. Interval code 3 appears as onehour,
    // and there is no correction value id because its switch is off.
    const Values camera{
        {"event.peopleCount.enable", "true"}, {k + ".enable", "true"},
        {k + ".osdEnable", "true"}, {k + ".setCorrectionValue", "false"},
        {k + ".overpeoplealarm", "true"}, {k + ".countclear.interval", k + ".interval.onehour"},
        {k + ".areaType", k + ".areaType.line"}, {k + ".alarmshould", "50"},
        {k + ".outputChannel", "[\"" + k + ".outputChannel1\"]"},
        {k + ".audibleAlarm", "true"}, {k + ".flashlightAlarm", "false"},
        {k + ".alarmRecord", "false"}, {k + ".SMTP", "false"}, {k + ".FTPLoad", "false"},
        {k + ".line1.figure", line},
    };
    // Works on a copy of the full expected set, so each case states only the ids that differ.
    const auto with =
        [camera](Values changes)
        {
            Values values = camera;
            for (auto& [key, value]: changes)
                values[key] = value;
            return values;
        };

    // Codes 7 and 2 have no choice on the page and show as empty texts. "true" switches the
    // correction on just as "1" does. Four zero coordinates give a line at the origin with its
    // colour and label, not an empty figure. The threshold "lots" and the empty interval leave the
    // earlier 50 and onehour in place.
    const std::vector<Case> cases{
        {"the camera's rule", {}, cameraRule(), {}, camera},
        {"codes outside the tables show as empty texts", cameraRule(),
            {{"ClearStatisticsInterval", "7"}, {"RegionType", "2"}}, {},
            with({{k + ".countclear.interval", ""}, {k + ".areaType", ""}})},
        {"the correction value is written while on and asked for", cameraRule(),
            {{"CorrectionEnable", "1"}, {"CorrectionValue", "42"}},
            {{k + ".countCorrectionValue", "0"}},
            with({{k + ".setCorrectionValue", "true"}, {k + ".countCorrectionValue", "42"}})},
        {"the correction value is shown though the host held none", cameraRule(),
            {{"CorrectionEnable", "true"}, {"CorrectionValue", "42"}}, {},
            with({{k + ".setCorrectionValue", "true"}, {k + ".countCorrectionValue", "42"}})},
        {"coordinates that are all 0 keep the drawn line", cameraRule(),
            {{"lineCrossStartX", "0"}, {"lineCrossStartY", "0"}, {"lineCrossEndX", "0"},
                {"lineCrossEndY", "0"}},
            {},
            with({{k + ".line1.figure", R"({"figure": {"color": "#536dfe", "direction": "left", )"
                R"("points": [[0, 0], [0, 0]]}, "label": "PeopleCount#1#", )"
                R"("showOnCamera": false})"}})},
        {"numbers that are not numbers keep theirs", cameraRule(),
            {{"enableFlag", "1"}, {"AlarmThreshold", "lots"}, {"ClearStatisticsInterval", ""}},
            {}, camera},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera cam;
        auto builder = attachCounting(cam);
        std::string err;
        if (!c.before.empty())
        {
            cam.camera.setParams(FakeCamera::kParamCgi, kParamType, c.before);
            ASSERT_EQ(builder->postGetReqCommand(err), 0);
        }
        // The new answer replaces the first one at the camera, while the builder still holds what
        // it read before.
        cam.camera.setParams(FakeCamera::kParamCgi, kParamType, c.answer);
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        EXPECT_EQ(err, "");

        Values values = c.held;
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);
        // The whole map is compared, so an id that should not be shown fails the case as much as a
        // wrong value.
        EXPECT_EQ(values, c.expected);
    }
}

// A code without a choice on the page is shown as an empty text. Saving that text must not turn
// the camera's 7 into a default, so the builder writes the held code back until the user picks a
// real choice.
TEST(PeopleCount, codesThePageCannotShowGoBackAsTheCameraHoldsThem)
{
    // Only the two codes vary. The rest is the camera's own rule, so a save that altered any other
    // field would fail here too.
    const auto query =
        [](const std::string& interval, const std::string& areaType)
        {
            return kSetPath + "&enableFlag=1&OSDEnable=1&ClearStatisticsInterval=" + interval
                + "&RegionType=" + areaType + "&CorrectionEnable=0&AlarmEnable=1"
                "&AlarmThreshold=50&alarmOut=1&alarmRecord=0&alarmSMTP=0&alarmFTP=0"
                "&alarmSound=1&alarmLED=0&lineCrossStartX=10.000000&lineCrossStartY=60.000000"
                "&lineCrossEndX=90.000000&lineCrossEndY=60.000000" + kWorkingDays;
        };
    struct Case
    {
        const char* name;
        ParamList answer; //< On top of the camera's rule.
        Values edits; //< The user's, on top of what the host was shown.
        std::string query;
    };
    // With 0 and -1 held, texts that match no choice still write 0 and -1, while picking one day
    // and line writes 5 and 1. The last case is the opposite: the held interval 2 is a known code,
    // so an emptied text follows the page's mapping and becomes 1 instead of staying 2.
    const std::vector<Case> cases{
        {"unknown codes left as shown", {{"ClearStatisticsInterval", "7"}, {"RegionType", "3"}},
            {}, query("7", "3")},
        {"unknown codes, a text of no choice", {{"ClearStatisticsInterval", "0"},
            {"RegionType", "-1"}},
            {{k + ".countclear.interval", "soon"}, {k + ".areaType", "round"}},
            query("0", "-1")},
        {"unknown codes, the user picks choices",
            {{"ClearStatisticsInterval", "7"}, {"RegionType", "3"}},
            {{k + ".countclear.interval", k + ".interval.oneday"},
                {k + ".areaType", k + ".areaType.line"}},
            query("5", "1")},
        {"known codes keep the page's mapping", {{"ClearStatisticsInterval", "2"}},
            {{k + ".countclear.interval", ""}, {k + ".areaType", ""}}, query("1", "1")},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = attachCounting(camera);
        ParamList answer = cameraRule();
        // The extra fields go after the rule's own, so a key such as ClearStatisticsInterval is in
        // the list twice. The cases rely on the later entry being the one that counts.
        answer.insert(answer.end(), c.answer.begin(), c.answer.end());
        camera.camera.setParams(FakeCamera::kParamCgi, kParamType, answer);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        Values values;
        builder->updateCurrentSetting(values);
        // The edits are laid over the values just shown, because a host saves the complete set and
        // not only what changed.
        for (const auto& [id, value]: c.edits)
            values[id] = value;
        camera.camera.clearRequests();
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(camera.camera.requestTargets(), std::vector<std::string>{c.query});
    }
}

// Searches for the caption with its quotes, so only the spin box's exact caption matches. An empty
// model gives false.
bool showsCorrectionValue(const peopleCountSettingsBuilder& builder)
{
    return builder.getDefaultModel().find("\"Count Correction Value\"") != std::string::npos;
}

// Follows the flag through one exchange: as the camera gave it, as changed for the answer, and as
// put back by the reset. The model is checked at each stage because the spin box is present only
// while the flag is on.
TEST(PeopleCount, correctionValueActiveSetting)
{
    const std::string switchId = k + ".setCorrectionValue";
    const std::string valueId = k + ".countCorrectionValue";
    struct Case
    {
        const char* name;
        bool cameraFlag;
        std::string activeSetting;
        Values values;
        Values answered;
        bool modelShowsValue;
    };
    // Switching on adds the value only if it is missing: 10 is the builder's own, while a 7
    // already there stays. Switching off erases it. If the switch is absent from the values, the
    // flag stays as the camera gave it.
    const std::vector<Case> cases{
        {"switched on, the value is added", false, switchId, {{switchId, "true"}},
            {{switchId, "true"}, {valueId, "10"}}, true},
        {"switched on, a value already there stays", false, switchId,
            {{switchId, "true"}, {valueId, "7"}}, {{switchId, "true"}, {valueId, "7"}}, true},
        {"switched off, the value goes", true, switchId, {{switchId, "false"}, {valueId, "7"}},
            {{switchId, "false"}}, false},
        {"the switch missing keeps the flag", true, switchId, {{valueId, "7"}},
            {{valueId, "7"}}, true},
        {"another rule's active setting changes nothing", true, "MultiLoitering.limitNumbers",
            {{switchId, "false"}, {valueId, "7"}}, {{switchId, "false"}, {valueId, "7"}}, true},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        // Only the switch is in this answer, so the correction value remains the builder's own 10,
        // which the first case expects.
        camera.camera.setParams(FakeCamera::kParamCgi, kParamType,
            {{"CorrectionEnable", c.cameraFlag ? "1" : "0"}});
        auto builder = attachCounting(camera);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);
        // The checks after the change mean something only if the flag started as the camera gave
        // it.
        ASSERT_EQ(showsCorrectionValue(*builder), c.cameraFlag);

        Values values = c.values;
        EXPECT_EQ(builder->applyActiveSetting(values, c.activeSetting), 0);
        EXPECT_EQ(values, c.answered);
        EXPECT_EQ(showsCorrectionValue(*builder), c.modelShowsValue);

        // After the answer the builder holds the camera's flag again, whoever's change it was.
        builder->resetActiveSetting();
        EXPECT_EQ(showsCorrectionValue(*builder), c.cameraFlag);
        // A second reset in a row must change nothing, since the first one has used up the saved
        // flag.
        builder->resetActiveSetting();
        EXPECT_EQ(showsCorrectionValue(*builder), c.cameraFlag);
    }
}

// The order matters here: an exchange of this rule, then a save, then an exchange of another rule.
// A flag left over from the first step would show up as a lost switch in the last.
TEST(PeopleCount, anotherRulesActiveSettingRestoresNothing)
{
    RuleCamera camera;
    auto builder = attachCounting(camera);
    const std::string switchId = k + ".setCorrectionValue";

    // Its own exchange: switched on for the answer, back off afterwards.
    Values values{{switchId, "true"}};
    // Nothing has been read from the camera, so the switch starts off, and "off" is what this
    // exchange saves and restores.
    builder->applyActiveSetting(values, switchId);
    builder->resetActiveSetting();
    ASSERT_FALSE(showsCorrectionValue(*builder));

    // Then the user saves the switch on.
    values = {{switchId, "true"}, {k + ".countCorrectionValue", "5"}};
    std::string err;
    ASSERT_EQ(builder->applyCurrentSetting(values, err), 0);
    ASSERT_TRUE(showsCorrectionValue(*builder));

    // An exchange of another rule leaves the saved switch as it is.
    Values other{{"MultiLoitering.limitNumbers", "true"}};
    // This name does not belong to the rule, so nothing is saved and the reset below must not
    // bring back the earlier "off".
    builder->applyActiveSetting(other, "MultiLoitering.limitNumbers");
    builder->resetActiveSetting();
    EXPECT_TRUE(showsCorrectionValue(*builder));
    camera.camera.clearRequests();
    // These values hold none of this rule's ids, so the command is built from the builder's state
    // alone: the switch and the 5 saved above.
    ASSERT_EQ(builder->applyCurrentSetting(other, err), 0);
    // The builder read nothing of the camera's: the user's changes are all it writes.
    EXPECT_EQ(camera.camera.setCommand(), kSetPath + "&CorrectionEnable=1&CorrectionValue=5");
}

TEST(PeopleCount, unsupportedRuleTakesNoActiveSetting)
{
    RuleCamera camera;
    // The camera answers the read with an error text, which marks the rule as unsupported.
    camera.camera.setAnswer(FakeCamera::kParamCgi, kParamType, "Error,return=-1");
    auto builder = attachCounting(camera);
    std::string err = "earlier;";
    EXPECT_EQ(builder->postGetReqCommand(err), -1);
    // The error is added to the text already there, so a caller can collect the failures of
    // several rules in one string.
    EXPECT_EQ(err, "earlier;GetTripWireParam:Error,return=-1");

    Values values{{k + ".setCorrectionValue", "true"}};
    // The call still returns 0, but adds no correction value, and the model of the unsupported
    // rule is empty.
    EXPECT_EQ(builder->applyActiveSetting(values, k + ".setCorrectionValue"), 0);
    EXPECT_EQ(values, (Values{{k + ".setCorrectionValue", "true"}}));
    EXPECT_EQ(builder->getDefaultModel(), "");
}

TEST(PeopleCount, settingsSection)
{
    for (const bool correction: {false, true})
    {
        SCOPED_TRACE(correction ? "correction on" : "correction off");
        RuleCamera camera;
        camera.camera.setParams(FakeCamera::kParamCgi, kParamType,
            {{"CorrectionEnable", correction ? "1" : "0"}});
        auto builder = attachCounting(camera);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);

        std::string text = builder->getDefaultModel();
        // The section ends with a comma because it is one piece of a longer list, and it would not
        // parse with it.
        text.erase(text.rfind(','));
        const auto model = nlohmann::json::parse(text);
        EXPECT_EQ(model["name"], "intelligent.PeopleCount");
        EXPECT_EQ(model["caption"], "People Counting");
        const auto& group = model["items"][0];
        // The repeater allows one line only, which fits the set command with its single pair of
        // points.
        EXPECT_EQ(group["items"][0]["count"], 1);
        EXPECT_EQ(group["items"][0]["template"]["items"][0]["allowedDirections"], "left");

        std::vector<std::string> config;
        for (const auto& item: group["items"][1]["items"])
        {
            // Banners carry a text instead of a caption. The key has to be tested first, because
            // looking up a missing key in a const JSON object is undefined behaviour.
            config.push_back(item["type"].get<std::string>() + " "
                + (item.contains("caption") ? item["caption"] : item["text"]).get<std::string>());
        }
        std::vector<std::string> expected{"CheckBox Enable", "CheckBox OSD Enable",
            "ComboBox Counting Clear Interval", "ComboBox Area Type", "Banner A->B     Out",
            "Banner B->A     In", "CheckBox Set Correction Value"};
        // The spin box goes right after its switch and moves the alarm settings down by one. The
        // list has 9 entries without it and 10 with it, so the threshold is looked up below as the
        // last item and not by a fixed index.
        if (correction)
            expected.push_back("SpinBox Count Correction Value");
        expected.push_back("CheckBox Over People Number Alarm");
        expected.push_back("SpinBox Alarm Threshould");
        EXPECT_EQ(config, expected);

        const auto& items = group["items"][1]["items"];
        // The order matches the camera's codes seen in the other tests: halfhour is second and
        // code 2, onehour third and code 3, oneday fifth and code 5.
        EXPECT_EQ(items[2]["range"], nlohmann::json({k + ".interval.tenmin",
            k + ".interval.halfhour", k + ".interval.onehour", k + ".interval.twehour",
            k + ".interval.oneday"}));
        EXPECT_EQ(items[2]["itemCaptions"][k + ".interval.twehour"], "12Hours");
        EXPECT_EQ(items[2]["defaultValue"], k + ".interval.tenmin");
        // Line is the only area type offered, which is why any other code from the camera can only
        // be shown as an empty text.
        EXPECT_EQ(items[3]["itemCaptions"], nlohmann::json({{k + ".areaType.line", "Line"}}));
        // Item 6 is "Set Correction Value". Being active makes the host report its change at once,
        // and that is what leads to applyActiveSetting.
        EXPECT_EQ(items[6]["isActive"], true);
        EXPECT_EQ(items[config.size() - 1]["defaultValue"], 1000);
        EXPECT_EQ(items[config.size() - 1]["maxValue"], 999999);

        std::vector<std::string> actions;
        for (const auto& item: group["items"][2]["items"])
            actions.push_back(item["caption"]);
        EXPECT_EQ(actions, (std::vector<std::string>{"Output Channel", "Audible Alarm",
            "Flashlight Alarm", "Alarm Record", "SMTP", "FTP Upload"}));
    }
}

// Only the first data item decides. A count of 0 ends the event and a higher one starts it; a
// notification without a usable count in first place gives no event at all.
TEST(PeopleCount, countNotificationsToEvents)
{
    struct Case
    {
        const char* name;
        std::vector<Item> data;
        // False sends the notification as "Initialized", which gives no event even with a valid
        // count of 5.
        std::optional<bool> operationChanged = true;
        std::optional<bool> active; //< nullopt: no event.
    };
    // The name is matched without its prefix and letter case, so "tt:COUNT" is accepted. A Count
    // of 4 in second place is not looked at, whether the first item has another name or is a Count
    // without a value.
    const std::vector<Case> cases{
        {"count 0", {{"Count", "0"}}, true, false},
        {"count 12", {{"Count", "12"}}, true, true},
        {"count with another letter case", {{"tt:COUNT", "3"}}, true, true},
        {"count after another item", {{"ObjectId", "1"}, {"Count", "4"}}, true, std::nullopt},
        {"count without a value first", {{"Count", std::nullopt}, {"Count", "4"}}, true,
            std::nullopt},
        {"count that is not a number", {{"Count", "many"}}, true, std::nullopt},
        {"no data", {}, true, std::nullopt},
        {"operation other than Changed", {{"Count", "5"}}, false, std::nullopt},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Parsing needs no camera and no parameters read, only the device information set below.
        peopleCountSettingsBuilder builder;
        nx::vms_server_plugins::analytics::DeviceParam device;
        device.channel = 1;
        builder.setDeviceInfo(device);
        Notification notification;
        notification.topic = "tns1:RuleEngine/CountAggregation/Counter";
        notification.data = c.data;
        if (!*c.operationChanged)
            notification.operation = "Initialized";
        // The document owns the XML nodes built into it, so it has to live until the parse is
        // done.
        tinyxml2::XMLDocument document;
        BestShots bestShots;
        const Ptr<EventMetadata> event = builder.parseNotifyMessagePacket(
            area_rules::build(document, notification), bestShots);

        // Both directions are checked: an event that is missing and one that should not be there.
        // Cases without an event end at the continue below.
        ASSERT_EQ(event != nullptr, c.active.has_value());
        if (!event)
            continue;
        EXPECT_EQ(std::string(event->typeId()), "intelligent.peopleCount");
        EXPECT_EQ(std::string(event->caption()),
            std::string("PeopleCount") + (*c.active ? ":STARTED" : ":FINISHED"));
        EXPECT_EQ(event->isActive(), *c.active);
        ASSERT_EQ(event->attributeCount(), 1);
        const auto attribute = event->attribute(0);
        EXPECT_EQ(std::string(attribute->name()), "Count");
        // The attribute carries the count as the camera sent it. Reading the first item's value is
        // fine here, since a case that gets this far has an event and therefore a value.
        EXPECT_EQ(std::string(attribute->value()), *c.data.front().value);
        EXPECT_TRUE(bestShots.empty());
    }
}

TEST(PeopleCount, writeErrorsAreAppended)
{
    RuleCamera camera;
    // The refusal is set before attachCounting gives the same type an empty answer, and it still
    // has to win over that answer.
    camera.camera.refuseSet(FakeCamera::kParamCgi, "setStatisticsCfg", "Error,return=-2");
    auto builder = attachCounting(camera);
    Values values{{k + ".enable", "true"}};
    std::string err = "earlier;";
    EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
    EXPECT_EQ(err, "earlier;SetTripWireParam:Error,return=-2");

    // A figure that is not JSON fails while the command is being put together, so no request may
    // reach the camera.
    values = {{k + ".line1.figure", "not json"}};
    err = "earlier;";
    camera.camera.clearRequests();
    EXPECT_EQ(builder->applyCurrentSetting(values, err), -1);
    // Only the kept beginning and some added text are checked, which leaves the wording of the
    // message free to change.
    EXPECT_EQ(err.rfind("earlier;", 0), 0u);
    EXPECT_GT(err.size(), std::string("earlier;").size());
    EXPECT_TRUE(camera.camera.requestTargets().empty());
}

TEST(PeopleCount, correctionValueAsHostValues)
{
    // While "Set Correction Value" is on, the values the host is shown carry the correction
    // value the rule holds, whether or not the host held that id before (its first model had
    // no spin box for it); a save of them writes the camera's value back unchanged.
    const std::string id = k + ".countCorrectionValue";
    struct Case
    {
        const char* name;
        const char* correctionEnable; //< The camera's, and its correction value.
        // An empty text is an answer without a usable number, so the rule keeps the value it
        // already had.
        const char* correctionValue;
        Values host; //< Given to updateCurrentSetting.
        std::optional<std::string> shown; //< nullopt: absent.
        std::string written; //< Part of the set command of the values shown.
    };
    // The pieces of the command end at the next field on purpose. The "&" after 25 rules out a
    // longer number, and "&AlarmEnable=" directly after the switch proves that no CorrectionValue
    // stands between them. In the third case the host is shown the rule's own 10, yet it is not
    // written, because the camera never gave it.
    const std::vector<Case> cases{
        {"on, not held by the host: the camera's is shown", "1", "25", {}, "25",
            "&CorrectionEnable=1&CorrectionValue=25&"},
        {"on, the host holds the model's default: the camera's is shown", "1", "25",
            {{id, "0"}}, "25", "&CorrectionEnable=1&CorrectionValue=25&"},
        {"on, the camera gives none: the rule's own, and none is written", "true", "", {},
            "10", "&CorrectionEnable=1&AlarmEnable="},
        {"off: the host's value is left alone", "0", "25", {{id, "7"}}, "7",
            "&CorrectionEnable=0&AlarmEnable="},
        {"off, not held: none is added", "0", "25", {}, std::nullopt,
            "&CorrectionEnable=0&AlarmEnable="},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = attachCounting(camera);
        ParamList params = cameraRule();
        // The two fields are changed in place in a copy of the camera's rule, so both must already
        // be in that rule for a case to take effect.
        for (auto& [key, value]: params)
        {
            if (key == "CorrectionEnable" || key == "CorrectionValue")
                value = key == "CorrectionEnable" ? c.correctionEnable : c.correctionValue;
        }
        camera.camera.setParams(FakeCamera::kParamCgi, kParamType, params);
        std::string err;
        ASSERT_EQ(builder->postGetReqCommand(err), 0);

        Values values = c.host;
        // The values shown are saved again without an edit, so the command below tells whether
        // showing and saving agree.
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);
        const auto shown = values.find(id);
        EXPECT_EQ(shown == values.end() ? std::nullopt : std::optional(shown->second), c.shown);

        camera.camera.clearRequests();
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(err, "");
        const std::string written = camera.camera.setCommand();
        // The whole command is printed on a failure, because the search result alone would not
        // tell what was written.
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
    }
}

} // namespace
} // namespace test::line_rules
