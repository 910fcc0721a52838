/*
 * Checks that camera XML is turned into the expected attribute map and list of JPEG best shots.
 * Most tests are tables: each case holds an XML text or fragment, which is parsed into an Xml
 * object, handed to a parser with empty output containers, and compared with the expected return
 * code, attributes and decoded images. Tests that go through parse_object_attr need object
 * attribute support, so they hold an ObjectAttributesOn guard for their whole body, while the
 * narrower parsers and value mappers are called directly without it. The last two tests feed in
 * broken, very deep or very large documents and check that the parsers still return a defined
 * result.
 */
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_common.h>

#include <support/log_capture.h>

namespace nx::vms_server_plugins::analytics {
namespace {

using Attributes = std::map<std::string, std::string>;
using BestShots = std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;

/** The shipped build has object attributes off: switch them on for one test only. */
class ObjectAttributesOn
{
public:
    // The override lasts as long as the guard object, so it has to be a named local: an unnamed
    // temporary would be destroyed at the end of its own statement and the rest of the test would
    // run without support.
    ObjectAttributesOn() { test_support::overrideObjectAttributeSupport(true); }
    // Runs also when a failed ASSERT returns early from the test. Without this reset the override
    // would leak into later tests of the same process, and offInThisBuildGivesNothing would fail
    // its first check.
    ~ObjectAttributesOn() { test_support::overrideObjectAttributeSupport(std::nullopt); }
    // A copy would reset the override in its own destructor while the first guard is still in
    // scope.
    ObjectAttributesOn(const ObjectAttributesOn&) = delete;
    ObjectAttributesOn& operator=(const ObjectAttributesOn&) = delete;
};

/** A parsed XML text; root() is null when the text does not parse. */
class Xml
{
public:
    // The length is passed explicitly, so tinyxml2 does not have to look for the terminating null.
    // A parse error is not reported here; callers see it as a null root().
    explicit Xml(const std::string& text) { m_document.Parse(text.c_str(), text.size()); }
    // The element belongs to m_document, so the pointer must not be used after this Xml object is
    // gone.
    tinyxml2::XMLElement* root() { return m_document.RootElement(); }

private:
    tinyxml2::XMLDocument m_document;
};

// Returns the decoded bytes of each packet in list order, so one comparison covers the number,
// order and contents of the images. The format check is an EXPECT because the fatal ASSERT macros
// only compile in functions that return void.
std::vector<std::string> imagesOf(const BestShots& bestShots)
{
    std::vector<std::string> images;
    for (const auto& packet: bestShots)
    {
        EXPECT_STREQ("image/jpeg", packet->imageDataFormat());
        // Built from pointer and size, because image data is binary: a zero byte inside it must
        // not cut the string short.
        images.emplace_back(packet->imageData(), (size_t) packet->imageDataSize());
    }
    return images;
}

// Builds large documents for the stress cases; a count of zero or less gives an empty string.
std::string repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// A person as the camera describes it in the Data element of a rule notification.
const std::string kPersonData = R"(
<tt:Data xmlns:tt="http://www.onvif.org/ver10/schema">
  <tt:SimpleItem Name="Image" Value="QUJD"/>
  <tt:SimpleItem Name="IsReflectiveVest" Value="True"/>
  <tt:SimpleItem Name="Image" Value="REVG"/>
  <tt:ElementItem Name="HumanFace">
    <tt:HumanFace>
      <tt:Gender>Female</tt:Gender>
      <tt:Age><tt:Min>16</tt:Min><tt:Max>45</tt:Max></tt:Age>
      <tt:Accessory>
        <tt:Opticals><tt:Wear>Sunglasses</tt:Wear></tt:Opticals>
        <tt:Hat><tt:Wear>None</tt:Wear></tt:Hat>
      </tt:Accessory>
    </tt:HumanFace>
  </tt:ElementItem>
  <tt:ElementItem Name="HumanBody">
    <tt:HumanBody>
      <tt:Clothing>
        <tt:Tops>
          <tt:Category>ShortSleeve</tt:Category>
          <tt:Color><tt:ColorCluster><tt:Color X="255" Y="0" Z="0"/><tt:ColorName>Red</tt:ColorName></tt:ColorCluster></tt:Color>
        </tt:Tops>
        <tt:Bottoms>
          <tt:Category>noskirt</tt:Category>
          <tt:Color><tt:ColorCluster><tt:Color/><tt:ColorName>Multicolor</tt:ColorName></tt:ColorCluster></tt:Color>
        </tt:Bottoms>
      </tt:Clothing>
      <tt:Belonging><tt:Bag><tt:Category>Backpack</tt:Category></tt:Bag></tt:Belonging>
    </tt:HumanBody>
  </tt:ElementItem>
</tt:Data>)";

// Expected from kPersonData. Most values are mapped: Female becomes Woman, the bounds 16 and 45
// become Adult, ShortSleeve becomes Short, and both noskirt and Multicolor become Other. The vest,
// glasses, hat and bag texts are stored as they stand. The vest item ends the walk over simple
// items, yet the face and body descriptions after it are still read.
const Attributes kPersonAttributes = {
    {"ObjectType", "Human"},
    {"IsReflectiveVest", "True"},
    {"Gender", "Woman"},
    {"Age", "Adult"},
    {"Glasses", "Sunglasses"},
    {"Hat", "None"},
    {"Top Clothing Length", "Short"},
    {"Top Clothing Color", "Red"},
    {"Bottom Clothing Type", "Other"},
    {"Bottom Clothing Color", "Other"},
    {"Bag.Type", "Backpack"},
};

// A vehicle: the orientation item ends the item walk, so the Image after it is not read.
const std::string kVehicleData = R"(
<Data>
  <SimpleItem Name="VehicleOrientation" Value="UNKNOWN"/>
  <SimpleItem Name="Image" Value="QUJD"/>
  <ElementItem Name="VehicleColor">
    <Color><ColorCluster><Color/><ColorName>Itasha</ColorName></ColorCluster></Color>
  </ElementItem>
  <ElementItem Name="VehicleInfo">
    <VehicleInfo><Type>Car</Type><Brand>Volvo</Brand></VehicleInfo>
  </ElementItem>
</Data>)";

