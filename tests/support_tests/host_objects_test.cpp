// The test host's own objects as a plugin sees them: each answers every id of its interface's
// chain, down to IRefCountable, with its one address and one added reference, and no other
// id; each is gone, and counted out, at its last release.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <nx/sdk/analytics/i_consuming_device_agent.h>
#include <nx/sdk/analytics/i_event_metadata_packet.h>

#include "support/host_objects.h"

namespace test {
namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

/** What an object answered for one id. */
struct Answer
{
    // Null when the object declines the id. Kept untyped, so that answers for different interfaces
    // compare with the one object address.
    const void* address = nullptr;
    int refCountWhileHeld = 0;
};

/** An interface id and the query for it, through the SDK's own queryInterface. */
struct Probe
{
    std::string id;
    // Borrows the object: the reference the query adds is given back before the call returns, so
    // probes can run one after another on the same object.
    std::function<Answer(IRefCountable*)> ask;
};

template<class Interface>
Probe probe()
{
    // The id is read as zero-terminated text and copied into the string, which then labels a
    // failure through SCOPED_TRACE.
    return {reinterpret_cast<const char*>(Interface::interfaceId()),
        [](IRefCountable* object)
        {
            // The Ptr has to live until the count is read: with one owner, an accepted query gives
            // 1 + 1 = 2 and a declined one leaves 1. Its destructor then gives the reference back.
            const Ptr<Interface> answer = object->queryInterface<Interface>();
            return Answer{answer.get(), object->refCountThreadUnsafe()};
        }};
}

template<class Object, typename... Args>
std::function<Ptr<IRefCountable>()> maker(Args... args)
{
    // Arguments are captured by value, so the maker outlives the expressions it was built from.
    // releasePtr() passes the new object's one reference on to the wider Ptr, so the count starts
    // at 1.
    return [=] { return Ptr<IRefCountable>(makePtr<Object>(args...).releasePtr()); };
}

struct Case
{
    const char* name;
    std::function<Ptr<IRefCountable>()> make;
    std::vector<Probe> chain; //< Newest first.
};

TEST(HostObjects, EachAnswersItsWholeChainAtOneAddress)
{
    // Makers rather than objects, so nothing of the table is alive when the count of live objects
    // is first taken.
    const Case cases[] = {
        {"string", maker<HostString>(std::string("a")), {probe<IString>()}},
        {"string map", maker<HostStringMap>(StringMap{{"k", "v"}}), {probe<IStringMap>()}},
        {"string list", maker<HostStringList>(std::vector<std::string>{"a"}),
            {probe<IStringList>()}},
        {"device info", maker<HostDeviceInfo>(DeviceSpec()), {probe<IDeviceInfo>()}},
        {"metadata types",
            maker<HostMetadataTypes>(std::vector<std::string>{"e"}, std::vector<std::string>{}),
            {probe<IMetadataTypes>()}},
        {"active setting changed action",
            maker<HostActiveSettingChangedAction>(
                std::string("a"), std::string("{}"), StringMap{}, StringMap{}),
            {probe<IActiveSettingChangedAction>()}},
        {"engine info", maker<HostEngineInfo>(std::string("id"), std::string("name")),
            {probe<IEngineInfo>()}},
        {"utility provider", maker<HostUtilityProvider>(std::string("/home")),
            {probe<IUtilityProvider4>(), probe<IUtilityProvider3>(), probe<IUtilityProvider2>(),
                probe<IUtilityProvider1>(), probe<IUtilityProvider0>()}},
        {"custom metadata packet", maker<HostCustomMetadataPacket>(int64_t(1), std::string("<x/>")),
            {probe<ICustomMetadataPacket>(), probe<IMetadataPacket>(), probe<IDataPacket>()}},
        {"compressed video packet", maker<HostCompressedVideoPacket>(int64_t(1)),
            {probe<ICompressedVideoPacket1>(), probe<ICompressedVideoPacket0>(),
                probe<ICompressedMediaPacket>(), probe<IDataPacket>()}},
        {"media context", maker<HostMediaContext>(std::string("x")), {probe<IMediaContext>()}},
        {"device agent handler", maker<HostDeviceAgentHandler>(),
            {probe<IDeviceAgent::IHandler>(), probe<IDeviceAgent::IHandler0>()}},
        {"engine handler", maker<HostEngineHandler>(), {probe<IEngine::IHandler>()}},
    };
    // Ids that stand in no chain above; an object answering one would claim an interface it does
    // not implement.
    const Probe foreign[] = {probe<IEventMetadataPacket>(), probe<IConsumingDeviceAgent>()};

    const int aliveBefore = liveHostObjects();
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<IRefCountable> object = c.make();
        EXPECT_GT(liveHostObjects(), aliveBefore); //< With the maps or lists it holds.
        std::vector<Probe> chain = c.chain;
        // IRefCountable ends each chain, so it is added here, to a copy because the case is const,
        // instead of in each row.
        chain.push_back(probe<IRefCountable>());
        for (const auto& p: chain)
        {
            SCOPED_TRACE(p.id);
            const Answer answer = p.ask(object.get());
            EXPECT_EQ(answer.address, (const void*) object.get());
            EXPECT_EQ(answer.refCountWhileHeld, 2);
        }
        for (const auto& p: foreign)
        {
            SCOPED_TRACE(p.id);
            const Answer answer = p.ask(object.get());
            EXPECT_EQ(answer.address, nullptr);
            EXPECT_EQ(answer.refCountWhileHeld, 1);
        }
        // releasePtr() gives up ownership without releasing, which makes this releaseRef() the
        // last one and lets its result, the remaining count, be checked. The object must not be
        // used after it.
        EXPECT_EQ(object.releasePtr()->releaseRef(), 0);
        EXPECT_EQ(liveHostObjects(), aliveBefore);
    }
}

} // namespace
} // namespace test
