// A video analytics frame with ten objects through the agent, against a bare parse of the
// same text: the agent's own share of the cost of a frame.

#include <string>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/data_packets.h>
#include <nx/sdk/device_info.h>
#include <nx/vms_server_plugins/analytics/object_detection/device_agent.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;
using nx::vms_server_plugins::analytics::object_detection::DeviceAgent;

std::string tenObjectFrame()
{
    static const char* const kClasses[] = {"Human", "Car", "Face", "Bus", "Truck"};
    std::string frame = R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<tt:MetadataStream xmlns:tt="http://www.onvif.org/ver10/schema"><tt:VideoAnalytics>)"
        R"(<tt:Frame UtcTime="2024-05-06T10:15:30.120Z">)";
    for (int i = 0; i < 10; ++i)
    {
        frame += "<tt:Object ObjectId=\"" + std::to_string(100 + i) + "\"><tt:Appearance>"
            "<tt:Shape><tt:BoundingBox left=\"-0.5\" top=\"0.5\" right=\"0.25\" bottom=\"-0.75\"/>"
            "<tt:CenterOfGravity x=\"-0.125\" y=\"-0.125\"/></tt:Shape><tt:Class>"
            "<tt:Type Likelihood=\"0.8\">" + std::string(kClasses[i % 5]) + "</tt:Type>"
            "</tt:Class></tt:Appearance></tt:Object>";
    }
    return frame + "<tt:ObjectTree/></tt:Frame></tt:VideoAnalytics></tt:MetadataStream>";
}

/** Takes what the agent pushes and lets it go, as a host that is quick about it would. */
class DiscardingHandler: public RefCountable<IDeviceAgent::IHandler>
{
public:
    void handleMetadata(IMetadataPacket* /*metadataPacket*/) override {}
};

/** The agent's log lines are formatted but not written: terminal speed is not measured. */
class QuietLog
{
public:
    QuietLog() { nx::kit::debug::setLineHandler([](const std::string&) {}); }
    ~QuietLog() { nx::kit::debug::setLineHandler(nullptr); }
};

void BM_pushCustomMetadataPacket_tenObjects(benchmark::State& state)
{
    const QuietLog quietLog;
    const auto deviceInfo = makePtr<DeviceInfo>();
    deviceInfo->setVendor("Veltrix");
    deviceInfo->setModel("QVM-F2000");
    deviceInfo->setUrl("http://192.0.2.10/");
    const auto agent = makePtr<DeviceAgent>(deviceInfo.get());
    const auto handler = makePtr<DiscardingHandler>();
    agent->setHandler(handler.get());

    const auto frame = makePtr<CompressedVideoPacket>(1000000);
    agent->pushDataPacket(frame.get());
    const auto metadata = makePtr<CustomMetadataPacket>(1000000, tenObjectFrame());
    for (auto _: state)
    {
        if (!agent->pushDataPacket(metadata.get()).isOk())
            state.SkipWithError("the agent refused the packet");
    }
    state.SetBytesProcessed(state.iterations() * metadata->dataSize());
}
BENCHMARK(BM_pushCustomMetadataPacket_tenObjects);

void BM_tinyxml2Parse_tenObjects(benchmark::State& state)
{
    const std::string text = tenObjectFrame();
    for (auto _: state)
    {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
    }
    state.SetBytesProcessed(state.iterations() * (int64_t) text.size());
}
BENCHMARK(BM_tinyxml2Parse_tenObjects);

} // namespace
