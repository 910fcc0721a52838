// Object attributes, which this build leaves off: switched on here as a build with them would
// have them, to check the frame and notification parsers behind them.

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "object_detection_test_support.h"

namespace object_detection_test {
namespace {

using Kind = test::PacketRecord::Kind;

// Each test gets a new agent whose attribute support is switched on by a member, so it is in force
// before SetUp creates the agent. Frame tests call feed with their own times. Notification tests
// mostly call notify, which first sends an empty analytics frame at the same time so that the time
// gate lets the notification through.
class ObjectAttributes: public ::testing::Test
{
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests can use the agent
    // without a null check of their own.
    void SetUp() override
    {
        agent = createAgent();
        ASSERT_TRUE(agent);
        // The attribute switch has to be passed explicitly: the helper leaves it off by default,
        // and so does the engine's settings model.
        ASSERT_TRUE(agent->setSettings(switches(true, true, true, /*attributes*/ true)).ok);
    }

    /** A video frame, then the document at that time; returns what the agent pushed. */
    std::vector<test::PacketRecord> feed(int64_t videoUs, const std::string& document)
    {
        // Dropping what earlier calls left means the returned packets belong to this document
        // alone.
        agent->clearPackets();
        // The frame and the document share one timestamp. These are EXPECT checks because gtest's
        // ASSERT macros need a function that returns void.
        EXPECT_TRUE(agent->pushVideoFrame(videoUs));
        EXPECT_TRUE(agent->pushMetadata(videoUs, document));
        return agent->packets();
    }

    /** Notifications count only shortly after an analytics frame: one comes first. */
    std::vector<test::PacketRecord> notify(const std::string& document)
    {
        // Steps one second per call, so timestamps rise through a test: the first call works at
        // 1000000, the second at 2000000.
        m_videoUs += 1000000;
        // An empty ObjectTree makes an analytics frame with no objects and no deletions. It opens
        // the time gate, and its packets are cleared by the next feed.
        feed(m_videoUs, frameDocument(deleteTree({})));
        return feed(m_videoUs, document);
    }

