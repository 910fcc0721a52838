// The licence plate agent through the test host: plates, their attributes, best shots and
// track ids, and what it does with malformed or hostile metadata.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/lpr/plugin.h>

#include <support/log_capture.h>
#include <support/metadata_test_support.h>
#include <support/test_host.h>

// Feeds ONVIF-style metadata text to a device agent and checks the packets it gives back. The
// factory below reaches the host through the fixture, which builds library, plugin, engine and
// agent in that order for each test. Most texts start as a Notification with one part changed,
// which document() turns into XML; feed() then pushes a video frame followed by the text, since
// metadata before a first frame yields nothing. A plate comes back as an object packet, normally
// followed by a best shot packet with the same track id. The object-attribute override lives
// outside the fixture, so TearDown has to reset it.
extern "C" nx::sdk::IPlugin* lprUnitTestPluginFactory(int index)
{
    using namespace nx::vms_server_plugins::analytics;
    return index == 0 ? new GuardedPlugin<lpr::Plugin>() : nullptr;
}

namespace {

using test::PacketRecord;
using test::attributesOf;
using test::kChannel1Source;
using test::readFile;
using test::simpleItem;
using Attributes = test::AttributeList;

// The agent gives no packet for a text that lacks this exact string, so tests that alter the topic
// put it elsewhere in the document to get past that check.
const std::string kPlateTopic = "tns1:RuleEngine/Recognition/LicensePlate";
const std::string kJpegBase64 = "/9j/4AAQSkZJRgABAQD/2Q==";
// The decoded form of kJpegBase64: 24 characters with two padding signs make 16 bytes. Change the
// two constants together.
const std::vector<char> kJpegBytes{'\xFF', '\xD8', '\xFF', '\xE0', '\x00', '\x10', 'J', 'F', 'I',
    'F', '\x00', '\x01', '\x01', '\x00', '\xFF', '\xD9'};

/** A metadata document with one notification; nullopt leaves the element out. */
struct Notification
{
    // Absent and empty differ: nullopt drops the Topic element and "" keeps it without text, and
    // the agent logs a different line for each.
    std::optional<std::string> topic = kPlateTopic;
    std::string source = kChannel1Source;
    // The default is a present but empty Data element, which still yields a plate.
    std::optional<std::string> data = "";
    // Prefix and name together; the same text is used for the opening and the closing tag.
    std::string root = "tt:MetadataStream";
    // When false, source and data are not written at all, whatever they hold.
    bool innerMessage = true;
    /** Text somewhere in the document, outside the notification. */
    std::string extra;
};

// Joins the parts as they are, without escaping, so that callers can pass markup or deliberately
// broken text. Only the tt prefix is declared; wsnt and the prefixes some tests use are not, so
// the expected results rely on a parser that accepts undeclared prefixes.
std::string document(const Notification& n)
{
    std::string message;
    if (n.innerMessage)
    {
        message = R"(<tt:Message PropertyOperation="Changed"><tt:Source>)" + n.source
            + "</tt:Source>" + (n.data ? "<tt:Data>" + *n.data + "</tt:Data>" : "")
            + "</tt:Message>";
    }
    return R"(<?xml version="1.0"?><)" + n.root
        + R"( xmlns:tt="http://www.onvif.org/ver10/schema">)" + n.extra
        + "<tt:Event><wsnt:NotificationMessage>"
        + (n.topic ? "<wsnt:Topic>" + *n.topic + "</wsnt:Topic>" : "")
        + "<wsnt:Message>" + message + "</wsnt:Message>"
        + "</wsnt:NotificationMessage></tt:Event></" + n.root + ">";
}

// Keeps the default topic and source, so the notification passes the topic and channel checks and
// a test sees only the effect of its data.
std::string plateWithData(const std::string& data)
{
    Notification n;
    n.data = data;
    return document(n);
}

// The content goes in unescaped as child markup; an empty string gives an element that has a name
// but no children.
std::string elementItem(const std::string& name, const std::string& content)
{
    return R"(<tt:ElementItem Name=")" + name + R"(">)" + content + "</tt:ElementItem>";
}

class LprDeviceAgentTest: public ::testing::Test
{
protected:
    // A failed ASSERT here is fatal, so the test body is skipped and never uses a null agent.
    void SetUp() override
    {
        m_library = test::Library::linked(&lprUnitTestPluginFactory);
        m_plugin = m_library->createPlugin(0);
        ASSERT_TRUE(m_plugin);
        m_engine = m_plugin->createEngine();
        ASSERT_TRUE(m_engine);
        test::DeviceSpec device;
        device.url = "http://127.0.0.1:9/onvif/device_service";
        m_agent = m_engine->obtainDeviceAgent(device);
        ASSERT_TRUE(m_agent);
    }

