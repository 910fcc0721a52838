// How the test host reads the packets a plugin pushes: by queryInterface, newest version
// first, and then only through the slots of the version that answered, so a packet made on an
// older SDK (here: objects that implement only the first version of their chain) reads
// without a call past the end of its table.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/helpers/object_metadata.h>
#include <nx/sdk/analytics/helpers/object_metadata_packet.h>
#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>
#include <nx/sdk/helpers/uuid_helper.h>

#include "support/host_objects.h"

namespace test {
namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

const Uuid kTrack = UuidHelper::fromStdString("{11111111-2222-4333-8444-555555555555}");
const Rect kBox{0.5F, 0.5F, 0.25F, 0.25F};

// What a plugin built on an older SDK hands over: the first version of each chain only.

class EventItem0: public HostObject<IEventMetadata0>
{
public:
    const char* typeId() const override { return "old.event"; }
    float confidence() const override { return 1; }
    int attributeCount() const override { return 0; }
    const char* caption() const override { return "Old:STARTED"; }
    const char* description() const override { return ""; }
    bool isActive() const override { return true; }

protected:
    const IAttribute* getAttribute(int /*index*/) const override { return nullptr; }
};

class EventPacket0: public HostObject<IEventMetadataPacket0>
{
public:
    int64_t timestampUs() const override { return 5; }
    int64_t durationUs() const override { return 0; }
    int count() const override { return 1; }

protected:
    const IEventMetadata* getAt(int index) const override
    {
        // Typed as the newest item, as the older binary's table slot is read by this one.
        return index == 0
            ? reinterpret_cast<const IEventMetadata*>(shareToPtr(m_item).releasePtr())
            : nullptr;
    }

private:
    const Ptr<EventItem0> m_item = makePtr<EventItem0>();
};

class ObjectPacket0: public HostObject<IObjectMetadataPacket0>
{
public:
    ObjectPacket0()
    {
        m_item->setTypeId("old.object");
        m_item->setTrackId(kTrack);
    }

