// What a camera's metadata cannot push past: the track map stays bounded when object ids never
// end, boxes stay inside the frame, no object goes out without a type, and matching overlays
// to objects grows with the frame, not with its square.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "object_detection_test_support.h"

namespace object_detection_test {
namespace {

/** Elements reached through tinyxml2's element navigation in this test binary. */
std::atomic<size_t> elementVisits{0};

using ElementStep = const tinyxml2::XMLElement* (*)(const tinyxml2::XMLNode*, const char*);

/** The shared tinyxml2's own function of that (mangled) name. */
ElementStep libraryStep(const char* symbol)
{
    const auto step = reinterpret_cast<ElementStep>(dlsym(RTLD_NEXT, symbol));
    if (!step)
    {
        std::fprintf(stderr, "tinyxml2 has no %s: %s\n", symbol, dlerror());
        std::abort();
    }
    return step;
}

const tinyxml2::XMLElement* countedStep(
    ElementStep step, const tinyxml2::XMLNode* node, const char* name)
{
    elementVisits.fetch_add(1, std::memory_order_relaxed);
    return step(node, name);
}

} // namespace
} // namespace object_detection_test

// The plugin's code, linked into this binary, reaches tinyxml2 (a shared library) through these
// four functions to walk a document's elements: defined here, they take the library's place for
// every caller in the binary, count each step and hand it on to the library's own. Work is
// counted, not timed, so that no load on the machine can sway it.
namespace tinyxml2 {

#define COUNTED_ELEMENT_STEP(function, symbol) \
    const XMLElement* XMLNode::function(const char* name) const \
    { \
        static const auto step = object_detection_test::libraryStep(symbol); \
        return object_detection_test::countedStep(step, this, name); \
    }

COUNTED_ELEMENT_STEP(FirstChildElement, "_ZNK8tinyxml27XMLNode17FirstChildElementEPKc")
COUNTED_ELEMENT_STEP(LastChildElement, "_ZNK8tinyxml27XMLNode16LastChildElementEPKc")
COUNTED_ELEMENT_STEP(NextSiblingElement, "_ZNK8tinyxml27XMLNode18NextSiblingElementEPKc")
COUNTED_ELEMENT_STEP(
    PreviousSiblingElement, "_ZNK8tinyxml27XMLNode22PreviousSiblingElementEPKc")

#undef COUNTED_ELEMENT_STEP

} // namespace tinyxml2

