// What the metadata road of the fire and smoke plugin costs per packet: its device agent on a
// smoke-and-flame notification, beside a bare tinyxml2 parse of the same text.

#include <string>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/data_packets.h>
#include <nx/sdk/device_info.h>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/device_agent.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/engine.h>

#include <support/fake_camera.h>
#include <support/metadata_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>

namespace {

namespace fire = nx::vms_server_plugins::analytics::advanced_intelligent_analysis;

std::string smokeFlameNotification()
{
    return test::readFile(
        std::string(TEST_DATA_DIR) + "/advanced_intelligent_analysis/smoke_flame_started.xml");
}

/** The agent logs every notification it reads; the benchmark measures the work, not stderr. */
struct QuietLog
{
    QuietLog() { nx::kit::debug::setLineHandler([](const std::string&) {}); }
    ~QuietLog() { nx::kit::debug::setLineHandler(nullptr); }
};

void BM_FireDeviceAgentPushSmokeFlameNotification(benchmark::State& state)
{
    const QuietLog quietLog;
    test::FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    test::playVeltrixFireCamera(camera);
    const auto device = test::simulatedDevice(camera);
    const auto deviceInfo = nx::sdk::makePtr<nx::sdk::DeviceInfo>();
    deviceInfo->setVendor(device.vendor);
    deviceInfo->setModel(device.model);
    deviceInfo->setUrl(device.url);
    deviceInfo->setLogin(device.login);
    deviceInfo->setPassword(device.password);

    const nx::sdk::Ptr<fire::Engine> engine(new fire::Engine());
    const nx::sdk::Ptr<fire::DeviceAgent> agent(
        new fire::DeviceAgent(engine.get(), deviceInfo.get()));
    const auto packet = nx::sdk::makePtr<nx::sdk::analytics::CustomMetadataPacket>(
        1000000, smokeFlameNotification());

    // Without a handler the agent's packets are released at once.
    for (auto _: state)
        benchmark::DoNotOptimize(agent->pushCustomMetadataPacket(packet.get()));
    state.SetBytesProcessed(state.iterations() * packet->dataSize());
}
BENCHMARK(BM_FireDeviceAgentPushSmokeFlameNotification);

void BM_Tinyxml2ParseOfTheSmokeFlameNotification(benchmark::State& state)
{
    const std::string text = smokeFlameNotification();
    for (auto _: state)
    {
        tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t) text.size());
}
BENCHMARK(BM_Tinyxml2ParseOfTheSmokeFlameNotification);

} // namespace
