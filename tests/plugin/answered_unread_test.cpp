// The rule plugins of the built library, loaded with dlopen, on a camera that answers one rule's
// reading with something the client cannot take: an answer beyond the size it reads, over
// HTTPS another status than 200, over HTTP a status that says the camera could not serve it
// then. The camera is there: every other rule is read and written as usual, and only that
// rule's section tells, with what the camera did, that it was not read. An answer too large is
// not asked for again before a write; one with a bad status is.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;
using test::StringMap;

const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";
const std::string kTooLarge =
    "Post Get Request Fail: the camera's answer is larger than 1 MiB";

struct Case
{
    std::string name;
    int pluginIndex;
    void (*playCamera)(FakeCamera&);
    /** The parameter group the camera answers with something the client cannot take. */
    std::string badType;
    std::string badSection;
    /** Another rule: read at creation, and written with the user's change. */
    std::string otherType;
    std::string otherSection;
    StringMap change;
    std::string changeSent;
    /** Every rule or page of the plugin. */
    size_t sections;
};

std::vector<Case> cases()
{
    return {
        {"intelligent analysis, the first rule", 0, test::playVeltrixCamera, "perimeterParam",
            "intelligent.Intrusion", "fallDetectParam", "intelligent.Fall",
            {{"Fall.alarmInterval", "21"}}, "&alarmInterval=21&", 15},
        {"fire and smoke, the first rule", 3, test::playVeltrixFireCamera, "smokeParam",
            "advancedIntelligent.Smoker", "smallFireParam", "advancedIntelligent.FireSpot",
            {{"FireSpot.alarmInterval", "21"}}, "&alarmInterval=21&", 3},
        {"thermal, a base page", 2, test::playThermalCamera, "shieldArea",
            "thermal.PrivacyZoneMasking", "ledControlParam", "thermal.LedControl",
            {{"LedControl.Brightness", "21"}}, "&Brightness=21&", 32},
    };
}

/** One plugin of the built library on its own camera, which asks for Digest logins. */
struct Attached: test::AttachedPlugin
{
    Attached(const Case& c, bool https):
        AttachedPlugin(c.pluginIndex, c.playCamera, /*digestLogin*/ true), https(https)
    {
    }

    std::shared_ptr<test::HostDeviceAgent> agent()
    {
        return engine->obtainDeviceAgent(test::simulatedDevice(camera, https));
    }

    bool https;
};

size_t countStartingWith(const std::vector<std::string>& targets, const std::string& head)
{
    return std::count_if(targets.begin(), targets.end(),
        [&head](const std::string& target) { return target.rfind(head, 0) == 0; });
}

StringMap merged(StringMap values, const StringMap& changes)
{
    for (const auto& [id, value]: changes)
        values[id] = value;
    return values;
}

std::string sectionsOf(const StringMap& errors)
{
    std::string text;
    for (const auto& [section, message]: errors)
        text += section + ": " + message + "; ";
    return text;
}

TEST(AnsweredUnread, AnswerTooLargeLeavesThatRuleAloneUnreadAndAskedOnce)
{
    const std::string tooLarge = "enableFlag=1\n" + std::string(1024 * 1024, 'x') + "\n";
    for (const bool https: {false, true})
    {
        for (const auto& c: cases())
        {
            SCOPED_TRACE(c.name + (https ? ", https" : ", http"));
            Attached attached(c, https);
            ASSERT_TRUE(attached.engine);
            attached.camera.setAnswer(FakeCamera::kParamCgi, c.badType, tooLarge);

            const auto agent = attached.agent();
            ASSERT_TRUE(agent);
            // The login the oversized answer came under stays good: one challenge only.
            EXPECT_EQ(attached.camera.challengeCount(), 1u);
            const auto created = attached.takeRequests();
            // The camera is there: the reading goes on past the rule, to the last page.
            EXPECT_EQ(countStartingWith(created, kGet + c.badType + "&"), 1u);
            EXPECT_EQ(countStartingWith(created, kGet + c.otherType + "&"), 1u);

            // Only that rule keeps the host's values, and its section says why.
            const auto first = agent->setSettings({});
            ASSERT_TRUE(first.hasResponse);
            EXPECT_EQ(first.errors.size(), 1u) << sectionsOf(first.errors);
            ASSERT_EQ(first.errors.count(c.badSection), 1u) << sectionsOf(first.errors);
            EXPECT_EQ(first.errors.at(c.badSection), kTooLarge);

            // A write: the other rules are written, that one is neither asked again nor
            // written, and its section says why.
            const auto second = agent->setSettings(merged(first.values, c.change));
            const auto written = attached.takeRequests();
            EXPECT_EQ(countStartingWith(written, kGet + c.badType + "&"), 0u);
            EXPECT_EQ(countStartingWith(written, kSet + c.badType + "&"), 0u);
            ASSERT_EQ(countStartingWith(written, kSet + c.otherType + "&"), 1u);
            const auto set = std::find_if(written.begin(), written.end(),
                [&c](const std::string& target)
                { return target.rfind(kSet + c.otherType + "&", 0) == 0; });
            EXPECT_NE(set->find(c.changeSent), std::string::npos) << *set;
            EXPECT_EQ(second.errors.size(), 1u) << sectionsOf(second.errors);
            ASSERT_EQ(second.errors.count(c.badSection), 1u);
            EXPECT_EQ(second.errors.at(c.badSection), kTooLarge);
        }
    }
}

