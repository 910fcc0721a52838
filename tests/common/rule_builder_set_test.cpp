// The shared builder list on a camera that leaves queries unanswered: a pass of queries ends at
// the first unanswered one, a builder without camera values leaves the host's values alone and
// is read again before it is written, and a refused query still takes the rule away for good.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/intelligent_event_manager.h>
#include <nx/vms_server_plugins/analytics/thermal/thermal_intelligent_event_manager.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/simulated_thermal_camera.h>

#include "../thermal/thermal_test_support.h"

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using analytics::RuleBuilderSet;
using test::FakeCamera;
using Values = std::map<std::string, std::string>;

using test::kGet;
using test::kSet;

// Works for either plugin's list; the caller chooses the type and may keep the result as a
// RuleBuilderSet.
template<typename Manager>
std::unique_ptr<Manager> managerOf(const FakeCamera& camera)
{
    auto manager = std::make_unique<Manager>();
    manager->setDeviceInfo(test::deviceParamOf(camera));
    return manager;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

// Targets are counted by their head, so kGet alone counts all queries and kSet plus a type counts
// the writes of one rule.
size_t countStartingWith(const std::vector<std::string>& targets, const std::string& head)
{
    size_t count = 0;
    for (const auto& target: targets)
        count += startsWith(target, head) ? 1 : 0;
    return count;
}

/**
 * A pass of queries ended at the query of `type`: asked again on a new connection once the
 * kept-alive one was dropped, and nothing asked after it.
 */
void expectPassEndsAt(const std::vector<std::string>& targets, const std::string& type)
{
    // The "&" after the type keeps a longer type with the same beginning from matching.
    const auto first = std::find_if(targets.begin(), targets.end(),
        [&](const std::string& target) { return startsWith(target, kGet + type + "&"); });
    // Exactly two targets must remain: the query and its repeat. If the query was never sent the
    // distance is 0, and the ASSERT returns before the iterator is dereferenced.
    ASSERT_EQ(targets.end() - first, 2) << "from the query of " << type;
    EXPECT_EQ(*first, *(first + 1));
}

class RuleBuilderSetReading: public ::testing::Test
{
protected:
    // The cache outlives a single test, so it is emptied before each one to keep the tests
    // independent of their order.
    void SetUp() override { analytics::test_support::resetDigestChallengeCache(); }
};

TEST_F(RuleBuilderSetReading, PassEndsAtTheFirstUnansweredQuery)
{
    struct Case
    {
        const char* name;
        bool thermal;
        std::string droppedType;
        /** Requests of the reading at creation: the unanswered one is the last. */
        size_t abilityQueries;
        // Stays 0 when the reading already ended among the ability queries, in which case no
        // parameter query may follow.
        size_t parameterQueries;
    };
    // The second case expects 15 ability queries, 3 parameter queries and 1 repeat, 19 requests in
    // all; the first expects 3 + 0 + 1 = 4.
    const Case cases[] = {
        {"intelligent, third ability unanswered", false, "multiTripWireAbility", 3, 0},
        {"intelligent, third parameters unanswered", false, "multiTripWireParam", 15, 3},
        {"thermal, second page's parameters unanswered", true, "environmentTemperature", 32, 2},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        camera.setAuthenticationEnabled(false);
        std::unique_ptr<RuleBuilderSet> manager;
        if (c.thermal)
        {
            test::playThermalCamera(camera);
            manager = managerOf<analytics::thermal::thermalIntelligentEventSettingManager>(
                camera);
        }
        else
        {
            test::playVeltrixCamera(camera);
            manager = managerOf<analytics::intelligent_analysis::intelligentEventSettingManager>(
                camera);
        }
        // Set before the reading starts, so the query of this type goes unanswered at the first
        // attempt and at the repeat.
        camera.setDrop(FakeCamera::kParamCgi, c.droppedType, true);

        std::string err;
        EXPECT_NE(manager->readCamera(err), 0);
        const auto targets = camera.requestTargets();
        // The extra 1 is the repeat of the unanswered query, which the counts in the table leave
        // out.
        EXPECT_EQ(targets.size(), c.abilityQueries + c.parameterQueries + 1);
        expectPassEndsAt(targets, c.droppedType);

        // So does a later pass of parameter queries, as getPluginSideSettings sends it.
        if (c.parameterQueries == 0)
            continue;
        // The first reading also holds this query, so without clearing, the search would find that
        // older one and the distance to the end would be too long.
        camera.clearRequests();
        err.clear();
        EXPECT_NE(manager->postGetReqCommand(err), 0);
        EXPECT_FALSE(err.empty());
        expectPassEndsAt(camera.requestTargets(), c.droppedType);
    }
}

TEST_F(RuleBuilderSetReading, UnreadPageKeepsHostValuesAndIsReadBeforeItIsWritten)
{
    struct Case
    {
        const char* name;
        std::string hostBrightness; //< What the host holds before it saw the camera's.
        std::string userBrightness; //< What it sends at the next delivery.
        std::string written;
    };
    // The camera holds 50. If the host sends back the 11 it had before, that is no change by the
    // user and 50 is written; 70 differs from 11, so it counts as the user's choice and wins.
    const Case cases[] = {
        {"unchanged: the camera's value", "11", "11", "50"},
        {"changed by the user: the user's value", "11", "70", "70"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        camera.setAuthenticationEnabled(false);
        test::playThermalCamera(camera);
        const auto manager =
            managerOf<analytics::thermal::thermalIntelligentEventSettingManager>(camera);
        // The query is dropped only during the first reading. It is answered again afterwards, so
        // that the delivery below can fetch the missing page.
        camera.setDrop(FakeCamera::kParamCgi, "ledControlParam", true);
        std::string err;
        manager->readCamera(err);
        camera.setDrop(FakeCamera::kParamCgi, "ledControlParam", false);

        Values values{{"LedControl.Brightness", c.hostBrightness}};
        manager->updateCurrentSetting(values);
        // The builder has no camera value to show yet, so the host's own value must survive the
        // update.
        EXPECT_EQ(values.at("LedControl.Brightness"), c.hostBrightness);
        // The pages that were read gave their values.
        EXPECT_EQ(values.at("PrivacyZoneMasking.shieldEnable"), "true");

        // From here on, only requests caused by the delivery are recorded.
        camera.clearRequests();
        values["LedControl.Brightness"] = c.userBrightness;
        err.clear();
        Values sectionErrors;
        EXPECT_EQ(manager->applyCurrentSetting(values, err, sectionErrors), 0);
        EXPECT_TRUE(sectionErrors.empty());
        std::vector<std::string> led;
        for (const auto& target: camera.requestTargets())
        {
            // Matches queries and writes alike, which keeps their order visible in one list.
            if (target.find("&type=ledControlParam&") != std::string::npos)
                led.push_back(target);
        }
        // One query and then one write. The ASSERT also guards the two index accesses that follow.
        ASSERT_EQ(led.size(), 2u);
        EXPECT_TRUE(startsWith(led[0], kGet + "ledControlParam&"));
        EXPECT_TRUE(startsWith(led[1], kSet + "ledControlParam&"));
        EXPECT_NE(led[1].find("&Brightness=" + c.written), std::string::npos) << led[1];
        // The map is updated in place, so the host ends up with the value that went to the camera.
        EXPECT_EQ(values.at("LedControl.Brightness"), c.written);
    }
}

TEST_F(RuleBuilderSetReading, RefusedParameterQueryStillTakesTheRuleAwayForGood)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    test::playVeltrixCamera(camera);
    // An error text is still an answer: the query is not repeated and the pass goes on to the next
    // rule, unlike with a dropped connection.
    camera.setAnswer(FakeCamera::kParamCgi, "enterAreaParam", "Error,return=-1");
    const auto manager =
        managerOf<analytics::intelligent_analysis::intelligentEventSettingManager>(camera);
    std::string err;
    manager->readCamera(err);
    // 15 ability queries and 15 parameter queries; a pass that stopped at the refusal, or asked
    // again, would give another number.
    EXPECT_EQ(countStartingWith(camera.requestTargets(), kGet), 30u);

    Values values;
    manager->updateCurrentSetting(values);
    // The key is missing altogether, not merely false, while a rule that was read is shown as
    // usual.
    EXPECT_EQ(values.count("EnterArea.enable"), 0u);
    EXPECT_EQ(values.at("Intrusion.enable"), "true");

    camera.clearRequests();
    err.clear();
    Values ruleErrors;
    manager->applyCurrentSetting(values, err, ruleErrors);
    const auto targets = camera.requestTargets();
    // A refused rule is not asked for again before a write, whereas the unanswered page in the
    // test above was.
    EXPECT_EQ(countStartingWith(targets, kGet), 0u);
    EXPECT_EQ(countStartingWith(targets, kSet + "enterAreaParam"), 0u);
    // The 15 rules less the refused one.
    EXPECT_EQ(countStartingWith(targets, kSet), 14u);
    // Leaving out the refused rule is not reported to the host as an error.
    EXPECT_TRUE(ruleErrors.empty());
}

} // namespace