// UNKNOWN and Itasha both end up as Other, while the type and brand are copied unchanged.
const Attributes kVehicleAttributes = {
    {"ObjectType", "Vehicle"},
    {"VehicleOrientation", "Other"},
    {"VehicleColor", "Other"},
    {"VehicleType", "Car"},
    {"Brand", "Volvo"},
};

// Gives the same documents to different class types. The class name is matched without regard to
// case or namespace prefix, and the stored ObjectType has a fixed spelling: "fire" gives "Fire".
TEST(ObjectAttributeParsers, classTypeSelectsTheParser)
{
    struct Case
    {
        const char* name;
        // May be null, which is expected to behave like an unknown class.
        const char* classType;
        std::string xml;
        Attributes attributes;
        // Decoded contents of the expected packets. Person cases list only "ABC", decoded from
        // QUJD; the second image, REVG or "DEF", comes after the vest item that ends the walk.
        std::vector<std::string> images;
    };
    const Case cases[] = {
        {"person", "Human", kPersonData, kPersonAttributes, {"ABC"}},
        {"person, prefix and case", "tt:HUMAN", kPersonData, kPersonAttributes, {"ABC"}},
        {"vehicle", "Vehicle", kVehicleData, kVehicleAttributes, {}},
        {"face class ignores the face description", "HumanFace", kPersonData,
            {{"ObjectType", "HumanFace"}}, {}},
        {"fire", "fire", kPersonData, {{"ObjectType", "Fire"}}, {}},
        {"unknown class", "Dog", kPersonData, {}, {}},
        {"empty class", "", kPersonData, {}, {}},
        {"no class", nullptr, kPersonData, {}, {}},
        {"person without description", "Human", "<Data/>", {{"ObjectType", "Human"}}, {}},
    };

    const ObjectAttributesOn attributesOn;
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        Xml xml(c.xml);
        ASSERT_NE(nullptr, xml.root());
        Attributes attributes;
        BestShots bestShots;
        // 0 is expected for unknown, empty and null classes too, so the return value does not tell
        // whether a class was recognised. Only the missing ObjectType shows that.
        EXPECT_EQ(0, parse_object_attr(c.classType, xml.root(), attributes, bestShots));
        EXPECT_EQ(c.attributes, attributes);
        EXPECT_EQ(c.images, imagesOf(bestShots));
    }
}

// With support off, parse_object_attr must return -1 and leave both outputs empty, even for
// documents that give attributes and images when it is on.
TEST(ObjectAttributeParsers, offInThisBuildGivesNothing)
{
    // Checks the precondition first: if support were on, the -1 expected below would fail for a
    // reason that has nothing to do with the parsers.
    ASSERT_FALSE(checkSupportObjectAttritube());
    for (const char* classType: {"Human", "Vehicle", "HumanFace", "Fire", "Dog"})
    {
        SCOPED_TRACE(classType);
        // Wrapping the literal in std::string makes this a comparison of text; two const char
        // pointers would be compared by address.
        Xml xml(classType == std::string("Vehicle") ? kVehicleData : kPersonData);
        Attributes attributes;
        BestShots bestShots;
        EXPECT_EQ(-1, parse_object_attr(classType, xml.root(), attributes, bestShots));
        EXPECT_TRUE(attributes.empty());
        EXPECT_TRUE(bestShots.empty());
    }
}

