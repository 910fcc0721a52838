// The rule plugins of the built library, loaded with dlopen, on a camera that gives no answer
// to some query at agent creation: a rule or page the camera did not answer keeps the host's
// own values, and the answer to the first delivery names its section with an error; it is read
// again before it is written and is then written with the camera's values and the user's
// change only; one that still cannot be read is not written and its section carries an error.
// An unreachable camera is asked once, not once per builder.

#include <algorithm>
#include <memory>
#include <string>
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
const std::string kEmptyFigure = R"({"figure":null,"label":"","showOnCamera":false})";

/** A set command the camera received and what it must carry. */
struct ExpectedSet
{
    std::string type;
    std::vector<std::string> parts;
};

struct Case
{
    std::string name;
    int pluginIndex;
    void (*playCamera)(FakeCamera&);
    /** The parameter group whose query gets no answer at agent creation. */
    std::string droppedType;
    std::string sectionId;
    /** What the host holds for the rule before it ever saw the camera's values. */
    StringMap hostOwn;
    /** What the user changes before the second delivery. */
    StringMap change;
    std::vector<ExpectedSet> sets;
    /** Values of the second answer: the camera's, with the user's change. */
    StringMap answered;
};

std::vector<Case> cases()
{
    return {
        {"intelligent analysis: intrusion", 0, test::playVeltrixCamera, "perimeterParam",
            "intelligent.Intrusion",
            {{"Intrusion.enable", "false"}, {"Intrusion.alarmInterval", "77"},
                {"Intrusion.sensitivity", "3"}, {"Intrusion.polygon1.figure", kEmptyFigure}},
            {{"Intrusion.sensitivity", "4"}},
            {{"perimeterParam", {"&enableFlag=1&", "&alarmInterval=10&", "&sensitivity=4&",
                "&pointX=20", "&pointX=80"}}},
            {{"Intrusion.enable", "true"}, {"Intrusion.alarmInterval", "10"},
                {"Intrusion.sensitivity", "4"}}},
        {"fire and smoke: smoker", 3, test::playVeltrixFireCamera, "smokeParam",
            "advancedIntelligent.Smoker",
            {{"Smoker.enable", "false"}, {"Smoker.alarmInterval", "10"},
                {"Smoker.polygon1.figure", kEmptyFigure}},
            {{"Smoker.alarmInterval", "20"}},
            {{"smokeParam", {"&enableFlag=1&", "&alarmInterval=20&", "&pointX=10",
                "&pointX=60"}}},
            {{"Smoker.enable", "true"}, {"Smoker.alarmInterval", "20"}}},
        {"thermal: privacy masks and the LED page after them", 2, test::playThermalCamera,
            "shieldArea", "thermal.PrivacyZoneMasking",
            {{"PrivacyZoneMasking.shieldEnable", "false"},
                {"PrivacyZoneMasking.showShieldEnable", "false"},
                {"PrivacyZoneMasking.polygon1.figure", kEmptyFigure},
                {"LedControl.Brightness", "11"}},
            {{"PrivacyZoneMasking.showShieldEnable", "true"}},
            {{"shieldArea", {"&shieldEnable=1", "&showShieldEnable=1", "&pointX=10",
                "&pointX=50", "&pointX=30"}},
                {"ledControlParam", {"&Brightness=50"}}},
            {{"PrivacyZoneMasking.shieldEnable", "true"},
                {"PrivacyZoneMasking.showShieldEnable", "true"},
                {"LedControl.Brightness", "50"}}},
    };
}

/** One plugin of the built library on its own camera. */
struct Attached: test::AttachedPlugin
{
    explicit Attached(const Case& c):
        AttachedPlugin(c.pluginIndex, c.playCamera, /*digestLogin*/ false)
    {
    }
};

bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

/** The first request of the list that starts with `head`; empty when none does. */
std::string firstStartingWith(const std::vector<std::string>& targets, const std::string& head)
{
    for (const auto& target: targets)
    {
        if (startsWith(target, head))
            return target;
    }
    return {};
}

/** The plugin's agent, created while the camera leaves the rule's parameter query unanswered. */
std::shared_ptr<test::HostDeviceAgent> attachDropping(Attached& attached, const Case& c)
{
    attached.camera.setDrop(FakeCamera::kParamCgi, c.droppedType, true);
    return attached.engine->obtainDeviceAgent(test::simulatedDevice(attached.camera));
}

/** The first set command of the group among the requests carries what it must. */
void expectSet(const std::vector<std::string>& sent, const ExpectedSet& expected)
{
    SCOPED_TRACE(expected.type);
    const std::string set = firstStartingWith(sent, kSet + expected.type + "&");
    ASSERT_FALSE(set.empty());
    for (const auto& part: expected.parts)
        EXPECT_NE(set.find(part), std::string::npos) << part << " in " << set;
}

StringMap merged(StringMap values, const StringMap& changes)
{
    for (const auto& [id, value]: changes)
        values[id] = value;
    return values;
}

