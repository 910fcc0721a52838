// The object detection agent as the host drives it: video frames, metadata packets, switches.

#include <cmath>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/sdk/ptr.h>

#include "object_detection_test_support.h"

namespace object_detection_test {
namespace {

using Kind = test::PacketRecord::Kind;

class ObjectDetectionAgent: public ::testing::Test
{
protected:
    void SetUp() override
    {
        agent = createAgent();
        ASSERT_TRUE(agent);
    }

    /** One video frame at the time, then the document; returns what the agent pushed. */
    std::vector<test::PacketRecord> feed(int64_t videoUs, const std::string& document)
    {
        agent->clearPackets();
        EXPECT_TRUE(agent->pushVideoFrame(videoUs));
        EXPECT_TRUE(agent->pushMetadata(videoUs, document));
        return agent->packets();
    }

    std::vector<test::ObjectRecord> feedObjects(int64_t videoUs, const std::string& document)
    {
        const auto packets = ofKind(feed(videoUs, document), Kind::object);
        return packets.size() == 1 ? packets[0].objects : std::vector<test::ObjectRecord>();
    }

    /** The frame's objects come out as one packet of these types, each with its best shot. */
    void expectFrameTypes(
        int64_t videoUs, const std::string& frame, const std::vector<std::string>& expected)
    {
        const auto packets = feed(videoUs, frameDocument(frame));
        const auto objectPackets = ofKind(packets, Kind::object);
        ASSERT_EQ(objectPackets.size(), 1U);
        std::vector<std::string> types;
        for (const auto& object: objectPackets[0].objects)
            types.push_back(object.typeId);
        EXPECT_EQ(types, expected);
        EXPECT_EQ(ofKind(packets, Kind::bestShot).size(), expected.size());
    }

    std::shared_ptr<test::HostDeviceAgent> agent;
};

TEST_F(ObjectDetectionAgent, metadataIsIgnoredUntilTheFirstVideoFrame)
{
    const std::string document = frameDocument(objectXml("1", "Human"));

    EXPECT_TRUE(agent->pushMetadata(1000, document));
    EXPECT_TRUE(agent->packets().empty());

    ASSERT_TRUE(agent->pushVideoFrame(5000));
    ASSERT_TRUE(agent->pushMetadata(1000, document));
    EXPECT_EQ(ofKind(agent->packets(), Kind::object).size(), 1U);
}

TEST_F(ObjectDetectionAgent, everythingIsStampedWithTheLastVideoFrame)
{
    ASSERT_TRUE(agent->pushVideoFrame(7000000));
    ASSERT_TRUE(agent->pushVideoFrame(7040000));
    ASSERT_TRUE(agent->pushMetadata(
        123, frameDocument(objectXml("1", "Human") + objectXml("2", "Car"))));

    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 3U) << describe(packets);
    for (const auto& packet: packets)
        EXPECT_EQ(packet.timestampUs, 7040000) << test::toJsonLine(packet);
}

TEST_F(ObjectDetectionAgent, bestShotsFollowTheirObjectPacketInOrder)
{
    const auto packets = feed(1000000, frameDocument(
        objectXml("1", "Human") + objectXml("2", "Face") + objectXml("3", "Truck")));

    ASSERT_EQ(packets.size(), 4U) << describe(packets);
    ASSERT_EQ(packets[0].kind, Kind::object);
    ASSERT_EQ(packets[0].objects.size(), 3U);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto& bestShot = packets[i + 1];
        ASSERT_EQ(bestShot.kind, Kind::bestShot);
        EXPECT_EQ(bestShot.bestShot.trackId, packets[0].objects[i].trackId);
        EXPECT_FALSE(bestShot.bestShot.trackId.empty());
        EXPECT_EQ(bestShot.bestShot.boundingBox.x, 0);
        EXPECT_EQ(bestShot.bestShot.boundingBox.y, 0);
        EXPECT_EQ(bestShot.bestShot.boundingBox.width, 1);
        EXPECT_EQ(bestShot.bestShot.boundingBox.height, 1);
        EXPECT_TRUE(bestShot.bestShot.imageData.empty());
    }
}