TEST(ObjectAttributeParsers, nullDataGivesNothing)
{
    // Support is switched on so that the -1 below comes from the null element and not from the
    // build setting.
    const ObjectAttributesOn attributesOn;
    Attributes attributes;
    BestShots bestShots;
    EXPECT_EQ(-1, parse_object_attr("Human", nullptr, attributes, bestShots));
    EXPECT_TRUE(attributes.empty());
    EXPECT_TRUE(bestShots.empty());
}

// Stored attributes are not overwritten. The rule holds per key, not per description, so a later
// element can still add keys that earlier ones did not provide.
TEST(ObjectAttributeParsers, firstValueWins)
{
    const ObjectAttributesOn attributesOn;

    // Against what the caller stored before.
    {
        Xml xml(kPersonData);
        // ObjectType deliberately disagrees with the class type used below: even this key keeps
        // the caller's value when a person is parsed.
        Attributes attributes = {{"ObjectType", "Vehicle"}, {"Gender", "Man"}};
        BestShots bestShots;
        ASSERT_EQ(0, parse_object_attr("Human", xml.root(), attributes, bestShots));
        EXPECT_EQ("Vehicle", attributes["ObjectType"]);
        EXPECT_EQ("Man", attributes["Gender"]);
        // Age was not set by the caller, so it is filled from the document, which shows that
        // existing keys do not stop the rest of the parse.
        EXPECT_EQ("Adult", attributes["Age"]);
    }

    // Within one parse: the first of two descriptions keeps its values.
    {
        Xml xml(R"(
            <Data>
              <ElementItem Name="VehicleInfo"><VehicleInfo><Type>Bus</Type></VehicleInfo></ElementItem>
              <ElementItem Name="VehicleColor"><Color><ColorCluster><Color/><ColorName>White</ColorName></ColorCluster></Color></ElementItem>
              <ElementItem Name="VehicleInfo"><VehicleInfo><Type>Car</Type><Brand>Audi</Brand></VehicleInfo></ElementItem>
              <ElementItem Name="VehicleColor"><Color><ColorCluster><Color/><ColorName>Black</ColorName></ColorCluster></Color></ElementItem>
            </Data>)");
        Attributes attributes;
        BestShots bestShots;
        ASSERT_EQ(0, parse_object_attr("Vehicle", xml.root(), attributes, bestShots));
        // Bus and White come from the first descriptions. Brand is Audi although it stands in the
        // second VehicleInfo, because the first one has no Brand and the key was still free.
        const Attributes expected = {
            {"ObjectType", "Vehicle"}, {"VehicleType", "Bus"}, {"VehicleColor", "White"},
            {"Brand", "Audi"}};
        EXPECT_EQ(expected, attributes);
    }
}

