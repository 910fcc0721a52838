// The fire and smoke device agent driven as the host drives it, against the fake camera
// playing a Veltrix "QVM-F" camera with its three fire rules.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/device_agent.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/plugin.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <support/fake_camera.h>
#include <support/log_capture.h>
#include <support/metadata_test_support.h>
#include <support/settings_turns.h>
#include <support/simulated_fire_camera.h>
#include <support/test_host.h>

namespace {

using nx::vms_server_plugins::analytics::kSetUnanswered;

namespace analytics = nx::vms_server_plugins::analytics;
using test::FakeCamera;

// Index 0 yields the guarded plugin and any other index null. The fixture gives this function to
// test::Library::linked, so the tests go through GuardedPlugin as well as the plugin itself.
extern "C" nx::sdk::IPlugin* createFirePluginForAgentTests(int index)
{
    using analytics::advanced_intelligent_analysis::Plugin;
    return index == 0 ? new analytics::GuardedPlugin<Plugin>() : nullptr;
}

/** What the capture got, a line feed after each line: one logged text may span lines. */
std::string loggedText(const test::LogCapture& log)
{
    std::string text;
    for (const auto& line: log.lines())
        text += line + '\n';
    return text;
}

// Both prefixes stop right after "type=". A test appends a group name and "&cameraID=1" to get a
// whole target, or compares just the start when the rest of the query does not matter.
const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";

std::string fireNotification(const std::string& key, bool active = true)
{
    return test::notificationXml(test::ruleNotification(test::simulatedFireRule(key), active));
}

// Fixture with a fake camera and an engine linked against it. Tests attach an agent, act as the
// host towards it, then look at three things: the answers, the requests the camera recorded and
// the packets the agent delivered.
class FireDeviceAgent: public ::testing::Test
{
protected:
    // The digest cache is reset first, so no challenge from an earlier test carries over, and the
    // camera has its fire rules before an engine can ask for them. A failed ASSERT here makes
    // gtest skip the test body.
    void SetUp() override
    {
        analytics::test_support::resetDigestChallengeCache();
        test::playVeltrixFireCamera(camera);
        library = test::Library::linked(&createFirePluginForAgentTests);
        engine = library->createPlugin(0)->createEngine();
        ASSERT_TRUE(engine);
    }

    // An empty URL selects the simulated camera on channel 1. Old requests are dropped before the
    // agent is created, so what is recorded afterwards comes from its creation. ASSERT macros need
    // a void function, so a failed creation is reported by EXPECT and the caller may still receive
    // null.
    std::shared_ptr<test::HostDeviceAgent> attach(test::DeviceSpec device = {})
    {
        camera.clearRequests();
        if (device.url.empty())
            device = test::simulatedDevice(camera);
        auto agent = engine->obtainDeviceAgent(device);
        EXPECT_TRUE(agent);
        return agent;
    }

    /** The requests the rules sent, in order; the Digest challenge round trip left out. */
    std::vector<std::string> ruleRequests()
    {
        std::vector<std::string> targets;
        for (const auto& request: camera.requests())
        {
            // With Digest, a request without an Authorization header may be refused and repeated
            // with one. Counting the authorized ones gives each exchange one entry, whether or not
            // the challenge was known beforehand.
            if (!request.authorization.empty())
                targets.push_back(request.target);
        }
        // Emptying the record makes the next call return just what was sent since this one.
        camera.clearRequests();
        return targets;
    }

    /** An attached agent after the first settings delivery, with the values it answered. */
    std::shared_ptr<test::HostDeviceAgent> attachWithCameraValues(test::StringMap* values)
    {
        auto agent = attach();
        // The first delivery answers with the camera's values and writes nothing, so it has to be
        // used up here before a test can send a delivery that writes. The null check is for an
        // attach() that failed.
        if (agent)
            *values = agent->setSettings({}).values;
        camera.clearRequests();
        return agent;
    }

