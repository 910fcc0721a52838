// What the host gets when a sub-plugin's code throws: the guards the library hands out instead
// of the bare helper bases turn the exception into the call's failure. Driven through the test
// host exactly as the server drives them.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/engine.h>
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/helpers/plugin.h>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>

#include <support/test_host.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;
using nx::vms_server_plugins::analytics::GuardedDeviceAgent;
using nx::vms_server_plugins::analytics::GuardedEngine;
using nx::vms_server_plugins::analytics::GuardedPlugin;

/** Turns each metadata text into an event, and throws on "throw". */
class ThrowingAgent: public ConsumingDeviceAgent
{
public:
    explicit ThrowingAgent(const IDeviceInfo* info): ConsumingDeviceAgent(info, false) {}

protected:
    std::string manifestString() const override { return "{}"; }

    void doSetNeededMetadataTypes(Result<void>*, const IMetadataTypes*) override {}

    // The text decides the path: "throw" raises before any packet exists, so a failed push cannot
    // leave half an event behind. Another text becomes one event of type "probe." plus the text,
    // stamped with the incoming packet's time.
    bool pushCustomMetadataPacket(const ICustomMetadataPacket* packet) override
    {
        const std::string text(packet->data(), packet->dataSize());
        if (text == "throw")
            throw std::runtime_error("bad packet");
        auto eventPacket = makePtr<EventMetadataPacket>();
        eventPacket->setTimestampUs(packet->timestampUs());
        auto event = makePtr<EventMetadata>();
        event->setTypeId("probe." + text);
        eventPacket->addItem(event.get());
        // releasePtr() gives up this function's reference together with the pointer, so
        // eventPacket does not release the packet again on return.
        pushMetadataPacket(eventPacket.releasePtr());
        return true;
    }
};

class ThrowingEngine: public Engine
{
public:
    ThrowingEngine(): Engine(false) {}

protected:
    // The engine is what hands the agent to the host, so the guard goes on here. With a bare
    // ThrowingAgent the exception of a push would leave the agent unconverted.
    void doObtainDeviceAgent(Result<IDeviceAgent*>* outResult, const IDeviceInfo* info) override
    {
        *outResult = new GuardedDeviceAgent<ThrowingAgent>(info);
    }

    std::string manifestString() const override { return "{}"; }
};

class ThrowingPlugin: public nx::sdk::analytics::Plugin
{
protected:
    Result<IEngine*> doObtainEngine() override { return new GuardedEngine<ThrowingEngine>(); }
    // A std::logic_error, where the agent throws std::runtime_error, so the two tests cover both
    // standard branches of exceptions.
    std::string manifestString() const override { throw std::logic_error("no manifest"); }
};

extern "C" nx::sdk::IPlugin* createThrowingPlugin(int index)
{
    // Index 0 yields the one plugin, any other index null.
    return index == 0 ? new GuardedPlugin<ThrowingPlugin>() : nullptr;
}

} // namespace

TEST(HostCallGuard, AnExceptionOfTheAgentFailsThePushAndPushesNothing)
{
    const auto library = test::Library::linked(&createThrowingPlugin);
    const auto engine = library->createPlugin(0)->createEngine();
    ASSERT_TRUE(engine);
    const auto agent = engine->obtainDeviceAgent(test::DeviceSpec{});
    ASSERT_TRUE(agent);
    // The agent gets this text in pushCustomMetadataPacket() and throws. The guard has to turn
    // that into a false return.
    EXPECT_FALSE(agent->pushMetadata(1, "throw"));
    EXPECT_TRUE(agent->packets().empty());
}

TEST(HostCallGuard, AnExceptionOfThePluginBecomesAnErrorResult)
{
    const auto library = test::Library::linked(&createThrowingPlugin);
    const auto plugin = library->createPlugin(0);
    ASSERT_TRUE(plugin);
    std::string errorText;
    // The failed call gives an empty manifest and puts the reason into errorText, which must hold
    // both the exception's own message and the number -1000.
    EXPECT_EQ(plugin->manifest(&errorText), "");
    EXPECT_NE(errorText.find("no manifest"), std::string::npos);
    EXPECT_NE(errorText.find("-1000"), std::string::npos);
}