// Covers the walk over the children of Data that collects images and stops at one particular item:
// the vest for a person, the orientation for a vehicle. No guard is needed, since parse_body_attr
// and parse_vehicle_attr are called directly and give their results with support off.
TEST(ObjectAttributeParsers, itemWalk)
{
    struct Case
    {
        const char* name;
        std::string items;
        Attributes attributes; //< Besides "ObjectType".
        // An empty list means no packet at all, while a list holding one empty string means one
        // packet with no bytes.
        std::vector<std::string> images;
    };
    // An item is recognised by its Name attribute, not by its element name, so a Foo element named
    // Image counts as well. Bad image data never drops the packet: "!!!!" gives an empty one, and
    // decoding "QUJD REVG" stops at the blank after "ABC". The unpadded "QUI" carries 18 bits,
    // enough for the two bytes "AB".
    const Case personCases[] = {
        {"vest ends the walk", R"(<SimpleItem Name="Image" Value="QUJD"/>
            <SimpleItem Name="IsReflectiveVest" Value="false"/>
            <SimpleItem Name="Image" Value="REVG"/>)",
            {{"IsReflectiveVest", "false"}}, {"ABC"}},
        {"every image before the end", R"(<SimpleItem Name="Image" Value="QUJD"/>
            <Other/><SimpleItem Name="x:image" Value="REVG"/>)",
            {}, {"ABC", "DEF"}},
        {"items without Name or Value are skipped", R"(<SimpleItem Value="QUJD"/>
            <SimpleItem Name="Image"/><SimpleItem Name="Image" Value="REVG"/>)",
            {}, {"DEF"}},
        {"walk goes on through elements of other names", R"(<SimpleItem Name="A" Value="1"/>
            <ElementItem Name="HumanFace"/><Foo Name="Image" Value="REVG"/>)",
            {}, {"DEF"}},
        {"jpeg bytes", R"(<SimpleItem Name="Image" Value="/9j/4A=="/>)", {}, {"\xFF\xD8\xFF\xE0"}},
        {"not base64 still gives a best shot", R"(<SimpleItem Name="Image" Value="!!!!"/>)",
            {}, {""}},
        {"empty image", R"(<SimpleItem Name="Image" Value=""/>)", {}, {""}},
        {"base64 stops at a blank", R"(<SimpleItem Name="Image" Value="QUJD REVG"/>)",
            {}, {"ABC"}},
        {"partial base64 group", R"(<SimpleItem Name="Image" Value="QUI"/>)", {}, {"AB"}},
        {"no items", "", {}, {}},
    };

    // The orientation text is stored as it stands, even when empty, except that "unknown" in any
    // case becomes Other. The vest item does not stop this walk, so the image after it is still
    // collected.
    const Case vehicleCases[] = {
        {"orientation", R"(<SimpleItem Name="VehicleOrientation" Value="Front"/>)",
            {{"VehicleOrientation", "Front"}}, {}},
        {"unknown orientation", R"(<SimpleItem Name="tt:vehicleorientation" Value="unknown"/>)",
            {{"VehicleOrientation", "Other"}}, {}},
        {"orientation ends the walk", R"(<SimpleItem Name="Image" Value="QUJD"/>
            <SimpleItem Name="VehicleOrientation" Value="Back"/>
            <SimpleItem Name="Image" Value="REVG"/>)",
            {{"VehicleOrientation", "Back"}}, {"ABC"}},
        {"a vest item means nothing for a vehicle", R"(<SimpleItem Name="IsReflectiveVest" Value="True"/>
            <SimpleItem Name="Image" Value="REVG"/>)",
            {}, {"DEF"}},
        {"empty orientation", R"(<SimpleItem Name="VehicleOrientation" Value=""/>)",
            {{"VehicleOrientation", ""}}, {}},
    };

    // Taking the table as const auto& keeps it an array of known length, which the range-based
    // loop needs; the parser arrives as a function pointer. An ASSERT in here returns from the
    // lambda only, so the vehicle table still runs after a fatal failure in the person table.
    const auto expectWalks =
        [](const auto& cases, auto parse, const std::string& objectType)
        {
            for (const Case& c: cases)
            {
                SCOPED_TRACE(c.name);
                Xml xml("<Data>" + c.items + "</Data>");
                ASSERT_NE(nullptr, xml.root());
                Attributes attributes;
                BestShots bestShots;
                EXPECT_EQ(0, parse(xml.root(), attributes, bestShots));
                // Copied because the case is const; ObjectType is added here so that the tables
                // need not repeat it.
                Attributes expected = c.attributes;
                expected.emplace("ObjectType", objectType);
                EXPECT_EQ(expected, attributes);
                EXPECT_EQ(c.images, imagesOf(bestShots));
            }
        };
    expectWalks(personCases, parse_body_attr, "Human");
    expectWalks(vehicleCases, parse_vehicle_attr, "Vehicle");
}