    void TearDown() override
    {
        // PlateAttributes changes this override and leaves it set. Clearing it here, which also
        // happens after a failed test, keeps the setting from reaching later tests.
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(
            std::nullopt);
    }

    /** Pushes one frame and the text; what came back. */
    std::vector<PacketRecord> feed(const std::string& text, int64_t frameTimestampUs = 1000)
    {
        // Without this, the result would also hold packets of earlier calls on the same agent, and
        // the packet counts in the tests would be off.
        m_agent->clearPackets();
        EXPECT_TRUE(m_agent->pushVideoFrame(frameTimestampUs));
        // The text is stamped 777 microseconds after the frame, so a packet carrying the
        // metadata's own time would show: for frame 1000 it would read 1777.
        EXPECT_TRUE(m_agent->pushMetadata(frameTimestampUs + 777, text));
        return m_agent->packets();
    }

    /** The one object of the one object packet the text must give. */
    test::ObjectRecord feedOne(const std::string& text)
    {
        // Looks at the first packet only; a best shot packet behind it is ignored. The test for
        // empty comes first because packets[0] is read next.
        const auto packets = feed(text);
        if (packets.empty() || packets[0].kind != PacketRecord::Kind::object
            || packets[0].objects.size() != 1)
        {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded and a default record lets the caller's comparisons run on.
            ADD_FAILURE() << "no single object";
            return {};
        }
        return packets[0].objects[0];
    }

