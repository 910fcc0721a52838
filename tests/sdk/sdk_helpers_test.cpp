// What a host can observe of the helper classes: how the consuming device agent dispatches the
// packets it is given and hands its metadata over, how the bases keep settings, the texts they
// log and return, and the facts of the small value helpers.

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/engine.h>
#include <nx/sdk/analytics/helpers/engine_info.h>
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/helpers/metadata_types.h>
#include <nx/sdk/analytics/helpers/object_metadata.h>
#include <nx/sdk/analytics/helpers/object_metadata_packet.h>
#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>
#include <nx/sdk/analytics/helpers/plugin.h>
#include <nx/sdk/analytics/i_compressed_video_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/analytics/i_uncompressed_video_frame.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/helpers/device_info.h>
#include <nx/sdk/helpers/error.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/settings_response.h>
#include <nx/sdk/helpers/string.h>
#include <nx/sdk/helpers/string_map.h>
#include <nx/sdk/helpers/to_string.h>
#include <nx/sdk/helpers/uuid_helper.h>

#include <support/log_capture.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

using test::DebugOutputCapture;

/** A failure's code and text; releases the message reference the failure carried. */
struct Failure
{
    // The values of a success: an error with no message leaves message empty and hasMessage false,
    // which sets it apart from a failure whose text happens to be empty.
    ErrorCode code = ErrorCode::noError;
    std::string message;
    bool hasMessage = false;

    // Copies the text before releasing the string, since the release may delete it. Build at most
    // one Failure from an error: a second one would read and release a reference that is already
    // gone. After this call the error's message pointer must not be used either.
    explicit Failure(const Error& error): code(error.errorCode())
    {
        if (const IString* const text = error.errorMessage())
        {
            hasMessage = true;
            message = text->str();
            text->releaseRef();
        }
    }
};

//-------------------------------------------------------------------------------------------------
// Host-side packets: what the server would push.

template<class Interface>
class HostPacket: public RefCountable<Interface>
{
public:
    // The timestamp is what a test chooses per packet; the other answers of the fakes below are
    // fixed. A negative value is accepted here, so that the agent's own check can be tried.
    explicit HostPacket(int64_t timestampUs): m_timestampUs(timestampUs) {}
    virtual int64_t timestampUs() const override { return m_timestampUs; }

private:
    const int64_t m_timestampUs;
};

// Answers to the newest compressed video id, so the agent takes it for a compressed frame. The
// null data with size 0 does no harm, because ProbeAgent notes the kind of a packet and does not
// read its contents.
class CompressedFrame: public HostPacket<ICompressedVideoPacket>
{
public:
    using HostPacket::HostPacket;
    const char* codec() const override { return "h264"; }
    const char* data() const override { return nullptr; }
    int dataSize() const override { return 0; }
    MediaFlags flags() const override { return MediaFlags::keyFrame; }
    int width() const override { return 640; }
    int height() const override { return 480; }

protected:
    const IMediaContext* getContext() const override { return nullptr; }
    IList<IMetadataPacket>* getMetadataList() const override { return nullptr; }
};

/** From a host built before the newest link of the chain: answers only the older id. */
class OlderCompressedFrame: public HostPacket<ICompressedVideoPacket0>
{
public:
    using HostPacket::HostPacket;
    const char* codec() const override { return "h264"; }
    const char* data() const override { return nullptr; }
    int dataSize() const override { return 0; }
    MediaFlags flags() const override { return MediaFlags::none; }
    int width() const override { return 640; }
    int height() const override { return 480; }

protected:
    const IMediaContext* getContext() const override { return nullptr; }
};

class UncompressedFrame: public HostPacket<IUncompressedVideoFrame>
{
public:
    using HostPacket::HostPacket;
    int width() const override { return 2; }
    int height() const override { return 2; }
    PixelFormat pixelFormat() const override { return PixelFormat::rgb; }
    int planeCount() const override { return 1; }
    int dataSize(int) const override { return 0; }
    const char* data(int) const override { return nullptr; }
    // One line of the frame: 2 pixels of 3 rgb bytes each make 6.
    int lineSize(int) const override { return 6; }

protected:
    void getPixelAspectRatio(PixelAspectRatio* outValue) const override { *outValue = {1, 1}; }
    IList<IMetadataPacket>* getMetadataList() const override { return nullptr; }
};

class CustomMetadata: public HostPacket<ICustomMetadataPacket>
{
public:
    using HostPacket::HostPacket;
    const char* codec() const override { return "xml"; }
    const char* data() const override { return "<x/>"; }
    // Length of the text above without its terminating zero.
    int dataSize() const override { return 4; }
    const char* contextData() const override { return nullptr; }
    int contextDataSize() const override { return 0; }
};

/** Answers nothing beyond its base and notes every id it is asked for. */
class IdRecordingPacket: public HostPacket<IDataPacket>
{
public:
    using HostPacket::HostPacket;
    mutable std::vector<std::string> askedIds;

protected:
    // Reads the id as zero-terminated text and notes it before asking the base, so that questions
    // answered with null are in the list too. The answer itself is left to the base, which keeps
    // the packet a plain data packet for the agent.
    IRefCountable* queryInterface(const InterfaceId* id) override
    {
        askedIds.push_back(reinterpret_cast<const char*>(id));
        return HostPacket::queryInterface(id);
    }
};

/** The host's handler of a device agent: keeps what it gets, as a server would. */
class RecordingHandler: public RefCountable<IDeviceAgent::IHandler>
{
public:
    // Each entry owns a reference, so the packets stay alive after the agent has released its own.
    // Clearing the vector gives them up.
    std::vector<Ptr<IMetadataPacket>> packets;
    std::vector<std::string> diagnosticCaptions;
    std::vector<std::string> manifests;

    // The pointer is lent for the duration of the call, so a reference has to be added to keep the
    // packet. Adopting it without adding one would release the agent's reference a second time
    // later on.
    void handleMetadata(IMetadataPacket* metadataPacket) override
    {
        packets.push_back(shareToPtr(metadataPacket));
    }

    // The caption is copied as text; the event itself is not kept after the call.
    void handlePluginDiagnosticEvent(IPluginDiagnosticEvent* event) override
    {
        diagnosticCaptions.push_back(event->caption());
    }

    // Copies the text, so no reference to the manifest string is needed once the call returns.
    void pushManifest(const IString* manifest) override { manifests.push_back(manifest->str()); }
};

