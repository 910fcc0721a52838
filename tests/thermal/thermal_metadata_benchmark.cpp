// What the thermal metadata road costs per packet: the device agent on a threshold alarm
// notification with its temperatures, beside a bare tinyxml2 parse of the same text.

#include <string>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/data_packets.h>
#include <nx/sdk/device_info.h>

#include <nx/vms_server_plugins/analytics/thermal/device_agent.h>
#include <nx/vms_server_plugins/analytics/thermal/engine.h>

#include <support/fake_camera.h>
#include <support/metadata_test_support.h>
#include <support/simulated_thermal_camera.h>

namespace {

namespace thermal = nx::vms_server_plugins::analytics::thermal;

std::string thresholdAlarm()
{
    return test::readFile(std::string(TEST_DATA_DIR) + "/thermal/threshold_alarm_started.xml");
}

/** The agent logs the area of every alarm; the benchmark measures the work, not stderr. */
struct QuietLog
{
    QuietLog() { nx::kit::debug::setLineHandler([](const std::string&) {}); }
    ~QuietLog() { nx::kit::debug::setLineHandler(nullptr); }
};

void BM_ThermalAgentThresholdAlarm(benchmark::State& state)
{
    const QuietLog quietLog;
    test::FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    test::playThermalCamera(camera);
    const auto device = test::simulatedDevice(camera);
    const auto deviceInfo = nx::sdk::makePtr<nx::sdk::DeviceInfo>();
    deviceInfo->setVendor(device.vendor);
    deviceInfo->setModel(device.model);
    deviceInfo->setUrl(device.url);
    deviceInfo->setLogin(device.login);
    deviceInfo->setPassword(device.password);

    const nx::sdk::Ptr<thermal::Engine> engine(new thermal::Engine());
    const nx::sdk::Ptr<thermal::DeviceAgent> agent(
        new thermal::DeviceAgent(engine.get(), deviceInfo.get()));
    const auto packet =
        nx::sdk::makePtr<nx::sdk::analytics::CustomMetadataPacket>(1000000, thresholdAlarm());

    // Without a handler the agent's packets are released at once.
    for (auto _: state)
        benchmark::DoNotOptimize(agent->pushCustomMetadataPacket(packet.get()));
    state.SetBytesProcessed(state.iterations() * packet->dataSize());
}
BENCHMARK(BM_ThermalAgentThresholdAlarm);

void BM_Tinyxml2ParseOfTheThresholdAlarm(benchmark::State& state)
{
    const std::string text = thresholdAlarm();
    for (auto _: state)
    {
        tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t) text.size());
}
BENCHMARK(BM_Tinyxml2ParseOfTheThresholdAlarm);

} // namespace