TEST_F(ObjectDetectionAgent, boundingBoxesAndConfidence)
{
    struct Case
    {
        const char* boxAttributes;
        const char* typeAttributes;
        test::RectRecord box;
        float confidence;
    };
    const Case cases[] = {
        {R"(left="-0.5" top="0.5" right="0.5" bottom="-0.5")", R"(Likelihood="0.8")",
            {0.25F, 0.25F, 0.5F, 0.5F}, 0.8F},
        {R"(left="-1" top="1" right="1" bottom="-1")", "", {0, 0, 1, 1}, 1.0F},
        {"", R"(Likelihood="0.3")", {-1, -1, -1, -1}, 0.3F},
        {R"(left="0.2" top="-0.4")", R"(Likelihood="abc")", {0.6F, 0.7F, -1, -1}, 0},
        // Without left and top the later formulas take them as 0.
        {R"(right="0.5" bottom="-0.5")", "", {-1, -1, 0.25F, 0.25F}, 1.0F},
        {R"(TOP="0.5" x:Left="-0.5")", "", {0.25F, 0.25F, -1, -1}, 1.0F},
    };
    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string(c.boxAttributes) + " " + c.typeAttributes);
        const auto objects = feedObjects(
            videoUs += 40000, frameDocument(objectXml("9", "Human", c.boxAttributes, "", c.typeAttributes)));
        ASSERT_EQ(objects.size(), 1U);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.x, c.box.x);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.y, c.box.y);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.width, c.box.width);
        EXPECT_FLOAT_EQ(objects[0].boundingBox.height, c.box.height);
        EXPECT_FLOAT_EQ(objects[0].confidence, c.confidence);
    }
}

TEST_F(ObjectDetectionAgent, classesBecomeObjectTypesUnderTheSwitches)
{
    struct Case
    {
        test::StringMap settings;
        std::vector<std::string> classes;
        std::vector<std::string> types;
        /** Settings the host leaves out keep their values: only a new agent never had them. */
        bool newAgent = false;
    };
    const std::vector<std::string> allClasses = {
        "Human", "Person", "HumanFace", "Face", "Vehicle", "Motorcycle", "Car", "Bus", "Truck"};
    const Case cases[] = {
        {switches(), allClasses, {"AI.Person", "AI.Person", "AI.Face", "AI.Face", "AI.Vehicle",
            "AI.Motorcycle", "AI.Car", "AI.Bus", "AI.Truck"}},
        {switches(), {"Human", "Dog", "Car"}, {"AI.Person", "AI.Car"}},
        {switches(true, true, false), {"Human", "Dog", "Car"}, {"AI.Person"}},
        {switches(false, true, true), allClasses, {"AI.Face", "AI.Face", "AI.Vehicle",
            "AI.Motorcycle", "AI.Car", "AI.Bus", "AI.Truck"}},
        {switches(true, false, true), {"HumanFace", "Face", "Person"}, {"AI.Person"}},
        {switches(), {"person", "CAR", "", "Human "}, {}}, //< Class texts compare exactly.
        // A missing switch reads as off; "1" and "TRUE" read as on.
        {{{"ai.face.enable", "1"}, {"ai.vehicle.enable", "TRUE"}}, {"Human", "Face", "Bus"},
            {"AI.Face", "AI.Bus"}, /*newAgent*/ true},
        {{{"ai.person.enable", "yes"}}, allClasses, {}, /*newAgent*/ true},
    };
    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.classes));
        if (c.newAgent)
        {
            agent = createAgent();
            ASSERT_TRUE(agent);
        }
        ASSERT_TRUE(agent->setSettings(c.settings).ok);
        std::string frame;
        for (size_t i = 0; i < c.classes.size(); ++i)
            frame += objectXml(std::to_string(i + 1), c.classes[i]);
        expectFrameTypes(videoUs += 40000, frame, c.types);
    }
}