namespace object_detection_test {
namespace {

using Kind = test::PacketRecord::Kind;
using nx::vms_server_plugins::analytics::UUIdMapper;

TEST(TrackMap, TracksSeenKeepTheirIdsAndIdleOnesAreForgotten)
{
    constexpr int kIdle = 8;
    struct Case
    {
        const char* name;
        int framesAway; //< Frames in which the key is not asked for.
        bool sameTrack;
    };
    const Case cases[] = {
        {"seen in the next frame", 0, true},
        {"away for the whole idle span", kIdle, true},
        {"away for twice the idle span", 2 * kIdle, false},
        {"away for a long time", 100 * kIdle, false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        UUIdMapper mapper(kIdle);
        std::string text;
        mapper.nextFrame();
        const auto first = mapper.get("7", text);
        mapper.set("7", "AI.Person");
        for (int i = 0; i < c.framesAway; ++i)
        {
            mapper.nextFrame();
            mapper.get("other" + std::to_string(i), text);
        }
        mapper.nextFrame();
        text.clear();
        const auto again = mapper.get("7", text);
        EXPECT_EQ(again == first, c.sameTrack);
        EXPECT_EQ(text, c.sameTrack ? "AI.Person" : "");
    }
}

TEST(TrackMap, NeverEndingNewIdsKeepTheMapBounded)
{
    constexpr int kIdle = 40;
    UUIdMapper mapper(kIdle);
    std::string text;
    size_t largest = 0;
    for (int frame = 0; frame < 20000; ++frame)
    {
        mapper.nextFrame();
        for (int object = 0; object < 3; ++object)
            mapper.get(std::to_string(frame) + "." + std::to_string(object), text);
        mapper.get("steady", text); //< One object the camera sees all along.
        largest = std::max(largest, mapper.size());
    }
    EXPECT_LE(largest, (size_t) (3 * (kIdle + kIdle / 4 + 2) + 1));

    // The steady object kept its track all the while.
    const auto steady = mapper.get("steady", text);
    mapper.nextFrame();
    EXPECT_EQ(mapper.get("steady", text), steady);
}

class ObjectTrackBounds: public ::testing::Test
{
protected:
    void SetUp() override
    {
        agent = createAgent();
        ASSERT_TRUE(agent);
    }

    std::vector<test::PacketRecord> feed(const std::string& document)
    {
        m_videoUs += 40000;
        agent->clearPackets();
        EXPECT_TRUE(agent->pushVideoFrame(m_videoUs));
        EXPECT_TRUE(agent->pushMetadata(m_videoUs, document));
        return agent->packets();
    }

    std::vector<test::ObjectRecord> feedObjects(const std::string& document)
    {
        const auto packets = ofKind(feed(document), Kind::object);
        return packets.size() == 1 ? packets[0].objects : std::vector<test::ObjectRecord>();
    }

    std::shared_ptr<test::HostDeviceAgent> agent;

private:
    int64_t m_videoUs = 1000000;
};

TEST_F(ObjectTrackBounds, AgentForgetsIdleTracksAndKeepsSteadyOnes)
{
    const auto first = feedObjects(frameDocument(objectXml("idle", "Human")
        + objectXml("steady", "Car")));
    ASSERT_EQ(first.size(), 2U);

    // A camera that never deletes: every frame a new id beside the steady one.
    for (int frame = 0; frame < 1200; ++frame)
    {
        const auto objects = feedObjects(frameDocument(
            objectXml("new" + std::to_string(frame), "Human") + objectXml("steady", "Car")));
        ASSERT_EQ(objects.size(), 2U);
        ASSERT_EQ(objects[1].trackId, first[1].trackId) << frame;
    }

    const auto later = feedObjects(frameDocument(objectXml("idle", "Human")));
    ASSERT_EQ(later.size(), 1U);
    EXPECT_NE(later[0].trackId, first[0].trackId);
}

TEST_F(ObjectTrackBounds, BoxesStayInsideTheFrame)
{
    struct Case
    {
        const char* name;
        std::string edges;
        test::RectRecord box;
    };
    const Case cases[] = {
        {"inside", R"(left="-0.5" top="0.5" right="0.5" bottom="-0.5")",
            {0.25F, 0.25F, 0.5F, 0.5F}},
        {"beyond every edge", R"(left="-3" top="5" right="7" bottom="-9")", {0, 0, 1, 1}},
        {"huge edges", R"(left="-1e30" top="1e30" right="1e30" bottom="-1e30")", {0, 0, 1, 1}},
        {"reaching past the right and bottom", R"(left="0.5" top="-0.5" right="3" bottom="-3")",
            {0.75F, 0.75F, 0.25F, 0.25F}},
        {"turned round", R"(left="0.5" top="-0.5" right="-0.5" bottom="0.5")",
            {0.75F, 0.75F, 0, 0}},
        {"wholly outside", R"(left="2" top="-2" right="3" bottom="-3")", {1, 1, 0, 0}},
        // Values without their edge stay unset, as ever.
        {"only right and bottom", R"(right="5" bottom="-5")", {-1, -1, 0.5F, 0.5F}},
        // Overflowing sizes are no box at all.
        {"overflowing", R"(left="-3.4e38" top="3.4e38" right="3.4e38" bottom="-3.4e38")",
            {-1, -1, -1, -1}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto objects = feedObjects(frameDocument(objectXml("1", "Human", c.edges)));
        ASSERT_EQ(objects.size(), 1U);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.x, c.box.x);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.y, c.box.y);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.width, c.box.width);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.height, c.box.height);
    }
}

class ObjectNotificationBounds: public ObjectTrackBounds
{
protected:
    void SetUp() override
    {
        ObjectTrackBounds::SetUp();
        ASSERT_TRUE(agent->setSettings(switches(true, true, /*vehicle*/ false, true)).ok);
    }