    // Members are destroyed in reverse order: the engine first, then the library it came from,
    // then the camera. Keep this order, so that the camera outlives whatever may still talk to it.
    FakeCamera camera;
    std::shared_ptr<test::Library> library;
    std::shared_ptr<test::HostEngine> engine;
};

// Pins the order across rules: all three ability requests come before the first parameter request,
// not ability and parameters rule by rule. The whole list is compared, so an extra, missing or
// swapped request fails.
TEST_F(FireDeviceAgent, CreationAsksEveryAbilityThenEveryParameterGroup)
{
    const auto agent = attach();

    std::vector<std::string> expected;
    for (const auto& rule: test::simulatedFireRules())
        expected.push_back(kGet + rule.abilityType + "&cameraID=1");
    for (const auto& rule: test::simulatedFireRules())
        expected.push_back(kGet + rule.paramType + "&cameraID=1");
    EXPECT_EQ(ruleRequests(), expected);

    const auto manifest = nlohmann::json::parse(agent->manifest());
    EXPECT_EQ(manifest["capabilities"], "disableStreamSelection");
    EXPECT_EQ(manifest["supportedTypes"], nlohmann::json::parse(
        R"([{"eventTypeId": "advancedIntelligent.smoker"},)"
        R"( {"eventTypeId": "advancedIntelligent.flameSmoke"},)"
        R"( {"eventTypeId": "advancedIntelligent.fireSpot"}])"));
}

TEST_F(FireDeviceAgent, FirstDeliveryShowsTheCameraLaterOnesWriteIt)
{
    const auto agent = attach();
    camera.clearRequests();

    // The host's "false" contradicts the camera, which has the rule on. The answer must say
    // "true", and without a new request: the agent already read the values when it was created.
    const test::SettingsAnswer first = agent->setSettings({{"Smoker.enable", "false"}});
    EXPECT_TRUE(first.hasResponse);
    EXPECT_TRUE(camera.requests().empty());
    EXPECT_EQ(first.values.at("Smoker.enable"), "true");
    EXPECT_EQ(first.values.at("event.smoker.enable"), "true");
    EXPECT_EQ(first.values.at("SmokeFlame.alarmInterval"), "30");
    EXPECT_EQ(first.values.at("SmokeFlame.outputChannel"), R"(["SmokeFlame.outputChannel1"])");
    EXPECT_EQ(first.values.at("FireSpot.sensitivity"), "60");
    // The corners agree with the rectangle written back below: with a 384 by 240 frame, 96/384 =
    // 0.25 and 120/240 = 0.5, then (96+192)/384 = 0.75 and (120+120)/240 = 1.0.
    EXPECT_EQ(nlohmann::json::parse(first.values.at("FireSpot.box1.figure"))["figure"]["points"],
        nlohmann::json::parse("[[0.25,0.5],[0.75,1.0]]"));
    EXPECT_TRUE(first.errors.empty());

    // The model carries the camera's limits: one output for smoke and flame.
    const auto model = nlohmann::json::parse(first.model);
    EXPECT_EQ(model["sections"][1]["items"][0]["items"][2]["items"][0]["range"],
        nlohmann::json::parse(R"(["SmokeFlame.outputChannel1"])"));
    // The engine's manifest has a count of 8 at this place; the agent's model lowers it to this
    // camera's 4.
    EXPECT_EQ(model["sections"][0]["items"][0]["items"][0]["count"], 4);

    test::StringMap changed = first.values;
    // One changed value still leads to three writes, one for each rule in the fixed order, and the
    // unchanged rules are sent with the values they had.
    changed["SmokeFlame.enable"] = "true";
    const test::SettingsAnswer second = agent->setSettings(changed);
    EXPECT_TRUE(second.hasResponse);
    EXPECT_TRUE(second.errors.empty());
    const auto sent = ruleRequests();
    ASSERT_EQ(sent.size(), 3u);
    // rfind with position 0 can match just at the start, so a result of 0 means "begins with".
    EXPECT_EQ(sent[0].rfind(kSet + "smokeParam&cameraID=1&enableFlag=1&", 0), 0u) << sent[0];
    EXPECT_EQ(sent[1].rfind(kSet + "fireSmokeParam&cameraID=1&enableFlag=1&", 0), 0u)
        << sent[1];
    EXPECT_EQ(sent[2].rfind(kSet + "smallFireParam&cameraID=1&enableFlag=1&", 0), 0u)
        << sent[2];
    // One request carries every region of the rule: the second rectangle follows the first and is
    // introduced by next_motionDetectionAreaURL=2.
    EXPECT_NE(sent[2].find("&topX=96&topY=120&width=192&height=120"
        "&next_motionDetectionAreaURL=2&topX=10&topY=20&width=30&height=40"), std::string::npos);
}

// Covers two kinds of failure in one delivery: a refusal, whose text is passed on behind a prefix,
// and a dropped connection, reported as kSetUnanswered. The exact comparison also proves that the
// smoke and flame rule between them has no error. Values and model are still returned.
TEST_F(FireDeviceAgent, AFailedWriteReachesTheHostUnderItsSection)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    camera.refuseSet(FakeCamera::kParamCgi, "smokeParam", "Error,return=-3");
    camera.setDrop(FakeCamera::kParamCgi, "smallFireParam", true);

