// What the metadata road costs per packet: the intelligent analysis device agent on a typical
// intrusion notification, beside a bare tinyxml2 parse of the same text.

#include <string>

#include <nx/vms_server_plugins/analytics/intelligent_analysis/device_agent.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/engine.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/plugin.h>

#include <support/metadata_benchmark_support.h>
#include <support/metadata_test_support.h>
#include <support/simulated_camera.h>

namespace {

namespace intelligent_analysis = nx::vms_server_plugins::analytics::intelligent_analysis;

std::string intrusionNotification()
{
    return test::readFile(
        std::string(TEST_DATA_DIR) + "/intelligent_analysis/intrusion_started.xml");
}

void BM_DeviceAgentPushCustomMetadataPacket(benchmark::State& state)
{
    const test::QuietLog quietLog;
    const nx::sdk::Ptr<intelligent_analysis::Plugin> plugin(new intelligent_analysis::Plugin());
    const nx::sdk::Ptr<intelligent_analysis::Engine> engine(
        new intelligent_analysis::Engine(plugin.get()));
    test::measureAgentPushes<intelligent_analysis::DeviceAgent>(
        state, engine.get(), test::playVeltrixCamera, intrusionNotification());
}
BENCHMARK(BM_DeviceAgentPushCustomMetadataPacket);

void BM_Tinyxml2ParseOfTheSameText(benchmark::State& state)
{
    test::measureTinyxml2Parse(state, intrusionNotification());
}
BENCHMARK(BM_Tinyxml2ParseOfTheSameText);

} // namespace