// Calls the face parser on the element that contains HumanFace, not on HumanFace itself. The
// result says only whether that child exists: an empty face returns true and adds nothing.
TEST(ObjectAttributeParsers, humanFace)
{
    struct Case
    {
        const char* name;
        std::string face; //< Contents of the HumanFace element; null-like "-" means none.
        bool found;
        Attributes attributes;
    };
    // Age needs an exact pair of bounds, so 16 to 44 is Other although 16 to 45 is Adult. Text
    // with no digits reads as 0, so "abc" to 16 is Young, but an absent or empty bound gives
    // Other. 4294967296 is 2^32 and would become 0 if cut to 32 bits, turning the pair into 0 to
    // 16, or Young; the case demands Other. A Gender without text gives Other, whereas a Wear
    // without text adds no key.
    const Case cases[] = {
        {"no face", "-", false, {}},
        {"empty face", "", true, {}},
        {"man", "<Gender>Male</Gender>", true, {{"Gender", "Man"}}},
        {"woman", "<Gender>Female</Gender>", true, {{"Gender", "Woman"}}},
        {"gender is case-sensitive", "<Gender>male</Gender>", true, {{"Gender", "Other"}}},
        {"gender with a blank", "<Gender> Male</Gender>", true, {{"Gender", "Other"}}},
        {"gender without text", "<Gender/>", true, {{"Gender", "Other"}}},
        {"young", "<Age><Min>0</Min><Max>16</Max></Age>", true, {{"Age", "Young"}}},
        {"adult", "<Age><Min>16</Min><Max>45</Max></Age>", true, {{"Age", "Adult"}}},
        {"middle-aged", "<Age><Min>45</Min><Max>60</Max></Age>", true, {{"Age", "Middle-aged"}}},
        {"senior", "<Age><Min>60</Min><Max>100</Max></Age>", true, {{"Age", "Senior"}}},
        {"other bounds", "<Age><Min>16</Min><Max>44</Max></Age>", true, {{"Age", "Other"}}},
        {"no min", "<Age><Max>16</Max></Age>", true, {{"Age", "Other"}}},
        {"empty min", "<Age><Min/><Max>16</Max></Age>", true, {{"Age", "Other"}}},
        {"empty age", "<Age/>", true, {{"Age", "Other"}}},
        {"blanks, sign and trailing letters", "<Age><Min> +16</Min><Max>45years</Max></Age>",
            true, {{"Age", "Adult"}}},
        {"no digits read as 0", "<Age><Min>abc</Min><Max>16</Max></Age>", true, {{"Age", "Young"}}},
        {"huge age", "<Age><Min>16</Min><Max>99999999999999999999999</Max></Age>", true,
            {{"Age", "Other"}}},
        {"huge age does not wrap to 0", "<Age><Min>4294967296</Min><Max>16</Max></Age>", true,
            {{"Age", "Other"}}},
        {"huge negative age", "<Age><Min>-99999999999999999999</Min><Max>16</Max></Age>", true,
            {{"Age", "Other"}}},
        {"accessories", "<Accessory><Opticals><Wear>Glasses</Wear></Opticals>"
            "<Hat><Wear>Cap</Wear></Hat></Accessory>", true,
            {{"Glasses", "Glasses"}, {"Hat", "Cap"}}},
        {"accessories without texts", "<Accessory><Opticals><Wear/></Opticals><Hat/></Accessory>",
            true, {}},
        {"wear must be under the accessory", "<Opticals><Wear>Glasses</Wear></Opticals>", true, {}},
        {"prefixes and case", "<tt:GENDER>Male</tt:GENDER><x:age><y:min>60</y:min>"
            "<MAX>100</MAX></x:age>", true, {{"Gender", "Man"}, {"Age", "Senior"}}},
        {"first child of a name wins", "<Gender>Female</Gender><Gender>Male</Gender>", true,
            {{"Gender", "Woman"}}},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        // tinyxml2 does not resolve namespaces: a prefix stays part of the element name, and the
        // parser itself has to look past it. The xmlns declarations keep the prefixed cases valid
        // XML.
        Xml xml(c.face == "-"
            ? "<E xmlns:tt=\"t\" xmlns:x=\"x\" xmlns:y=\"y\"/>"
            : "<E xmlns:tt=\"t\" xmlns:x=\"x\" xmlns:y=\"y\"><HumanFace>" + c.face
                + "</HumanFace></E>");
        ASSERT_NE(nullptr, xml.root());
        Attributes attributes;
        EXPECT_EQ(c.found, parse_human_face_attr(xml.root(), attributes));
        EXPECT_EQ(c.attributes, attributes);
    }
}