TEST_F(ObjectDetectionAgent, theWalkEndsAtAnObjectWithoutIdOrAppearance)
{
    struct Case
    {
        const char* name;
        std::string frame;
        std::vector<std::string> types;
    };
    const std::string noAppearance = R"(<tt:Object ObjectId="5"/>)";
    const std::string noType =
        R"(<tt:Object ObjectId="6"><tt:Appearance><tt:Shape><tt:BoundingBox left="0"/>)"
        "</tt:Shape></tt:Appearance></tt:Object>";
    const std::string noBox = R"(<tt:Object ObjectId="7"><tt:Appearance><tt:Class>)"
        "<tt:Type>Human</tt:Type></tt:Class></tt:Appearance></tt:Object>";
    const Case cases[] = {
        {"no ObjectId", objectXml("1", "Human") + objectXml("", "Car") + objectXml("3", "Bus"),
            {"AI.Person"}},
        {"no Appearance", objectXml("1", "Human") + noAppearance + objectXml("3", "Bus"),
            {"AI.Person"}},
        {"no Type", objectXml("1", "Human") + noType + objectXml("3", "Bus"), {"AI.Person"}},
        {"no BoundingBox", objectXml("1", "Human") + noBox + objectXml("3", "Bus"),
            {"AI.Person"}},
        {"unlisted class without id", objectXml("1", "Human") + objectXml("", "Dog")
            + objectXml("3", "Bus"), {"AI.Person", "AI.Bus"}},
    };
    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        expectFrameTypes(videoUs += 40000, c.frame, c.types);
    }
}

TEST_F(ObjectDetectionAgent, trackIdsFollowTheCameraObjectIds)
{
    // Each step is one frame; "same" and "new" compare the track of camera id "1" with the
    // one it had in the step before.
    struct Step
    {
        const char* name;
        std::string frame;
        bool firstIsPresent;
        bool sameTrackAsBefore;
    };
    const std::string one = objectXml("1", "Human");
    const std::string two = objectXml("2", "Car");
    const Step steps[] = {
        {"first sight", one + two, true, false},
        {"next frame", two + one, true, true},
        {"object tree without Delete", deleteTree({}), false, false},
        {"still known", one, true, true},
        {"deleted alone", deleteTree({"1"}), false, false},
        {"back after the delete", one, true, false},
        {"deleted in a frame with objects", two + deleteTree({"1"}), false, false},
        {"back after that delete", one + two, true, false},
        {"kept while others are deleted", one + deleteTree({"2", "3"}), true, true},
        {"frame with neither objects nor tree", "", false, false},
        {"everything was forgotten", one, true, false},
    };

    std::string lastTrackOfOne;
    int64_t videoUs = 1000000;
    for (const auto& step: steps)
    {
        SCOPED_TRACE(step.name);
        const auto objects = feedObjects(videoUs += 40000, frameDocument(step.frame));
        std::string trackOfOne;
        std::set<std::string> tracks;
        for (const auto& object: objects)
        {
            EXPECT_FALSE(object.trackId.empty());
            tracks.insert(object.trackId);
            if (object.typeId == "AI.Person")
                trackOfOne = object.trackId;
        }
        EXPECT_EQ(tracks.size(), objects.size()) << "two objects share a track";
        EXPECT_EQ(!trackOfOne.empty(), step.firstIsPresent);
        if (!step.firstIsPresent)
            continue;
        EXPECT_EQ(trackOfOne == lastTrackOfOne, step.sameTrackAsBefore);
        lastTrackOfOne = trackOfOne;
    }
}

