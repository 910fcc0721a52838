// How objects answer interface ids, how references are counted, and what the library context
// and the exported C functions do: what a host relies on before it calls any other method.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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
#include <nx/sdk/analytics/i_media_context.h>
#include <nx/sdk/analytics/i_object_track_info.h>
#include <nx/sdk/analytics/i_timestamped_object_metadata.h>
#include <nx/sdk/analytics/i_uncompressed_video_frame.h>
#include <nx/sdk/helpers/action_response.h>
#include <nx/sdk/helpers/active_setting_changed_response.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/helpers/device_info.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/plugin_diagnostic_event.h>
#include <nx/sdk/helpers/settings_response.h>
#include <nx/sdk/helpers/string.h>
#include <nx/sdk/helpers/string_list.h>
#include <nx/sdk/helpers/string_map.h>
#include <nx/sdk/i_active_setting_changed_action.h>
#include <nx/sdk/i_list.h>
#include <nx/sdk/i_utility_provider.h>

#include <support/log_capture.h>
#include <support/sdk_stand_in.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

/** Calls the protected slot 2 the way a host built on any SDK does: with a bare string. */
IRefCountable* queryById(IRefCountable* object, const std::string& id)
{
    // The struct is never instantiated. Its using-declaration republishes the protected member,
    // which makes the name legal to take the address of outside the class hierarchy. The member
    // still belongs to IRefCountable, so the resulting pointer can be applied to any such object
    // without casting the object itself.
    struct Access: IRefCountable
    {
        using IRefCountable::queryInterface;
    };
    using Query = IRefCountable* (IRefCountable::*)(const IRefCountable::InterfaceId*);
    // Several functions share the name queryInterface, including the template used further down.
    // The cast to Query selects the non-const one that takes a raw id; without an explicit target
    // type, the overloaded name could not be resolved here.
    const Query query = static_cast<Query>(&Access::queryInterface);
    // The call through the member pointer still dispatches to the object's own override. The id is
    // only the characters of the string, so it has to stay alive for the duration of the call, and
    // a temporary in the caller does. A non-null result carries a reference that the caller must
    // release.
    return (object->*query)(reinterpret_cast<const IRefCountable::InterfaceId*>(id.c_str()));
}

// Overrides just enough for makePtr to instantiate the class, so that the helper base's answers to
// ids can be tested. The null engine result is irrelevant to that, because no test here asks the
// plugin for an engine.
class MinimalPlugin: public nx::sdk::analytics::Plugin
{
protected:
    std::string manifestString() const override { return "{}"; }
    Result<IEngine*> doObtainEngine() override { return nullptr; }
};

// Exists to be created and queried for ids, like MinimalPlugin. The body of doObtainDeviceAgent is
// empty and leaves its result argument untouched, which is enough as long as no test obtains an
// agent through this engine.
class MinimalEngine: public Engine
{
public:
    MinimalEngine(): Engine(/*enableOutput*/ false) {}

protected:
    std::string manifestString() const override { return "{}"; }
    void doObtainDeviceAgent(Result<IDeviceAgent*>*, const IDeviceInfo*) override {}
};

// Unlike the other two minimal classes, this one can't be default-constructed: the base
// constructor takes a device info. answerCases() therefore prepares one and passes it in from its
// factory.
class MinimalDeviceAgent: public ConsumingDeviceAgent
{
public:
    explicit MinimalDeviceAgent(const IDeviceInfo* deviceInfo):
        ConsumingDeviceAgent(deviceInfo, /*enableOutput*/ false)
    {
    }

protected:
    std::string manifestString() const override { return "{}"; }
    void doSetNeededMetadataTypes(Result<void>*, const IMetadataTypes*) override {}
};

using test::DebugOutputCapture;

//-------------------------------------------------------------------------------------------------
// Ids.

std::string idText(const IRefCountable::InterfaceId* id)
{
    // Treats the id as zero-terminated text and copies it into a string. Comparisons of the result
    // are thus by spelling, whereas comparing the id pointers themselves would compare addresses.
    return reinterpret_cast<const char*>(id);
}