TEST(UnreadSettings, RuleUnansweredAtCreationIsReadAgainAndWrittenWithTheCameraValues)
{
    for (const auto& c: cases())
    {
        SCOPED_TRACE(c.name);
        Attached attached(c);
        ASSERT_TRUE(attached.engine);
        FakeCamera& camera = attached.camera;

        const auto agent = attachDropping(attached, c);
        ASSERT_TRUE(agent);
        camera.setDrop(FakeCamera::kParamCgi, c.droppedType, false);
        const auto created = attached.takeRequests();
        // The unanswered query ends the reading: nothing else is asked after it.
        const std::string droppedQuery = kGet + c.droppedType + "&";
        const auto dropped = std::find_if(created.begin(), created.end(),
            [&](const std::string& target) { return startsWith(target, droppedQuery); });
        ASSERT_NE(dropped, created.end());
        for (auto later = dropped; later != created.end(); ++later)
            EXPECT_EQ(*later, *dropped);

        const auto first = agent->setSettings(c.hostOwn);
        EXPECT_TRUE(attached.takeRequests().empty());
        ASSERT_TRUE(first.hasResponse);
        for (const auto& [id, value]: c.hostOwn)
        {
            ASSERT_TRUE(first.values.count(id)) << id;
            EXPECT_EQ(first.values.at(id), value) << id;
        }
        // The host is told that the rule still shows its own values (as does every rule the
        // reading did not reach after it).
        ASSERT_EQ(first.errors.count(c.sectionId), 1u);
        EXPECT_EQ(first.errors.at(c.sectionId), "Post Get Request Fail");

        const auto second = agent->setSettings(merged(first.values, c.change));
        const auto sent = attached.takeRequests();
        EXPECT_TRUE(second.errors.empty()) << second.errors.begin()->first;
        for (const auto& expected: c.sets)
        {
            EXPECT_FALSE(firstStartingWith(sent, kGet + expected.type + "&").empty());
            expectSet(sent, expected);
        }
        for (const auto& [id, value]: c.answered)
        {
            ASSERT_TRUE(second.values.count(id)) << id;
            EXPECT_EQ(second.values.at(id), value) << id;
        }
        // The camera's own figure comes back to the host in the first slot.
        const std::string figureId = c.sectionId.substr(c.sectionId.find('.') + 1)
            + ".polygon1.figure";
        ASSERT_TRUE(second.values.count(figureId));
        EXPECT_NE(second.values.at(figureId), kEmptyFigure);
    }
}

TEST(UnreadSettings, RuleThatStillCannotBeReadIsNotWrittenAndItsSectionHasAnError)
{
    for (const auto& c: cases())
    {
        SCOPED_TRACE(c.name);
        Attached attached(c);
        ASSERT_TRUE(attached.engine);
        FakeCamera& camera = attached.camera;

        const auto agent = attachDropping(attached, c);
        ASSERT_TRUE(agent);
        const auto first = agent->setSettings(c.hostOwn);
        ASSERT_TRUE(first.hasResponse);
        attached.takeRequests();

        const auto second = agent->setSettings(merged(first.values, c.change));
        for (const auto& target: attached.takeRequests())
            EXPECT_FALSE(startsWith(target, kSet + c.droppedType + "&")) << target;
        ASSERT_TRUE(second.errors.count(c.sectionId));
        EXPECT_NE(second.errors.at(c.sectionId).find("Post Get Request Fail"),
            std::string::npos);
        // The host's values stay as it sent them.
        for (const auto& [id, value]: merged(c.hostOwn, c.change))
            EXPECT_EQ(second.values.at(id), value) << id;

        // Once the camera answers again, the change goes out on top of the camera's values.
        camera.setDrop(FakeCamera::kParamCgi, c.droppedType, false);
        const auto third = agent->setSettings(second.values);
        EXPECT_TRUE(third.errors.empty());
        expectSet(attached.takeRequests(), c.sets.front());
    }
}

TEST(UnreadSettings, UnreachableCameraIsAskedOnceAtCreation)
{
    for (const auto& c: cases())
    {
        SCOPED_TRACE(c.name);
        Attached attached(c);
        ASSERT_TRUE(attached.engine);
        FakeCamera& camera = attached.camera;

        camera.dropNext(1000);
        const auto agent = attached.engine->obtainDeviceAgent(test::simulatedDevice(camera));
        ASSERT_TRUE(agent);
        EXPECT_EQ(attached.takeRequests().size(), 1u);

        // Nothing was read: the host keeps all of its own values, and every section says so.
        const auto first = agent->setSettings(c.hostOwn);
        EXPECT_TRUE(attached.takeRequests().empty());
        for (const auto& [id, value]: c.hostOwn)
            EXPECT_EQ(first.values.at(id), value) << id;
        EXPECT_EQ(first.errors.count(c.sectionId), 1u);
        EXPECT_GT(first.errors.size(), 1u);

        // Still unreachable at the next delivery: one query, nothing written, every
        // section in error.
        const auto second = agent->setSettings(merged(first.values, c.change));
        EXPECT_EQ(attached.takeRequests().size(), 1u);
        EXPECT_TRUE(second.errors.count(c.sectionId));
    }
}

} // namespace