//-------------------------------------------------------------------------------------------------
// Plugin-side classes on the helper bases.

class ProbeAgent: public ConsumingDeviceAgent
{
public:
    // An agent steered through its public fields: a test sets the results and the packet count,
    // calls pushDataPacket(), then reads pushed and lastPulled. Output is off, so a line that is
    // logged all the same stands out.
    ProbeAgent(const IDeviceInfo* deviceInfo, const std::string& pluginInstanceId = ""):
        ConsumingDeviceAgent(deviceInfo, /*enableOutput*/ false, pluginInstanceId)
    {
    }

    // With both results true and nothing to pull, a push succeeds; a test changes just the field
    // it is about.
    bool pushResult = true;
    bool pullResult = true;
    int pulledPacketCount = 0;
    bool pullsANullPacket = false;
    // Borrowed pointers that hold no reference. They may be used only while something else keeps
    // the packets alive: the handler after a delivery, or the pull's own reference after a failed
    // pull.
    std::vector<IMetadataPacket*> lastPulled; //< What the last pull added.
    // The kinds in the order in which the push methods were called. It grows over several calls
    // unless a test clears it.
    std::vector<std::string> pushed;
    // A copy taken inside settingsReceived(), which shows whether the new values were stored
    // before that method was called.
    std::map<std::string, std::string> settingsSeenInSettingsReceived;

    using ConsumingDeviceAgent::currentSettings;
    using ConsumingDeviceAgent::logUtils;
    using ConsumingDeviceAgent::pushManifest;
    using ConsumingDeviceAgent::pushMetadataPacket;
    using ConsumingDeviceAgent::settingValue;

protected:
    std::string manifestString() const override { return R"({"capabilities": ""})"; }

    void doSetNeededMetadataTypes(Result<void>*, const IMetadataTypes*) override {}

    bool pushCompressedVideoFrame(const ICompressedVideoPacket*) override
    {
        // Noted before the result is returned, so a refused frame is in the list as well. That
        // lets a test tell "asked and refused" from "not asked at all".
        pushed.push_back("compressed");
        return pushResult;
    }

    bool pushUncompressedVideoFrame(const IUncompressedVideoFrame*) override
    {
        pushed.push_back("uncompressed");
        return pushResult;
    }

    bool pushCustomMetadataPacket(const ICustomMetadataPacket*) override
    {
        pushed.push_back("custom");
        return pushResult;
    }

    // Fills the vector first and reports the result afterwards, so a failing pull still leaves
    // packets in it. With a count of 2 and pullsANullPacket set, the vector gets the timestamps 0
    // and 1 and then a null entry.
    bool pullMetadataPackets(std::vector<IMetadataPacket*>* metadataPackets) override
    {
        // Keeps the packets of an earlier pull out of the list; the handler may have dropped those
        // already.
        lastPulled.clear();
        for (int i = 0; i < pulledPacketCount; ++i)
        {
            // A new packet starts with a count of one, and that reference goes into the vector
            // with the pointer. Nothing is released here: whoever takes the vector's contents
            // takes over the references.
            auto* const packet = new EventMetadataPacket();
            packet->setTimestampUs(i);
            metadataPackets->push_back(packet);
            lastPulled.push_back(packet);
        }
        // The null entry is left out of lastPulled, so a test can call methods on whatever it
        // finds there.
        if (pullsANullPacket)
            metadataPackets->push_back(nullptr);
        return pullResult;
    }

    Result<const ISettingsResponse*> settingsReceived() override
    {
        // Runs within setSettings(), so currentSettings() gives what the base has stored by that
        // moment.
        settingsSeenInSettingsReceived = currentSettings();
        // A null response is a success with nothing to report, as the settings check confirms with
        // isOk() and a null value.
        return nullptr;
    }
};

// Makes the settings and log members of the engine base public, so that
// checkSettingsAreCopiedAndNeverRemoved() can treat it just like ProbeAgent. It offers no device
// agents: doObtainDeviceAgent() leaves the result as it was given.
class ProbeEngine: public Engine
{
public:
    explicit ProbeEngine(const std::string& pluginInstanceId = ""):
        Engine(/*enableOutput*/ false, pluginInstanceId)
    {
    }

    using Engine::currentSettings;
    using Engine::logUtils;
    using Engine::settingValue;

protected:
    std::string manifestString() const override { return "{}"; }
    void doObtainDeviceAgent(Result<IDeviceAgent*>*, const IDeviceInfo*) override {}
};

// The id matters beyond identification: the agent base builds it into its log prefix, so "cam-7"
// gives a prefix ending in "_device_cam-7] ".
Ptr<DeviceInfo> makeDeviceInfo(const std::string& id)
{
    auto deviceInfo = makePtr<DeviceInfo>();
    deviceInfo->setId(id);
    return deviceInfo;
}

class ConsumingDeviceAgentTest: public ::testing::Test
{
protected:
    const DebugOutputCapture output; //< Keeps the creation lines out of the test log.
    const Ptr<DeviceInfo> deviceInfo = makeDeviceInfo("cam-1");
    // The order of these members counts. They are built from top to bottom, so the capture runs
    // before the agent logs its creation, and deviceInfo exists when its pointer is passed. No
    // handler is set yet; tests that need one call setHandler() themselves.
    const Ptr<ProbeAgent> agent = makePtr<ProbeAgent>(deviceInfo.get());
    const Ptr<RecordingHandler> handler = makePtr<RecordingHandler>();
};