// As with the face, the result only reports that a HumanBody child exists. Each value must sit at
// its full path, so a Tops outside Clothing or a Category directly under Belonging adds nothing.
TEST(ObjectAttributeParsers, humanBody)
{
    // The empty inner Color is required: the color test expects -1 when a cluster has a ColorName
    // but no Color beside it.
    const std::string red =
        "<Color><ColorCluster><Color/><ColorName>Red</ColorName></ColorCluster></Color>";
    struct Case
    {
        const char* name;
        std::string body; //< Contents of the HumanBody element; "-" means none.
        bool found;
        Attributes attributes;
    };
    // A sleeve category that is not listed gives Other, and the match is case-sensitive, so
    // "longsleeve" is Other too. A category without text adds no key, and the colour next to it is
    // still read. For the lower part "Skirt" is kept, while "noskirt" in any case becomes Other.
    const Case cases[] = {
        {"no body", "-", false, {}},
        {"empty body", "", true, {}},
        {"long sleeves", "<Clothing><Tops><Category>LongSleeve</Category></Tops></Clothing>",
            true, {{"Top Clothing Length", "Long"}}},
        {"sleeveless", "<Clothing><Tops><Category>Sleeveless</Category></Tops></Clothing>",
            true, {{"Top Clothing Length", "Short"}}},
        {"unlisted top", "<Clothing><Tops><Category>longsleeve</Category></Tops></Clothing>",
            true, {{"Top Clothing Length", "Other"}}},
        {"top colour without category", "<Clothing><Tops>" + red + "</Tops></Clothing>", true,
            {{"Top Clothing Color", "Red"}}},
        {"top category without text", "<Clothing><Tops><Category/>" + red + "</Tops></Clothing>",
            true, {{"Top Clothing Color", "Red"}}},
        {"skirt", "<Clothing><Bottoms><Category>Skirt</Category>" + red + "</Bottoms></Clothing>",
            true, {{"Bottom Clothing Type", "Skirt"}, {"Bottom Clothing Color", "Red"}}},
        {"no skirt", "<Clothing><Bottoms><Category>NOSKIRT</Category></Bottoms></Clothing>",
            true, {{"Bottom Clothing Type", "Other"}}},
        {"bag", "<Belonging><Bag><Category>Handbag</Category></Bag></Belonging>", true,
            {{"Bag.Type", "Handbag"}}},
        {"belonging without bag", "<Belonging><Category>Handbag</Category></Belonging>", true, {}},
        {"bag without category text", "<Belonging><Bag><Category/></Bag></Belonging>", true, {}},
        {"tops outside clothing", "<Tops><Category>LongSleeve</Category></Tops>", true, {}},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        Xml xml(c.body == "-" ? "<E/>" : "<E><HumanBody>" + c.body + "</HumanBody></E>");
        ASSERT_NE(nullptr, xml.root());
        Attributes attributes;
        EXPECT_EQ(c.found, parse_human_body_attr(xml.root(), attributes));
        EXPECT_EQ(c.attributes, attributes);
    }
}

// The return value reports structure, not content: 0 when the Color, ColorCluster, Color path
// exists, even if there is no colour name to store, and -1 when a step of it is absent.
TEST(ObjectAttributeParsers, color)
{
    struct Case
    {
        const char* name;
        std::string xml;
        int result;
        Attributes attributes;
    };
    // Multicolor and itasha are matched in any case and with a prefix, and give Other; "Blue" is
    // stored unchanged under the key the caller passes in.
    const Case cases[] = {
        {"colour name", "<E><Color><ColorCluster><Color/><ColorName>Blue</ColorName>"
            "</ColorCluster></Color></E>", 0, {{"Key", "Blue"}}},
        {"multicolor in any case", "<E><Color><ColorCluster><Color/><ColorName>MULTICOLOR"
            "</ColorName></ColorCluster></Color></E>", 0, {{"Key", "Other"}}},
        {"itasha with a prefix", "<E><Color><ColorCluster><Color/><ColorName>x:itasha"
            "</ColorName></ColorCluster></Color></E>", 0, {{"Key", "Other"}}},
        {"colour name without text", "<E><Color><ColorCluster><Color/><ColorName/>"
            "</ColorCluster></Color></E>", 0, {}},
        {"no colour name", "<E><Color><ColorCluster><Color/></ColorCluster></Color></E>", 0, {}},
        {"no inner colour", "<E><Color><ColorCluster><ColorName>Blue</ColorName>"
            "</ColorCluster></Color></E>", -1, {}},
        {"no cluster", "<E><Color><ColorName>Blue</ColorName></Color></E>", -1, {}},
        {"no colour", "<E><ColorCluster><Color/><ColorName>Blue</ColorName></ColorCluster></E>",
            -1, {}},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        Xml xml(c.xml);
        ASSERT_NE(nullptr, xml.root());
        Attributes attributes;
        EXPECT_EQ(c.result, parse_color(xml.root(), "Key", attributes));
        EXPECT_EQ(c.attributes, attributes);
    }

    Attributes attributes;
    // A null element is answered with -1, as for a broken path, and must leave the map alone.
    EXPECT_EQ(-1, parse_color(nullptr, "Key", attributes));
    EXPECT_TRUE(attributes.empty());
}

