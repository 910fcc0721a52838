// The rule plugins of the built library, loaded with dlopen, on a camera having a bad moment:
// a reading answered with a status that says the camera could not serve it then, a write
// that gets no answer, a write the camera takes and then closes the connection on without
// answering. What the camera received, and what the server was told.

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

using namespace std::chrono_literals;
using test::FakeCamera;
using test::RecordedRequest;
using test::StringMap;

const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";
const std::string kSetUnanswered =
    "Post Set Request Fail: the camera did not answer; it may have taken the settings";
const std::string kSetNotSent = "Post Set Request Fail: not sent, as the camera stopped answering";

/** One plugin of the built library on its own camera, which asks for Digest logins. */
struct Attached: test::AttachedPlugin
{
    Attached(int pluginIndex, void (*playCamera)(FakeCamera&), bool https):
        AttachedPlugin(pluginIndex, playCamera, /*digestLogin*/ true), https(https)
    {
    }

    std::shared_ptr<test::HostDeviceAgent> agent()
    {
        return engine->obtainDeviceAgent(test::simulatedDevice(camera, https));
    }

    /** The requests the camera received since the last call, which it then forgets. */
    std::vector<RecordedRequest> takeRecorded()
    {
        const auto requests = camera.requests();
        camera.clearRequests();
        return requests;
    }

    bool https;
};

std::vector<RecordedRequest> startingWith(
    const std::vector<RecordedRequest>& requests, const std::string& head)
{
    std::vector<RecordedRequest> found;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(found),
        [&head](const RecordedRequest& request) { return request.target.rfind(head, 0) == 0; });
    return found;
}

std::string sectionsOf(const StringMap& errors)
{
    std::string text;
    for (const auto& [section, message]: errors)
        text += section + ": " + message + "; ";
    return text;
}

TEST(CameraTrouble, ABusyStatusLeavesTheRuleUnreadAndItsNotificationsRaiseEvents)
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
        ASSERT_TRUE(attached.engine) << attached.loadError;
        attached.camera.setAnswer(FakeCamera::kParamCgi, fall.paramType, "busy", c.status);
        const auto agent = attached.agent();
        ASSERT_TRUE(agent);

        const auto first = agent->setSettings({});
        ASSERT_TRUE(first.hasResponse);
        EXPECT_EQ(!c.lacks, first.model.find("\"intelligent.Fall\"") != std::string::npos);
        if (c.lacks)
        {
            EXPECT_TRUE(first.errors.empty()) << sectionsOf(first.errors);
        }
        else
        {
            EXPECT_EQ(first.errors, (StringMap{{"intelligent.Fall",
                "Post Get Request Fail: the camera answered with HTTP status "
                    + std::to_string(c.status)}}));
        }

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
        attached.camera.clearRequests();
        auto changed = first.values;
        changed["Intrusion.enable"] = "false";
        const auto second = agent->setSettings(changed);
        const auto written = attached.takeRecorded();
        const size_t expected = c.lacks ? 0 : 1;
        EXPECT_EQ(expected, startingWith(written, kGet + fall.paramType + "&").size());
        EXPECT_EQ(expected, startingWith(written, kSet + fall.paramType + "&").size());
        EXPECT_TRUE(second.errors.empty()) << sectionsOf(second.errors);
    }
}

TEST(CameraTrouble, AWriteThatStallsIsTheDeliverysLast)
{
    Attached attached(0, test::playVeltrixCamera, /*https*/ false);
    ASSERT_TRUE(attached.engine) << attached.loadError;
    const auto agent = attached.agent();
    ASSERT_TRUE(agent);
    const auto first = agent->setSettings({});
    ASSERT_TRUE(first.errors.empty()) << sectionsOf(first.errors);
    attached.camera.clearRequests();

    // The first write stalls past the client's time-out; nothing else is sent.
    attached.camera.delayNext(1, 60s, test::RequestFilter::withAuthorization);
    const auto second = agent->setSettings(first.values);
    const auto sent = attached.takeRecorded();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0u, sent[0].target.rfind(kSet + "perimeterParam&", 0)) << sent[0].target;

    const auto& rules = test::simulatedRules();
    ASSERT_EQ(rules.size(), second.errors.size()) << sectionsOf(second.errors);
    for (const auto& [section, message]: second.errors)
    {
        SCOPED_TRACE(section);
        EXPECT_EQ(section == "intelligent.Intrusion" ? kSetUnanswered : kSetNotSent, message);
    }
}

TEST(CameraTrouble, AWriteWithoutAnswerEndsTheDeliverysWritesInEveryRulePlugin)
{
    struct Case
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
    const Case cases[] = {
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
            ASSERT_TRUE(attached.engine) << attached.loadError;
            const auto agent = attached.agent();
            ASSERT_TRUE(agent);
            const auto first = agent->setSettings({});
            ASSERT_TRUE(first.errors.empty()) << sectionsOf(first.errors);
            attached.camera.clearRequests();

            attached.camera.setDropSets(FakeCamera::kParamCgi, c.firstType, true);
            const auto second = agent->setSettings(first.values);
            const auto sent = attached.takeRecorded();
            // Only the first write went out: once more over HTTP, after no answer.
            const auto sets = startingWith(sent, kSet);
            EXPECT_EQ(sets.size(), startingWith(sent, kSet + c.firstType + "&").size());
            EXPECT_EQ(https ? 1u : 2u, sets.size());

            EXPECT_EQ(c.later + 1, second.errors.size()) << sectionsOf(second.errors);
            for (const auto& [section, message]: second.errors)
            {
                SCOPED_TRACE(section);
                EXPECT_EQ(section == c.firstSection ? kSetUnanswered : kSetNotSent, message);
            }
        }
    }
}

TEST(CameraTrouble, ASetTheCameraTakesAndClosesOnIsNotSentAgainOverHttps)
{
    // The camera calls the cached nonce stale, resets the next TLS handshake, applies the
    // intrusion rule's set and closes without answering.
    Attached attached(0, test::playVeltrixCamera, /*https*/ true);
    ASSERT_TRUE(attached.engine) << attached.loadError;
    const auto agent = attached.agent();
    ASSERT_TRUE(agent);
    const auto first = agent->setSettings({});
    ASSERT_TRUE(first.errors.empty()) << sectionsOf(first.errors);
    attached.camera.clearRequests();

    attached.camera.makeNonceStale();
    attached.camera.resetNextHandshakes(/*https*/ true, 1);
    attached.camera.closeAfterApplyingNext(FakeCamera::kParamCgi, "perimeterParam", 1);
    auto changed = first.values;
    changed["Intrusion.enable"] = "false";
    const auto second = agent->setSettings(changed);
    const auto sent = attached.takeRecorded();

    const auto sets = startingWith(sent, kSet + "perimeterParam&");
    const auto actedOn = std::count_if(sets.begin(), sets.end(),
        [](const RecordedRequest& request) { return request.carriedOut; });
    const auto couldActOn = std::count_if(sets.begin(), sets.end(),
        [](const RecordedRequest& request) { return request.status != 401; });
    EXPECT_EQ(1, actedOn);
    EXPECT_EQ(1, couldActOn);
    EXPECT_EQ("0", attached.camera.param(FakeCamera::kParamCgi, "perimeterParam", "enableFlag"));
    EXPECT_EQ(sets.size(), startingWith(sent, kSet).size());
    ASSERT_EQ(1u, second.errors.count("intelligent.Intrusion")) << sectionsOf(second.errors);
    EXPECT_EQ(kSetUnanswered, second.errors.at("intelligent.Intrusion"));
}

} // namespace