// A host and a plugin may be built separately and agree only through these texts, so a changed
// letter makes an interface unreachable. The oldest version of an interface has no number in its
// id and the C++ name without a number is the newest one: IUtilityProvider0 gives
// "IUtilityProvider", while IUtilityProvider gives "IUtilityProvider4". An id can differ from the
// C++ nesting too: the HTTP handler's omits its enclosing class, while the two IHandler families
// keep theirs.
TEST(InterfaceIds, Spellings)
{
    const struct
    {
        // Filled by calling interfaceId() while the table is built, whereas the expected text is a
        // literal. Deriving both from the SDK would let a changed spelling pass unnoticed.
        std::string id;
        const char* expected;
    } cases[] = {
        {idText(IRefCountable::interfaceId()), "nx::sdk::IRefCountable"},
        {idText(IString::interfaceId()), "nx::sdk::IString"},
        {idText(IStringMap::interfaceId()), "nx::sdk::IStringMap"},
        {idText(IStringList::interfaceId()), "nx::sdk::IStringList"},
        {idText(IList<IMetadataPacket>::interfaceId()),
            "nx::sdk::IList<nx::sdk::analytics::IMetadataPacket>"},
        {idText(IList<ITimestampedObjectMetadata>::interfaceId()),
            "nx::sdk::IList<nx::sdk::analytics::ITimestampedObjectMetadata>"},
        {idText(IAttribute::interfaceId()), "nx::sdk::IAttribute"},
        {idText(IDeviceInfo::interfaceId()), "nx::sdk::IDeviceInfo"},
        {idText(nx::sdk::IPlugin::interfaceId()), "nx::sdk::IPlugin"},
        {idText(nx::sdk::analytics::IPlugin::interfaceId()), "nx::sdk::analytics::IPlugin"},
        {idText(IUtilityProvider0::interfaceId()), "nx::sdk::IUtilityProvider"},
        {idText(IUtilityProvider1::interfaceId()), "nx::sdk::IUtilityProvider1"},
        {idText(IUtilityProvider2::interfaceId()), "nx::sdk::IUtilityProvider2"},
        {idText(IUtilityProvider3::interfaceId()), "nx::sdk::IUtilityProvider3"},
        {idText(IUtilityProvider::interfaceId()), "nx::sdk::IUtilityProvider4"},
        {idText(IUtilityProvider::IHttpRequestCompletionHandler::interfaceId()),
            "nx::sdk::IHttpRequestCompletionHandler"},
        {idText(ISettingsResponse0::interfaceId()), "nx::sdk::ISettingsResponse"},
        {idText(ISettingsResponse::interfaceId()), "nx::sdk::ISettingsResponse1"},
        {idText(IActiveSettingChangedAction::interfaceId()),
            "nx::sdk::IActiveSettingChangedAction"},
        {idText(IActiveSettingChangedResponse::interfaceId()),
            "nx::sdk::IActiveSettingChangedResponse"},
        {idText(IActionResponse0::interfaceId()), "nx::sdk::IActionResponse"},
        {idText(IActionResponse::interfaceId()), "nx::sdk::IActionResponse1"},
        {idText(IPluginDiagnosticEvent::interfaceId()), "nx::sdk::IPluginDiagnosticEvent"},
        {idText(IEngineInfo::interfaceId()), "nx::sdk::IEngineInfo"},
        {idText(IEngine0::interfaceId()), "nx::sdk::analytics::IEngine"},
        {idText(IEngine::interfaceId()), "nx::sdk::analytics::IEngine1"},
        {idText(IEngine::IHandler::interfaceId()), "nx::sdk::analytics::IEngine::IHandler"},
        {idText(IDeviceAgent::interfaceId()), "nx::sdk::analytics::IDeviceAgent"},
        {idText(IDeviceAgent::IHandler0::interfaceId()),
            "nx::sdk::analytics::IDeviceAgent::IHandler"},
        {idText(IDeviceAgent::IHandler::interfaceId()),
            "nx::sdk::analytics::IDeviceAgent::IHandler1"},
        {idText(IConsumingDeviceAgent0::interfaceId()),
            "nx::sdk::analytics::IConsumingDeviceAgent"},
        {idText(IConsumingDeviceAgent1::interfaceId()),
            "nx::sdk::analytics::IConsumingDeviceAgent1"},
        {idText(IConsumingDeviceAgent::interfaceId()),
            "nx::sdk::analytics::IConsumingDeviceAgent2"},
        {idText(IAction::interfaceId()), "nx::sdk::analytics::IAction"},
        {idText(IMetadataTypes::interfaceId()), "nx::sdk::analytics::IMetadataTypes"},
        {idText(IDataPacket::interfaceId()), "nx::sdk::analytics::IDataPacket"},
        {idText(IMetadataPacket::interfaceId()), "nx::sdk::analytics::IMetadataPacket"},
        {idText(ICustomMetadataPacket::interfaceId()),
            "nx::sdk::analytics::ICustomMetadataPacket"},
        {idText(ICompressedMediaPacket::interfaceId()),
            "nx::sdk::analytics::ICompressedMediaPacket"},
        {idText(ICompressedVideoPacket0::interfaceId()),
            "nx::sdk::analytics::ICompressedVideoPacket"},
        {idText(ICompressedVideoPacket::interfaceId()),
            "nx::sdk::analytics::ICompressedVideoPacket1"},
        {idText(IMediaContext::interfaceId()), "nx::sdk::analytics::IMediaContext"},
        {idText(IUncompressedMediaFrame::interfaceId()),
            "nx::sdk::analytics::IUncompressedMediaFrame"},
        {idText(IUncompressedVideoFrame0::interfaceId()),
            "nx::sdk::analytics::IUncompressedVideoFrame"},
        {idText(IUncompressedVideoFrame::interfaceId()),
            "nx::sdk::analytics::IUncompressedVideoFrame1"},
        {idText(IMetadata::interfaceId()), "nx::sdk::analytics::IMetadata"},
        {idText(IEventMetadata0::interfaceId()), "nx::sdk::analytics::IEventMetadata"},
        {idText(IEventMetadata1::interfaceId()), "nx::sdk::analytics::IEventMetadata1"},
        {idText(IEventMetadata::interfaceId()), "nx::sdk::analytics::IEventMetadata2"},
        {idText(IObjectMetadata::interfaceId()), "nx::sdk::analytics::IObjectMetadata"},
        {idText(ITimestampedObjectMetadata::interfaceId()),
            "nx::sdk::analytics::ITimestampedObjectMetadata"},
        {idText(ICompoundMetadataPacket::interfaceId()),
            "nx::sdk::analytics::ICompoundMetadataPacket"},
        {idText(IEventMetadataPacket0::interfaceId()),
            "nx::sdk::analytics::IEventMetadataPacket"},
        {idText(IEventMetadataPacket::interfaceId()),
            "nx::sdk::analytics::IEventMetadataPacket1"},
        {idText(IObjectMetadataPacket0::interfaceId()),
            "nx::sdk::analytics::IObjectMetadataPacket"},
        {idText(IObjectMetadataPacket::interfaceId()),
            "nx::sdk::analytics::IObjectMetadataPacket1"},
        {idText(IObjectTrackBestShotPacket0::interfaceId()),
            "nx::sdk::analytics::IObjectTrackBestShotPacket"},
        {idText(IObjectTrackBestShotPacket1::interfaceId()),
            "nx::sdk::analytics::IObjectTrackBestShotPacket1"},
        {idText(IObjectTrackBestShotPacket::interfaceId()),
            "nx::sdk::analytics::IObjectTrackBestShotPacket2"},
        {idText(IObjectTrackInfo0::interfaceId()), "nx::sdk::analytics::IObjectTrackInfo"},
        {idText(IObjectTrackInfo1::interfaceId()), "nx::sdk::analytics::IObjectTrackInfo1"},
        {idText(IObjectTrackInfo::interfaceId()), "nx::sdk::analytics::IObjectTrackInfo2"},
    };
    for (const auto& c: cases)
    {
        // Adds the expected id to any failure message in this iteration. The check below it is
        // non-fatal, so one wrong spelling doesn't hide others later in the table.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.id, c.expected);
    }
}

