// The rule plugins' device agents (intelligent analysis, fire and smoke, thermal) of the built
// library, loaded with dlopen, called from several host threads at once, against the fake
// camera: one agent from four threads, several agents on one camera, several cameras through
// the one Digest challenge cache. Besides what each test checks, the ThreadSanitizer build
// fails on any data race they reach.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;

/** One rule plugin as these tests drive it. */
struct RulePlugin
{
    std::string name;
    int pluginIndex; //< Of createNxPluginByIndex.
    void (*playCamera)(FakeCamera&);
    /** A field that adds or removes others, and the values sent with its change. */
    std::string activeSettingName;
    test::StringMap activeValues;
    /** A notification that makes exactly one event. */
    std::string notification;
    /** The host's values of the first settings delivery. */
    test::StringMap firstValues = {};
};

const std::vector<RulePlugin>& rulePlugins()
{
    static const std::vector<RulePlugin> plugins = {
        {"intelligent analysis", 0,
            &test::playVeltrixCamera, "Intrusion.enable", {{"Intrusion.enable", "false"}},
            test::notificationXml(
                test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true))},
        {"fire and smoke", 3, &test::playVeltrixFireCamera,
            "Smoker.enable", {{"Smoker.enable", "false"}},
            test::notificationXml(
                test::ruleNotification(test::simulatedFireRule("Smoker"), /*active*/ true))},
        {"thermal", 2, &test::playThermalCamera,
            "LedControl.ledDisplayType",
            {{"LedControl.ledDisplayType", "LedControl.ledDisplayType.timer"}},
            test::thermalNotificationXml(test::thresholdAlarmNotification(/*active*/ true)),
            // The alarm gates as the settings model offers them: open.
            {{"thermal.temperatueDiff", "true"}, {"thermal.thresholdAlarm", "true"},
                {"thermal.sectionAlarm", "true"}, {"thermal.temperatueRise", "true"}}},
    };
    return plugins;
}

/** Runs the bodies on threads of their own, let go together, and waits for all. */
void runTogether(const std::vector<std::function<void()>>& bodies)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const auto& body: bodies)
    {
        threads.emplace_back(
            [&go, &body]()
            {
                while (!go)
                    std::this_thread::yield();
                body();
            });
    }
    go = true;
    for (auto& thread: threads)
        thread.join();
}

constexpr int kRounds = 4;

/** A plugin's engine beside its own simulated camera. */
struct Attachment
{
    explicit Attachment(const RulePlugin& plugin): firstValues(plugin.firstValues)
    {
        plugin.playCamera(camera);
        std::string errorText;
        library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
        EXPECT_TRUE(library) << errorText;
        const auto hostPlugin = library ? library->createPlugin(plugin.pluginIndex) : nullptr;
        engine = hostPlugin ? hostPlugin->createEngine() : nullptr;
    }

    /** A device agent after the first settings delivery; its values in `values`. */
    std::shared_ptr<test::HostDeviceAgent> attach(
        test::StringMap* values, const test::DeviceSpec& device)
    {
        auto agent = engine->obtainDeviceAgent(device);
        if (agent)
            *values = agent->setSettings(firstValues).values;
        return agent;
    }

    const test::StringMap firstValues;
    FakeCamera camera;
    std::shared_ptr<test::Library> library;
    std::shared_ptr<test::HostEngine> engine;
};

/**
 * The library may stay in the process after its last attachment is gone, and its Digest
 * challenge cache with it: a camera that does not know the cached challenge answers 401 with
 * its own, which the client then takes, so every test still ends on each camera's own.
 */
class RuleAgentConcurrency: public ::testing::Test
{
};

TEST_F(RuleAgentConcurrency, OneAgentTakesSettingsFromThreeThreadsWhileAFourthPushesMetadata)
{
    for (const auto& plugin: rulePlugins())
    {
        SCOPED_TRACE(plugin.name);
        Attachment attachment(plugin);
        ASSERT_TRUE(attachment.engine);
        test::StringMap values;
        const auto agent = attachment.attach(&values, test::simulatedDevice(attachment.camera));
        ASSERT_TRUE(agent);
        ASSERT_FALSE(values.empty());

        std::atomic<int> failedDeliveries{0};
        std::atomic<int> failedReads{0};
        std::atomic<int> failedChanges{0};
        std::atomic<int> refusedPackets{0};
        runTogether({
            [&]()
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    const auto answer = agent->setSettings(values);
                    if (!answer.hasResponse || !answer.errors.empty())
                        ++failedDeliveries;
                }
            },
            [&]()
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    if (!agent->pluginSideSettings().hasResponse)
                        ++failedReads;
                }
            },
            [&]()
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    const auto answer = agent->activeSettingChange(
                        plugin.activeSettingName, plugin.activeValues);
                    if (!answer.ok || !answer.hasSettings)
                        ++failedChanges;
                }
            },
            [&]()
            {
                for (int i = 0; i < 4 * kRounds; ++i)
                {
                    if (!agent->pushMetadata(1000 + i, plugin.notification))
                        ++refusedPackets;
                }
            },
        });

        EXPECT_EQ(failedDeliveries.load(), 0);
        EXPECT_EQ(failedReads.load(), 0);
        EXPECT_EQ(failedChanges.load(), 0);
        EXPECT_EQ(refusedPackets.load(), 0);
        // Every notification made its one event, whatever the settings threads were doing.
        EXPECT_EQ(agent->packets().size(), (size_t) 4 * kRounds);
    }
}