// The type is delivered twice: through the typeText output, and in the map when withVehicleType is
// true. Turning the flag off removes only the map entry; Brand is stored either way.
TEST(ObjectAttributeParsers, vehicleInfo)
{
    struct Case
    {
        const char* name;
        std::string xml;
        bool withVehicleType;
        bool found;
        Attributes attributes;
        std::string typeText;
    };
    const Case cases[] = {
        {"type and brand", "<E><VehicleInfo><Type>Truck</Type><Brand>MAN</Brand></VehicleInfo></E>",
            true, true, {{"VehicleType", "Truck"}, {"Brand", "MAN"}}, "Truck"},
        {"type kept out of the map", "<E><VehicleInfo><Type>Truck</Type><Brand>MAN</Brand>"
            "</VehicleInfo></E>", false, true, {{"Brand", "MAN"}}, "Truck"},
        {"type without text", "<E><VehicleInfo><Type/></VehicleInfo></E>", true, true, {},
            "untouched"},
        {"no vehicle info", "<E><Type>Truck</Type></E>", true, false, {}, "untouched"},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        Xml xml(c.xml);
        ASSERT_NE(nullptr, xml.root());
        Attributes attributes;
        // A marker value, so that a parser which cleared the string instead of leaving it alone
        // would be noticed. It must survive when Type has no text or there is no VehicleInfo.
        std::string typeText = "untouched";
        EXPECT_EQ(c.found,
            parse_vehicle_info_attr(xml.root(), attributes, typeText, c.withVehicleType));
        EXPECT_EQ(c.attributes, attributes);
        EXPECT_EQ(c.typeText, typeText);
    }
}

// Tests the mapping functions on their own, with inputs including null and empty text. One table
// serves three functions, so each text also checks that the other two fall back to their default.
TEST(ObjectAttributeParsers, valueMappers)
{
    struct TextCase
    {
        const char* text;
        const char* gender;
        const char* topLength;
        const char* vest;
    };
    // Matching is exact: neither case nor a prefix is forgiven, so "MALE" and "x:Male" are Other.
    // For the vest only "True" gives "true"; even "true" gives "false". The item walk does not
    // store this mapped form: kPersonAttributes expects the raw "True".
    const TextCase textCases[] = {
        {"Male", "Man", "Other", "false"},
        {"Female", "Woman", "Other", "false"},
        {"LongSleeve", "Other", "Long", "false"},
        {"ShortSleeve", "Other", "Short", "false"},
        {"Sleeveless", "Other", "Short", "false"},
        {"True", "Other", "Other", "true"},
        {"true", "Other", "Other", "false"},
        {"TRUE", "Other", "Other", "false"},
        {"False", "Other", "Other", "false"},
        {"MALE", "Other", "Other", "false"},
        {"x:Male", "Other", "Other", "false"},
        {"", "Other", "Other", "false"},
        {nullptr, "Other", "Other", "false"},
    };
    for (const TextCase& c: textCases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.gender, getGenderType(c.text));
        EXPECT_EQ(c.topLength, getTopClothLength(c.text));
        EXPECT_EQ(c.vest, getReflectiveVest(c.text));
    }

    struct AgeCase
    {
        int min;
        int max;
        const char* age;
    };
    // Neighbouring ranges share a bound, since 16 ends Young and starts Adult, so both numbers are
    // needed to choose. Pairs that are off by one, reversed, negative or at INT_MAX must all give
    // Other.
    const AgeCase ageCases[] = {
        {0, 16, "Young"}, {16, 45, "Adult"}, {45, 60, "Middle-aged"}, {60, 100, "Senior"},
        {0, 0, "Other"}, {16, 44, "Other"}, {1, 16, "Other"}, {60, 101, "Other"},
        {16, 0, "Other"}, {-1, 16, "Other"}, {INT_MAX, INT_MAX, "Other"},
    };
    for (const AgeCase& c: ageCases)
    {
        SCOPED_TRACE(std::to_string(c.min) + ", " + std::to_string(c.max));
        EXPECT_EQ(c.age, getAgeType(c.min, c.max));
    }
}

