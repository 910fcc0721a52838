// What the thermal metadata road costs per packet: the device agent on a threshold alarm
// notification with its temperatures, beside a bare tinyxml2 parse of the same text.

#include <string>

#include <nx/vms_server_plugins/analytics/thermal/device_agent.h>
#include <nx/vms_server_plugins/analytics/thermal/engine.h>

#include <support/metadata_benchmark_support.h>
#include <support/metadata_test_support.h>
#include <support/simulated_thermal_camera.h>

namespace {

namespace thermal = nx::vms_server_plugins::analytics::thermal;

std::string thresholdAlarm()
{
    return test::readFile(std::string(TEST_DATA_DIR) + "/thermal/threshold_alarm_started.xml");
}

void BM_ThermalAgentThresholdAlarm(benchmark::State& state)
{
    const test::QuietLog quietLog;
    const nx::sdk::Ptr<thermal::Engine> engine(new thermal::Engine());
    test::measureAgentPushes<thermal::DeviceAgent>(
        state, engine.get(), test::playThermalCamera, thresholdAlarm());
}
BENCHMARK(BM_ThermalAgentThresholdAlarm);

void BM_Tinyxml2ParseOfTheThresholdAlarm(benchmark::State& state)
{
    test::measureTinyxml2Parse(state, thresholdAlarm());
}
BENCHMARK(BM_Tinyxml2ParseOfTheThresholdAlarm);

} // namespace