TEST_F(ObjectDetectionAgent, tracksAreForgottenAfterMoreThanFiveSecondsWithoutAnalytics)
{
    struct Case
    {
        int64_t gapUs;
        bool sameTrack;
    };
    const Case cases[] = {{400000, true}, {4900000, true}, {5000000, true}, {5000001, false},
        {6000000, false}};
    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.gapUs);
        const auto before = feedObjects(videoUs += 10000000, frameDocument(objectXml("1", "Human")));
        // Video goes on without analytics frames.
        const auto after = feedObjects(videoUs += c.gapUs, frameDocument(objectXml("1", "Human")));
        ASSERT_EQ(before.size(), 1U);
        ASSERT_EQ(after.size(), 1U);
        EXPECT_EQ(before[0].trackId == after[0].trackId, c.sameTrack);
    }
}

TEST_F(ObjectDetectionAgent, packetsWithoutFrameOrObjectTopicAreIgnored)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t packetCount;
    };
    const Case cases[] = {
        {"rule notification", metadataStream("<tt:Event><wsnt:NotificationMessage><wsnt:Topic>"
            "tns1:RuleEngine/FieldDetector/ObjectsInside</wsnt:Topic></wsnt:NotificationMessage>"
            "</tt:Event>"), 0},
        {"empty text", "", 0},
        // Without attributes, a notification is answered with an empty object packet.
        {"object notification", notificationDocument(simpleItem("ClassTypes", "Human")), 1},
        {"video analytics without Frame", metadataStream(
            "<tt:VideoAnalytics><tt:Frames/></tt:VideoAnalytics>"), 0},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = feed(2000000, c.text);
        ASSERT_EQ(packets.size(), c.packetCount) << describe(packets);
        for (const auto& packet: packets)
        {
            EXPECT_EQ(packet.kind, Kind::object);
            EXPECT_TRUE(packet.objects.empty());
        }
    }
}

TEST_F(ObjectDetectionAgent, nothingBeyondThePacketSizeIsRead)
{
    ASSERT_TRUE(agent->pushVideoFrame(1000000));
    struct Case
    {
        const char* name;
        std::string text;
        std::string following;
        size_t packetCount;
    };
    const std::string frame = frameDocument(objectXml("1", "Human"));
    const Case cases[] = {
        {"marker only after the end", metadataStream("<tt:Event/>"), "Frame", 0},
        {"topic only after the end", metadataStream("<tt:Event/>"), kObjectTopicText, 0},
        {"document cut by the size", frame.substr(0, frame.size() - 5), frame.substr(frame.size() - 5), 0},
        {"complete document", frame, "<junk", 2},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        agent->clearPackets();
        const auto packet = nx::sdk::makePtr<test::OverlongMetadataPacket>(c.text, c.following);
        EXPECT_TRUE(agent->pushPacket(packet.get()));
        EXPECT_EQ(agent->packets().size(), c.packetCount) << describe(agent->packets());
    }
}

std::string withoutDeclaration(const std::string& document)
{
    return document.substr(document.find("?>") + 2);
}