TEST(AnsweredUnread, ABusyStatusLeavesThatRuleUnreadAndItIsReadAgainBeforeAWrite)
{
    for (const auto& [https, status]: {std::pair(true, 500), std::pair(false, 503)})
    {
        for (const auto& c: cases())
        {
            SCOPED_TRACE(c.name + (https ? ", https" : ", http"));
            Attached attached(c, https);
            ASSERT_TRUE(attached.engine);
            attached.camera.setAnswer(FakeCamera::kParamCgi, c.badType, "busy", status);

            const auto agent = attached.agent();
            ASSERT_TRUE(agent);
            const auto created = attached.takeRequests();
            EXPECT_EQ(countStartingWith(created, kGet + c.badType + "&"), 1u);
            EXPECT_EQ(countStartingWith(created, kGet + c.otherType + "&"), 1u);

            // Such a status is no refusal: the rule stays offered, unread.
            const auto first = agent->setSettings({});
            ASSERT_TRUE(first.hasResponse);
            EXPECT_NE(first.model.find("\"" + c.badSection + "\""), std::string::npos);
            EXPECT_EQ(first.errors.size(), 1u) << sectionsOf(first.errors);
            ASSERT_EQ(first.errors.count(c.badSection), 1u);
            EXPECT_EQ(first.errors.at(c.badSection),
                "Post Get Request Fail: the camera answered with HTTP status "
                    + std::to_string(status));

            // Once the camera answers, the rule is read before the write and written.
            attached.camera.removeAnswer(FakeCamera::kParamCgi, c.badType);
            const auto second = agent->setSettings(merged(first.values, c.change));
            const auto written = attached.takeRequests();
            EXPECT_EQ(countStartingWith(written, kGet + c.badType + "&"), 1u);
            EXPECT_EQ(countStartingWith(written, kSet + c.badType + "&"), 1u);
            EXPECT_EQ(countStartingWith(written, kSet + c.otherType + "&"), 1u);
            EXPECT_TRUE(second.errors.empty()) << sectionsOf(second.errors);
        }
    }
}

TEST(AnsweredUnread, ARuleTheCameraLacksGetsNoErrorWhenTheCameraIsGoneAtAWrite)
{
    // The camera refuses the illegal parking rule's ability, so the plugin does not offer it;
    // at a write the camera is gone.
    const Case c = cases().front();
    Attached attached(c, /*https*/ false);
    ASSERT_TRUE(attached.engine);
    attached.camera.setAnswer(FakeCamera::kParamCgi, "noParkingAbility", "Error,return=-2");
    attached.camera.setDrop(FakeCamera::kParamCgi, c.badType, true);
    const auto agent = attached.agent();
    ASSERT_TRUE(agent);
    const auto first = agent->setSettings({});
    ASSERT_TRUE(first.hasResponse);
    EXPECT_EQ(first.model.find("\"intelligent.NoParking\""), std::string::npos);

    const auto second = agent->setSettings(first.values);
    // Every rule offered is in error, and only those: the sections add up to the model's.
    EXPECT_EQ(second.errors.size(), c.sections - 1) << sectionsOf(second.errors);
    EXPECT_EQ(second.errors.count("intelligent.NoParking"), 0u);
}

} // namespace
