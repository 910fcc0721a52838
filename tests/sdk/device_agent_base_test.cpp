// The behaviour of the platform's base classes that the sub-plugins rely on, driven through the
// test host exactly as the server drives them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/engine.h>
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/helpers/plugin.h>
#include <nx/sdk/helpers/settings_response.h>

#include <support/test_host.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

// Drives a minimal plugin, engine and device agent through the test host and checks what the
// platform's base classes do around the overrides. A test calls makeAgent(), which goes from the
// linked library to a plugin, an engine and then an agent. The engine also leaves the new agent in
// g_lastAgent, so a test can act through the host's wrapper and then read the probe's own fields.
// The probe turns its input into something observable: a stored timestamp, an event type or an
// echoed setting.
class ProbeAgent: public ConsumingDeviceAgent
{
public:
    explicit ProbeAgent(const IDeviceInfo* info): ConsumingDeviceAgent(info, false) {}

    // What settingsReceived saw, to prove the values were stored before it was called.
    std::map<std::string, std::string> seenInSettingsReceived;
    // Starts at a value that the frame test does not send, so a frame that was not dispatched
    // cannot pass for one that was.
    int64_t lastVideoTimestampUs = -1;

protected:
    std::string manifestString() const override { return "{}"; }

    void doSetNeededMetadataTypes(Result<void>*, const IMetadataTypes*) override {}

    bool pushCompressedVideoFrame(const ICompressedVideoPacket* frame) override
    {
        lastVideoTimestampUs = frame->timestampUs();
        return true;
    }

    bool pushCustomMetadataPacket(const ICustomMetadataPacket* packet) override
    {
        // Built from pointer and size, so the packet's data needs no terminating null.
        const std::string text(packet->data(), packet->dataSize());
        auto eventPacket = makePtr<EventMetadataPacket>();
        eventPacket->setTimestampUs(packet->timestampUs());
        auto event = makePtr<EventMetadata>();
        event->setTypeId("probe." + text);
        eventPacket->addItem(event.get());
        // releasePtr() gives up the smart pointer's reference without dropping it. Passing get()
        // instead would keep a second reference alive during the call, and refCountOnArrival would
        // no longer be 1.
        pushMetadataPacket(eventPacket.releasePtr());
        return true;
    }

    Result<const ISettingsResponse*> settingsReceived() override
    {
        seenInSettingsReceived = currentSettings();
        auto response = makePtr<SettingsResponse>();
        // operator[] inserts an empty entry when "value" is absent, so a test that sends other
        // settings would find an extra key in the map.
        response->setValue("echo", seenInSettingsReceived["value"]);
        return response.releasePtr();
    }
};

// Holds no reference of its own: it is usable only while something else keeps the agent alive, and
// the next agent obtained replaces it.
ProbeAgent* g_lastAgent = nullptr;

class ProbeEngine: public Engine
{
public:
    ProbeEngine(): Engine(false) {}

    bool isCompatible(const IDeviceInfo* info) const override
    {
        return std::string(info->vendor()) == "Veltrix";
    }

protected:
    void doObtainDeviceAgent(Result<IDeviceAgent*>* outResult, const IDeviceInfo* info) override
    {
        g_lastAgent = new ProbeAgent(info);
        *outResult = g_lastAgent;
    }

    std::string manifestString() const override { return "{}"; }
};

class ProbePlugin: public nx::sdk::analytics::Plugin
{
protected:
    Result<IEngine*> doObtainEngine() override { return new ProbeEngine(); }
    std::string manifestString() const override { return "{}"; }
};

extern "C" nx::sdk::IPlugin* createProbePlugin(int index)
{
    return index == 0 ? new ProbePlugin() : nullptr;
}

std::shared_ptr<test::HostDeviceAgent> makeAgent()
{
    const auto library = test::Library::linked(&createProbePlugin);
    const auto engine = library->createPlugin(0)->createEngine();
    return engine->obtainDeviceAgent(test::DeviceSpec{});
}

} // namespace

TEST(ConsumingDeviceAgentBase, StoresTheValuesBeforeCallingSettingsReceived)
{
    const auto agent = makeAgent();
    ASSERT_TRUE(agent);
    const auto answer = agent->setSettings({{"value", "7"}});
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(g_lastAgent->seenInSettingsReceived, (test::StringMap{{"value", "7"}}));
    EXPECT_EQ(answer.values, (test::StringMap{{"echo", "7"}}));
}

TEST(ConsumingDeviceAgentBase, PushMetadataPacketHandsTheOneReferenceOver)
{
    const auto agent = makeAgent();
    // The text comes back as an event type: the probe puts "probe." before "a" and copies the
    // timestamp 5000 to its packet.
    ASSERT_TRUE(agent->pushMetadata(5000, "a"));
    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 1u);
    // Only the base's own reference is alive while the handler runs: the producer kept none.
    EXPECT_EQ(packets[0].refCountOnArrival, 1);
    EXPECT_EQ(packets[0].timestampUs, 5000);
    ASSERT_EQ(packets[0].events.size(), 1u);
    EXPECT_EQ(packets[0].events[0].typeId, "probe.a");
}

TEST(ConsumingDeviceAgentBase, DispatchesVideoFrames)
{
    const auto agent = makeAgent();
    EXPECT_TRUE(agent->pushVideoFrame(1234));
    EXPECT_EQ(g_lastAgent->lastVideoTimestampUs, 1234);
}