TEST_F(RuleAgentConcurrency, SeveralAgentsOnOneCameraWorkAtOnce)
{
    constexpr int kAgents = 3;
    for (const auto& plugin: rulePlugins())
    {
        SCOPED_TRACE(plugin.name);
        Attachment attachment(plugin);
        ASSERT_TRUE(attachment.engine);
        std::vector<std::shared_ptr<test::HostDeviceAgent>> agents;
        std::vector<test::StringMap> values(kAgents);
        for (int i = 0; i < kAgents; ++i)
        {
            agents.push_back(
                attachment.attach(&values[i], test::simulatedDevice(attachment.camera)));
            ASSERT_TRUE(agents.back());
        }

        std::atomic<int> failures{0};
        std::vector<std::function<void()>> bodies;
        for (int i = 0; i < kAgents; ++i)
        {
            bodies.push_back(
                [&, i]()
                {
                    for (int round = 0; round < kRounds; ++round)
                    {
                        const auto answer = agents[i]->setSettings(values[i]);
                        if (!answer.hasResponse || !answer.errors.empty())
                            ++failures;
                        if (!agents[i]->pushMetadata(1000 + round, plugin.notification))
                            ++failures;
                        if (!agents[i]->pluginSideSettings().hasResponse)
                            ++failures;
                    }
                });
        }
        runTogether(bodies);

        EXPECT_EQ(failures.load(), 0);
        for (const auto& agent: agents)
            EXPECT_EQ(agent->packets().size(), (size_t) kRounds);
    }
}

TEST_F(RuleAgentConcurrency, SeveralCamerasShareTheChallengeCache)
{
    // One camera per rule plugin, each asking for Digest authentication with a realm and
    // nonces of its own, each reached under a host name of its own (all are 127.0.0.1), so
    // the one cached challenge keeps changing hands between them.
    std::vector<std::unique_ptr<Attachment>> attachments;
    std::vector<std::shared_ptr<test::HostDeviceAgent>> agents;
    std::vector<test::StringMap> values(rulePlugins().size());
    for (size_t i = 0; i < rulePlugins().size(); ++i)
    {
        attachments.push_back(std::make_unique<Attachment>(rulePlugins()[i]));
        auto& attachment = *attachments.back();
        ASSERT_TRUE(attachment.engine);
        test::ChallengeOptions options;
        options.realm = "Camera " + std::to_string(i);
        attachment.camera.setChallengeOptions(options);
        static const char* const kHostNames[] = {"127.0.0.1", "localhost", "127.1"};
        test::DeviceSpec device = test::simulatedDevice(attachment.camera);
        device.url = std::string("http://") + kHostNames[i % 3] + ":"
            + std::to_string(attachment.camera.httpPort()) + "/";
        agents.push_back(attachment.attach(&values[i], device));
        ASSERT_TRUE(agents.back());
    }

    std::atomic<int> failures{0};
    std::vector<std::function<void()>> bodies;
    for (size_t i = 0; i < agents.size(); ++i)
    {
        bodies.push_back(
            [&, i]()
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    if (!agents[i]->pluginSideSettings().hasResponse)
                        ++failures;
                    const auto answer = agents[i]->setSettings(values[i]);
                    if (!answer.hasResponse || !answer.errors.empty())
                        ++failures;
                }
            });
    }
    runTogether(bodies);

    EXPECT_EQ(failures.load(), 0);
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        SCOPED_TRACE(rulePlugins()[i].name);
        const FakeCamera& camera = attachments[i]->camera;
        for (const auto& request: camera.requests())
        {
            // Every request that was let in carried this camera's own challenge.
            if (request.status != 200)
                continue;
            const auto fields = test::parseDigestFields(request.authorization);
            ASSERT_EQ(fields.count("realm"), 1u) << request.target;
            EXPECT_EQ(fields.at("realm"), camera.challengeOptions().realm);
        }
    }
}

} // namespace