// Both operands are pointers, so this compares addresses and not text. A list id is composed from
// the item's id, as in "nx::sdk::IList<nx::sdk::analytics::IMetadataPacket>", and equal addresses
// show that the second call reuses the stored result of the first.
TEST(InterfaceIds, TemplateIdIsBuiltOnce)
{
    EXPECT_EQ(IList<IMetadataPacket>::interfaceId(), IList<IMetadataPacket>::interfaceId());
}

//-------------------------------------------------------------------------------------------------
// Which ids each object answers.

struct AnswerCase
{
    const char* name;
    // A factory and not a ready object, so that the test creates each object just before it
    // queries it and can demand a reference count of exactly 1 at the start.
    std::function<Ptr<IRefCountable>()> make;
    // Written as literals, from the newest version down to IRefCountable. This is the complete
    // list of interfaces the object is expected to support, so a new version in the SDK helper
    // needs an entry here.
    std::vector<std::string> answered;
    // A plausible near miss that must be refused: a sibling interface, the next version number, or
    // the same name in another namespace. It catches an implementation that matches only part of
    // the id.
    std::string notAnswered;
};

// Builds the table of helper objects. When adding a row, choose the refused id to mark a real
// boundary: the best shot packet, for example, is a metadata packet but not a compound one, so it
// must refuse ICompoundMetadataPacket although the event and object packets answer it.
std::vector<AnswerCase> answerCases()
{
    // The agent's factory captures this smart pointer by value. That keeps the device info alive
    // after this function returns, until the table holding the lambda is destroyed; capturing the
    // raw pointer or a reference would leave it dangling when the factory finally runs.
    const auto deviceInfo = makePtr<DeviceInfo>();
    deviceInfo->setId("device-1");
    return {
        {"String", [] { return Ptr<IRefCountable>(makePtr<String>("x")); },
            {"nx::sdk::IString", "nx::sdk::IRefCountable"}, "nx::sdk::IStringMap"},
        {"StringMap", [] { return Ptr<IRefCountable>(makePtr<StringMap>()); },
            {"nx::sdk::IStringMap", "nx::sdk::IRefCountable"}, "nx::sdk::IString"},
        {"StringList", [] { return Ptr<IRefCountable>(makePtr<StringList>()); },
            {"nx::sdk::IStringList", "nx::sdk::IRefCountable"}, "nx::sdk::IStringMap"},
        {"Attribute", [] { return Ptr<IRefCountable>(makePtr<Attribute>("n", "v")); },
            {"nx::sdk::IAttribute", "nx::sdk::IRefCountable"}, "nx::sdk::IString"},
        {"DeviceInfo", [] { return Ptr<IRefCountable>(makePtr<DeviceInfo>()); },
            {"nx::sdk::IDeviceInfo", "nx::sdk::IRefCountable"}, "nx::sdk::IDeviceInfo1"},
        {"SettingsResponse", [] { return Ptr<IRefCountable>(makePtr<SettingsResponse>()); },
            {"nx::sdk::ISettingsResponse1", "nx::sdk::ISettingsResponse",
                "nx::sdk::IRefCountable"},
            "nx::sdk::ISettingsResponse2"},
        {"ActionResponse", [] { return Ptr<IRefCountable>(makePtr<ActionResponse>()); },
            {"nx::sdk::IActionResponse1", "nx::sdk::IActionResponse", "nx::sdk::IRefCountable"},
            "nx::sdk::IActionResponse2"},
        {"ActiveSettingChangedResponse",
            [] { return Ptr<IRefCountable>(makePtr<ActiveSettingChangedResponse>()); },
            {"nx::sdk::IActiveSettingChangedResponse", "nx::sdk::IRefCountable"},
            "nx::sdk::ISettingsResponse"},
        {"PluginDiagnosticEvent",
            []
            {
                return Ptr<IRefCountable>(makePtr<PluginDiagnosticEvent>(
                    IPluginDiagnosticEvent::Level::info, "c", "d"));
            },
            {"nx::sdk::IPluginDiagnosticEvent", "nx::sdk::IRefCountable"},
            "nx::sdk::IString"},
        {"EngineInfo", [] { return Ptr<IRefCountable>(makePtr<EngineInfo>()); },
            {"nx::sdk::IEngineInfo", "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IEngineInfo"},
        {"MetadataTypes", [] { return Ptr<IRefCountable>(makePtr<MetadataTypes>()); },
            {"nx::sdk::analytics::IMetadataTypes", "nx::sdk::IRefCountable"},
            "nx::sdk::IStringList"},
        {"EventMetadata", [] { return Ptr<IRefCountable>(makePtr<EventMetadata>()); },
            {"nx::sdk::analytics::IEventMetadata2", "nx::sdk::analytics::IEventMetadata1",
                "nx::sdk::analytics::IEventMetadata", "nx::sdk::analytics::IMetadata",
                "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IObjectMetadata"},
        {"ObjectMetadata", [] { return Ptr<IRefCountable>(makePtr<ObjectMetadata>()); },
            {"nx::sdk::analytics::IObjectMetadata", "nx::sdk::analytics::IMetadata",
                "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::ITimestampedObjectMetadata"},
        {"EventMetadataPacket", [] { return Ptr<IRefCountable>(makePtr<EventMetadataPacket>()); },
            {"nx::sdk::analytics::IEventMetadataPacket1",
                "nx::sdk::analytics::IEventMetadataPacket",
                "nx::sdk::analytics::ICompoundMetadataPacket",
                "nx::sdk::analytics::IMetadataPacket", "nx::sdk::analytics::IDataPacket",
                "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IObjectMetadataPacket"},
        {"ObjectMetadataPacket",
            [] { return Ptr<IRefCountable>(makePtr<ObjectMetadataPacket>()); },
            {"nx::sdk::analytics::IObjectMetadataPacket1",
                "nx::sdk::analytics::IObjectMetadataPacket",
                "nx::sdk::analytics::ICompoundMetadataPacket",
                "nx::sdk::analytics::IMetadataPacket", "nx::sdk::analytics::IDataPacket",
                "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IEventMetadataPacket"},
        {"ObjectTrackBestShotPacket",
            [] { return Ptr<IRefCountable>(makePtr<ObjectTrackBestShotPacket>()); },
            {"nx::sdk::analytics::IObjectTrackBestShotPacket2",
                "nx::sdk::analytics::IObjectTrackBestShotPacket1",
                "nx::sdk::analytics::IObjectTrackBestShotPacket",
                "nx::sdk::analytics::IMetadataPacket", "nx::sdk::analytics::IDataPacket",
                "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::ICompoundMetadataPacket"},
        {"Plugin", [] { return Ptr<IRefCountable>(makePtr<MinimalPlugin>()); },
            {"nx::sdk::analytics::IPlugin", "nx::sdk::IPlugin", "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IEngine"},
        {"Engine", [] { return Ptr<IRefCountable>(makePtr<MinimalEngine>()); },
            {"nx::sdk::analytics::IEngine1", "nx::sdk::analytics::IEngine",
                "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IEngine2"},
        {"ConsumingDeviceAgent",
            [deviceInfo] { return Ptr<IRefCountable>(makePtr<MinimalDeviceAgent>(deviceInfo.get())); },
            {"nx::sdk::analytics::IConsumingDeviceAgent2",
                "nx::sdk::analytics::IConsumingDeviceAgent1",
                "nx::sdk::analytics::IConsumingDeviceAgent",
                "nx::sdk::analytics::IDeviceAgent", "nx::sdk::IRefCountable"},
            "nx::sdk::analytics::IConsumingDeviceAgent3"},
    };
}

// Walks each object through its accepted ids, then through two refusals, with exact reference
// counts. Each accepted query goes from 1 to 2 and back to 1, so a missing or extra reference
// shows up at the id that caused it.
TEST(InterfaceAnswers, EachObjectAnswersItsWholeChainWithOnePointer)
{
    const DebugOutputCapture quiet; //< The helper bases log their creation.
    for (const AnswerCase& c: answerCases())
    {
        SCOPED_TRACE(c.name);
        const Ptr<IRefCountable> object = c.make();
        // This is fatal because the later checks expect absolute counts of 2 and 1. They would
        // mean nothing if the object didn't start with a single reference.
        ASSERT_EQ(object->refCountThreadUnsafe(), 1);
        for (const std::string& id: c.answered)
        {
            SCOPED_TRACE(id);
            IRefCountable* const answer = queryById(object.get(), id);
            // The answer must be the same address for every id in the chain. A host then uses the
            // returned pointer as the interface it asked for, which works only if all these
            // interfaces share one address within the object.
            EXPECT_EQ(answer, object.get());
            EXPECT_EQ(object->refCountThreadUnsafe(), 2); //< The answer carries a reference.
            // The checks above don't stop the test, so a wrongly refused id arrives here as null.
            // The guard turns that into reported failures and not a crash, and the release
            // restores the count to 1 for the next id.
            if (answer)
                answer->releaseRef();
        }
        EXPECT_EQ(queryById(object.get(), c.notAnswered), nullptr);
        EXPECT_EQ(queryById(object.get(), "nx::sdk::IUnknownInterface"), nullptr);
        EXPECT_EQ(object->refCountThreadUnsafe(), 1); //< No reference for a refusal.
    }
}

// The template form takes a type in place of an id and returns a smart pointer, so no manual
// release is needed, unlike with queryById(). The test checks this through a const base pointer
// and through the concrete class.
TEST(InterfaceAnswers, TemplateQueryOwnsTheReference)
{
    const auto packet = makePtr<EventMetadataPacket>();
    // Starting from a const base means the query has to move sideways from IDataPacket to the
    // older event packet interface, and the result has to be held as a pointer to const.
    const IDataPacket* const asDataPacket = packet.get();
    {
        const Ptr<const IEventMetadataPacket0> older =
            asDataPacket->queryInterface<IEventMetadataPacket0>();
        ASSERT_TRUE(older);
        // The two pointers have different static types. Casting both to void pointers compares the
        // plain addresses, with no base-class conversion that could adjust one of them.
        EXPECT_EQ(static_cast<const void*>(older.get()), static_cast<const void*>(packet.get()));
        EXPECT_EQ(packet->refCountThreadUnsafe(), 2);

        // An event packet isn't an object packet, so this yields an empty pointer. It owns nothing
        // and releases nothing at the end of the scope.
        const Ptr<IObjectMetadataPacket> wrong = packet->queryInterface<IObjectMetadataPacket>();
        EXPECT_FALSE(wrong);
    }
    // The scope has ended, so the reference held by the successful query is gone: the count went
    // from 1 to 2 and back. A result of 2 here would mean that the template added a reference on
    // top of the one in the answer.
    EXPECT_EQ(packet->refCountThreadUnsafe(), 1);
}

//-------------------------------------------------------------------------------------------------
// Ptr and reference counts.

TEST(Ptr, AdoptsSharesCopiesAndReleases)
{
    // This raw pointer is kept to read the count while various smart pointers come and go. It
    // doesn't own anything once adopted exists, and it dangles after the outer scope, so it must
    // not be used there.
    String* const raw = new String("text");
    EXPECT_EQ(raw->refCount(), 1);
    {
        const Ptr<String> adopted(raw); //< No reference added.
        EXPECT_EQ(raw->refCount(), 1);
        {
            const Ptr<const IString> copy = adopted; //< Converts and adds one.
            EXPECT_EQ(raw->refCount(), 2);
            EXPECT_EQ(copy, adopted);
        }
        EXPECT_EQ(raw->refCount(), 1);

        // Sharing adds a reference for the new owner, from 1 to 2, where the constructor above
        // merely takes over an existing one. Building a second Ptr directly from the raw pointer
        // would make two owners release the same reference.
        Ptr<String> shared = shareToPtr(raw);
        EXPECT_EQ(raw->refCount(), 2);
        Ptr<String> moved = std::move(shared); //< Moves do not count.
        EXPECT_EQ(raw->refCount(), 2);
        EXPECT_FALSE(shared);

        // Gives the reference up to the caller without releasing it, so the count stays at 2 while
        // the smart pointer becomes empty. The caller now has to call releaseRef() itself, which
        // brings the count to 1.
        String* const given = moved.releasePtr();
        EXPECT_EQ(given, raw);
        EXPECT_FALSE(moved);
        EXPECT_EQ(raw->refCount(), 2);
        EXPECT_EQ(given->releaseRef(), 1);

        // Goes from 1 to 2 by sharing and back to 1 by reset(), which drops the reference at once
        // and not at the end of the scope. The adopted pointer is then the sole owner and deletes
        // the string.
        Ptr<String> reset = shareToPtr(raw);
        reset.reset();
        EXPECT_EQ(raw->refCount(), 1);
        EXPECT_EQ(adopted->refCountThreadUnsafe(), 1);
    }
}

TEST(Ptr, NullFacts)
{
    const Ptr<IString> null;
    EXPECT_EQ(null, nullptr);
    // The cast is needed for the template to deduce the interface type. Sharing null must give an
    // empty pointer and not try to add a reference to a missing object.
    EXPECT_FALSE(shareToPtr(static_cast<IString*>(nullptr)));
    // Checked at compile time: the smart pointer has the size of a plain pointer, which leaves no
    // room for a separate control block. The count lives in the object itself.
    static_assert(sizeof(Ptr<IString>) == sizeof(void*));
}

// Pins the return values of addRef() and releaseRef(), which are the counts after the change: 2,
// 3, then 2, 1, 0. A return value of 0 means that the object is gone, so nothing may touch it
// afterwards.
TEST(RefCountable, CountsStartAtOneAndReturnNewValues)
{
    auto* const object = new StringList();
    EXPECT_EQ(object->refCount(), 1);
    EXPECT_EQ(object->addRef(), 2);
    EXPECT_EQ(object->addRef(), 3);
    EXPECT_EQ(object->refCountThreadUnsafe(), 3);
    EXPECT_EQ(object->releaseRef(), 2);
    EXPECT_EQ(object->releaseRef(), 1);
    EXPECT_EQ(object->releaseRef(), 0); //< Deleted here; the sanitizer build checks that.
}

/** Records every notification; installed once for the whole test process. */
class RecordingRegistry: public IRefCountableRegistry
{
public:
    struct Event
    {
        bool created;
        // For a destruction event this is the address of an object that is going away. It can be
        // compared with a remembered address but must not be dereferenced later.
        const IRefCountable* object;
        int refCount;
    };

    // Collects events from every object that reports to the library context once the registry is
    // installed, including those of other tests. A test has to clear it before the actions it
    // wants to observe.
    std::vector<Event> events;

    virtual void notifyCreated(const IRefCountable* refCountable, int refCount) override
    {
        events.push_back({true, refCountable, refCount});
    }

    virtual void notifyDestroyed(const IRefCountable* refCountable, int refCount) override
    {
        events.push_back({false, refCountable, refCount});
    }
};

RecordingRegistry& processRegistry()
{
    // The lambda runs on the first call only, and later calls return the same registry. This
    // matters because a context accepts one registry and answers a second with an assertion. It is
    // allocated with new because the context deletes it; a static object would be destroyed twice.
    static RecordingRegistry* const registry =
        []
        {
            auto* const created = new RecordingRegistry();
            libContext().setRefCountableRegistry(created); //< The context owns it.
            return created;
        }();
    return *registry;
}

TEST(RefCountable, RegistrySeesCreationAndDestruction)
{
    RecordingRegistry& registry = processRegistry();
    // Another test may have called processRegistry() earlier in the same process, so events can
    // already be present. Clearing them makes the indices 0 and 1 below refer to this test's
    // string.
    registry.events.clear();

    // Remembers the address beyond the object's lifetime, so that the destruction event can be
    // matched. It serves purely for comparison once the inner scope has ended.
    const IRefCountable* address = nullptr;
    {
        const auto object = makePtr<String>("x");
        address = object.get();
        // The count goes to 2 and back to 1 without an event, since exactly two events are
        // expected in total: creation with a count of 1 and destruction with a count of 0.
        EXPECT_EQ(object->addRef(), 2);
        EXPECT_EQ(object->releaseRef(), 1);
    }

    // Fatal, because the following checks index the vector and would read past its end if an event
    // were missing.
    ASSERT_EQ(registry.events.size(), 2u);
    EXPECT_TRUE(registry.events[0].created);
    EXPECT_EQ(registry.events[0].object, address);
    EXPECT_EQ(registry.events[0].refCount, 1);
    EXPECT_FALSE(registry.events[1].created);
    EXPECT_EQ(registry.events[1].object, address);
    EXPECT_EQ(registry.events[1].refCount, 0);
}

//-------------------------------------------------------------------------------------------------
// LibContext and the exported functions.

class CountedRegistry: public IRefCountableRegistry
{
public:
    // The counter belongs to the caller and must outlive the registry, because the destructor
    // increments it. The ownership test therefore declares its counters before it creates the
    // registries.
    explicit CountedRegistry(int* destroyed): m_destroyed(destroyed) {}
    ~CountedRegistry() override { ++*m_destroyed; }
    void notifyCreated(const IRefCountable*, int) override {}
    void notifyDestroyed(const IRefCountable*, int) override {}

private:
    int* const m_destroyed;
};

/** How many assertions the context printed, each with its own prefix and then a line break. */
int libContextAssertions(const std::string& output)
{
    static const std::string kAssertion = "[nx::sdk::LibContext] \n>>> ASSERTION FAILED: ";
    int count = 0;
    // Each search resumes one character after the previous match. This guarantees progress, and
    // the loop ends when find() reports no further occurrence; output without any assertion gives
    // 0.
    for (size_t pos = output.find(kAssertion); pos != std::string::npos;
        pos = output.find(kAssertion, pos + 1))
    {
        ++count;
    }
    return count;
}

// The first setName() call decides the name for good, even when its argument is unusable. Null or
// an empty string stores a fixed fallback name and counts as naming, so a later "late_name" is
// refused as well: one assertion for each call, 2 in total. Repeating the current name is silent.
TEST(LibContext, NamingRules)
{
    const struct
    {
        const char* name;
        // Passed to setName() in this order. An empty list means that the method isn't called at
        // all, and a null pointer is a legitimate entry that is handed over as it is.
        std::vector<const char*> setNames;
        std::string expectedName;
        int expectedAssertions;
        std::string expectedMessage; //< Empty: any.
    } cases[] = {
        {"never named", {}, "unnamed_lib_context", 0, ""},
        {"named", {"analytics_plugin"}, "analytics_plugin", 0, ""},
        {"null", {nullptr}, "incorrectly_named_lib_context", 1, ""},
        {"empty", {""}, "incorrectly_named_lib_context", 1, ""},
        {"same name again", {"a_plugin", "a_plugin"}, "a_plugin", 0, ""},
        {"renamed", {"first_name", "second_name"}, "first_name", 1,
            R"(Attempt to change LibContext name from "first_name" to "second_name".)"},
        {"renamed after null", {nullptr, "late_name"}, "incorrectly_named_lib_context", 2,
            R"(Attempt to change LibContext name from "incorrectly_named_lib_context" to )"
            R"("late_name".)"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const DebugOutputCapture output;
        // A new context for each row, since a name can't be changed once set. It is declared after
        // the capture and so is destroyed first, which keeps the whole life of the context within
        // the capture.
        LibContext context;
        for (const char* name: c.setNames)
            context.setName(name);
        EXPECT_EQ(context.name(), c.expectedName);

        const std::string text = output.text();
        EXPECT_EQ(libContextAssertions(text), c.expectedAssertions) << text;
        if (c.expectedAssertions == 0)
        {
            // Stricter than counting assertions: a row that expects none must print nothing
            // whatsoever.
            EXPECT_EQ(text, "");
        }
        if (!c.expectedMessage.empty())
        {
            // The surrounding ") " and line break require the message to be complete, directly
            // after the assertion's closing parenthesis and up to the end of its line. Extra words
            // on either side would fail.
            EXPECT_NE(text.find(") " + c.expectedMessage + "\n"), std::string::npos) << text;
        }
    }
}

// Setting a registry transfers ownership only on success. The second attempt leaves the first
// registry in place, prints one assertion and leaves the rejected object with the caller.
TEST(LibContext, OwnsTheRegistryAndTakesOnlyOne)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    auto* const first = new CountedRegistry(&firstDestroyed);
    auto* const second = new CountedRegistry(&secondDestroyed);
    {
        const DebugOutputCapture output;
        LibContext context;
        context.setRefCountableRegistry(first);
        EXPECT_EQ(context.refCountableRegistry(), first);
        EXPECT_EQ(output.text(), "");

        context.setRefCountableRegistry(second);
        EXPECT_EQ(context.refCountableRegistry(), first);
        EXPECT_EQ(libContextAssertions(output.text()), 1) << output.text();
        EXPECT_NE(output.text().find(") LibContext refCountableRegistry has already been set.\n"),
            std::string::npos) << output.text();
        EXPECT_EQ(firstDestroyed, 0);
    }
    EXPECT_EQ(firstDestroyed, 1); //< Went with the context.
    // Fatal, unlike the check before it: if the context had deleted the rejected registry after
    // all, the delete below would free it a second time.
    ASSERT_EQ(secondDestroyed, 0); //< Still its caller's.
    delete second;
}

TEST(ExportedFunctions, LibContextIsTheLibrarysOne)
{
    EXPECT_EQ(nx::sdk::nxLibContext(), static_cast<ILibContext*>(&libContext()));
    EXPECT_STREQ(nx::sdk::kNxLibContextFuncName, "nxLibContext");
    EXPECT_STREQ(nx::sdk::kNxSdkVersionFuncName, "nxSdkVersion");
    EXPECT_STREQ(nx::sdk::kNxSetUnitTestOptionsFuncName, "nxSetUnitTestOptions");
    EXPECT_STREQ(nx::sdk::IPlugin::kEntryPointFuncName, "createNxPlugin");
    EXPECT_STREQ(nx::sdk::IPlugin::kMultiEntryPointFuncName, "createNxPluginByIndex");

    // These three assignments compile only if the exported functions have exactly the declared
    // pointer types, which a host uses after looking the functions up by name. That compile-time
    // match is the real test, and the check below mainly puts the variables to use.
    const nx::sdk::NxLibContextFunc libContextFunc = &nx::sdk::nxLibContext;
    const nx::sdk::NxSdkVersionFunc sdkVersionFunc = &nx::sdk::nxSdkVersion;
    const nx::sdk::NxSetUnitTestOptionsFunc setUnitTestOptionsFunc =
        &nx::sdk::nxSetUnitTestOptions;
    EXPECT_TRUE(libContextFunc && sdkVersionFunc && setUnitTestOptionsFunc);
}

TEST(ExportedFunctions, SdkVersionIsAStaticLiteral)
{
    ASSERT_TRUE(nxSdkVersion());
    // This comparison looks at the characters, while the equality check after it compares the two
    // returned addresses.
    EXPECT_STRNE(nxSdkVersion(), "");
    EXPECT_EQ(nxSdkVersion(), nxSdkVersion()); //< Static storage, not a new string each call.
    EXPECT_EQ(sdkVersion(), nxSdkVersion());
}

TEST(ExportedFunctions, StandInSdkVersion)
{
    // The exact version text is pinned for one SDK only, so the test is skipped when built against
    // another. The checks in the previous test apply to either.
    SKIP_UNLESS_SDK_IS_STAND_IN();
    EXPECT_STREQ(nxSdkVersion(), "5.1.0.0");
}

TEST(ExportedFunctions, UnitTestOptionsAreCopiedAndNullIgnored)
{
    {
        const auto options = makePtr<StringMap>();
        options->setItem("first", "1");
        options->setItem("second", "two");
        nxSetUnitTestOptions(options.get());
        EXPECT_EQ(options->refCountThreadUnsafe(), 1); //< Not kept.
        // Changing the caller's map after the call must not show in the stored options. The
        // expected value of "first" is therefore still "1", which also holds after this map is
        // destroyed at the end of the scope.
        options->setItem("first", "changed");
    }
    const std::map<std::string, std::string> expected{{"first", "1"}, {"second", "two"}};
    EXPECT_EQ(unitTestOptions(), expected);

    // Null leaves the options set earlier in place and doesn't clear them.
    nxSetUnitTestOptions(nullptr);
    EXPECT_EQ(unitTestOptions(), expected);

    // The new map replaces the old one and isn't merged into it: "first" and "second" disappear.
    // The temporary smart pointer lives until the end of the full expression, so the raw pointer
    // is valid throughout the call.
    nxSetUnitTestOptions(makePtr<StringMap>(StringMap::Map{{"other", "x"}}).get());
    EXPECT_EQ(unitTestOptions(), (std::map<std::string, std::string>{{"other", "x"}}));
    // The options are shared by the whole process, so the test empties them to keep later tests
    // independent of it.
    unitTestOptions().clear();
}

} // namespace
