// What the metadata benchmarks share: a quiet log, a device agent attached to a simulated
// camera measured on one notification, and a bare tinyxml2 parse of the same text.
// For the benchmark binary only: it needs Google Benchmark.
#pragma once

#include <string>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/data_packets.h>
#include <nx/sdk/device_info.h>
#include <nx/sdk/ptr.h>

#include "fake_camera.h"
#include "simulated_camera.h"

namespace test {

/** The agents log every notification they read; a benchmark measures the work, not stderr. */
struct QuietLog
{
    QuietLog() { nx::kit::debug::setLineHandler([](const std::string&) {}); }
    ~QuietLog() { nx::kit::debug::setLineHandler(nullptr); }
};

/**
 * Measures the pushes of one metadata packet of `text` to an `Agent` of `engine`, attached to
 * the simulated camera that `playCamera` sets up (it asks for no authentication). Without a
 * handler the agent's packets are released at once.
 */
template<typename Agent, typename Engine>
void measureAgentPushes(benchmark::State& state, Engine* engine,
    void (*playCamera)(FakeCamera&), const std::string& text)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    playCamera(camera);
    const auto device = simulatedDevice(camera);
    const auto deviceInfo = nx::sdk::makePtr<nx::sdk::DeviceInfo>();
    deviceInfo->setVendor(device.vendor);
    deviceInfo->setModel(device.model);
    deviceInfo->setUrl(device.url);
    deviceInfo->setLogin(device.login);
    deviceInfo->setPassword(device.password);

    const nx::sdk::Ptr<Agent> agent(new Agent(engine, deviceInfo.get()));
    const auto packet = nx::sdk::makePtr<nx::sdk::analytics::CustomMetadataPacket>(1000000, text);
    for (auto _: state)
        benchmark::DoNotOptimize(agent->pushCustomMetadataPacket(packet.get()));
    state.SetBytesProcessed(state.iterations() * packet->dataSize());
}

/** Measures a bare tinyxml2 parse of `text`, as the agents parse it. */
inline void measureTinyxml2Parse(benchmark::State& state, const std::string& text)
{
    for (auto _: state)
    {
        tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t) text.size());
}

} // namespace test