// Pushes one packet per row through the same agent and compares which push method ran, the code,
// the message and the packet's reference count. Rows with an empty expectedPushed must be turned
// down before any push method is reached.
TEST_F(ConsumingDeviceAgentTest, DispatchesEachKindByItsNewestId)
{
    agent->setHandler(handler.get());
    // The custom row with timestamp 0 sits right beside the limit: 0 is accepted, while -1 is
    // refused as invalidParams.
    const struct
    {
        const char* name;
        Ptr<IDataPacket> packet;
        bool pushResult;
        std::vector<std::string> expectedPushed;
        ErrorCode expectedCode;
        // Empty means that the wording is not compared. For the negative timestamp and null rows
        // the check of hasMessage still demands that some message came with the error.
        std::string expectedMessage;
    } cases[] = {
        {"compressed", Ptr<IDataPacket>(makePtr<CompressedFrame>(10)), true, {"compressed"},
            ErrorCode::noError, ""},
        {"uncompressed", Ptr<IDataPacket>(makePtr<UncompressedFrame>(10)), true, {"uncompressed"},
            ErrorCode::noError, ""},
        {"custom", Ptr<IDataPacket>(makePtr<CustomMetadata>(0)), true, {"custom"},
            ErrorCode::noError, ""},
        {"compressed refused", Ptr<IDataPacket>(makePtr<CompressedFrame>(10)), false,
            {"compressed"}, ErrorCode::otherError, "pushCompressedVideoFrame() failed."},
        {"uncompressed refused", Ptr<IDataPacket>(makePtr<UncompressedFrame>(10)), false,
            {"uncompressed"}, ErrorCode::otherError, "pushUncompressedVideoFrame() failed."},
        {"custom refused", Ptr<IDataPacket>(makePtr<CustomMetadata>(10)), false, {"custom"},
            ErrorCode::otherError, "pushCustomMetadataPacket() failed."},
        {"older compressed link", Ptr<IDataPacket>(makePtr<OlderCompressedFrame>(10)), true, {},
            ErrorCode::invalidParams, "Unsupported frame supplied; ignored."},
        {"plain data packet", Ptr<IDataPacket>(makePtr<HostPacket<IDataPacket>>(10)), true, {},
            ErrorCode::invalidParams, "Unsupported frame supplied; ignored."},
        {"negative timestamp", Ptr<IDataPacket>(makePtr<CustomMetadata>(-1)), true, {},
            ErrorCode::invalidParams, ""},
        {"null", nullptr, true, {}, ErrorCode::invalidParams, ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // The agent is shared by the rows, so the kinds noted for the previous row have to go
        // first.
        agent->pushed.clear();
        agent->pushResult = c.pushResult;

        // The result is a temporary, so its code and text are taken out within this one statement,
        // and the message reference is released with it.
        const Failure failure(agent->pushDataPacket(c.packet.get()).error());

        EXPECT_EQ(agent->pushed, c.expectedPushed);
        EXPECT_EQ(failure.code, c.expectedCode);
        EXPECT_EQ(failure.hasMessage, c.expectedCode != ErrorCode::noError);
        if (!c.expectedMessage.empty())
        {
            EXPECT_EQ(failure.message, c.expectedMessage);
        }
        // The null row has no packet whose count could be read.
        if (c.packet)
        {
            EXPECT_EQ(c.packet->refCountThreadUnsafe(), 1); //< Every answer to a query was released.
        }
    }
}

// The packet matches no kind, so the search runs to its end and the list holds each question put
// to it. The two video kinds are asked for by the ids ending in 1, which is why a host object that
// knows just the older id counts as unsupported.
TEST_F(ConsumingDeviceAgentTest, AsksForTheKindsInOrder)
{
    agent->setHandler(handler.get());
    const auto packet = makePtr<IdRecordingPacket>(10);
    const Failure failure(agent->pushDataPacket(packet.get()).error());
    EXPECT_EQ(failure.message, "Unsupported frame supplied; ignored.");
    EXPECT_EQ(packet->askedIds, (std::vector<std::string>{
        "nx::sdk::analytics::ICompressedVideoPacket1",
        "nx::sdk::analytics::IUncompressedVideoFrame1",
        "nx::sdk::analytics::ICustomMetadataPacket",
    }));
}

// The handler is left out on purpose. The packet still reaches its push method, so this error does
// not mean that the data went unprocessed; the missing handler is noticed afterwards.
TEST_F(ConsumingDeviceAgentTest, WithoutHandlerThePacketIsPushedThenTheCallFails)
{
    agent->pulledPacketCount = 1;
    const auto packet = makePtr<CustomMetadata>(5);
    const Failure failure(agent->pushDataPacket(packet.get()).error());
    EXPECT_EQ(agent->pushed, std::vector<std::string>{"custom"});
    EXPECT_EQ(failure.code, ErrorCode::internalError);
    EXPECT_EQ(failure.message, "setHandler() was not called.");
}

TEST_F(ConsumingDeviceAgentTest, PulledPacketsGoToTheHandlerWithTheirReference)
{
    agent->setHandler(handler.get());
    // One reference is the fixture's and one the agent's.
    EXPECT_EQ(handler->refCountThreadUnsafe(), 2); //< Kept by the agent.
    agent->pulledPacketCount = 2;
    // Makes the vector hold three entries, two packets and a null, of which the handler must get
    // two.
    agent->pullsANullPacket = true;

    const auto packet = makePtr<CompressedFrame>(5);
    EXPECT_TRUE(agent->pushDataPacket(packet.get()).isOk());

    ASSERT_EQ(handler->packets.size(), 2u); //< The null one skipped.
    // Only the handler's own reference: the agent released its.
    for (const auto& pulled: handler->packets)
        EXPECT_EQ(pulled->refCountThreadUnsafe(), 1);
    // The second packet pulled had timestamp 1, so the order of the pull was kept.
    EXPECT_EQ(handler->packets[1]->timestampUs(), 1);

    // A failed pull fails the call at once: what it pulled is neither delivered nor released.
    agent->pullResult = false;
    // The same frame is pushed again. The pull makes two new packets and lastPulled now points to
    // those, no longer to the delivered ones.
    const Failure failure(agent->pushDataPacket(packet.get()).error());
    EXPECT_EQ(failure.code, ErrorCode::otherError);
    EXPECT_EQ(failure.message, "pullMetadataPackets() failed.");
    // Still the two packets of the first call.
    ASSERT_EQ(handler->packets.size(), 2u) << "what the failed pull gave went over";
    ASSERT_EQ(agent->lastPulled.size(), 2u);
    for (IMetadataPacket* const pulled: agent->lastPulled)
        EXPECT_EQ(pulled->releaseRef(), 0); //< The pull's own reference was still there.
}

// Reports its own destruction through a counter that belongs to the test. The counter has to
// outlive the packet, so tests declare it before anything that could keep the packet alive for
// longer.
class CountedPacket: public EventMetadataPacket
{
public:
    explicit CountedPacket(int* destroyed): m_destroyed(destroyed) {}
    ~CountedPacket() override { ++*m_destroyed; }

private:
    int* const m_destroyed;
};

// The count runs 1 for the new packet, 2 when the handler shares it, and 1 again after the agent's
// release. Clearing the handler's vector then destroys it. A missing release in the agent would
// leave 2 here and destroyed at 0.
TEST_F(ConsumingDeviceAgentTest, PushMetadataPacketTakesOverOneReference)
{
    int destroyed = 0;
    agent->setHandler(handler.get());
    agent->pushMetadataPacket(new CountedPacket(&destroyed));
    ASSERT_EQ(handler->packets.size(), 1u);
    EXPECT_EQ(handler->packets[0]->refCountThreadUnsafe(), 1);
    handler->packets.clear();
    EXPECT_EQ(destroyed, 1);
}

TEST(ConsumingDeviceAgent, PushMetadataPacketWithoutHandlerReleasesAndLogs)
{
    const DebugOutputCapture output;
    const auto deviceInfo = makeDeviceInfo("cam-2");
    const auto agent = makePtr<ProbeAgent>(deviceInfo.get());
    int destroyed = 0;
    // Ownership passes even though the packet cannot be delivered: it is destroyed within the
    // call, so the caller must neither use nor release it afterwards.
    agent->pushMetadataPacket(new CountedPacket(&destroyed));
    EXPECT_EQ(destroyed, 1);
    // Logged although the agent's output is off.
    EXPECT_FALSE(agent->logUtils.enableOutput);
    // Searched for rather than compared as a whole, since the capture also holds the line logged
    // when the agent was created.
    EXPECT_NE(output.text().find(agent->logUtils.printPrefix + "processMetadataPacket(): "
        "INTERNAL ERROR: setHandler() was not called; ignoring the packet\n"),
        std::string::npos) << output.text();
}

TEST_F(ConsumingDeviceAgentTest, PushManifestReachesTheHandler)
{
    agent->setHandler(handler.get());
    agent->pushManifest(R"({"x": 1})");
    EXPECT_EQ(handler->manifests, std::vector<std::string>{R"({"x": 1})"});
}

TEST_F(ConsumingDeviceAgentTest, ManifestIsANewStringForTheCaller)
{
    const Result<const IString*> manifest = agent->manifest();
    ASSERT_TRUE(manifest.isOk());
    EXPECT_STREQ(manifest.value()->str(), R"({"capabilities": ""})");
    // The caller had the sole reference, so releasing it deletes the string. The text has to be
    // read before this point.
    EXPECT_EQ(manifest.value()->releaseRef(), 0);
}

//-------------------------------------------------------------------------------------------------
// Settings: copied in, entries added or replaced, never removed; the same for both bases.

template<class Base>
void checkSettingsAreCopiedAndNeverRemoved(Base& base, const std::string& nullMapMessage)
{
    {
        // This map lives in a block of its own, so it is gone before the settings are read back.
        // Had the base kept pointers into it, the later comparison would fail or read freed
        // memory.
        const auto first = makePtr<StringMap>(StringMap::Map{{"a", "1"}, {"b", "2"}});
        const Result<const ISettingsResponse*> result = base.setSettings(first.get());
        EXPECT_TRUE(result.isOk());
        EXPECT_EQ(result.value(), nullptr);
        EXPECT_EQ(first->refCountThreadUnsafe(), 1); //< Not kept.
        // Changed after the call: the base must still say "1" for this key.
        first->setItem("a", "changed by the host afterwards");
    }
    const auto second = makePtr<StringMap>(StringMap::Map{{"b", "3"}, {"c", ""}});
    EXPECT_TRUE(base.setSettings(second.get()).isOk());

    // Traced through both calls: a is missing from the second map and keeps 1, b goes from 2 to 3,
    // and c is added with an empty value.
    const std::map<std::string, std::string> expected{{"a", "1"}, {"b", "3"}, {"c", ""}};
    EXPECT_EQ(base.currentSettings(), expected);

    const Failure failure(base.setSettings(nullptr).error());
    EXPECT_EQ(failure.code, ErrorCode::invalidParams);
    // The two bases word this error differently, which is why the text is a parameter.
    EXPECT_EQ(failure.message, nullMapMessage);
    // A refused call leaves the stored settings as they were.
    EXPECT_EQ(base.currentSettings(), expected);

    EXPECT_EQ(base.settingValue("b"), "3");
    // Started here and not earlier, so that the whole text can be compared with the one line
    // expected from the lookup below.
    const DebugOutputCapture output;
    // The returned text alone does not tell a missing setting from one stored empty, such as c.
    // The logged line is what names the missing one.
    EXPECT_EQ(base.settingValue("missing"), "");
    EXPECT_EQ(output.text(), base.logUtils.printPrefix
        + "ERROR: Requested setting \"missing\" is missing; implying empty string.\n");
}

TEST_F(ConsumingDeviceAgentTest, SettingsAreCopiedAndNeverRemoved)
{
    checkSettingsAreCopiedAndNeverRemoved(*agent, "Settings are invalid");
    // The 3 comes from the second map, so this is not a leftover of the first call.
    EXPECT_EQ(agent->settingsSeenInSettingsReceived.at("b"), "3"); //< Stored before the call.
}

// Runs the same check as for the agent; apart from the object, just the message for a null map
// differs.
TEST(Engine, SettingsAreCopiedAndNeverRemoved)
{
    const DebugOutputCapture output;
    const auto engine = makePtr<ProbeEngine>();
    checkSettingsAreCopiedAndNeverRemoved(*engine, "Unable to convert the input string map");
}

//-------------------------------------------------------------------------------------------------
// Log prefixes and lines of the bases.

TEST(HelperBases, PrintPrefixes)
{
    const DebugOutputCapture output;
    // Taken from the library context instead of being spelled out, so the expected prefixes follow
    // whatever name the test library has.
    const std::string lib = libContext().name();
    const auto deviceInfo = makeDeviceInfo("cam-7");

    const auto engine = makePtr<ProbeEngine>();
    // The second argument or the lone "lpr" is the plugin instance id, which is placed between the
    // library name and the kind. For a library called "x" the engine prefix becomes
    // "[x_lpr_engine] ".
    const auto instanceEngine = makePtr<ProbeEngine>("lpr");
    const auto agent = makePtr<ProbeAgent>(deviceInfo.get());
    const auto instanceAgent = makePtr<ProbeAgent>(deviceInfo.get(), "lpr");

    EXPECT_EQ(engine->logUtils.printPrefix, "[" + lib + "_engine] ");
    EXPECT_EQ(instanceEngine->logUtils.printPrefix, "[" + lib + "_lpr_engine] ");
    EXPECT_EQ(agent->logUtils.printPrefix, "[" + lib + "_device_cam-7] ");
    EXPECT_EQ(instanceAgent->logUtils.printPrefix, "[" + lib + "_lpr_device_cam-7] ");

    // An engine learns its id only through setEngineInfo(), so its prefix changes during its life:
    // lines logged before that call, the creation line among them, lack the id.
    const auto engineInfo = makePtr<EngineInfo>();
    engineInfo->setId("engine-9");
    instanceEngine->setEngineInfo(engineInfo.get());
    EXPECT_EQ(instanceEngine->logUtils.printPrefix, "[" + lib + "_lpr_engine_engine-9] ");

    // The line holds the object's address in the form toString() gives a pointer. The closing
    // newline belongs to the searched text, so nothing may follow on that line. The engine's line
    // names the library at its end, the agent's does not.
    EXPECT_NE(output.text().find("[" + lib + "_engine] Created IEngine @"
        + nx::kit::utils::toString(engine.get()) + " of " + lib + "\n"), std::string::npos);
    EXPECT_NE(output.text().find("[" + lib + "_device_cam-7] Created "
        + nx::kit::utils::toString(agent.get()) + "\n"), std::string::npos);
}

// Refuses to make an engine. The error passes through createEngine(), which must log its text and
// still hand code and message to the caller.
class FailingPlugin: public nx::sdk::analytics::Plugin
{
protected:
    std::string manifestString() const override { return R"({"id": "p"})"; }
    Result<IEngine*> doObtainEngine() override
    {
        return error(ErrorCode::otherError, "no engine today");
    }
};

// Overrides nothing, so it shows what the base does on its own. The utility provider test uses it
// too, as the plainest plugin that can be created.
class DefaultPlugin: public nx::sdk::analytics::Plugin
{
};

TEST(Plugin, LogsCreationAndEngineFailures)
{
    const DebugOutputCapture output;
    const std::string lib = libContext().name();
    {
        // The block ends the plugin's life, so that the line about its destruction can be looked
        // for after it.
        const auto plugin = makePtr<FailingPlugin>();
        // The address is turned into text while the plugin exists, to match the creation line.
        const std::string self = nx::kit::utils::toString(plugin.get());
        EXPECT_NE(output.text().find("[plugin] Created " + lib + "[" + self + "]\n"),
            std::string::npos) << output.text();

        const Failure failure(plugin->createEngine().error());
        EXPECT_EQ(failure.code, ErrorCode::otherError);
        EXPECT_EQ(failure.message, "no engine today");
        EXPECT_NE(output.text().find("[plugin] ERROR: " + lib + ": no engine today\n"),
            std::string::npos) << output.text();

        const Result<const IString*> manifest = plugin->manifest();
        EXPECT_STREQ(manifest.value()->str(), R"({"id": "p"})");
        // Each call of manifest() hands over a reference that the caller has to release.
        manifest.value()->releaseRef();
    }
    EXPECT_NE(output.text().find("[plugin] Destroyed " + lib + "["), std::string::npos);
}

TEST(Plugin, DeprecatedConstructorTakesTheManifestAndMakesEnginesWithTheFunction)
{
    const DebugOutputCapture output;
    // Notes which plugin the function was called with. The lambda refers to this vector, so it is
    // declared before the plugin that keeps the function and is destroyed after it.
    std::vector<const nx::sdk::analytics::Plugin*> askedBy;
    const nx::sdk::analytics::Plugin::CreateEngine createEngine =
        [&askedBy](nx::sdk::analytics::Plugin* plugin) -> IEngine*
        {
            askedBy.push_back(plugin);
            // The new engine's one reference travels through the result to the caller of
            // createEngine(), who releases it below and gets 0.
            return new ProbeEngine();
        };
    const auto plugin = makePtr<nx::sdk::analytics::Plugin>(R"({"id": "old"})", createEngine);

    const Result<const IString*> manifest = plugin->manifest();
    ASSERT_TRUE(manifest.isOk());
    EXPECT_STREQ(manifest.value()->str(), R"({"id": "old"})");
    manifest.value()->releaseRef();

    const Result<IEngine*> engine = plugin->createEngine();
    ASSERT_TRUE(engine.isOk());
    ASSERT_NE(engine.value(), nullptr);
    EXPECT_EQ(engine.value()->releaseRef(), 0);
    // One entry means that the function ran once, and the entry shows that it was passed the
    // plugin being asked.
    EXPECT_EQ(askedBy, std::vector<const nx::sdk::analytics::Plugin*>{plugin.get()});
}

TEST(Plugin, DefaultEngineIsAnInternalError)
{
    const DebugOutputCapture output;
    const auto plugin = makePtr<DefaultPlugin>();
    const Result<IEngine*> result = plugin->createEngine();
    // Takes over the message's reference, so after this line only the value of result is read.
    const Failure failure(result.error());
    EXPECT_EQ(failure.code, ErrorCode::internalError);
    EXPECT_EQ(result.value(), nullptr);
    EXPECT_NE(output.text().find(">>> ASSERTION FAILED: "), std::string::npos);
}

// A host-side provider that notes what reaches it: the number of interface queries and the
// arguments of an HTTP request. Nothing is sent; the request is put down as text and its callback
// is not called.
class CountingUtilityProvider: public RefCountable<IUtilityProvider>
{
public:
    mutable int queries = 0;
    // Mutable because doSendHttpRequest() is const and yet has to note the call.
    mutable std::vector<std::string> requests; //< Domain, URL, method, MIME type and body.
    // Kept for comparing addresses and without a reference of its own, so it must not be called
    // through once the callback's owner has let go.
    mutable IHttpRequestCompletionHandler* lastCallback = nullptr;
    int64_t vmsSystemTimeSinceEpochMs() const override { return 0; }
    const char* serverId() const override { return "server"; }
    IString* cloudSystemId() const override { return nullptr; }
    IString* cloudAuthKey() const override { return nullptr; }

protected:
    // Makes a new string per call, whose one reference goes to the caller.
    const IString* getHomeDir() const override { return new String("/home/vms"); }
    const IString* getServerSdkVersion() const override { return new String("5.1.0"); }
    void doSendHttpRequest(HttpDomainName domain, const char* url, const char* httpMethod,
        const char* mimeType, const char* requestBody,
        IHttpRequestCompletionHandler* callback) const override
    {
        // Joining the texts in a fixed order lets one comparison catch swapped or altered
        // arguments. The pointers are appended to a std::string, so none of them may be null.
        requests.push_back(std::string(domain == HttpDomainName::vms ? "vms" : "cloud") + " "
            + url + " " + httpMethod + " " + mimeType + " " + requestBody);
        lastCallback = callback;
    }

    IRefCountable* queryInterface(const InterfaceId* id) override
    {
        // Counted before the base answers, so queries that end in null count as well.
        ++queries;
        return RefCountable::queryInterface(id);
    }
};

TEST(Plugin, KeepsTheUtilityProviderAsGiven)
{
    const DebugOutputCapture output;
    const auto plugin = makePtr<DefaultPlugin>();
    // Until a provider is set the plugin gives an empty Ptr, which callers have to expect.
    EXPECT_FALSE(plugin->utilityProvider());

    const auto provider = makePtr<CountingUtilityProvider>();
    plugin->setUtilityProvider(provider.get());
    // One reference is held by the test and one by the plugin.
    EXPECT_EQ(provider->refCountThreadUnsafe(), 2);
    EXPECT_EQ(provider->queries, 0); //< Kept as given: the caller queries before newer calls.
    // The very same object comes back, not a wrapper around it.
    EXPECT_EQ(plugin->utilityProvider(), provider);
    EXPECT_EQ(plugin->utilityProvider()->homeDir(), "/home/vms");
    EXPECT_EQ(plugin->utilityProvider()->serverSdkVersion(), "5.1.0");
}

// Gives the request a callback object whose address can be compared. The provider above stores the
// pointer without calling it, so execute() has nothing to do.
class NoCompletion: public RefCountable<IUtilityProvider::IHttpRequestCompletionHandler>
{
public:
    void execute(Result<IString*> /*response*/) override {}
};

TEST(UtilityProvider, SendHttpRequestPassesTheTextsAsGiven)
{
    const auto provider = makePtr<CountingUtilityProvider>();
    const auto callback = makePtr<NoCompletion>();
    // Goes through the const interface, so the call takes the public sendHttpRequest() down to the
    // protected doSendHttpRequest() override.
    const IUtilityProvider* const asPluginSees = provider.get();
    asPluginSees->sendHttpRequest(IUtilityProvider::HttpDomainName::vms, "/rest/v2/system",
        "POST", "application/json", "{}", callback);
    EXPECT_EQ(provider->requests,
        std::vector<std::string>{"vms /rest/v2/system POST application/json {}"});
    EXPECT_EQ(provider->lastCallback, callback.get());
}

TEST(Engine, ExecuteActionNeedsAnAction)
{
    const DebugOutputCapture output;
    const auto engine = makePtr<ProbeEngine>();
    // Called through the interface, as a host would. A null action has to come back as an error
    // instead of being passed on to the engine.
    IEngine* const asHostSees = engine.get();
    const Failure failure(asHostSees->executeAction(nullptr).error());
    EXPECT_EQ(failure.code, ErrorCode::invalidParams);
    EXPECT_EQ(failure.message, "Action is null");
}

//-------------------------------------------------------------------------------------------------
// Small helpers.

TEST(StringHelpers, StringAndStringMap)
{
    // A null text becomes an empty string, here and in setString() below, so str() can be read
    // without a null check.
    EXPECT_STREQ(makePtr<String>(static_cast<const char*>(nullptr))->str(), "");
    EXPECT_STREQ(makePtr<String>()->str(), "");
    const auto text = makePtr<String>(std::string("abc"));
    EXPECT_EQ(text->size(), 3);
    text->setString(static_cast<const char*>(nullptr));
    EXPECT_TRUE(text->empty());

    const auto map = makePtr<StringMap>();
    map->setItem("b", "2");
    map->setItem("a", "1");
    map->setItem("b", "3"); //< Replaces.
    // Three calls leave two entries: a with 1 at index 0 and b with 3 at index 1. The index
    // follows the keys, not the order of insertion.
    ASSERT_EQ(map->count(), 2);
    EXPECT_STREQ(map->key(0), "a"); //< Key order.
    EXPECT_STREQ(map->value(1), "3");
    // Index 2 is one past the last entry. An index out of range on either side, an unknown key and
    // a null key give null, so a caller has to check before using the text.
    EXPECT_EQ(map->key(2), nullptr);
    EXPECT_EQ(map->value(-1), nullptr);
    EXPECT_STREQ(map->value("a"), "1");
    EXPECT_EQ(map->value("absent"), nullptr);
    EXPECT_EQ(map->value(static_cast<const char*>(nullptr)), nullptr);
}

TEST(StringHelpers, SettingsResponse)
{
    const auto response = makePtr<SettingsResponse>();
    // Parts that were not set are null rather than empty objects.
    EXPECT_FALSE(response->values());
    EXPECT_FALSE(response->errors());
    EXPECT_FALSE(response->model());

    response->setValue("k", "v");
    response->setError("e", "bad");
    response->setModel(std::string("first"));
    response->setModel(std::string("second")); //< Kept: a model is set already.
    {
        // The block ends the life of this extra reference before the values are replaced further
        // down.
        const auto values = response->values();
        ASSERT_TRUE(values);
        EXPECT_EQ(values->refCountThreadUnsafe(), 2); //< The getter handed over a reference.
        EXPECT_STREQ(values->value("k"), "v");
    }
    EXPECT_STREQ(response->errors()->value("e"), "bad");
    EXPECT_STREQ(response->model()->str(), "first");

    // Passing a string object replaces a model that is set, whereas the text overload above kept
    // "first".
    response->setModel(makePtr<String>("replaced"));
    EXPECT_STREQ(response->model()->str(), "replaced");
    // Null takes the values away again, which brings the getter back to what it gave at the start.
    response->setValues(nullptr);
    EXPECT_FALSE(response->values());
}

TEST(UuidHelper, TextFormats)
{
    // The sixteen bytes all differ, so a swapped or reversed order would show in every one of the
    // formats.
    const Uuid uuid = UuidHelper::fromRawData(
        "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10");
    const struct
    {
        UuidHelper::FormatOptions options;
        const char* expected;
    } cases[] = {
        {UuidHelper::FormatOptions::all, "{01234567-89AB-CDEF-FEDC-BA9876543210}"},
        {UuidHelper::FormatOptions::none, "0123456789abcdeffedcba9876543210"},
        {UuidHelper::FormatOptions::uppercase, "0123456789ABCDEFFEDCBA9876543210"},
        {UuidHelper::FormatOptions::hyphens, "01234567-89ab-cdef-fedc-ba9876543210"},
        {UuidHelper::FormatOptions::braces, "{0123456789abcdeffedcba9876543210}"},
        // The options have no operator of their own: combined, they are an int.
        {static_cast<UuidHelper::FormatOptions>(UuidHelper::hyphens | UuidHelper::braces),
            "{01234567-89ab-cdef-fedc-ba9876543210}"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(UuidHelper::toStdString(uuid, c.options), c.expected);
    }
    // Streaming gives the fullest form, with braces, hyphens and uppercase, the same as
    // FormatOptions::all.
    std::ostringstream stream;
    stream << uuid;
    EXPECT_EQ(stream.str(), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
}

TEST(UuidHelper, FromRawDataTakesAnyByteSizedPointer)
{
    const char* const text = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10";
    const Uuid fromChars = UuidHelper::fromRawData(text);
    // The text is checked for this one alone. The others are compared with it, so a difference can
    // come only from the pointer type they were given through.
    EXPECT_EQ(UuidHelper::toStdString(fromChars), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    EXPECT_EQ(UuidHelper::fromRawData(reinterpret_cast<const uint8_t*>(text)), fromChars);
    // As signed char the bytes above 0x7F, such as 0x89, are negative. Equality shows that they
    // are not altered by their sign on the way.
    EXPECT_EQ(UuidHelper::fromRawData(reinterpret_cast<const signed char*>(text)), fromChars);
    EXPECT_EQ(UuidHelper::fromRawData(reinterpret_cast<const std::byte*>(text)), fromChars);
    EXPECT_EQ(UuidHelper::fromRawData(fromChars.data()), fromChars);
}

TEST(UuidHelper, FromStdStringRules)
{
    const Uuid expected = UuidHelper::fromRawData(
        "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10");
    // Braces, hyphens, blanks, tabs, line feeds and the letter r are skipped wherever these rows
    // have them, a carriage return is not. What remains must be exactly 32 hexadecimal digits: 31
    // or 33 are refused, and so is an even but short count of 30.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"{01234567-89AB-CDEF-FEDC-BA9876543210}", true},
        {"0123456789abcdeffedcba9876543210", true},
        {" {01234567-89ab-cdef-fedc-ba9876543210}\n", true},
        {"01234567\t89ab r cdef-fedc-ba9876543210", true}, //< "r" is skipped too.
        {"0123456789abcdeffedcba987654321", false}, //< 31 characters.
        {"0123456789abcdeffedcba987654321x", false},
        {"0123456789abcdeffedcba98765432100", false}, //< 33 digits.
        {"0123456789abcdeffedcba9876543210\r", false},
        {"{01234567-89AB-CDEF-FEDC-BA98765432}", false}, //< 15 pairs.
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        // A refused text gives a null uuid and no other sign of failure, so a caller has to test
        // for null.
        EXPECT_EQ(UuidHelper::fromStdString(c.text), c.valid ? expected : Uuid());
    }
    EXPECT_TRUE(UuidHelper::fromStdString("").isNull());
}

// Checks the version and variant bits. Byte 6 must have 4 as its upper half, as in 0x4A & 0xF0 ==
// 0x40, and byte 8 must lie from 0x80 to 0xBF. Purely random bytes would pass the first test once
// in 16 and the second once in 4, so a single uuid could match by luck; hence the 20 rounds.
TEST(UuidHelper, RandomUuidIsVersion4)
{
    for (int i = 0; i < 20; ++i)
    {
        const Uuid uuid = UuidHelper::randomUuid();
        EXPECT_EQ(uuid[6] & 0xF0, 0x40);
        EXPECT_EQ(uuid[8] & 0xC0, 0x80);
        EXPECT_FALSE(uuid.isNull());
    }
}

// Pins the values a host reads when a plugin leaves a field unset. A changed default would reach
// the host unnoticed, since no setter is involved.
TEST(MetadataHelpers, Defaults)
{
    const auto event = makePtr<EventMetadata>();
    EXPECT_EQ(event->confidence(), 1.0f);
    EXPECT_FALSE(event->isActive());
    EXPECT_TRUE(event->trackId().isNull());
    EXPECT_STREQ(event->key(), "");
    EXPECT_STREQ(event->typeId(), "");
    EXPECT_EQ(event->attributeCount(), 0);
    // An index with no attribute behind it gives null, here and for the best shot below.
    EXPECT_FALSE(event->attribute(0));

    const auto eventPacket = makePtr<EventMetadataPacket>();
    EXPECT_EQ(eventPacket->flags(), IDataPacket::Flags::none);
    // Unset times are -1 and not 0, because 0 is a valid timestamp.
    EXPECT_EQ(eventPacket->timestampUs(), -1);
    EXPECT_EQ(eventPacket->durationUs(), -1);
    EXPECT_EQ(eventPacket->count(), 0);
    EXPECT_FALSE(eventPacket->at(0));

    const auto object = makePtr<ObjectMetadata>();
    EXPECT_EQ(object->confidence(), 1.0f);
    const Rect box = object->boundingBox();
    EXPECT_EQ(box.x, -1);
    EXPECT_EQ(box.y, -1);
    EXPECT_EQ(box.width, -1);
    EXPECT_EQ(box.height, -1);
    // With -1 in all four fields an unset box cannot pass for a real one at the origin.
    EXPECT_FALSE(box.isValid());

    const auto objectPacket = makePtr<ObjectMetadataPacket>();
    EXPECT_EQ(objectPacket->timestampUs(), -1);
    EXPECT_EQ(objectPacket->durationUs(), -1);

    const auto bestShot = makePtr<ObjectTrackBestShotPacket>();
    EXPECT_TRUE(bestShot->trackId().isNull());
    EXPECT_EQ(bestShot->timestampUs(), -1);
    EXPECT_EQ(bestShot->boundingBox().width, -1);
    EXPECT_STREQ(bestShot->imageUrl(), "");
    EXPECT_STREQ(bestShot->imageDataFormat(), "");
    EXPECT_EQ(bestShot->imageDataSize(), 0);
    EXPECT_FALSE(bestShot->attribute(0));

    bestShot->setImage("image/jpeg", {'\xFF', '\xD8'});
    EXPECT_STREQ(bestShot->imageDataFormat(), "image/jpeg");
    ASSERT_EQ(bestShot->imageDataSize(), 2);
    // Compared as bytes with an explicit length, as image data is not zero-terminated text.
    EXPECT_EQ(std::memcmp(bestShot->imageData(), "\xFF\xD8", 2), 0);

    const auto types = makePtr<MetadataTypes>();
    EXPECT_TRUE(types->isEmpty());
    types->addObjectTypeId("person");
    EXPECT_FALSE(types->isEmpty());
    EXPECT_STREQ(types->objectTypeIds()->at(0), "person");
}

// Follows the count of one item through adding, reading, clearing and the end of the packet. The
// test holds one reference throughout, so a count of 1 means that the packet holds none.
TEST(MetadataHelpers, PacketItemsAreCounted)
{
    const auto item = makePtr<EventMetadata>();
    {
        const auto packet = makePtr<EventMetadataPacket>();
        packet->addItem(item.get());
        EXPECT_EQ(item->refCountThreadUnsafe(), 2); //< The packet keeps one.
        {
            const auto got = packet->at(0);
            // Comparing bare addresses shows that at() gives the object that was added and not a
            // copy of it.
            EXPECT_EQ(static_cast<const void*>(got.get()), item.get());
            EXPECT_EQ(item->refCountThreadUnsafe(), 3); //< The getter handed one over.
        }
        EXPECT_EQ(item->refCountThreadUnsafe(), 2);

        // Started just before the null item, so the assertion text found below can come only from
        // that call.
        const DebugOutputCapture output;
        packet->addItem(nullptr);
        EXPECT_EQ(packet->count(), 1); //< Ignored after the assertion.
        EXPECT_NE(output.text().find(">>> ASSERTION FAILED: "), std::string::npos);

        packet->clear();
        EXPECT_EQ(item->refCountThreadUnsafe(), 1);
        // Added once more, so that the packet's destruction has a reference to release; after
        // clear() alone there would be nothing left to test.
        packet->addItem(item.get());
    }
    EXPECT_EQ(item->refCountThreadUnsafe(), 1); //< Released with the packet.
}

TEST(MetadataHelpers, AttributesAreCopies)
{
    const auto original = makePtr<Attribute>(IAttribute::Type::number, "speed", "12", 0.5f);
    // Given a Ptr to an attribute, the constructor copies its fields. The conversion to the const
    // interface shows that it can copy from any implementation, not just from this class.
    const auto copy = makePtr<Attribute>(Ptr<const IAttribute>(original));
    // Changed after copying: the copy must still say "12", which proves that it has its own text.
    original->setValue("13");
    EXPECT_EQ(copy->type(), IAttribute::Type::number);
    EXPECT_STREQ(copy->name(), "speed");
    EXPECT_STREQ(copy->value(), "12");
    EXPECT_EQ(copy->confidence(), 0.5f);
    EXPECT_EQ(original->refCountThreadUnsafe(), 1); //< No reference kept to the original.

    const auto untyped = makePtr<Attribute>("color", "red");
    EXPECT_EQ(untyped->type(), IAttribute::Type::undefined);
    EXPECT_EQ(untyped->confidence(), 1.0f);

    const auto object = makePtr<ObjectMetadata>();
    object->addAttributes({original, untyped});
    ASSERT_EQ(object->attributeCount(), 2);
    EXPECT_STREQ(object->attribute(1)->value(), "red");
    // Adding to an object shares the attribute, in contrast to the copy above: one reference is
    // the test's and one the object's. Changing the attribute later would therefore show in the
    // object too.
    EXPECT_EQ(untyped->refCountThreadUnsafe(), 2);
}

TEST(ErrorHelper, CarriesAMessageForTheReceiver)
{
    const Result<void> result = error(ErrorCode::ioError, "read failed");
    EXPECT_FALSE(result.isOk());
    ASSERT_NE(result.error().errorMessage(), nullptr);
    // Reading the message adds no reference: after two calls of errorMessage() the count is still
    // 1, the one meant for the receiver.
    EXPECT_EQ(result.error().errorMessage()->refCountThreadUnsafe(), 1);
    // Comes last because it releases that reference; afterwards the message in result must not be
    // touched.
    const Failure failure(result.error());
    EXPECT_EQ(failure.code, ErrorCode::ioError);
    EXPECT_EQ(failure.message, "read failed");
}

TEST(ErrorHelper, ErrorCodeNames)
{
    // Codes without a name share one fallback text, so ioError and noData cannot be told apart by
    // it. A value cast from a plain number gets the same text instead of failing.
    const struct
    {
        ErrorCode code;
        const char* name;
    } cases[] = {
        {ErrorCode::noError, "noError"},
        {ErrorCode::unauthorized, "unauthorized"},
        {ErrorCode::notImplemented, "notImplemented"},
        {ErrorCode::networkError, "networkError"},
        {ErrorCode::otherError, "otherError"},
        {ErrorCode::internalError, "internalError"},
        {ErrorCode::invalidParams, "invalidParams"},
        // Codes the diagnostics do not name.
        {ErrorCode::ioError, "<unsupported Error>"},
        {ErrorCode::noData, "<unsupported Error>"},
        {static_cast<ErrorCode>(-7), "<unsupported Error>"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toString(c.code), c.name);
        std::ostringstream stream;
        // Streaming has to give the same name as toString(), so that both ways of logging a code
        // agree.
        stream << c.code;
        EXPECT_EQ(stream.str(), c.name);
    }
}

TEST(ResultValues, OkOnlyWithoutCodeAndMessage)
{
    EXPECT_TRUE(Result<int>().isOk());
    EXPECT_EQ(Result<int>().value(), 0);
    EXPECT_TRUE(Result<int>(7).isOk());
    // A code alone makes a failure; the message may be null, so a receiver has to check it before
    // reading.
    Result<int> failed = Error(ErrorCode::noData, nullptr);
    EXPECT_FALSE(failed.isOk());
    // Assigning a value clears the error, and the same object counts as a success again.
    failed = 3;
    EXPECT_TRUE(failed.isOk());
    EXPECT_EQ(failed.value(), 3);
    // A message without an error code is still not ok.
    const auto message = makePtr<String>("x");
    // The Ptr stays the owner of the string here, so the error is only asked for its state and no
    // reference is taken from it.
    EXPECT_FALSE(Error(ErrorCode::noError, message.get()).isOk());
}

} // namespace