    int64_t timestampUs() const override { return 5; }
    int64_t durationUs() const override { return 0; }
    int count() const override { return 1; }

protected:
    const IObjectMetadata* getAt(int index) const override
    {
        return index == 0 ? shareToPtr(m_item).releasePtr() : nullptr;
    }

private:
    const Ptr<ObjectMetadata> m_item = makePtr<ObjectMetadata>();
};

class BestShot0: public HostObject<IObjectTrackBestShotPacket0>
{
public:
    int64_t timestampUs() const override { return 5; }

protected:
    void getTrackId(Uuid* outValue) const override { *outValue = kTrack; }
    void getBoundingBox(Rect* outValue) const override { *outValue = kBox; }
};

// The same kinds as the newest SDK's helpers make them.

Ptr<IMetadataPacket> newestEvents()
{
    const auto event = makePtr<EventMetadata>();
    event->setTypeId("new.event");
    event->setCaption("New:STARTED");
    event->setIsActive(true);
    event->setTrackId(kTrack);
    event->setKey("key-1");
    auto packet = makePtr<EventMetadataPacket>();
    packet->setTimestampUs(5);
    packet->setFlags(IDataPacket::Flags::cameraClockTimestamp);
    packet->addItem(event.get());
    return Ptr<IMetadataPacket>(packet.releasePtr());
}

Ptr<IMetadataPacket> newestObjects()
{
    const auto object = makePtr<ObjectMetadata>();
    object->setTypeId("new.object");
    object->setTrackId(kTrack);
    auto packet = makePtr<ObjectMetadataPacket>();
    packet->setTimestampUs(5);
    packet->setFlags(IDataPacket::Flags::cameraClockTimestamp);
    packet->addItem(object.get());
    return Ptr<IMetadataPacket>(packet.releasePtr());
}

Ptr<IMetadataPacket> newestBestShot()
{
    auto packet = makePtr<ObjectTrackBestShotPacket>(kTrack, 5, kBox);
    packet->setImage("image/jpeg", {'\xFF', '\xD8'});
    packet->addAttribute(makePtr<Attribute>("Plate", "AB123"));
    packet->setFlags(IDataPacket::Flags::cameraClockTimestamp);
    return Ptr<IMetadataPacket>(packet.releasePtr());
}

/** Metadata as the host sends it, never as a plugin answers. */
class CustomPacket: public HostCustomMetadataPacket
{
public:
    CustomPacket(): HostCustomMetadataPacket(5, "<x/>") {}
};

template<class Packet>
Ptr<IMetadataPacket> made()
{
    return Ptr<IMetadataPacket>(makePtr<Packet>().releasePtr());
}

TEST(PacketReading, NewestVersionThatAnswersAndOnlyItsSlots)
{
    using Kind = PacketRecord::Kind;
    struct Case
    {
        const char* name;
        std::function<Ptr<IMetadataPacket>()> make;
        Kind kind;
        std::string interfaceId;
        uint32_t flags;
        std::string typeId; //< Of the first item.
        std::string key; //< Of the first event.
        bool trackId; //< Of the first item, or of the best shot.
        std::string imageDataFormat;
    };
    const std::string a = "nx::sdk::analytics::";
    const Case cases[] = {
        {"events, newest", newestEvents, Kind::event, a + "IEventMetadataPacket1", 1, "new.event",
            "key-1", true, ""},
        {"events, first version", made<EventPacket0>, Kind::event, a + "IEventMetadataPacket",
            0, "old.event", "", false, ""},
        {"objects, newest", newestObjects, Kind::object, a + "IObjectMetadataPacket1", 1,
            "new.object", "", true, ""},
        {"objects, first version", made<ObjectPacket0>, Kind::object,
            a + "IObjectMetadataPacket", 0, "old.object", "", true, ""},
        {"best shot, newest", newestBestShot, Kind::bestShot, a + "IObjectTrackBestShotPacket2",
            1, "", "", true, "image/jpeg"},
        {"best shot, first version", made<BestShot0>, Kind::bestShot,
            a + "IObjectTrackBestShotPacket", 0, "", "", true, ""},
        {"no packet the host reads", made<CustomPacket>, Kind::unknown, "", 0, "", "", false,
            ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packet = c.make();
        const PacketRecord record = decodePacket(packet.get());
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.interfaceId, c.interfaceId);
        EXPECT_EQ(record.flags, c.flags);
        EXPECT_EQ(record.timestampUs, 5);
        std::string typeId;
        std::string trackId = record.bestShot.trackId;
        std::string key;
        if (!record.events.empty())
        {
            typeId = record.events[0].typeId;
            trackId = record.events[0].trackId;
            key = record.events[0].key;
        }
        if (!record.objects.empty())
        {
            typeId = record.objects[0].typeId;
            trackId = record.objects[0].trackId;
        }
        EXPECT_EQ(typeId, c.typeId);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(!trackId.empty(), c.trackId) << trackId;
        EXPECT_EQ(record.bestShot.imageDataFormat, c.imageDataFormat);
        // The host's reading leaves the plugin's references as they were.
        EXPECT_EQ(packet->refCountThreadUnsafe(), 1);
    }
}

TEST(PacketReading, BestShotCarriesItsImageAndAttributes)
{
    const auto record = decodePacket(newestBestShot().get());
    EXPECT_EQ(record.bestShot.imageData, (std::vector<char>{'\xFF', '\xD8'}));
    ASSERT_EQ(record.bestShot.attributes.size(), 1u);
    EXPECT_EQ(record.bestShot.attributes[0].name, "Plate");
    EXPECT_EQ(record.bestShot.attributes[0].value, "AB123");
    EXPECT_EQ(record.bestShot.boundingBox.width, 0.25F);
}

} // namespace
} // namespace test
