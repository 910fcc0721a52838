// What a camera's metadata cannot push past: the track map stays bounded when object ids never
// end, boxes stay inside the frame, no object goes out without a type, and matching overlays
// to objects grows with the frame, not with its square.

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "object_detection_test_support.h"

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

    /** Seconds the agent takes over the document, the best of three. */
    double secondsFor(const std::string& document, size_t expectedObjects)
    {
        double best = 1e9;
        for (int run = 0; run < 3; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            const auto objects = feedObjects(document);
            const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(objects.size(), expectedObjects);
            best = std::min(best, taken.count());
        }
        return best;
    }

    AttributeSupport support;
};

TEST_F(OverlayMatching, GrowsWithTheFrameNotWithItsSquare)
{
    // Overlays after all objects, in reverse order: a walk per object would pass nearly all
    // of the frame's elements for each object.
    const auto frameOf =
        [](int count)
        {
            std::string objects;
            std::string overlays;
            for (int i = 0; i < count; ++i)
                objects += objectXml(std::to_string(i), "Vehicle");
            for (int i = count - 1; i >= 0; --i)
            {
                overlays += "<tt:Overlay><tt:ObjectId>" + std::to_string(i)
                    + "</tt:ObjectId><tt:VehicleOrientation>Backward</tt:VehicleOrientation>"
                      "</tt:Overlay>";
            }
            return frameDocument(objects + "<tt:Extension>" + overlays + "</tt:Extension>");
        };
    constexpr int kSmall = 1500;
    constexpr int kLarge = 4 * kSmall;
    const double small = secondsFor(frameOf(kSmall), kSmall);
    const double large = secondsFor(frameOf(kLarge), kLarge);
    // Four times the objects: about four times the work; a square would make it sixteen.
    EXPECT_LT(large, 8 * small + 0.02) << kSmall << " objects " << small << " s, " << kLarge
        << " objects " << large << " s";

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