    const test::SettingsAnswer answer = agent->setSettings(values);

    EXPECT_TRUE(answer.hasResponse);
    EXPECT_EQ(answer.errors, (test::StringMap{
        {"advancedIntelligent.Smoker", "SetPerimeterParam:Error,return=-3"},
        {"advancedIntelligent.FireSpot", kSetUnanswered},
    }));
    EXPECT_FALSE(answer.values.empty());
    EXPECT_FALSE(answer.model.empty());
}

TEST_F(FireDeviceAgent, PluginSideSettingsOnlyAfterACompleteRead)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);

    // The value changes behind the agent's back, so 45 in the answer proves a fresh read rather
    // than remembered values. Such a read asks for the three parameter groups and not for the
    // abilities.
    camera.setParams(FakeCamera::kParamCgi, "fireSmokeParam", {{"alarmInterval", "45"}});
    const auto read = agent->pluginSideSettings();
    EXPECT_TRUE(read.hasResponse);
    EXPECT_EQ(read.values.at("SmokeFlame.alarmInterval"), "45");
    EXPECT_EQ(ruleRequests(), (std::vector<std::string>{
        kGet + "smokeParam&cameraID=1", kGet + "fireSmokeParam&cameraID=1",
        kGet + "smallFireParam&cameraID=1"}));

    // One unanswered group out of three is enough to withhold the whole response, so the host
    // never gets a partly read set of values.
    camera.setDrop(FakeCamera::kParamCgi, "smokeParam", true);
    EXPECT_FALSE(agent->pluginSideSettings().hasResponse);
}

TEST_F(FireDeviceAgent, ActiveSettingChangeLeavesTheValues)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    const auto answer = agent->activeSettingChange("Smoker.enable", values);
    EXPECT_TRUE(answer.hasSettings);
    EXPECT_EQ(answer.settings.values, values);
    EXPECT_TRUE(camera.requests().empty());
}

// The packet's timestamp is passed on unchanged, and the caption is the rule's key plus the state,
// here "STARTED" for an active notification.
TEST_F(FireDeviceAgent, ASmokeAndFlameNotificationBecomesOneEventPacket)
{
    const auto agent = attach();
    EXPECT_TRUE(agent->pushMetadata(4242, fireNotification("SmokeFlame")));

    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].timestampUs, 4242);
    EXPECT_EQ(packets[0].durationUs, 0);
    ASSERT_EQ(packets[0].events.size(), 1u);
    EXPECT_EQ(packets[0].events[0].typeId, "advancedIntelligent.flameSmoke");
    EXPECT_EQ(packets[0].events[0].caption, "SmokeFlame:STARTED");
    EXPECT_TRUE(packets[0].events[0].isActive);
}

