// A thermal device agent of the plugin linked into the test, attached to the simulated
// thermal camera as the host attaches it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/thermal/plugin.h>

#include <support/test_host.h>

#include "thermal_test_support.h"

namespace test {

extern "C" inline nx::sdk::IPlugin* createThermalPluginForAgentTests(int index)
{
    using namespace nx::vms_server_plugins::analytics;
    return index == 0 ? new GuardedPlugin<thermal::Plugin>() : nullptr;
}

/** The four alarm gates as the settings model offers them: all on. */
inline StringMap openGates()
{
    return {{"thermal.temperatueDiff", "true"}, {"thermal.thresholdAlarm", "true"},
        {"thermal.sectionAlarm", "true"}, {"thermal.temperatueRise", "true"}};
}

class ThermalAgentTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        playThermalCamera(camera);
        library = Library::linked(&createThermalPluginForAgentTests);
        engine = library->createPlugin(0)->createEngine();
        ASSERT_TRUE(engine);
    }

    std::shared_ptr<HostDeviceAgent> attach()
    {
        camera.clearRequests();
        auto agent = engine->obtainDeviceAgent(simulatedDevice(camera));
        EXPECT_TRUE(agent);
        return agent;
    }

    /** Attached, with the first settings delivery done with the gates open. */
    std::shared_ptr<HostDeviceAgent> attachWithGatesOpen(StringMap* values = nullptr)
    {
        auto agent = attach();
        if (agent)
        {
            const auto answer = agent->setSettings(openGates());
            if (values)
                *values = answer.values;
        }
        camera.clearRequests();
        return agent;
    }

    FakeCamera camera;
    std::shared_ptr<Library> library;
    std::shared_ptr<HostEngine> engine;
};

} // namespace test