    // Members are destroyed in reverse order of declaration, so the agent's pointer goes first and
    // the library's last. Keep this order when adding members.
    std::shared_ptr<test::Library> m_library;
    std::shared_ptr<test::HostPlugin> m_plugin;
    std::shared_ptr<test::HostEngine> m_engine;
    std::shared_ptr<test::HostDeviceAgent> m_agent;
};

TEST_F(LprDeviceAgentTest, PacketsAreStampedWithTheLastVideoFrame)
{
    const std::string plate = readFile(TEST_DATA_DIR "/lpr/plate.xml");

    // The push itself succeeds although nothing can come of it: no frame has supplied a timestamp
    // yet.
    EXPECT_TRUE(m_agent->pushMetadata(500, plate));
    EXPECT_TRUE(m_agent->packets().empty()) << "metadata before the first video frame";

    // The same plate is sent after two different frames, to show that the stamp follows the latest
    // frame and is not kept from the first.
    for (const int64_t frameTimestampUs: {1000, 2000})
    {
        const auto packets = feed(plate, frameTimestampUs);
        ASSERT_EQ(2u, packets.size());
        EXPECT_EQ(PacketRecord::Kind::object, packets[0].kind);
        EXPECT_EQ(PacketRecord::Kind::bestShot, packets[1].kind);
        EXPECT_EQ(frameTimestampUs, packets[0].timestampUs);
        EXPECT_EQ(frameTimestampUs, packets[1].timestampUs);
    }

    // This text has the plate topic nowhere, so not even an empty object packet comes back. With
    // the topic in a comment, the same kind of notification gives a packet without objects, as a
    // later test shows.
    Notification objectNotification;
    objectNotification.topic = "tns1:RuleEngine/ObjectDetection/Object";
    EXPECT_TRUE(feed(document(objectNotification)).empty())
        << "a packet without the plate topic anywhere in its text";
}

TEST_F(LprDeviceAgentTest, ThePlateOfTheSampleFile)
{
    const auto packets = feed(readFile(TEST_DATA_DIR "/lpr/plate.xml"));
    ASSERT_EQ(2u, packets.size());
    const auto& object = packets[0].objects.at(0);
    EXPECT_EQ("Torvik.LicensePlate", object.typeId);
    EXPECT_FLOAT_EQ(0.92F, object.confidence);
    EXPECT_EQ((Attributes{{"Label", "Whitelisted"}, {"PlateNumber", "AB123CD"},
        {"VehicleBrand", "Volvo"}, {"VehicleColor", "White"}, {"VehicleOrientation", "Foreward"},
        {"VehicleType", "Car"}}), attributesOf(object));
    EXPECT_FLOAT_EQ(0.25F, object.boundingBox.x);
    EXPECT_FLOAT_EQ(0.25F, object.boundingBox.y);
    EXPECT_FLOAT_EQ(0.5F, object.boundingBox.width);
    EXPECT_FLOAT_EQ(0.5F, object.boundingBox.height);

    const auto& bestShot = packets[1].bestShot;
    // Checked before the comparison, because two empty ids would also be equal.
    EXPECT_FALSE(object.trackId.empty());
    EXPECT_EQ(object.trackId, bestShot.trackId);
    EXPECT_EQ("image/jpeg", bestShot.imageDataFormat);
    EXPECT_EQ(kJpegBytes, bestShot.imageData);
}

TEST_F(LprDeviceAgentTest, PlateAttributes)
{
    // Names the plate info but gives no number. Its presence alone adds PlateNumber "Unknown",
    // which is why cases that include it expect that attribute and cases without it may have no
    // plate number.
    const std::string plateInfo = elementItem("LicensePlateInfo", "");
    struct Case
    {
        const char* name;
        std::string data;
        std::string typeId;
        Attributes attributes;
    };
    // Each expected list is complete, so an extra attribute fails the case too. Plate info and
    // vehicle info fill in defaults for missing values, while a colour element without a usable
    // name adds nothing. Reading stops at a simple item without a value: with PlateNumber "A1", a
    // Label lacking its value and then a colour, only the plate number remains. In the same way, a
    // nameless element item hides the plate info after it, so not even "Unknown" is set.
    const Case cases[] = {
        {"plate number of a simple item wins over the element item's",
            simpleItem("PlateNumber", "FIRST")
                + elementItem("LicensePlateInfo",
                    "<tt:LicensePlateInfo><tt:PlateNumber>SECOND</tt:PlateNumber></tt:LicensePlateInfo>"),
            "Torvik.LicensePlate", {{"PlateNumber", "FIRST"}}},
        {"plate number right under the element item",
            elementItem("LicensePlateInfo", "<tt:PlateNumber>XY77</tt:PlateNumber>"),
            "Torvik.LicensePlate", {{"PlateNumber", "XY77"}}},
        {"plate info without a number", plateInfo, "Torvik.LicensePlate",
            {{"PlateNumber", "Unknown"}}},
        {"plate info whose number has no text",
            elementItem("LicensePlateInfo", "<tt:PlateNumber/>"), "Torvik.LicensePlate",
            {{"PlateNumber", "Unknown"}}},
        {"no plate info: still a plate", simpleItem("PlateNumber", "AB1"), "Torvik.LicensePlate", {{"PlateNumber", "AB1"}}},
        {"label", simpleItem("Label", "Blacklisted") + plateInfo, "Torvik.LicensePlate",
            {{"Label", "Blacklisted"}, {"PlateNumber", "Unknown"}}},
        {"licence plate label", simpleItem("LicensePlateLabel", "Temporary"), "Torvik.LicensePlate",
            {{"Label", "Temporary"}}},
        {"item names in other letter case and prefix", simpleItem("x:platenumber", "P1"), "Torvik.LicensePlate",
            {{"PlateNumber", "P1"}}},
        {"colour Multicolor", simpleItem("VehicleColor", "Multicolor"), "Torvik.LicensePlate",
            {{"VehicleColor", "Other"}}},
        {"colour itasha", simpleItem("VehicleColor", "itasha"), "Torvik.LicensePlate", {{"VehicleColor", "Other"}}},
        {"colour Red", simpleItem("VehicleColor", "Red"), "Torvik.LicensePlate", {{"VehicleColor", "Red"}}},
        {"colour element",
            elementItem("VehicleColor",
                "<tt:Color><tt:ColorCluster><tt:ColorName>Black</tt:ColorName></tt:ColorCluster></tt:Color>"),
            "Torvik.LicensePlate", {{"VehicleColor", "Black"}}},
        {"colour element Multicolor",
            elementItem("VehicleColor",
                "<tt:Color><tt:ColorCluster><tt:ColorName>MULTICOLOR</tt:ColorName></tt:ColorCluster></tt:Color>"),
            "Torvik.LicensePlate", {{"VehicleColor", "Other"}}},
        {"colour element without cluster",
            elementItem("VehicleColor", "<tt:Color><tt:ColorName>Black</tt:ColorName></tt:Color>"),
            "Torvik.LicensePlate", {}},
        {"colour element with an empty name",
            elementItem("VehicleColor",
                "<tt:Color><tt:ColorCluster><tt:ColorName/></tt:ColorCluster></tt:Color>"),
            "Torvik.LicensePlate", {}},
        {"orientation unknown", simpleItem("VehicleOrientation", "unknown"), "Torvik.LicensePlate",
            {{"VehicleOrientation", "Other"}}},
        {"orientation Backward", simpleItem("VehicleOrientation", "Backward"), "Torvik.LicensePlate",
            {{"VehicleOrientation", "Backward"}}},
        {"vehicle info without type and brand", elementItem("VehicleInfo", "<tt:VehicleInfo/>"),
            "Torvik.LicensePlate", {{"VehicleBrand", "Brand_Unknown"}, {"VehicleType", "Other"}}},
        {"vehicle info right under the element item",
            elementItem("VehicleInfo", "<tt:Type>Bus</tt:Type><tt:Brand>MAN</tt:Brand>"), "Torvik.LicensePlate",
            {{"VehicleBrand", "MAN"}, {"VehicleType", "Bus"}}},
        {"items after one without a value are not read",
            simpleItem("PlateNumber", "A1") + R"(<tt:SimpleItem Name="Label"/>)"
                + simpleItem("VehicleColor", "Red"),
            "Torvik.LicensePlate", {{"PlateNumber", "A1"}}},
        {"element items after one without a name are not read",
            "<tt:ElementItem/>" + plateInfo, "Torvik.LicensePlate", {}},
    };

    // Plates carry their attributes whatever the object-attribute configuration says.
    for (const bool attributeSupport: {true, false})
    {
        // Stays in force for the whole inner loop, so the full table runs once with support on and
        // once with it off against the same expectations.
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(
            attributeSupport);
        for (const auto& c: cases)
        {
            SCOPED_TRACE(std::string(c.name) + (attributeSupport ? " (support on)" : ""));
            // One agent handles the whole table, so an attribute carried over from the preceding
            // plate would also fail the comparison.
            const auto object = feedOne(plateWithData(c.data));
            EXPECT_EQ(c.typeId, object.typeId);
            EXPECT_EQ(c.attributes, attributesOf(object));
        }
    }
}

TEST_F(LprDeviceAgentTest, BestShots)
{
    struct Case
    {
        const char* name;
        std::string data;
        // False means that the object packet still comes but holds no object, and that no best
        // shot packet follows.
        bool bestShot;
        std::string format;
        std::vector<char> image;
        // Four times -1 is expected where an image is sent, and the full frame 0, 0, 1, 1 where
        // there is none.
        test::RectRecord box;
    };
    // The last simple item decides: an image counts only in that place, and with something else
    // there the best shot has no image data. Decoding stops at a character outside the base64
    // alphabet: of "/9j/4A!!AAA" the six characters before the first "!" carry 36 bits, which make
    // four whole bytes, and the rest is dropped.
    const Case cases[] = {
        {"image at the end", simpleItem("PlateNumber", "A") + simpleItem("Image", kJpegBase64),
            true, "image/jpeg", kJpegBytes, {-1, -1, -1, -1}},
        {"image with a character outside the alphabet", simpleItem("Image", "/9j/4A!!AAA"), true,
            "image/jpeg", {'\xFF', '\xD8', '\xFF', '\xE0'}, {-1, -1, -1, -1}},
        {"another item at the end",
            simpleItem("Image", kJpegBase64) + simpleItem("PlateNumber", "A"), true, "", {},
            {0, 0, 1, 1}},
        {"no simple item", elementItem("LicensePlateInfo", ""), true, "", {}, {0, 0, 1, 1}},
        {"last item without a value drops the plate",
            simpleItem("PlateNumber", "A") + R"(<tt:SimpleItem Name="Image"/>)", false, "", {}, {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto packets = feed(plateWithData(c.data));
        ASSERT_FALSE(packets.empty());
        // Fatal, because the first object is read further down; a dropped plate must leave the
        // packet empty.
        ASSERT_EQ(c.bestShot ? 1u : 0u, packets[0].objects.size());
        ASSERT_EQ(c.bestShot ? 2u : 1u, packets.size());
        if (!c.bestShot)
            continue;
        const auto& bestShot = packets[1].bestShot;
        EXPECT_EQ(packets[0].objects[0].trackId, bestShot.trackId);
        EXPECT_EQ(c.format, bestShot.imageDataFormat);
        EXPECT_EQ(c.image, bestShot.imageData);
        EXPECT_FLOAT_EQ(c.box.x, bestShot.boundingBox.x);
        EXPECT_FLOAT_EQ(c.box.y, bestShot.boundingBox.y);
        EXPECT_FLOAT_EQ(c.box.width, bestShot.boundingBox.width);
        EXPECT_FLOAT_EQ(c.box.height, bestShot.boundingBox.height);
    }
}

TEST_F(LprDeviceAgentTest, EveryPlateHasATrackOfItsOwnSharedByItsBestShot)
{
    // Has an ObjectId, which must not become a lasting track: the same text is sent twice below
    // and must get a new track id each time.
    const std::string withId = plateWithData(simpleItem("ObjectId", "7") + simpleItem("PlateNumber", "A"));
    const std::string withoutId = plateWithData(simpleItem("PlateNumber", "B"));

    std::vector<std::string> trackIds;
    // Alternates the two texts so that each one follows the other kind and is then repeated. A
    // track id left over from the preceding plate or tied to the ObjectId would show up as a
    // duplicate.
    for (const auto& text: {withId, withoutId, withId, withoutId})
    {
        const auto packets = feed(text);
        ASSERT_EQ(2u, packets.size());
        // at() throws if the packet holds no object, where plain indexing would be undefined.
        const std::string trackId = packets[0].objects.at(0).trackId;
        EXPECT_FALSE(trackId.empty());
        EXPECT_EQ(trackId, packets[1].bestShot.trackId)
            << "the best shot must belong to its own plate, not to an earlier one";
        // Compares with the whole list, not just the previous id; four plates make 0 + 1 + 2 + 3 =
        // 6 comparisons.
        for (const auto& earlier: trackIds)
            EXPECT_NE(earlier, trackId);
        trackIds.push_back(trackId);
    }
}

TEST_F(LprDeviceAgentTest, BoundingBoxes)
{
    struct Case
    {
        std::string rectangle;
        test::RectRecord box;
    };
    // Coordinates run from -1 to 1 with y pointing up, and become fractions of the frame measured
    // from the top left: x = (left + 1) / 2, y = (1 - top) / 2, width = (right - left) / 2, height
    // = (top - bottom) / 2. So left -0.5 and right 0.5 give x 0.25 and width 0.5. A missing edge
    // leaves its field at -1 but counts as 0 in the size: right 0.5 without left gives width 0.25.
    // Text that is not a finite number counts as 0, hence x 0.5 for "abc". Attribute names match
    // in either letter case, the element name does not.
    const Case cases[] = {
        {R"(<tt:Rectangle left="-1" top="1" right="1" bottom="-1"/>)", {0, 0, 1, 1}},
        {R"(<tt:Rectangle left="-0.5" top="0.5" right="0.5" bottom="-0.5"/>)",
            {0.25F, 0.25F, 0.5F, 0.5F}},
        {R"(<tt:Rectangle right="0.5" bottom="-0.5"/>)", {-1, -1, 0.25F, 0.25F}},
        {R"(<tt:Rectangle LEFT="0" TOP="0"/>)", {0.5F, 0.5F, -1, -1}},
        {R"(<other:Rectangle left="-1" top="1" right="1" bottom="-1"/>)", {0, 0, 1, 1}},
        {R"(<tt:rectangle left="-1" top="1" right="1" bottom="-1"/>)", {-1, -1, -1, -1}},
        {R"(<tt:Rectangle left="abc" top="1e999" right="nan" bottom="-inf"/>)",
            {0.5F, 0.5F, 0, 0}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.rectangle);
        const auto object = feedOne(plateWithData(elementItem("BoundingBox", c.rectangle)));
        EXPECT_FLOAT_EQ(c.box.x, object.boundingBox.x);
        EXPECT_FLOAT_EQ(c.box.y, object.boundingBox.y);
        EXPECT_FLOAT_EQ(c.box.width, object.boundingBox.width);
        EXPECT_FLOAT_EQ(c.box.height, object.boundingBox.height);
    }
}

TEST_F(LprDeviceAgentTest, Confidence)
{
    // A leading number is taken even with a space or plus sign before it or other text behind it,
    // so " 0.5xyz" gives 0.5. No number, one out of range, nan and infinity all give 0.
    const std::pair<const char*, float> cases[] = {
        {"0.92", 0.92F}, {" 0.5xyz", 0.5F}, {"+0.25", 0.25F}, {"abc", 0}, {"", 0},
        {"1e999999", 0}, {"nan", 0}, {"-inf", 0},
    };
    for (const auto& [value, confidence]: cases)
    {
        SCOPED_TRACE(value);
        EXPECT_FLOAT_EQ(confidence, feedOne(plateWithData(simpleItem("Likelihood", value))).confidence);
    }
}

TEST_F(LprDeviceAgentTest, NotificationsThatAreNotThisCamerasPlates)
{
    // Puts the plate topic's text into the document as an XML comment. Notifications with another
    // topic then get past the text check, and it is the parsed Topic element that decides.
    const std::string marker = "<!-- " + kPlateTopic + " -->";
    struct Case
    {
        const char* name;
        Notification notification;
        /** -1: no packet at all. */
        int objectCount;
        // Left empty, the log is not checked for that case.
        std::string logLine;
    };
    std::vector<Case> cases;
    // Takes the change as auto because each lambda passed in has its own type. The marker is set
    // before the change runs, so a change could still replace it.
    const auto add =
        [&](const char* name, auto change, int objectCount, std::string logLine = "")
        {
            Notification n;
            n.extra = marker;
            change(n);
            cases.push_back({name, n, objectCount, logLine});
        };
    // The topic is compared without its prefix and without regard to letter case, unlike the
    // search for the topic's text.
    add("topic with another prefix and case",
        [](Notification& n) { n.topic = "ns9:ruleengine/RECOGNITION/licenseplate"; }, 1);
    add("another topic", [](Notification& n) { n.topic = "tns1:RuleEngine/ObjectDetection/Object"; },
        0, "parse Topic fail");
    add("empty topic", [](Notification& n) { n.topic = ""; }, 0, "parse Topic fail");
    add("no topic", [](Notification& n) { n.topic.reset(); }, 0,
        "parseNotifyMessagePacket fail:Topic");
    // The agent's device is channel 1. The token ending in cam2 is read as channel 2, so the
    // notification is skipped and the object packet stays empty.
    add("another camera's channel",
        [](Notification& n)
        {
            n.source = R"(<tt:SimpleItem Name="VideoSourceConfigurationToken" Value="videosource_config_cam2"/>)";
        },
        0, "parseNotifyMessagePacket nChannelId:2 module.channelID:1");
    // A digit alone does not name a channel: "profile_1" is read as 0, not 1, and so does not
    // match.
    add("token naming no channel",
        [](Notification& n) { n.source = R"(<tt:SimpleItem Name="VideoSource" Value="profile_1"/>)"; },
        0, "parseNotifyMessagePacket nChannelId:0 module.channelID:1");
    add("video source token of this channel",
        [](Notification& n) { n.source = R"(<tt:SimpleItem Name="VideoSource" Value="videosource_cam1"/>)"; },
        1);
    // The channel is taken only from source items with a known name; under the name "Rule" even a
    // cam2 token does not reject the plate.
    add("source item of another name",
        [](Notification& n) { n.source = R"(<tt:SimpleItem Name="Rule" Value="videosource_cam2"/>)"; },
        1);
    add("no inner message", [](Notification& n) { n.innerMessage = false; }, 0);
    // One prefix is removed from the root's name before it is compared. The rest must match
    // exactly, so a lower-case name or a second prefix ends the parse with no packet at all.
    add("root with another prefix", [](Notification& n) { n.root = "ns:MetadataStream"; }, 1);
    add("root in lower case", [](Notification& n) { n.root = "tt:metadataStream"; }, -1,
        "parse xml, no find Parameters!");
    add("root with two prefixes", [](Notification& n) { n.root = "a:b:MetadataStream"; }, -1,
        "parse xml, no find Parameters!");

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Must exist before feed() runs, as that call produces the lines looked for; each case
        // gets a capture of its own.
        const test::LogCapture log;
        const auto packets = feed(document(c.notification));
        if (c.objectCount < 0)
        {
            EXPECT_TRUE(packets.empty());
        }
        else
        {
            // A rejected notification leaves one object packet without objects; an accepted plate
            // adds the best shot packet.
            ASSERT_EQ(c.objectCount == 0 ? 1u : 2u, packets.size());
            EXPECT_EQ(PacketRecord::Kind::object, packets[0].kind);
            EXPECT_EQ((size_t) c.objectCount, packets[0].objects.size());
        }
        if (!c.logLine.empty())
        {
            EXPECT_TRUE(log.contains(c.logLine));
        }
    }
}

TEST_F(LprDeviceAgentTest, ANotificationWithoutDataIsAPlateWithNothingElse)
{
    Notification n;
    // Removes the element instead of emptying it. An empty Data element would still bring a best
    // shot, but without the element the object packet comes alone.
    n.data.reset();
    const auto packets = feed(document(n));
    ASSERT_EQ(1u, packets.size());
    ASSERT_EQ(1u, packets[0].objects.size());
    EXPECT_EQ("Torvik.LicensePlate", packets[0].objects[0].typeId);
    EXPECT_TRUE(packets[0].objects[0].attributes.empty());
}

TEST_F(LprDeviceAgentTest, MalformedAndHostileMetadata)
{
    const std::string plate = readFile(TEST_DATA_DIR "/lpr/plate.xml");
    // 5000 opening tags that are never closed, to exercise a parser's depth handling as well as
    // its error path.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // The runs of nines and -1e400 are beyond the range of a double, which ends near 1.8e308,
    // whereas 1e38 still fits a float, which ends near 3.4e38. Both kinds must end in finite
    // results.
    const std::string hugeNumbers = plateWithData(simpleItem("Likelihood", std::string(400, '9'))
        + elementItem("LicensePlateInfo", "")
        + elementItem("BoundingBox",
            R"(<tt:Rectangle left="-1e400" top=")" + std::string(500, '9') + R"(" right="1e38" bottom="-1e38"/>)"));
    // Zero bytes are added as a counted std::string, since a literal would end at the first one.
    // That case cuts the sample at position 200, and substr throws if the file is shorter.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", plate.substr(0, plate.size() / 2)},
        {"deep nesting", plateWithData(deep)},
        {"deep nesting at the root", deep + kPlateTopic},
        {"huge numbers", hugeNumbers},
        {"only the topic", kPlateTopic},
        {"zero bytes inside", plate.substr(0, 200) + std::string(3, '\0') + plate.substr(200)},
        {"elements without attributes",
            plateWithData("<tt:SimpleItem/><tt:ElementItem/><tt:ElementItem Name=\"BoundingBox\"/>")},
        {"undefined entity", plateWithData(simpleItem("PlateNumber", "&bogus;"))},
        {"doctype with entities",
            "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" + plate},
    };
    for (const auto& [name, text]: cases)
    {
        SCOPED_TRACE(name);
        // Whether a plate comes out is left open for these inputs. What must hold is that both
        // pushes succeed, that values are finite and that counts stay within the limits below.
        const auto packets = feed(text);
        int objectCount = 0;
        int bestShotCount = 0;
        for (const auto& packet: packets)
        {
            bestShotCount += packet.kind == PacketRecord::Kind::bestShot ? 1 : 0;
            for (const auto& object: packet.objects)
            {
                ++objectCount;
                EXPECT_TRUE(std::isfinite(object.confidence));
                EXPECT_TRUE(std::isfinite(object.boundingBox.x));
                EXPECT_TRUE(std::isfinite(object.boundingBox.y));
                EXPECT_TRUE(std::isfinite(object.boundingBox.width));
                EXPECT_TRUE(std::isfinite(object.boundingBox.height));
            }
        }
        EXPECT_LE(objectCount, 1);
        // A best shot must not come without its object; both counts may be zero.
        EXPECT_LE(bestShotCount, objectCount);
    }
}

TEST_F(LprDeviceAgentTest, ThePacketTextIsReadOnlyUpToItsSize)
{
    // Within its size the packet holds a plate whose topic has another prefix, so the plate
    // topic's text appears only beyond the size.
    Notification n;
    n.topic = "x:RuleEngine/Recognition/LicensePlate";
    const std::string text = document(n);
    // Guards the test's own premise: were the topic's text already inside the packet, the agent
    // would rightly go on to parse it and the check at the end would mean nothing.
    ASSERT_EQ(std::string::npos, text.find(kPlateTopic));

    // Pushes by hand because feed() takes plain text and cannot pass a packet that has more bytes
    // behind its stated size.
    ASSERT_TRUE(m_agent->pushVideoFrame(1000));
    const auto packet = nx::sdk::makePtr<test::OverlongMetadataPacket>(
        text, "<!-- " + kPlateTopic + " -->");
    EXPECT_TRUE(m_agent->pushPacket(packet.get()));
    // An agent reading past the size would find the topic's text, parse the document and report
    // the plate, since a topic with another prefix is accepted. No packet means that it stopped at
    // the size.
    EXPECT_TRUE(m_agent->packets().empty());
}

} // namespace
