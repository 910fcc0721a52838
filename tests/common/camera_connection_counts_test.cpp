// What one operation of an intelligent analysis agent costs the camera, over HTTP and HTTPS:
// requests, Digest challenges and connections (in all, and open at once), as the fake camera
// counts them; and a camera whose web server serves one connection at a time.

#include <chrono>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/plugin.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/test_host.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;

extern "C" nx::sdk::IPlugin* createIntelligentPluginForConnectionCounts(int index)
{
    return index == 0 ? new analytics::GuardedPlugin<analytics::intelligent_analysis::Plugin>()
        : nullptr;
}

struct Counts
{
    size_t requests = 0;
    size_t challenges = 0;
    size_t connections = 0;
    size_t openAtOnce = 0;
};

Counts takeCounts(test::FakeCamera& camera)
{
    const Counts counts{camera.requests().size(), camera.challengeCount(),
        camera.connectionCount(), camera.connectionsOpenAtOnce()};
    camera.clearRequests();
    return counts;
}

std::string describe(const Counts& counts)
{
    return std::to_string(counts.requests) + " requests, " + std::to_string(counts.challenges)
        + " challenges, " + std::to_string(counts.connections) + " connections, "
        + std::to_string(counts.openAtOnce) + " open at once";
}

TEST(CameraConnectionCounts, AgentCreationAndOneSettingsDelivery)
{
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        analytics::test_support::resetDigestChallengeCache();
        test::FakeCamera camera;
        test::playVeltrixCamera(camera);
        const auto library = test::Library::linked(&createIntelligentPluginForConnectionCounts);
        const auto engine = library->createPlugin(0)->createEngine();
        ASSERT_TRUE(engine);
        const test::DeviceSpec device = test::simulatedDevice(camera, https);

        // The acceptance check meets the challenge; creation: the agent reading every rule,
        // then the first delivery.
        ASSERT_TRUE(engine->isCompatible(device));
        const Counts acceptance = takeCounts(camera);
        const auto agent = engine->obtainDeviceAgent(device);
        ASSERT_TRUE(agent);
        const auto first = agent->setSettings({});
        ASSERT_TRUE(first.errors.empty());
        const Counts creation = takeCounts(camera);

        // One delivery writing the camera's own values back, rule by rule.
        const auto second = agent->setSettings(first.values);
        EXPECT_TRUE(second.errors.empty());
        const Counts delivery = takeCounts(camera);

        const std::string scheme = https ? "HTTPS" : "HTTP";
        std::cout << scheme << " creation: " << describe(creation) << "\n"
                  << scheme << " one settings delivery: " << describe(delivery) << std::endl;
        RecordProperty(scheme + "_creation", describe(creation));
        RecordProperty(scheme + "_delivery", describe(delivery));

        // One challenge for the camera's whole life; after it, one request per exchange.
        const size_t rules = test::simulatedRules().size();
        EXPECT_EQ(1u, acceptance.challenges);
        // The challenged plain request and the check.
        EXPECT_EQ(2u, acceptance.requests);
        EXPECT_EQ(0u, creation.challenges);
        // Ability and parameters of each rule.
        EXPECT_EQ(2 * rules, creation.requests);
        EXPECT_LE(creation.connections, 2u);
        EXPECT_EQ(0u, delivery.challenges);
        EXPECT_EQ(delivery.requests, rules);
        // Each set command on a connection of its own: a kept-alive connection the camera
        // closed under a command could not be told from a command it took before closing.
        EXPECT_EQ(rules, delivery.connections);
        // The kept connection is closed before another opens.
        EXPECT_EQ(1u, creation.openAtOnce);
        EXPECT_EQ(1u, delivery.openAtOnce);
    }
}

TEST(CameraConnectionCounts, ACameraServingOneConnectionAtATimeTakesEveryWrite)
{
    // A web server with one worker serves the connection it keeps alive, and no other, until
    // that one idles out: longer than the plugin waits for an answer.
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        analytics::test_support::resetDigestChallengeCache();
        test::FakeCamera camera(test::WebServer{/*workers*/ 1, std::chrono::seconds(15)});
        test::playVeltrixCamera(camera);
        const auto library = test::Library::linked(&createIntelligentPluginForConnectionCounts);
        const auto engine = library->createPlugin(0)->createEngine();
        ASSERT_TRUE(engine);
        const test::DeviceSpec device = test::simulatedDevice(camera, https);
        const auto agent = engine->obtainDeviceAgent(device);
        ASSERT_TRUE(agent);
        const auto first = agent->setSettings({});
        ASSERT_TRUE(first.errors.empty());
        camera.clearRequests();

        const auto second = agent->setSettings(first.values);
        EXPECT_TRUE(second.errors.empty());
        const auto sets = camera.requestTargets("/cgi-bin/param.cgi?action=set&");
        EXPECT_EQ(test::simulatedRules().size(), sets.size());
        for (const auto& request: camera.requests())
            EXPECT_EQ(200, request.status) << request.target;
    }
}

} // namespace
