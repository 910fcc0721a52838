// What one operation of an intelligent analysis agent costs the camera, over HTTP and HTTPS:
// requests, Digest challenges and connections, as the fake camera counts them.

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
};

Counts takeCounts(test::FakeCamera& camera)
{
    const Counts counts{
        camera.requests().size(), camera.challengeCount(), camera.connectionCount()};
    camera.clearRequests();
    return counts;
}

std::string describe(const Counts& counts)
{
    return std::to_string(counts.requests) + " requests, " + std::to_string(counts.challenges)
        + " challenges, " + std::to_string(counts.connections) + " connections";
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
    }
}

} // namespace