TEST_F(ObjectDetectionAgent, hostileDocumentsPushNothingWrong)
{
    struct Case
    {
        const char* name;
        std::string text;
        int objectPackets; //< -1: either way, as long as what is pushed is sound.
        int objects;
    };

    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<tt:Object>";
    const std::string frame = frameDocument(objectXml("1", "Human") + objectXml("2", "Car"));
    const std::string huge = R"(left="-1e39" top="1e400" right="1e39" bottom="-1e39")";

    const Case cases[] = {
        {"truncated", frame.substr(0, frame.size() / 2), 0, 0},
        {"truncated inside a tag", frame.substr(0, frame.find("Likelihood") + 4), 0, 0},
        {"deep nesting", frameDocument(deep), 0, 0},
        {"deep nesting without end", metadataStream("<tt:VideoAnalytics><tt:Frame>" + deep), 0, 0},
        {"huge box values", frameDocument(objectXml("1", "Human", huge, "", R"(Likelihood="1e999")")), 1, 1},
        {"not-a-number values", frameDocument(objectXml("1", "Human",
            R"(left="nan" top="inf" right="-inf" bottom="0x1p200")", "", R"(Likelihood="nan")")), 1, 1},
        {"huge object id", frameDocument(objectXml(std::string(100000, '7'), "Human")), 1, 1},
        {"binary with the marker", std::string("\x01\xff<Frame\0\x02>", 10), 0, 0},
        {"root of another name", "<tt:MetadataStreams><tt:VideoAnalytics><tt:Frame>"
            + objectXml("1", "Human") + "</tt:Frame></tt:VideoAnalytics></tt:MetadataStreams>", 0, 0},
        {"root in other letter case", "<tt:metadatastream><tt:VideoAnalytics><tt:Frame>"
            + objectXml("1", "Human") + "</tt:Frame></tt:VideoAnalytics></tt:metadatastream>", 0, 0},
        {"root with two prefixes", "<a:b:MetadataStream><VideoAnalytics><Frame>"
            + objectXml("1", "Human") + "</Frame></VideoAnalytics></a:b:MetadataStream>", 0, 0},
        {"other prefixes below the root", "<MetadataStream><x:videoanalytics><y:Frame>"
            + objectXml("1", "Human") + "</y:Frame></x:videoanalytics></MetadataStream>", 1, 1},
        {"frame in the wrong place", metadataStream("<tt:Frame>" + objectXml("1", "Human")
            + "</tt:Frame>"), 1, 0},
        {"object without anything", frameDocument("<tt:Object/><tt:Object ObjectId=\"1\"/>"), 1, 0},
        {"entity declarations", R"(<!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;">]>)"
            + withoutDeclaration(frameDocument(objectXml("&b;", "Human"))), 1, 1},
        {"two documents", frame + frame, -1, -1},
    };

    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = feed(videoUs += 40000, c.text);
        const auto objectPackets = ofKind(packets, Kind::object);
        const auto bestShots = ofKind(packets, Kind::bestShot);
        if (c.objectPackets >= 0)
        {
            ASSERT_EQ((int) objectPackets.size(), c.objectPackets) << describe(packets);
        }
        int objectCount = 0;
        for (const auto& packet: objectPackets)
        {
            for (const auto& object: packet.objects)
            {
                ++objectCount;
                EXPECT_FALSE(object.typeId.empty());
                EXPECT_FALSE(object.trackId.empty());
                EXPECT_TRUE(std::isfinite(object.confidence));
                for (float value: {object.boundingBox.x, object.boundingBox.y,
                    object.boundingBox.width, object.boundingBox.height})
                {
                    EXPECT_TRUE(std::isfinite(value)) << describe(packets);
                }
            }
        }
        if (c.objects >= 0)
        {
            EXPECT_EQ(objectCount, c.objects);
        }
        EXPECT_EQ((int) bestShots.size(), objectCount);
    }
}

TEST_F(ObjectDetectionAgent, extremeValuesGiveNoBoxAndNoConfidence)
{
    // Each edge is a float, but the width is not.
    const auto objects = feedObjects(1000000, frameDocument(objectXml("1", "Human",
        R"(left="-3e38" top="0.5" right="3e38" bottom="-0.5")", "", R"(Likelihood="1e999")")));
    ASSERT_EQ(objects.size(), 1U);
    EXPECT_EQ(objects[0].boundingBox.x, -1);
    EXPECT_EQ(objects[0].boundingBox.width, -1);
    EXPECT_EQ(objects[0].confidence, 0);
}

TEST(ObjectDetectionAgentManifest, isThePlainThreeTypeManifestInThisBuild)
{
    const auto agent = createAgent();
    ASSERT_TRUE(agent);
    const auto manifest = nlohmann::json::parse(agent->manifest(), nullptr, false);
    EXPECT_EQ(manifest, nlohmann::json::parse(R"({
        "capabilities": "disableStreamSelection",
        "supportedTypes": [
            {"objectTypeId": "AI.Person"}, {"objectTypeId": "AI.Face"}, {"objectTypeId": "AI.Vehicle"}
        ]
    })"));
}

} // namespace
} // namespace object_detection_test
