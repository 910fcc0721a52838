// The rule plugins of the built library, loaded with dlopen, on a camera that answers one rule's
// reading with something the client cannot take: an answer beyond the size it reads, over
// HTTPS another status than 200, over HTTP a status that says the camera could not serve it
// then. The camera is there: every other rule is read and written as usual, and only that
// rule's section tells, with what the camera did, that it was not read. An answer too large is
// not asked for again before a write; one with a bad status is. Then a camera that stops
// answering a write, or takes a write and closes the connection without answering: what it
// received, and what the server was told.

#include <algorithm>
#include <chrono>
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

using namespace std::chrono_literals;
using test::FakeCamera;
using test::RecordedRequest;
using test::StringMap;

const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";
const std::string kTooLarge =
    "Post Get Request Fail: the camera's answer is larger than 1 MiB";
const std::string kSetUnanswered =
    "Post Set Request Fail: the camera did not answer; it may have taken the settings";
const std::string kSetNotSent = "Post Set Request Fail: not sent, as the camera stopped answering";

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
    Attached(int pluginIndex, void (*playCamera)(FakeCamera&), bool https):
        AttachedPlugin(pluginIndex, playCamera, /*digestLogin*/ true), https(https)
    {
    }

    Attached(const Case& c, bool https): Attached(c.pluginIndex, c.playCamera, https) {}

    std::shared_ptr<test::HostDeviceAgent> agent()
    {
        return engine->obtainDeviceAgent(test::simulatedDevice(camera, https));
    }

    /**
     * The agent after the host's first delivery, whose answer `first` gets; the camera's
     * requests so far forgotten. Null when the plugin has no engine (see `loadError`).
     */
    std::shared_ptr<test::HostDeviceAgent> agentWithCameraValues(test::SettingsAnswer& first)
    {
        auto created = engine ? agent() : nullptr;
        if (created)
            first = created->setSettings({});
        camera.clearRequests();
        return created;
    }

    bool https;
};

size_t countStartingWith(const std::vector<std::string>& targets, const std::string& head)
{
    return std::count_if(targets.begin(), targets.end(),
        [&head](const std::string& target) { return target.rfind(head, 0) == 0; });
}

/** The requests the camera received whose target starts with `head`. */
std::vector<RecordedRequest> requestsStartingWith(
    const FakeCamera& camera, const std::string& head)
{
    std::vector<RecordedRequest> found;
    for (const auto& request: camera.requests())
    {
        if (request.target.rfind(head, 0) == 0)
            found.push_back(request);
    }
    return found;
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

TEST(AnsweredUnread, ABusyStatusLeavesTheRuleUnreadAndItsNotificationsRaiseEvents)
{
    struct Case
    {
        int status;
        bool https;
        /** The camera lacks the rule: not offered, no event. */
        bool lacks;
    };
    const Case cases[] = {
        {500, false, false}, {503, false, false}, {408, false, false}, {429, false, false},
        {500, true, false},
        // Another status over HTTP comes as the camera's "Error,return=" refusal.
        {404, false, true},
    };
    const auto& fall = test::simulatedRule("Fall");
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::to_string(c.status) + (c.https ? " over HTTPS" : " over HTTP"));
        Attached attached(0, test::playVeltrixCamera, c.https);
        attached.camera.setAnswer(FakeCamera::kParamCgi, fall.paramType, "busy", c.status);
        test::SettingsAnswer first;
        const auto agent = attached.agentWithCameraValues(first);
        ASSERT_TRUE(agent && first.hasResponse) << attached.loadError;
        EXPECT_EQ(!c.lacks, first.model.find("\"intelligent.Fall\"") != std::string::npos);
        const StringMap unread{{"intelligent.Fall",
            "Post Get Request Fail: the camera answered with HTTP status "
                + std::to_string(c.status)}};
        EXPECT_EQ(c.lacks ? StringMap() : unread, first.errors);

        agent->pushMetadata(1000, test::notificationXml(test::ruleNotification(fall, true)));
        const auto packets = agent->packets();
        ASSERT_EQ(c.lacks ? 0u : 1u, packets.size());
        if (!c.lacks)
        {
            ASSERT_EQ(1u, packets[0].events.size());
            EXPECT_EQ(fall.eventTypeId, packets[0].events[0].typeId);
        }

        // Once the camera serves it, the rule is read before the write and written.
        attached.camera.removeAnswer(FakeCamera::kParamCgi, fall.paramType);
        const auto second =
            agent->setSettings(merged(first.values, {{"Intrusion.enable", "false"}}));
        const auto written = attached.takeRequests();
        const size_t expected = c.lacks ? 0 : 1;
        EXPECT_EQ(expected, countStartingWith(written, kGet + fall.paramType + "&"));
        EXPECT_EQ(expected, countStartingWith(written, kSet + fall.paramType + "&"));
        EXPECT_TRUE(second.errors.empty()) << sectionsOf(second.errors);
    }
}

/** Each section's error is that of the write without answer, or that of one not sent. */
void expectWritesEndedAt(const StringMap& errors, const std::string& unansweredSection)
{
    for (const auto& [section, message]: errors)
    {
        SCOPED_TRACE(section);
        EXPECT_EQ(section == unansweredSection ? kSetUnanswered : kSetNotSent, message);
    }
}