TEST_F(FireDeviceAgent, DocumentsThatGiveNoEvent)
{
    const auto agent = attach();
    auto prefixedRoot = test::ruleNotification(test::simulatedFireRule("FireSpot"), true);
    prefixedRoot.prefixedRoot = true;
    auto noState = test::ruleNotification(test::simulatedFireRule("SmokeFlame"), true);
    noState.data = {{"Confidence", "90"}};

    struct Case
    {
        const char* name;
        std::string text;
        std::string logged; //< After "[device_agent] " and a line number; empty: nothing.
        // Whether the document itself must turn up in the log. It is checked both ways: a stream
        // without a notification must stay out of it.
        bool textLogged;
    };
    const std::vector<Case> cases{
        {"no notification", "<MetadataStream><VideoAnalytics/></MetadataStream>", "", false},
        {"prefixed root", test::notificationXml(prefixedRoot),
            "parse xml, no find Parameters!", true},
        {"malformed", "<MetadataStream><Event><NotificationMessage>", "parse xml doc error!",
            true},
        {"no State item", test::notificationXml(noState), "", true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged for one document cannot satisfy the check
        // of the next.
        const test::LogCapture log;
        EXPECT_TRUE(agent->pushMetadata(1, c.text));
        EXPECT_TRUE(agent->packets().empty());
        EXPECT_EQ(loggedText(log).find(c.text) != std::string::npos, c.textLogged);
        if (c.logged.empty())
            continue;
        bool found = false;
        for (const auto& line: log.lines())
        {
            // The number in front of the message may change, so it is skipped. In "[device_agent]
            // 120parse xml doc error!" the prefix takes 15 characters, the digits end before
            // position 18, and the rest is compared whole. The size test comes first so that the
            // index stays inside the line.
            const std::string prefix = "[device_agent] ";
            if (line.rfind(prefix, 0) != 0 || line.size() <= prefix.size()
                || !std::isdigit((unsigned char) line[prefix.size()]))
            {
                continue;
            }
            const auto text = line.find_first_not_of("0123456789", prefix.size());
            found = found || line.substr(text) == c.logged;
        }
        EXPECT_TRUE(found);
    }
}

// The buffer holds a complete notification behind the declared end. Reading past the size would
// produce an event or log the text, and both are checked.
TEST_F(FireDeviceAgent, OnlyThePacketsOwnBytesAreRead)
{
    const auto agent = attach();
    const test::LogCapture log;
    // The notification lies after the packet's end: it is not the packet's.
    const auto packet = nx::sdk::makePtr<test::OverlongMetadataPacket>(
        "<MetadataStream/>", fireNotification("SmokeFlame"));

    EXPECT_TRUE(agent->pushPacket(packet.get()));
    EXPECT_TRUE(agent->packets().empty());
    EXPECT_FALSE(log.contains("MetadataStream"));
}

TEST_F(FireDeviceAgent, NeitherPasswordNorUserInformationIsLogged)
{
    // The capture starts before the agent is attached, so the lines logged during creation are
    // searched too. The calls below add a refused write, a read, a notification and a
    // compatibility check.
    const test::LogCapture log;
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    camera.refuseSet(FakeCamera::kParamCgi, "smokeParam");
    agent->setSettings(values);
    agent->pluginSideSettings();
    agent->pushMetadata(1000, fireNotification("Smoker"));
    engine->isCompatible(test::simulatedDevice(camera));

    test::DeviceSpec withUserInfo = test::simulatedDevice(camera);
    withUserInfo.url = "http://admin:url-secret@" + camera.host() + ":"
        + std::to_string(camera.httpPort()) + "/";
    attach(withUserInfo);

    // The URL is expected without its user information, while the login may appear. Finding these
    // lines also shows that the capture works, without which the two absence checks below would
    // mean little.
    EXPECT_TRUE(log.contains("[device_agent] ====>Engine::doObtainDeviceAgent:http://"
        + camera.host() + ":" + std::to_string(camera.httpPort()) + "/ Vendor:Veltrix login:"
        + camera.login()));
    EXPECT_TRUE(log.has("[device_agent] Host:127.0.0.1 Port:"
        + std::to_string(camera.httpPort()) + " isHttps:0 ChannelID:1"));
    EXPECT_FALSE(log.contains(camera.password()));
    EXPECT_FALSE(log.contains("url-secret"));
}

TEST_F(FireDeviceAgent, SettingsCallsTakeTurns)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);

    // The delivery waits at the camera in its first write; the read starts meanwhile.
    const auto calls = test::readWhileDelivering(*agent, camera, "smokeParam", values);
    // Without a real overlap the order of requests would prove nothing about taking turns, so the
    // test stops here.
    ASSERT_TRUE(calls.overlapped);
    EXPECT_TRUE(calls.read.hasResponse);

    const auto sent = ruleRequests();
    // Three writes, then three reads. If the calls mixed, a get would appear among the first
    // three.
    ASSERT_EQ(sent.size(), 6u);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].rfind(i < 3 ? kSet : kGet, 0), 0u) << sent[i];
}

TEST_F(FireDeviceAgent, MetadataRoadDoesNotWaitForTheSettingsRoad)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    camera.holdAnswers(FakeCamera::kParamCgi, "smokeParam");

    // The delivery cannot end while the camera holds its write back.
    auto delivery = std::async(std::launch::async, [&]() { return agent->setSettings(values); });
    // Waiting until the camera holds the write makes sure the delivery is in progress before the
    // notification is pushed.
    ASSERT_TRUE(camera.waitForHeldAnswers(1));
    agent->pushMetadata(1000, fireNotification("FireSpot"));
    EXPECT_EQ(agent->packets().size(), 1u);
    // A zero wait just polls. The delivery is still unfinished although the packet has arrived, so
    // the notification did not wait for it.
    EXPECT_NE(delivery.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    // The answers must be released before get(), which waits for the delivery to end.
    camera.releaseAnswers();
    EXPECT_TRUE(delivery.get().hasResponse);
}

} // namespace
