// Multi-loitering's own parts against the fake camera: the limit ranges of its ability answer,
// the "Limit Numbers" active setting (apply, answer, reset) and its limits as host values.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "behaviour_rule_cases.h"

namespace test::area_rules {
namespace {

using Json = nlohmann::ordered_json;

// The tests compare whole value maps by these ids, so the spelling must match the builder's
// exactly, including the lower-case "limit" in the minimum and maximum.
const std::string kLimitNumbers = "MultiLoitering.limitNumbers";
const std::string kMinimum = "MultiLoitering.minlimitNumber";
const std::string kMaximum = "MultiLoitering.maxlimitNumber";
const std::string kShortest = "MultiLoitering.shortestTime";

const RuleCase& loitering()
{
    return behaviourRule("multiLoitering");
}

/** The items of the section's "Config" group. */
Json configItems(const AreaRuleBuilder& builder)
{
    // The model is one section of a larger list and ends with a comma, which has to go before the
    // text parses on its own. On an empty model rfind finds nothing and erase throws
    // std::out_of_range, so the builder must have a section to show.
    std::string text = builder.getDefaultModel();
    text.erase(text.rfind(','));
    // Inside the section's first group, item 0 is the repeater of regions and item 1 is "Config".
    return Json::parse(text)["items"][0]["items"][1]["items"];
}

/** Names of the "Config" items, in order. */
std::vector<std::string> configNames(const AreaRuleBuilder& builder)
{
    std::vector<std::string> names;
    for (const auto& item: configItems(builder))
        names.push_back(item["name"]);
    return names;
}

// The two lists differ only by the three limits at the end. "Limit Numbers" is at index 2 in both,
// which is why the range test finds the limits at indexes 3 to 5.
const std::vector<std::string> kWithoutLimits{
    "MultiLoitering.enable", "MultiLoitering.alarmInterval", kLimitNumbers};
const std::vector<std::string> kWithLimits{
    "MultiLoitering.enable", "MultiLoitering.alarmInterval", kLimitNumbers, kMinimum, kMaximum,
    kShortest};

/** A builder that has read the camera's ability and parameters. */
std::unique_ptr<AreaRuleBuilder> readRule(
    RuleCamera& camera, const ParamList& ability, const ParamList& params)
{
    // Both answers have to be with the camera before the builder sends its two requests below.
    camera.setAbility(loitering(), ability);
    camera.setParams(loitering(), params);
    auto builder = camera.attach(loitering());
    std::string err;
    // These are EXPECT checks because ASSERT macros return without a value and so do not compile
    // in a function that returns the builder.
    EXPECT_EQ(builder->postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(builder->postGetReqCommand(err), 0);
    EXPECT_EQ(err, "");
    return builder;
}

TEST(MultiLoitering, abilityAnswerGivesTheLimitRanges)
{
    struct Case
    {
        const char* name;
        ParamList ability;
        // Eight is the upper bound: an ability of 4 gives 4 slots, while 10 is cut to 8 and "many"
        // leaves the 8 from construction.
        int expectedRepeaterCount;
        Json expectedMinimum; //< [default, min, max]
        Json expectedMaximum;
        Json expectedShortest;
    };
    // Each default equals the lower end of its range: minimumMin=2 with minimumMax=50 gives [2, 2,
    // 50]. A text that is not a number leaves that bound as constructed, so an empty minTimeMax
    // still gives [5, 5, 60].
    const std::vector<Case> cases{
        {"construction values", {}, 8, {1, 1, 99999}, {1, 1, 99999}, {5, 5, 60}},
        {"camera's ranges", {{"minimumMin", "2"}, {"minimumMax", "50"}, {"maximumMin", "3"},
            {"maximumMax", "60"}, {"minTimeMin", "10"}, {"minTimeMax", "30"},
            {"maxRegionNum", "4"}},
            4, {2, 2, 50}, {3, 3, 60}, {10, 10, 30}},
        {"region slots beyond the records", {{"maxRegionNum", "10"}}, 8, {1, 1, 99999},
            {1, 1, 99999}, {5, 5, 60}},
        {"texts that are not numbers", {{"minimumMin", "x"}, {"minTimeMax", ""},
            {"maxRegionNum", "many"}}, 8, {1, 1, 99999}, {1, 1, 99999}, {5, 5, 60}},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        // The switch must be on in the camera's answer, since the model leaves the three limits
        // out while it is off and the size check below would fail.
        auto builder = readRule(camera, c.ability, {{"forbiddenTypeEnable", "1"}});

        std::string text = builder->getDefaultModel();
        text.erase(text.rfind(','));
        const Json group = Json::parse(text)["items"][0]["items"];
        EXPECT_EQ(group[0]["count"], c.expectedRepeaterCount);

        const Json config = configItems(*builder);
        // This has to stop the test on a mismatch, because indexing a const JSON array past its
        // end is undefined behaviour.
        ASSERT_EQ(config.size(), 6U);
        const auto range =
            [](const Json& item)
            {
                return Json::array({item["defaultValue"], item["minValue"], item["maxValue"]});
            };
        EXPECT_EQ(config[3]["caption"], "Minimum Number");
        EXPECT_EQ(range(config[3]), c.expectedMinimum);
        EXPECT_EQ(config[4]["caption"], "Maximum Number");
        EXPECT_EQ(range(config[4]), c.expectedMaximum);
        // The caption is fixed text: it still says 5-60s in the case where the camera's range is
        // 10 to 30.
        EXPECT_EQ(config[5]["caption"], "The Shortest Time(5-60s)");
        EXPECT_EQ(range(config[5]), c.expectedShortest);
    }
}

TEST(MultiLoitering, limitsStartAtTheAbilityMinimums)
{
    RuleCamera camera;
    // The builder never reads this answer, as no get request is posted here. Everything below
    // therefore comes from the state it was constructed with.
    camera.setParams(loitering(), {});
    auto builder = camera.attach(loitering());
    // Limits the camera never gave are offered, never written.
    const std::string query = builder->createSetReqCommand();
    for (const char* key: {"minLoiterTime=", "forbiddenTypeEnable=", "minNum=", "maxNum="})
        EXPECT_EQ(query.find(key), std::string::npos) << key;

    // Switching on adds the three missing limits to the host's values, and they match the lower
    // ends of the constructed ranges: 1, 1 and 5.
    Values values{{kLimitNumbers, "true"}};
    builder->applyActiveSetting(values, kLimitNumbers);
    EXPECT_EQ(values, (Values{{kLimitNumbers, "true"}, {kMinimum, "1"}, {kMaximum, "1"},
        {kShortest, "5"}}));
}

// Each case goes through a full exchange: read, show, switch on, reset, save. It then compares
// what the user was offered with what was written, which differ for a limit the camera did not
// give.
TEST(MultiLoitering, limitsTheAnswerLeavesOutAreOfferedFromTheAbilityMinimumsAndNotWritten)
{
    // The three minimums are all different, so an offered 2, 3 or 10 shows which ability field it
    // came from.
    const ParamList ability{{"minimumMin", "2"}, {"minimumMax", "50"}, {"maximumMin", "3"},
        {"maximumMax", "60"}, {"minTimeMin", "10"}, {"minTimeMax", "30"}};
    const ParamList rule{{"enableFlag", "1"}, {"alarmInterval", "5"},
        {"forbiddenTypeEnable", "0"}};
    // The list is taken by value, so the shared base rule stays unchanged from case to case.
    const auto with = [](ParamList list, const ParamList& more)
        {
            list.insert(list.end(), more.begin(), more.end());
            return list;
        };

    struct Case
    {
        const char* name;
        ParamList ability;
        ParamList params;
        /** The limits offered when "Limit Numbers" is switched on. */
        std::string minimum;
        std::string maximum;
        std::string shortest;
        /** The rule's own parameters written then: only the camera's and the user's. */
        std::string written;
    };
    // In the second case minNum=1 stays although the ability starts at 2, the missing maximum is
    // offered as 3, and the time stays 25. The set command then carries minLoiterTime and minNum
    // but no maxNum, because the 3 was only an offer.
    const std::vector<Case> cases{
        {"none named: the camera's minimums", ability, rule, "2", "3", "10",
            "&forbiddenTypeEnable=1"},
        {"named ones stay, even below the minimum; the others rise", ability,
            with(rule, {{"minNum", "1"}, {"minLoiterTime", "25"}}), "1", "3", "25",
            "&minLoiterTime=25&forbiddenTypeEnable=1&minNum=1"},
        {"a limit that is not a number counts as left out", ability,
            with(rule, {{"maxNum", "many"}}), "2", "3", "10", "&forbiddenTypeEnable=1"},
        {"all named", ability,
            with(rule, {{"minNum", "4"}, {"maxNum", "40"}, {"minLoiterTime", "12"}}),
            "4", "40", "12", "&minLoiterTime=12&forbiddenTypeEnable=1&minNum=4&maxNum=40"},
        {"no minimums in the ability answer: the spin boxes' own", {}, rule, "1", "1", "5",
            "&forbiddenTypeEnable=1"},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = readRule(camera, c.ability, c.params);
        Values values;
        // The save below sends everything the host was shown plus the switch, as a real host
        // would, so the offered limits are among the values when the command is built.
        builder->updateCurrentSetting(values);
        values[kLimitNumbers] = "true";
        builder->applyActiveSetting(values, kLimitNumbers);
        // The reset drops the temporary switch state before the save, so the forbiddenTypeEnable=1
        // written below comes from the host's values and not from the active setting.
        builder->resetActiveSetting();
        EXPECT_EQ(values[kMinimum], c.minimum);
        EXPECT_EQ(values[kMaximum], c.maximum);
        EXPECT_EQ(values[kShortest], c.shortest);

        // Without this the requests made by readRule would be in the list, which is compared as a
        // whole and must hold the set command alone.
        camera.camera.clearRequests();
        std::string err;
        EXPECT_EQ(builder->applyCurrentSetting(values, err), 0);
        EXPECT_EQ(camera.camera.requestTargets(), std::vector<std::string>{
            "/cgi-bin/param.cgi?action=set&type=multiLoiterParam&cameraID=1&enableFlag=1"
            "&alarmInterval=5" + c.written});
    }
}

TEST(MultiLoitering, limitNumbersActiveSetting)
{
    // The two answers differ only in the switch, so the same 3, 9 and 20 can be followed through
    // both directions.
    const ParamList limitsOff{
        {"forbiddenTypeEnable", "0"}, {"minNum", "3"}, {"maxNum", "9"}, {"minLoiterTime", "20"}};
    const ParamList limitsOn{
        {"forbiddenTypeEnable", "1"}, {"minNum", "3"}, {"maxNum", "9"}, {"minLoiterTime", "20"}};

    struct Case
    {
        const char* name;
        ParamList camera;
        Values values;
        std::string activeSetting;
        Values expectedValues;
        std::vector<std::string> expectedConfig; //< While the answer is built.
        std::vector<std::string> expectedConfigAfterReset;
    };
    // A limit the host already holds wins over the camera's: a held minimum of 7 stays while 9 and
    // 20 are filled in. Switching off erases all three ids. The setting name is matched by
    // substring, so "settings." in front does no harm, and a name of another rule leaves even a
    // contradicting "false" without effect.
    const std::vector<Case> cases{
        {"switched on: the limits are offered with the camera's values", limitsOff,
            {{kLimitNumbers, "true"}, {"Fall.enable", "true"}}, kLimitNumbers,
            {{kLimitNumbers, "true"}, {"Fall.enable", "true"}, {kMinimum, "3"}, {kMaximum, "9"},
                {kShortest, "20"}},
            kWithLimits, kWithoutLimits},
        {"switched on: a limit the host holds stays", limitsOff,
            {{kLimitNumbers, "true"}, {kMinimum, "7"}}, kLimitNumbers,
            {{kLimitNumbers, "true"}, {kMinimum, "7"}, {kMaximum, "9"}, {kShortest, "20"}},
            kWithLimits, kWithoutLimits},
        {"switched off: the limits go", limitsOn,
            {{kLimitNumbers, "false"}, {kMinimum, "7"}, {kMaximum, "8"}, {kShortest, "9"}},
            kLimitNumbers, {{kLimitNumbers, "false"}}, kWithoutLimits, kWithLimits},
        {"the name only has to hold the id", limitsOff, {{kLimitNumbers, "true"}},
            "settings." + kLimitNumbers,
            {{kLimitNumbers, "true"}, {kMinimum, "3"}, {kMaximum, "9"}, {kShortest, "20"}},
            kWithLimits, kWithoutLimits},
        {"another rule's change", limitsOn, {{kLimitNumbers, "false"}, {kMinimum, "7"}},
            "PeopleCount.setCorrectionValue", {{kLimitNumbers, "false"}, {kMinimum, "7"}},
            kWithLimits, kWithLimits},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = readRule(camera, {}, c.camera);
        camera.camera.clearRequests();

        Values values = c.values;
        // The model is read between the change and the reset, because the new switch state lasts
        // only that long. After the reset the model follows the camera's flag again.
        EXPECT_EQ(builder->applyActiveSetting(values, c.activeSetting), 0);
        EXPECT_EQ(values, c.expectedValues);
        EXPECT_EQ(configNames(*builder), c.expectedConfig);
        builder->resetActiveSetting();
        EXPECT_EQ(configNames(*builder), c.expectedConfigAfterReset);
        // An active setting is answered from what the builder already holds and sends the camera
        // nothing.
        EXPECT_TRUE(camera.camera.requestTargets().empty());
    }
}

// Guards against a stale saved flag: if the "off" saved by an earlier exchange outlived its reset,
// a later reset would undo a switch the user had saved as on.
TEST(MultiLoitering, resetPutsBackOnlyWhatItsOwnChangeSaved)
{
    struct Case
    {
        const char* name;
        bool ownChangeFirst;
        std::vector<std::string> expectedConfig;
    };
    const std::vector<Case> cases{
        // A reset after another rule's change, with no change of this rule before.
        {"first change is another rule's", false, kWithLimits},
        // This rule's change was put back already; a later reset has nothing to restore.
        {"after this rule's change was reset", true, kWithLimits},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = readRule(camera, {}, {{"forbiddenTypeEnable", "0"}});
        // This exchange saves the camera's "off" and puts it back, which is the value that must
        // not come back later.
        if (c.ownChangeFirst)
        {
            Values values{{kLimitNumbers, "true"}};
            builder->applyActiveSetting(values, kLimitNumbers);
            builder->resetActiveSetting();
        }

        // The host applies "Limit Numbers" on: the builder's own flag is on from now on.
        Values applied{{kLimitNumbers, "true"}};
        std::string err;
        EXPECT_EQ(builder->applyCurrentSetting(applied, err), 0);
        EXPECT_EQ(configNames(*builder), kWithLimits);

        // Another rule's change saves nothing here, so the reset that follows has nothing to
        // restore and the limits remain in the model.
        Values other{{"PeopleCount.setCorrectionValue", "true"}};
        builder->applyActiveSetting(other, "PeopleCount.setCorrectionValue");
        builder->resetActiveSetting();
        EXPECT_EQ(configNames(*builder), c.expectedConfig);
        // The set command is checked as well as the model, since a wrongly restored flag would
        // also be written to the camera.
        EXPECT_NE(builder->createSetReqCommand().find("&forbiddenTypeEnable=1"),
            std::string::npos);
    }
}

TEST(MultiLoitering, limitsAsHostValues)
{
    struct Case
    {
        const char* name;
        ParamList camera;
        Values host; //< Given to updateCurrentSetting.
        // Only the ids named here are compared, because the update also fills in settings this
        // test is not about.
        std::map<std::string, std::optional<std::string>> expected; //< nullopt: absent.
    };
    // With the switch on the camera's values replace the host's, so a held 7 becomes 3. A limit
    // missing from the answer shows as the constructed minimum, here 1 for the maximum and 5 for
    // the time. With the switch off a held 7 stays and no shortest time is added.
    const std::vector<Case> cases{
        {"limits on, held by the host: refreshed",
            {{"forbiddenTypeEnable", "1"}, {"minNum", "3"}, {"maxNum", "9"},
                {"minLoiterTime", "20"}},
            {{kMinimum, "7"}, {kMaximum, "8"}, {kShortest, "6"}},
            {{kLimitNumbers, "true"}, {kMinimum, "3"}, {kMaximum, "9"}, {kShortest, "20"}}},
        {"limits on, not held by the host: the camera's are shown",
            {{"forbiddenTypeEnable", "1"}, {"minNum", "3"}, {"maxNum", "10"},
                {"minLoiterTime", "15"}},
            {},
            {{kLimitNumbers, "true"}, {kMinimum, "3"}, {kMaximum, "10"}, {kShortest, "15"}}},
        {"limits on, some left out by the camera: the least the spin boxes take",
            {{"forbiddenTypeEnable", "1"}, {"minNum", "3"}}, {{kMinimum, "7"}},
            {{kLimitNumbers, "true"}, {kMinimum, "3"}, {kMaximum, "1"}, {kShortest, "5"}}},
        {"limits off: the host's values are left alone",
            {{"forbiddenTypeEnable", "0"}, {"minNum", "3"}}, {{kMinimum, "7"}},
            {{kLimitNumbers, "false"}, {kMinimum, "7"}, {kShortest, std::nullopt}}},
    };

    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        RuleCamera camera;
        auto builder = readRule(camera, {}, c.camera);
        Values values = c.host;
        EXPECT_EQ(builder->updateCurrentSetting(values), 0);
        for (const auto& [id, value]: c.expected)
        {
            SCOPED_TRACE(id);
            const auto it = values.find(id);
            // Comparing optionals keeps an absent id apart from one that is present with an empty
            // text.
            EXPECT_EQ(it == values.end() ? std::nullopt : std::optional(it->second), value);
        }
    }
}

} // namespace
} // namespace test::area_rules