TEST(AnsweredUnread, AWriteThatStallsIsTheDeliverysLast)
{
    // Every write would stall past the client's time-out (2 s), or trickle its answer past
    // twice that, a byte every 100 ms: only the first is sent.
    const std::pair<const char*, void (*)(FakeCamera&, const std::string&)> stalls[] = {
        {"held", [](FakeCamera& c, const std::string& type)
            { c.setDelaySets(FakeCamera::kParamCgi, type, 60s); }},
        {"trickled", [](FakeCamera& c, const std::string& type)
            { c.setTrickle(FakeCamera::kParamCgi, type, 100ms); }},
    };
    for (const auto& [name, stall]: stalls)
    {
        SCOPED_TRACE(name);
        Attached attached(0, test::playVeltrixCamera, /*https*/ false);
        test::SettingsAnswer first;
        const auto agent = attached.agentWithCameraValues(first);
        ASSERT_TRUE(agent && first.errors.empty())
            << attached.loadError << sectionsOf(first.errors);

        for (const auto& rule: test::simulatedRules())
            stall(attached.camera, rule.setTypeOrParamType());
        const auto second = agent->setSettings(first.values);
        const auto sent = attached.takeRequests();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(1u, countStartingWith(sent, kSet + "perimeterParam&"));

        EXPECT_EQ(test::simulatedRules().size(), second.errors.size())
            << sectionsOf(second.errors);
        expectWritesEndedAt(second.errors, "intelligent.Intrusion");
    }
}

TEST(AnsweredUnread, AWriteWithoutAnswerEndsTheDeliverysWritesInEveryRulePlugin)
{
    struct WriteCase
    {
        const char* name;
        int pluginIndex;
        void (*playCamera)(FakeCamera&);
        /** The first section written, and its parameter group. */
        std::string firstSection;
        std::string firstType;
        /** The sections written after it: all but those without a set command. */
        size_t later;
    };
    const WriteCase cases[] = {
        {"intelligent analysis", 0, test::playVeltrixCamera, "intelligent.Intrusion",
            "perimeterParam", 14},
        {"fire and smoke", 3, test::playVeltrixFireCamera, "advancedIntelligent.Smoker",
            "smokeParam", 2},
        {"thermal", 2, test::playThermalCamera, "thermal.TemperatureParameter",
            "thermalImagerConfigureParam", 30},
    };
    for (const bool https: {false, true})
    {
        for (const auto& c: cases)
        {
            SCOPED_TRACE(std::string(c.name) + (https ? ", https" : ", http"));
            Attached attached(c.pluginIndex, c.playCamera, https);
            test::SettingsAnswer first;
            const auto agent = attached.agentWithCameraValues(first);
            ASSERT_TRUE(agent && first.errors.empty())
                << attached.loadError << sectionsOf(first.errors);

            attached.camera.setDropSets(FakeCamera::kParamCgi, c.firstType, true);
            const auto second = agent->setSettings(first.values);
            const auto sent = attached.takeRequests();
            // Only the first write went out: once more over HTTP, after no answer.
            const size_t sets = countStartingWith(sent, kSet);
            EXPECT_EQ(sets, countStartingWith(sent, kSet + c.firstType + "&"));
            EXPECT_EQ(https ? 1u : 2u, sets);

            EXPECT_EQ(c.later + 1, second.errors.size()) << sectionsOf(second.errors);
            expectWritesEndedAt(second.errors, c.firstSection);
        }
    }
}

TEST(AnsweredUnread, ASetTheCameraTakesAndClosesOnIsNotSentAgainOverHttps)
{
    // The camera calls the cached nonce stale, resets the next TLS handshake, applies the
    // intrusion rule's set and closes without answering.
    Attached attached(0, test::playVeltrixCamera, /*https*/ true);
    test::SettingsAnswer first;
    const auto agent = attached.agentWithCameraValues(first);
    ASSERT_TRUE(agent && first.errors.empty()) << attached.loadError << sectionsOf(first.errors);

    attached.camera.makeNonceStale();
    attached.camera.resetNextHandshakes(/*https*/ true, 1);
    attached.camera.closeAfterApplyingNext(FakeCamera::kParamCgi, "perimeterParam", 1);
    const auto second = agent->setSettings(merged(first.values, {{"Intrusion.enable", "false"}}));

    // Of its sendings, all but those answered 401 could be acted on: one, which was.
    const auto sets = requestsStartingWith(attached.camera, kSet + "perimeterParam&");
    EXPECT_EQ(1, std::count_if(sets.begin(), sets.end(),
        [](const RecordedRequest& request) { return request.carriedOut; }));
    EXPECT_EQ(1, std::count_if(sets.begin(), sets.end(),
        [](const RecordedRequest& request) { return request.status != 401; }));
    EXPECT_EQ("0", attached.camera.param(FakeCamera::kParamCgi, "perimeterParam", "enableFlag"));
    EXPECT_EQ(sets.size(), requestsStartingWith(attached.camera, kSet).size());
    expectWritesEndedAt(second.errors, "intelligent.Intrusion");
    EXPECT_EQ(1u, second.errors.count("intelligent.Intrusion")) << sectionsOf(second.errors);
}

} // namespace