    /** Notifications count only shortly after an analytics frame: one comes first. */
    std::vector<test::PacketRecord> notify(const std::string& data)
    {
        feed(frameDocument(deleteTree({})));
        return feed(notificationDocument(data));
    }

    AttributeSupport support;
};

TEST_F(ObjectNotificationBounds, NoObjectWithoutATypeAndBoxesInsideTheFrame)
{
    const std::string human = simpleItem("ObjectId", "4") + simpleItem("ClassTypes", "Human");
    const std::string box = R"(<tt:ElementItem Name="BoundingBox"><tt:Rectangle left="-9" )"
        R"(top="0.5" right="9" bottom="-1e30"/></tt:ElementItem>)";
    struct Case
    {
        const char* name;
        std::string data;
        std::string typeId; //< Empty: no object and no best shot.
    };
    const Case cases[] = {
        {"person", human + box, "AI.Person"},
        // The vehicle switch is off: a type refined to a vehicle is no type at all.
        {"vehicle type while vehicles are off", human
            + R"(<tt:ElementItem Name="VehicleInfo"><tt:Type>Truck</tt:Type></tt:ElementItem>)",
            ""},
        {"no class", simpleItem("ObjectId", "4") + box, ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = notify(c.data);
        const auto objectPackets = ofKind(packets, Kind::object);
        ASSERT_EQ(objectPackets.size(), 1U) << describe(packets);
        ASSERT_EQ(objectPackets[0].objects.size(), c.typeId.empty() ? 0U : 1U)
            << describe(packets);
        EXPECT_EQ(ofKind(packets, Kind::bestShot).size(), c.typeId.empty() ? 0U : 1U);
        if (c.typeId.empty())
            continue;
        const auto& object = objectPackets[0].objects[0];
        EXPECT_EQ(object.typeId, c.typeId);
        EXPECT_FLOAT_EQ(object.boundingBox.x, 0);
        EXPECT_FLOAT_EQ(object.boundingBox.y, 0.25F);
        EXPECT_FLOAT_EQ(object.boundingBox.width, 1);
        EXPECT_FLOAT_EQ(object.boundingBox.height, 0.75F);
    }
}

class OverlayMatching: public ObjectTrackBounds
{
protected:
    void SetUp() override
    {
        ObjectTrackBounds::SetUp();
        ASSERT_TRUE(agent->setSettings(switches(true, true, true, /*attributes*/ true)).ok);
    }

    /** Elements the agent walks over to turn the document into its objects. */
    size_t elementsWalkedFor(const std::string& document, size_t expectedObjects)
    {
        const size_t before = elementVisits.load();
        const auto objects = feedObjects(document);
        const size_t walked = elementVisits.load() - before;
        EXPECT_EQ(objects.size(), expectedObjects);
        return walked;
    }

    AttributeSupport support;
};

TEST_F(OverlayMatching, GrowsWithTheFrameNotWithItsSquare)
{
    constexpr int kSmall = 200;
    constexpr int kLarge = 4 * kSmall;
    const size_t small = elementsWalkedFor(overlaidVehicleFrame(kSmall), kSmall);
    const size_t large = elementsWalkedFor(overlaidVehicleFrame(kLarge), kLarge);
    // Four times the objects: four times the walk, give or take the frame's own few elements;
    // a walk over the overlays per object would make it nearer sixteen times.
    EXPECT_GT(small, (size_t) kSmall);
    EXPECT_LT(large, 5 * small) << kSmall << " objects: " << small << " elements walked, "
        << kLarge << " objects: " << large;

    // And each object got its own overlay.
    const auto last = feedObjects(frameDocument(objectXml("17", "Vehicle")
        + "<tt:Extension><tt:Overlay><tt:ObjectId>17</tt:ObjectId><tt:VehicleOrientation>"
          "Backward</tt:VehicleOrientation></tt:Overlay></tt:Extension>"));
    ASSERT_EQ(last.size(), 1U);
    EXPECT_EQ(attributesOf(last[0]),
        (AttributeList{{"VehicleOrientation", "Backward"}}));
}

} // namespace
} // namespace object_detection_test
