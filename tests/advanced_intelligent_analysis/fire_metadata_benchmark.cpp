// What the metadata road of the fire and smoke plugin costs per packet: its device agent on a
// smoke-and-flame notification, beside a bare tinyxml2 parse of the same text.

#include <string>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/device_agent.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/engine.h>

#include <support/metadata_benchmark_support.h>
#include <support/metadata_test_support.h>
#include <support/simulated_fire_camera.h>

namespace {

namespace fire = nx::vms_server_plugins::analytics::advanced_intelligent_analysis;

std::string smokeFlameNotification()
{
    return test::readFile(
        std::string(TEST_DATA_DIR) + "/advanced_intelligent_analysis/smoke_flame_started.xml");
}

void BM_FireDeviceAgentPushSmokeFlameNotification(benchmark::State& state)
{
    const test::QuietLog quietLog;
    const nx::sdk::Ptr<fire::Engine> engine(new fire::Engine());
    test::measureAgentPushes<fire::DeviceAgent>(
        state, engine.get(), test::playVeltrixFireCamera, smokeFlameNotification());
}
BENCHMARK(BM_FireDeviceAgentPushSmokeFlameNotification);

void BM_Tinyxml2ParseOfTheSmokeFlameNotification(benchmark::State& state)
{
    test::measureTinyxml2Parse(state, smokeFlameNotification());
}
BENCHMARK(BM_Tinyxml2ParseOfTheSmokeFlameNotification);

} // namespace