// Runs each document through four class types. The main requirement is that the call returns;
// beyond that, only the result code, the empty outputs of an unparsed document and the image
// format are checked.
TEST(ObjectAttributeParsers, hostileXmlNeverCrashes)
{
    // Two elements per repetition give 90 nested levels, 91 with Data around them. The 5000 levels
    // of tooDeep are there to make tinyxml2 itself refuse the document.
    const std::string deepFaces =
        repeat("<ElementItem Name=\"HumanFace\"><HumanFace>", 45)
        + repeat("</HumanFace></ElementItem>", 45);
    const std::string tooDeep = repeat("<ElementItem Name=\"HumanBody\">", 5000)
        + repeat("</ElementItem>", 5000);
    // 10000 children before the item that ends the walk for a person, half of them images whose
    // text is not base64.
    const std::string manyItems =
        repeat("<SimpleItem Name=\"Image\" Value=\"!\"/><ElementItem Name=\"VehicleInfo\"/>", 5000)
        + "<SimpleItem Name=\"IsReflectiveVest\" Value=\"True\"/>";
    // Valid base64: each group of four letters decodes to three zero bytes, so a million letters
    // stand for 750000 bytes.
    const std::string hugeImage(1000 * 1000, 'A');

    struct Case
    {
        const char* name;
        std::string xml;
    };
    // The first two cases cut real documents short. Dropping 10 characters from the vehicle
    // removes the closing Data tag with its line break and the last two characters of the
    // ElementItem end tag before it, so the document is no longer well-formed.
    const Case cases[] = {
        {"truncated", kPersonData.substr(0, kPersonData.size() / 2)},
        {"truncated vehicle", kVehicleData.substr(0, kVehicleData.size() - 10)},
        {"empty text", ""},
        {"not xml", "Image=QUJD"},
        {"empty data", "<Data/>"},
        {"items without attributes", "<Data><SimpleItem/><ElementItem/><SimpleItem/></Data>"},
        {"empty descriptions", "<Data><ElementItem Name=\"HumanFace\"/>"
            "<ElementItem Name=\"HumanBody\"><HumanBody/></ElementItem>"
            "<ElementItem Name=\"VehicleColor\"><Color/></ElementItem>"
            "<ElementItem Name=\"VehicleInfo\"><VehicleInfo/></ElementItem></Data>"},
        {"empty names and values", "<Data><SimpleItem Name=\"\" Value=\"\"/>"
            "<ElementItem Name=\"\"/></Data>"},
        {"prefix only names", "<Data><SimpleItem Name=\":\" Value=\":\"/>"
            "<ElementItem Name=\"HumanFace:\"/></Data>"},
        {"deep nesting", "<Data>" + deepFaces + "</Data>"},
        {"nesting beyond the parser's limit", "<Data>" + tooDeep + "</Data>"},
        {"many items", "<Data>" + manyItems + "</Data>"},
        {"huge image", "<Data><SimpleItem Name=\"Image\" Value=\"" + hugeImage + "\"/></Data>"},
        {"bad base64", "<Data><SimpleItem Name=\"Image\" Value=\"==QU\xC3\xA9JD\"/></Data>"},
        {"text where elements belong", "<Data><ElementItem Name=\"HumanFace\">HumanFace"
            "</ElementItem><ElementItem Name=\"VehicleColor\">Color</ElementItem></Data>"},
    };

    const ObjectAttributesOn attributesOn;
    const ::test::MutedLog quietLog; //< Hostile documents log megabytes: every item and image.
    for (const Case& c: cases)
    {
        for (const char* classType: {"Human", "Vehicle", "HumanFace", "Fire"})
        {
            SCOPED_TRACE(std::string(c.name) + " as " + classType);
            Xml xml(c.xml);
            Attributes attributes;
            BestShots bestShots;
            // The root is passed on without a null check, because documents that do not parse are
            // part of what is tested.
            const int result = parse_object_attr(classType, xml.root(), attributes, bestShots);
            // Whatever a parsed document contains, the result is 0; -1 is expected only when there
            // is no root.
            EXPECT_EQ(xml.root() ? 0 : -1, result);
            if (!xml.root())
            {
                EXPECT_TRUE(attributes.empty());
                EXPECT_TRUE(bestShots.empty());
            }
            for (const auto& packet: bestShots)
                EXPECT_STREQ("image/jpeg", packet->imageDataFormat());
        }
    }
}

// Complements the crash test by checking values: size does not hide an item, and wrong nesting
// does not make one appear.
TEST(ObjectAttributeParsers, hostileXmlKeepsWhatCanBeRead)
{
    const ObjectAttributesOn attributesOn;
    const ::test::MutedLog quietLog; //< Hostile documents log megabytes: every item and image.

    // The stop item at the end of a long item list is still found.
    {
        Xml xml("<Data>"
            + repeat("<SimpleItem Name=\"Other\" Value=\"x\"/>", 10000)
            + "<SimpleItem Name=\"IsReflectiveVest\" Value=\"True\"/></Data>");
        Attributes attributes;
        BestShots bestShots;
        // Fatal on failure, because the lookup below uses operator[], which would add an empty
        // entry for an absent key.
        ASSERT_EQ(0, parse_object_attr("Human", xml.root(), attributes, bestShots));
        EXPECT_EQ("True", attributes["IsReflectiveVest"]);
    }

    // Only direct children count: a face nested one level too deep is not read.
    {
        Xml xml("<Data><ElementItem Name=\"HumanFace\"><Wrapper><HumanFace>"
            "<Gender>Male</Gender></HumanFace></Wrapper></ElementItem></Data>");
        Attributes attributes;
        BestShots bestShots;
        ASSERT_EQ(0, parse_object_attr("Human", xml.root(), attributes, bestShots));
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping: the comma inside them would otherwise split the macro argument.
        EXPECT_EQ((Attributes{{"ObjectType", "Human"}}), attributes);
    }
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