    // Declared before the agent on purpose: members are destroyed in reverse order, so the agent
    // member is released before the support override is taken back.
    AttributeSupport support;
    std::shared_ptr<test::HostDeviceAgent> agent;

private:
    // Video time of the latest notify call, in microseconds. Tests that call feed directly keep a
    // clock of their own.
    int64_t m_videoUs = 0;
};

// The X, Y and Z values are the same in each block while the expected attribute differs (Red stays
// Red, Multicolor becomes Other), so the tests pin the colour to its name.
std::string colorBlock(const std::string& colorName)
{
    return "<tt:Color><tt:ColorCluster><tt:Color X=\"1\" Y=\"2\" Z=\"3\"/><tt:ColorName>"
        + colorName + "</tt:ColorName></tt:ColorCluster></tt:Color>";
}

// The overlay stands beside the Object in the frame, not inside it. The ObjectId text is what ties
// its content to an object.
std::string overlay(const std::string& id, const std::string& content)
{
    return "<tt:Extension><tt:Overlay><tt:ObjectId>" + id + "</tt:ObjectId>" + content
        + "</tt:Overlay></tt:Extension>";
}

// One agent serves all the cases, so each case sets the attribute switch again and sends its frame
// at a later time.
TEST_F(ObjectAttributes, frameObjectsCarryPersonAndVehicleAttributes)
{
    // Covers values that are translated as well as values that pass through: ages 16 to 45 become
    // Adult, LongSleeve becomes Long, Female becomes Woman, NoSkirt falls back to Other, and
    // Backpack stays as it is.
    const std::string person =
        "<tt:HumanFace><tt:Gender>Female</tt:Gender><tt:Age><tt:Min>16</tt:Min><tt:Max>45</tt:Max>"
        "</tt:Age><tt:Accessory><tt:Opticals><tt:Wear>Yes</tt:Wear></tt:Opticals><tt:Hat>"
        "<tt:Wear>No</tt:Wear></tt:Hat></tt:Accessory></tt:HumanFace>"
        "<tt:HumanBody><tt:Clothing><tt:Tops><tt:Category>LongSleeve</tt:Category>"
        + colorBlock("Red") + "</tt:Tops><tt:Bottoms><tt:Category>NoSkirt</tt:Category>"
        + colorBlock("Multicolor") + "</tt:Bottoms></tt:Clothing><tt:Belonging><tt:Bag>"
        "<tt:Category>Backpack</tt:Category></tt:Bag></tt:Belonging></tt:HumanBody>";
    // In frames, exactly "True" is expected to give "true"; the second case shows that a lower
    // case "true" gives "false". Notifications differ, passing the text on unchanged.
    const std::string vest = "<tt:ReflectiveVest><tt:Wear>True</tt:Wear></tt:ReflectiveVest>";
    // Used with two classes: a Vehicle is refined to AI.Bus and gains attributes, while a Car with
    // the same content stays AI.Car with none.
    const std::string vehicle = colorBlock("White")
        + "<tt:VehicleInfo><tt:Type>Bus</tt:Type><tt:Brand>Volvo</tt:Brand></tt:VehicleInfo>";
    // The spelling "Foreward" is deliberate test data: it must come through unchanged, and the
    // manifest test looks for the same spelling.
    const std::string orientation = "<tt:VehicleOrientation>Foreward</tt:VehicleOrientation>";

    // The expected lists are written in order of attribute name, not in the order of the XML.
    struct Case
    {
        const char* name;
        bool attributesEnabled;
        std::string frame;
        std::string type;
        AttributeList attributes;
    };
    // Object 1 with an overlay for 11 checks that whole ids are compared, not prefixes. An unknown
    // kind such as Tank leaves the type at AI.Vehicle, and so does switching attributes off,
    // because the refinement to AI.Bus depends on them.
    const Case cases[] = {
        {"person", true, objectXml("1", "Human", kCentreBox, person) + overlay("1", vest),
            "AI.Person", {{"Age", "Adult"}, {"Bag.Type", "Backpack"},
                {"Bottom Clothing Color", "Other"}, {"Bottom Clothing Type", "Other"},
                {"Gender", "Woman"}, {"Glasses", "Yes"}, {"Hat", "No"},
                {"ReflectiveVest", "true"}, {"Top Clothing Color", "Red"},
                {"Top Clothing Length", "Long"}}},
        {"vest worn in other letter case", true, objectXml("1", "Person")
            + overlay("1", "<tt:ReflectiveVest><tt:Wear>true</tt:Wear></tt:ReflectiveVest>"),
            "AI.Person", {{"ReflectiveVest", "false"}}},
        {"overlay of another object", true, objectXml("1", "Human") + overlay("11", vest),
            "AI.Person", {}},
        {"vehicle refined by its info", true,
            objectXml("2", "Vehicle", kCentreBox, vehicle) + overlay("2", orientation),
            "AI.Bus", {{"Brand", "Volvo"}, {"VehicleColor", "White"},
                {"VehicleOrientation", "Foreward"}}},
        {"vehicle of an unknown kind", true, objectXml("2", "Vehicle", kCentreBox,
            "<tt:VehicleInfo><tt:Type>Tank</tt:Type></tt:VehicleInfo>"), "AI.Vehicle", {}},
        {"attributes switched off", false,
            objectXml("2", "Vehicle", kCentreBox, vehicle) + overlay("2", orientation),
            "AI.Vehicle", {}},
        {"car", true, objectXml("3", "Car", kCentreBox, vehicle), "AI.Car", {}},
        {"face", true, objectXml("4", "Face", kCentreBox, person), "AI.Face", {}},
    };
    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Set for each case, or the one that switches attributes off would also empty the car and
        // face cases after it and hide what they check.
        ASSERT_TRUE(agent->setSettings(switches(true, true, true, c.attributesEnabled)).ok);
        // Time moves on 40 ms per case, so the first frame is at 1040000.
        const auto packets = ofKind(feed(videoUs += 40000, frameDocument(c.frame)), Kind::object);
        // Fatal checks guard the indexing below; a failure here ends the whole test, including the
        // remaining cases.
        ASSERT_EQ(packets.size(), 1U);
        ASSERT_EQ(packets[0].objects.size(), 1U);
        EXPECT_EQ(packets[0].objects[0].typeId, c.type);
        EXPECT_EQ(attributesOf(packets[0].objects[0]), c.attributes);
    }
}

// Goes through the name and value items of a notification, which have translation rules of their
// own: the brand, for instance, is "VehicleBrand" here but "Brand" in a frame.
TEST_F(ObjectAttributes, notificationItemsBecomeAttributes)
{
    const std::string human = simpleItem("ClassTypes", "Human");
    const std::string vehicle = simpleItem("ClassTypes", "Vehicle");
    struct Case
    {
        const char* name;
        std::string data;
        std::string type;
        AttributeList attributes;
    };
    // The order of items matters. The first of two genders wins, and a simple item after an
    // ElementItem is not read as an attribute, so the cases put simple items first. Ages 16 to 45
    // give Adult, while 20.9 to 40, absurd values or no range give Other. A Truck refines the
    // type, but a Boat leaves AI.Vehicle and still yields its brand.
    const Case cases[] = {
        {"gender", human + simpleItem("Gender", "Male"), "AI.Person", {{"Gender", "Man"}}},
        {"gender female", human + simpleItem("Gender", "Female"), "AI.Person",
            {{"Gender", "Woman"}}},
        {"gender compared exactly", human + simpleItem("Gender", "male"), "AI.Person",
            {{"Gender", "Other"}}},
        {"first gender wins", human + simpleItem("Gender", "Female") + simpleItem("Gender", "Male"),
            "AI.Person", {{"Gender", "Woman"}}},
        {"bag, glasses and hat", human + simpleItem("IsBag", "Yes") + simpleItem("BagCategory",
            "Gragbox") + simpleItem("IsOpticals", "No") + simpleItem("IsHat", "Yes"), "AI.Person",
            {{"Bag", "Yes"}, {"Bag.Type", "Gragbox"}, {"Glasses", "No"}, {"Hat", "Yes"}}},
        {"tops", human + simpleItem("TopsCategory", "Sleeveless") + simpleItem("TopsColor",
            "itasha"), "AI.Person", {{"Top Clothing Color", "Other"},
            {"Top Clothing Length", "Short"}}},
        {"tops of other kinds", human + simpleItem("TopsCategory", "Coat") + simpleItem("TopsColor",
            "Red"), "AI.Person", {{"Top Clothing Color", "Red"}, {"Top Clothing Length", "Other"}}},
        {"bottoms", human + simpleItem("BottomsCategory", "Skirt") + simpleItem("BottomsColor",
            "MULTICOLOR"), "AI.Person", {{"Bottom Clothing Color", "Other"},
            {"Bottom Clothing Type", "Skirt"}}},
        {"reflective vest", human + simpleItem("IsReflectiveVest", "True"), "AI.Person",
            {{"ReflectiveVest", "True"}}},
        {"adult", human + R"(<tt:ElementItem Name="Age"><tt:IntRange Min="16" Max="45"/></tt:ElementItem>)",
            "AI.Person", {{"Age", "Adult"}}},
        {"age outside the bands", human + R"(<tt:ElementItem Name="Age"><tt:IntRange Min="20.9" Max="40"/></tt:ElementItem>)",
            "AI.Person", {{"Age", "Other"}}},
        {"huge age", human + R"(<tt:ElementItem Name="Age"><tt:IntRange Min="-1e300" Max="9e99"/></tt:ElementItem>)",
            "AI.Person", {{"Age", "Other"}}},
        {"age without range", human + R"(<tt:ElementItem Name="Age"/>)", "AI.Person",
            {{"Age", "Other"}}},
        {"vehicle colour and orientation", vehicle + simpleItem("VehicleColor", "Itasha")
            + simpleItem("VehicleOrientation", "unknown"), "AI.Vehicle",
            {{"VehicleColor", "Other"}, {"VehicleOrientation", "Other"}}},
        {"vehicle orientation kept", vehicle + simpleItem("VehicleOrientation", "Backward"),
            "AI.Vehicle", {{"VehicleOrientation", "Backward"}}},
        {"vehicle info without brand", vehicle + R"(<tt:ElementItem Name="VehicleInfo"><tt:Type>Truck</tt:Type></tt:ElementItem>)",
            "AI.Truck", {{"VehicleBrand", "Brand_Unknown"}}},
        {"vehicle info with brand", vehicle + R"(<tt:ElementItem Name="VehicleInfo"><tt:Type>Boat</tt:Type><tt:Brand>Volvo</tt:Brand></tt:ElementItem>)",
            "AI.Vehicle", {{"VehicleBrand", "Volvo"}}},
        {"items after the first element item are not read", human
            + R"(<tt:ElementItem Name="Other"/>)" + simpleItem("Gender", "Male"), "AI.Person", {}},
        {"item names in any case and prefix", simpleItem("x:CLASSTYPES", "Face")
            + simpleItem("gender", "Male"), "AI.Face", {{"Gender", "Man"}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = notify(notificationDocument(c.data));
        const auto objectPackets = ofKind(packets, Kind::object);
        ASSERT_EQ(objectPackets.size(), 1U) << describe(packets);
        ASSERT_EQ(objectPackets[0].objects.size(), 1U) << describe(packets);
        EXPECT_EQ(objectPackets[0].objects[0].typeId, c.type);
        EXPECT_EQ(attributesOf(objectPackets[0].objects[0]), c.attributes);
        // A best shot is due even though none of these notifications carries an image.
        EXPECT_EQ(ofKind(packets, Kind::bestShot).size(), 1U);
    }
}

// Checks which notifications are accepted by topic, source, class and last item, and what the
// single best shot then holds.
TEST_F(ObjectAttributes, notificationsAreCheckedAndGiveOneBestShot)
{
    // With image, the shot carries decoded bytes and no usable box; with fullFrame, it has no
    // bytes and a box starting at 0 with width 1.
    enum class Shot { none, image, fullFrame };
    struct Case
    {
        const char* name;
        std::string document;
        size_t objects; //< In the one object packet; none at all is not a case here.
        Shot shot;
    };
    const std::string objectId = simpleItem("ObjectId", "17");
    // The edges run from -1 to 1, the whole picture, so the object's box is expected at x 0 with
    // width 1: the span of 2 is halved.
    const std::string rectangle = R"(<tt:ElementItem Name="BoundingBox">)"
        R"(<tt:Rectangle left="-1" top="1" right="1" bottom="-1"/></tt:ElementItem>)";
    const std::string human = objectId + simpleItem("ClassTypes", "Human") + rectangle;
    // Eight base64 characters that decode to the six bytes compared below. Placed after the
    // rectangle, it shows that an image in last position is found even behind an ElementItem.
    const std::string image = simpleItem("Image", "/9j/4AAQ");
    // Packets pass on to the parser only when their text holds "Frame" or the object topic.
    const std::string marker = "<!-- Frame -->";
    // With empty data the opening and closing tags touch, so they can be found as one string of 19
    // characters (9 plus 10) and cut out.
    std::string withoutData = notificationDocument("");
    withoutData.erase(withoutData.find("<tt:Data></tt:Data>"), 19);

    // The marker lets the two altered topics reach the parser, so their results come from the
    // topic check itself. A source value is checked for channel 1 under the two video source names
    // but ignored under "Rule". "ColorCluster" suppresses the object even when it stands in a mere
    // XML comment.
    const Case cases[] = {
        {"image last", notificationDocument(human + image), 1, Shot::image},
        {"another item last", notificationDocument(human), 1, Shot::fullFrame},
        {"topic in other letter case and prefix", notificationDocument(human + marker,
            kChannel1Source, "ns:RULEENGINE/objectdetection/OBJECT"), 1, Shot::fullFrame},
        {"foreign topic", notificationDocument(human + marker, kChannel1Source,
            "tns1:RuleEngine/FieldDetector/ObjectsInside"), 0, Shot::none},
        {"token of channel 2", notificationDocument(human,
            R"(<tt:SimpleItem Name="VideoSourceConfigurationToken" Value="videosource_config_cam2"/>)"),
            0, Shot::none},
        {"video source of channel 1", notificationDocument(human,
            R"(<tt:SimpleItem Name="VideoSource" Value="videosource_cam1"/>)"), 1, Shot::fullFrame},
        {"unreadable token", notificationDocument(human,
            R"(<tt:SimpleItem Name="VideoSource" Value="camera-2"/>)"), 0, Shot::none},
        {"source item of another name", notificationDocument(human,
            R"(<tt:SimpleItem Name="Rule" Value="videosource_cam2"/>)"), 1, Shot::fullFrame},
        // Without Data there is no type: no object goes out without a type id.
        {"no data", withoutData, 0, Shot::none},
        {"unknown class", notificationDocument(objectId + simpleItem("ClassTypes", "Dog") + image),
            0, Shot::none},
        {"last item without value", notificationDocument(human + "<tt:SimpleItem Name=\"Image\"/>"),
            0, Shot::none},
        {"colour cluster in the text", notificationDocument(human + "<!-- ColorCluster -->"), 0,
            Shot::none},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = notify(c.document);
        const auto objectPackets = ofKind(packets, Kind::object);
        const auto bestShots = ofKind(packets, Kind::bestShot);
        // A refused notification in this table still produces one object packet, with no objects
        // in it, so refusal shows in the object count and not in the packet count.
        ASSERT_EQ(objectPackets.size(), 1U) << describe(packets);
        ASSERT_EQ(objectPackets[0].objects.size(), c.objects) << describe(packets);
        ASSERT_EQ(bestShots.size(), c.shot == Shot::none ? 0U : 1U) << describe(packets);
        // Cases without a shot have no objects either, so the indexing below would run past the
        // end.
        if (c.shot == Shot::none)
            continue;
        // The best shot must follow the object packet that introduces its track.
        ASSERT_EQ(packets.back().kind, Kind::bestShot);
        const auto& object = objectPackets[0].objects[0];
        const auto& shot = bestShots[0];
        // Time and track id tie the shot to its object; the id must not be empty, or the two could
        // match without meaning anything.
        EXPECT_EQ(shot.timestampUs, objectPackets[0].timestampUs);
        EXPECT_EQ(shot.bestShot.trackId, object.trackId);
        EXPECT_FALSE(object.trackId.empty());
        EXPECT_FLOAT_EQ(object.boundingBox.x, 0);
        EXPECT_FLOAT_EQ(object.boundingBox.width, 1);
        if (c.shot == Shot::image)
        {
            EXPECT_EQ(shot.bestShot.imageDataFormat, "image/jpeg");
            EXPECT_EQ(shot.bestShot.imageData, std::vector<char>({'\xff', '\xd8', '\xff', '\xe0', '\x00', '\x10'}));
            // A width of -1 marks the box as not given when the shot brings its own image.
            EXPECT_EQ(shot.bestShot.boundingBox.width, -1);
        }
        else
        {
            EXPECT_TRUE(shot.bestShot.imageData.empty());
            EXPECT_EQ(shot.bestShot.boundingBox.x, 0);
            EXPECT_EQ(shot.bestShot.boundingBox.width, 1);
        }
    }
}

// The camera's ObjectId does not carry a track from one notification to the next: 17 sent twice, a
// second apart, must give two track ids. With no ObjectId the track id is empty, yet the object
// and the best shot still go out.
TEST_F(ObjectAttributes, everyNotificationIsATrackOfItsOwn)
{
    const std::string withId = notificationDocument(
        simpleItem("ObjectId", "17") + simpleItem("ClassTypes", "Human"));
    const auto first = ofKind(notify(withId), Kind::object);
    const auto second = ofKind(notify(withId), Kind::object);
    const auto withoutId = notify(notificationDocument(simpleItem("ClassTypes", "Human")));
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(second.size(), 1U);
    ASSERT_EQ(withoutId.size(), 2U) << describe(withoutId);
    EXPECT_NE(first[0].objects.at(0).trackId, second[0].objects.at(0).trackId);
    EXPECT_EQ(withoutId[0].objects.at(0).trackId, "");
    EXPECT_EQ(withoutId[1].bestShot.trackId, "");
}

// Calls feed directly, since notify would put an analytics frame at the notification's own time
// and reduce the gap to zero.
TEST_F(ObjectAttributes, notificationsCountOnlyHalfASecondAfterAnAnalyticsFrame)
{
    struct Case
    {
        // Microseconds from the analytics frame to the notification.
        int64_t gapUs;
        bool parsed;
        // Whether object 1 keeps its track id between the frames before and after the
        // notification, which lie the gap plus 40000 apart.
        bool sameTrackAfter;
    };
    // The limit is inclusive: 500000 is parsed, 600000 is not. The track outlives that limit but
    // is gone after 6 seconds.
    const Case cases[] = {
        {400000, true, true}, {500000, true, true}, {600000, false, true}, {6000000, false, false}};
    const std::string notification = notificationDocument(
        simpleItem("ObjectId", "17") + simpleItem("ClassTypes", "Human"));
    int64_t videoUs = 1000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.gapUs);
        // Ten seconds is longer than the gap that loses a track, so a case does not inherit the
        // track of the one before. The first case has its frame at 11000000, the notification at
        // 11400000 and the last frame at 11440000.
        videoUs += 10000000;
        const auto before = ofKind(feed(videoUs, frameDocument(objectXml("1", "Human"))), Kind::object);
        const auto packets = feed(videoUs += c.gapUs, notification);
        const auto after = ofKind(feed(videoUs += 40000, frameDocument(objectXml("1", "Human"))), Kind::object);

        // In time means an object packet and a best shot; too late means nothing at all, not even
        // an empty object packet.
        EXPECT_EQ(packets.size(), c.parsed ? 2U : 0U) << describe(packets);
        ASSERT_EQ(before.size(), 1U);
        ASSERT_EQ(after.size(), 1U);
        EXPECT_EQ(before[0].objects.at(0).trackId == after[0].objects.at(0).trackId, c.sameTrackAfter);
    }
}

// Separates three outcomes: no packets for text that cannot be parsed, one empty object packet
// when the inner message is not recognised, and object plus best shot when just single values are
// bad.
TEST_F(ObjectAttributes, hostileNotificationsPushNothingWrong)
{
    struct Case
    {
        const char* name;
        std::string document;
        // Packets of all kinds together, so 2 stands for an object packet and its best shot.
        size_t packets;
        size_t objects;
    };
    const std::string human = simpleItem("ObjectId", "1") + simpleItem("ClassTypes", "Human");
    const std::string complete = notificationDocument(human + simpleItem("Image", "/9j/"));
    // Five thousand opening tags without closing ones, so the document is both very deep and not
    // well formed.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<tt:ElementItem Name=\"Age\">";
    // Cutting 40 characters removes closing tags at the end. Numbers such as 1e999 lie beyond the
    // range of a double, and the object must still go out. An undecodable image costs neither the
    // object nor the best shot.
    const Case cases[] = {
        {"truncated", complete.substr(0, complete.size() - 40), 0, 0},
        {"deep nesting", notificationDocument(human + deep), 0, 0},
        {"huge numbers", notificationDocument(human + simpleItem("Likelihood", "1e999")
            + R"(<tt:ElementItem Name="BoundingBox"><tt:Rectangle left="-3e38" top="1e999" )"
              R"(right="3e38" bottom="-1e999"/></tt:ElementItem>)"
            + R"(<tt:ElementItem Name="Age"><tt:IntRange Min="1e999" Max="-9e300"/></tt:ElementItem>)"),
            2, 1},
        {"image that is not base64", notificationDocument(human + simpleItem("Image", "%%")), 2, 1},
        {"inner message under another name", [&]
            {
                std::string text = complete;
                // The trailing space in the search picks the inner message's opening tag;
                // replacing 11 of the 12 characters keeps that space before the attributes.
                text.replace(text.find("<tt:Message "), 11, "<tt:Messages");
                text.replace(text.find("</tt:Message>"), 13, "</tt:Messages>");
                return text;
            }(), 1, 0},
        {"event under another prefix", [&]
            {
                std::string text = complete;
                // Changes both the prefix and the letter case, and the stream element does not
                // declare "ev"; the event must be recognised all the same.
                text.replace(text.find("<tt:Event>"), 10, "<ev:event>");
                text.replace(text.find("</tt:Event>"), 11, "</ev:event>");
                return text;
            }(), 2, 1},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = notify(c.document);
        ASSERT_EQ(packets.size(), c.packets) << describe(packets);
        const auto objectPackets = ofKind(packets, Kind::object);
        // Having no object packet is a valid result here, so the first one is read only if it
        // exists.
        const size_t objects = objectPackets.empty() ? 0 : objectPackets[0].objects.size();
        EXPECT_EQ(objects, c.objects);
        for (const auto& packet: objectPackets)
        {
            for (const auto& object: packet.objects)
            {
                // Infinity or NaN from oversized input must not reach the host in the confidence
                // or in the box.
                EXPECT_TRUE(std::isfinite(object.confidence));
                EXPECT_TRUE(std::isfinite(object.boundingBox.x));
                EXPECT_TRUE(std::isfinite(object.boundingBox.y));
                EXPECT_TRUE(std::isfinite(object.boundingBox.width));
                EXPECT_TRUE(std::isfinite(object.boundingBox.height));
            }
        }
    }
}

// The class filter acts on notifications too: the object packet still goes out, but empty, and a
// total of one packet proves there is no best shot.
TEST_F(ObjectAttributes, aSwitchedOffClassGivesNoObjectAndNoBestShot)
{
    ASSERT_TRUE(agent->setSettings(switches(/*person*/ false, true, true, true)).ok);
    const auto packets = notify(notificationDocument(simpleItem("ClassTypes", "Person")));
    ASSERT_EQ(packets.size(), 1U) << describe(packets);
    EXPECT_TRUE(packets[0].objects.empty());
}

// The values offered to the host must match what the agent sends, down to spellings such as
// "Foreward" and "Gragbox". Entries are checked by position, so reordering the manifest breaks
// this test.
TEST_F(ObjectAttributes, theManifestsOfferTheAttributes)
{
    // The last argument turns exceptions off: bad JSON gives a discarded value, which the next
    // check reports as an ordinary failure.
    const auto manifest = nlohmann::json::parse(agent->manifest(), nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest["supportedTypes"].size(), 7U);
    const auto& enums = manifest["typeLibrary"]["enumTypes"];
    ASSERT_EQ(enums.size(), 3U);
    EXPECT_EQ(enums[0]["items"][0], "Foreward");
    EXPECT_EQ(enums[1]["items"][2], "Middle age");
    EXPECT_EQ(enums[2]["items"][3], "Gragbox");
    EXPECT_EQ(manifest["typeLibrary"]["colorTypes"][0]["items"].size(), 16U);

    // The settings model belongs to the engine's manifest, not the agent's. This engine is created
    // while the attribute override is still in force.
    const auto engine = createEngine();
    ASSERT_TRUE(engine);
    const auto engineManifest = nlohmann::json::parse(engine->manifest(), nullptr, false);
    const auto& items = engineManifest["deviceAgentSettingsModel"]["items"][0]["items"];
    // Four items, as many as the switches the tests send: attributes first, then presumably
    // nothing beyond the class switches this test leaves unchecked.
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[0]["name"], "ai.attribute.enable");
    EXPECT_EQ(items[0]["caption"], "Send object attributes");
    EXPECT_EQ(items[0]["defaultValue"], false);
}

} // namespace
} // namespace object_detection_test
