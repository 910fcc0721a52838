// XML lookups by local name, small conversions, the thermal track uuid and the object track
// id mapper, with the edge cases and hostile input the camera or the host may send.
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/helpers/string_map.h>
#include <nx/sdk/uuid.h>

namespace nx::vms_server_plugins::analytics {
namespace {

//-------------------------------------------------------------------------------------------------
// Name comparison.

TEST(CheckStrEqual, ComparesLocalNamesWithoutRegardToCase)
{
    enum class Expect { equal, less, greater, notEqual, minusOne };
    struct Case
    {
        const char* first;
        const char* second;
        Expect expect;
    };
    const Case cases[] = {
        {"x:Data", "DATA", Expect::equal},
        {"Data", "x:Data", Expect::equal},
        {"a:b:c", "x:b:c", Expect::equal},
        {"a:b:c", "c", Expect::notEqual},
        {"tns1:RuleEngine/FieldDetector/ObjectsInside",
            "tt:ruleengine/fielddetector/objectsinside", Expect::equal},
        {"", "", Expect::equal},
        {":", "", Expect::equal},
        {"x:", "y:", Expect::equal},
        {"a", "b", Expect::less},
        {"B", "a", Expect::greater},
        {"Data", "DataX", Expect::less},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", Expect::notEqual}, //< Only ASCII is folded.
        {"[", "{", Expect::notEqual},
        {nullptr, "x", Expect::minusOne},
        {"x", nullptr, Expect::minusOne},
        {nullptr, nullptr, Expect::minusOne},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string(c.first ? c.first : "(null)") + " / "
            + (c.second ? c.second : "(null)"));
        const int result = check_str_equal(c.first, c.second);
        switch (c.expect)
        {
            case Expect::equal: EXPECT_EQ(0, result); break;
            case Expect::less: EXPECT_LT(result, 0); break;
            case Expect::greater: EXPECT_GT(result, 0); break;
            case Expect::notEqual: EXPECT_NE(0, result); break;
            case Expect::minusOne: EXPECT_EQ(-1, result); break;
        }
    }
}

//-------------------------------------------------------------------------------------------------
// XML lookups.

const char* const kNotification = R"(<?xml version="1.0" encoding="UTF-8"?>
<tt:MetadataStream xmlns:tt="http://www.onvif.org/ver10/schema">
  <tt:Other/>
  <tt:SimpleItem Name="first" Value="1"/>
  <x:SimpleItem Name="second" Value="2"/>
  <tt:Wrapper><tt:Deep Name="grandchild"/></tt:Wrapper>
  <tt:Item tt:Name="prefixed" Name="plain" Empty="" x:Value="0.25" Spaced="  3" Text="12.5abc"
      Word="abc" Blank="   " Exp="-1e3" Comma="12,5" Hex="0x10" Huge="1e999" Nan="nan"/>
</tt:MetadataStream>)";

class XmlLookupTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(kNotification));
        root = document.RootElement();
        ASSERT_NE(nullptr, root);
        item = xml_sub_element(root, "Item");
        ASSERT_NE(nullptr, item);
    }

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = nullptr;
    tinyxml2::XMLElement* item = nullptr;
};

TEST_F(XmlLookupTest, SubElementByLocalName)
{
    struct Case
    {
        const char* name;
        const char* expectedNameAttribute; //< null: nothing found
    };
    const Case cases[] = {
        {"SimpleItem", "first"},
        {"simpleitem", "first"},
        {"ns:SIMPLEITEM", "first"},
        {"Wrapper", nullptr},
        {"Deep", nullptr},
        {"Missing", nullptr},
        {"", nullptr},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const tinyxml2::XMLElement* found = xml_sub_element(root, c.name);
        if (std::string(c.name) == "Wrapper")
        {
            ASSERT_NE(nullptr, found);
            continue;
        }
        if (!c.expectedNameAttribute)
        {
            EXPECT_EQ(nullptr, found);
            continue;
        }
        ASSERT_NE(nullptr, found);
        EXPECT_STREQ(c.expectedNameAttribute, found->Attribute("Name"));
    }

    // The document itself is a node whose child is the root.
    EXPECT_EQ(root, xml_sub_element(&document, "metadatastream"));
    const tinyxml2::XMLDocument& constDocument = document;
    EXPECT_EQ(root, xml_sub_element(&constDocument, "x:MetadataStream"));
}

TEST_F(XmlLookupTest, MissingNodeOrNameGivesNull)
{
    EXPECT_EQ(nullptr, xml_sub_element(static_cast<tinyxml2::XMLNode*>(nullptr), "x"));
    EXPECT_EQ(nullptr, xml_sub_element(static_cast<const tinyxml2::XMLNode*>(nullptr), "x"));
    EXPECT_EQ(nullptr, xml_sub_element(root, nullptr));
    EXPECT_EQ(nullptr, xml_attribute(nullptr, "Name"));
    EXPECT_EQ(nullptr, xml_attribute(item, nullptr));
    EXPECT_EQ(nullptr, xml_attribute_value(nullptr, "Name"));
    EXPECT_EQ(nullptr, xml_attribute_value(item, nullptr));
    float value = 7;
    EXPECT_EQ(-1, xml_attribute_float_value(nullptr, "Value", value));
    EXPECT_EQ(-1, xml_attribute_float_value(item, nullptr, value));
    EXPECT_EQ(7, value);
}

TEST_F(XmlLookupTest, AttributeValueByLocalName)
{
    struct Case
    {
        const char* name;
        const char* expected; //< null: no such attribute
    };
    const Case cases[] = {
        {"Name", "prefixed"}, //< The first in document order, whatever its prefix.
        {"tt:name", "prefixed"},
        {"Empty", ""},
        {"value", "0.25"},
        {"Missing", nullptr},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const char* value = xml_attribute_value(item, c.name);
        if (!c.expected)
        {
            EXPECT_EQ(nullptr, value);
            EXPECT_EQ(nullptr, xml_attribute(item, c.name));
            continue;
        }
        ASSERT_NE(nullptr, value);
        EXPECT_STREQ(c.expected, value);
        // The text is the document's own, not a copy.
        EXPECT_EQ(xml_attribute(item, c.name)->Value(), value);
    }
}

TEST_F(XmlLookupTest, FloatAttribute)
{
    constexpr float kUnchanged = 7.0f;
    struct Case
    {
        const char* name;
        int expectedResult;
        std::optional<float> expectedValue; //< nullopt: only a finite value is required
    };
    const Case cases[] = {
        {"Value", 0, 0.25f},
        {"Spaced", 0, 3.0f},
        {"Text", 0, 12.5f},
        {"Word", 0, 0.0f},
        {"Empty", 0, kUnchanged},
        {"Blank", 0, kUnchanged},
        {"Exp", 0, -1000.0f},
        {"Comma", 0, 12.0f},
        {"Hex", 0, 0.0f},
        {"Huge", 0, std::nullopt},
        {"Nan", 0, 0.0f},
        {"Missing", -1, kUnchanged},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        float value = kUnchanged;
        EXPECT_EQ(c.expectedResult, xml_attribute_float_value(item, c.name, value));
        if (c.expectedValue)
        {
            EXPECT_FLOAT_EQ(*c.expectedValue, value);
        }
        else
        {
            EXPECT_FALSE(std::isnan(value));
        }
    }
}

TEST(XmlLookupHostile, MalformedDocumentsGiveNothing)
{
    const std::string deep = std::string(5000, '<') + "a";
    const std::string manyChildren = [] {
        std::string text = "<r>";
        for (int i = 0; i < 10000; ++i)
            text += "<c" + std::to_string(i) + "/>";
        return text + "<Wanted/></r>";
    }();
    struct Case
    {
        const char* name;
        std::string xml;
        std::optional<bool> wantedFound; //< nullopt: whatever the parser made of it
    };
    const Case cases[] = {
        {"truncated", "<tt:MetadataStream><tt:Wanted", false},
        {"empty", "", false},
        {"text only", "just text", false},
        {"deep nesting", deep, false},
        {"odd bytes in names", "<r><\xC3\xA9:Wanted \xFF=\"1\"/></r>", std::nullopt},
        {"colon only", "<r><a:/></r>", false},
        {"many siblings", manyChildren, true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        tinyxml2::XMLDocument document;
        document.Parse(c.xml.c_str(), c.xml.size());
        tinyxml2::XMLElement* root = document.RootElement();
        const tinyxml2::XMLElement* wanted = xml_sub_element(root, "Wanted");
        if (c.wantedFound)
        {
            EXPECT_EQ(*c.wantedFound, wanted != nullptr);
        }
        EXPECT_EQ(nullptr, xml_attribute_value(root, "Missing"));
        float value = 1;
        EXPECT_EQ(-1, xml_attribute_float_value(root, "Missing", value));
    }
}

//-------------------------------------------------------------------------------------------------
// Small conversions.

TEST(ToBool, TrueOnlyForTrueAndOne)
{
    const std::pair<std::string, bool> cases[] = {
        {"true", true}, {"TRUE", true}, {"tRuE", true}, {"1", true},
        {"", false}, {"false", false}, {"0", false}, {"yes", false}, {"on", false},
        {"2", false}, {"01", false}, {" true", false}, {"true ", false},
        {std::string("1\0", 2), false}, {"\xFF", false},
    };
    for (const auto& [text, expected]: cases)
        EXPECT_EQ(expected, toBool(text)) << "'" << text << "'";
}

/** A string map whose entries come as given: repeated keys, null keys and values. */
class ListStringMap: public nx::sdk::RefCountable<nx::sdk::IStringMap>
{
public:
    using Entries = std::vector<std::pair<const char*, const char*>>;
    explicit ListStringMap(Entries entries, int extraCount = 0):
        m_entries(std::move(entries)), m_extraCount(extraCount)
    {
    }

    int count() const override { return (int) m_entries.size() + m_extraCount; }

    const char* key(int index) const override
    {
        return index >= 0 && index < (int) m_entries.size() ? m_entries[index].first : nullptr;
    }

    const char* value(int index) const override
    {
        return index >= 0 && index < (int) m_entries.size() ? m_entries[index].second : nullptr;
    }

    const char* value(const char*) const override { return nullptr; }

private:
    Entries m_entries;
    int m_extraCount;
};

TEST(ToStdMap, CopiesEveryEntryInOrder)
{
    using Map = std::map<std::string, std::string>;
    struct Case
    {
        const char* name;
        nx::sdk::Ptr<const nx::sdk::IStringMap> map;
        Map expected;
    };
    const Case cases[] = {
        {"two pairs",
            nx::sdk::makePtr<nx::sdk::StringMap>(Map{{"a", "1"}, {"b", "2"}}),
            Map{{"a", "1"}, {"b", "2"}}},
        {"null", nullptr, Map{}},
        {"empty", nx::sdk::makePtr<nx::sdk::StringMap>(), Map{}},
        {"a later key overwrites an earlier one",
            nx::sdk::makePtr<ListStringMap>(ListStringMap::Entries{{"a", "1"}, {"a", "2"}}),
            Map{{"a", "2"}}},
        {"null keys skipped, null values empty, count beyond the entries",
            nx::sdk::makePtr<ListStringMap>(
                ListStringMap::Entries{{nullptr, "x"}, {"k", nullptr}}, 3),
            Map{{"k", ""}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, toStdMap(c.map));
    }
}

//-------------------------------------------------------------------------------------------------
// Base64.

std::string encodeBase64(const std::string& bytes)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        const uint32_t v = ((uint8_t) bytes[i] << 16) | ((uint8_t) bytes[i + 1] << 8)
            | (uint8_t) bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            result += kAlphabet[(v >> shift) & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        uint32_t v = (uint8_t) bytes[i] << 16;
        if (rest == 2)
            v |= (uint8_t) bytes[i + 1] << 8;
        result += kAlphabet[(v >> 18) & 0x3F];
        result += kAlphabet[(v >> 12) & 0x3F];
        result += rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        result += '=';
    }
    return result;
}

std::string decoded(const char* text)
{
    const std::vector<char> bytes = base64_decode(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, IsBase64)
{
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int c = 0; c < 256; ++c)
    {
        const bool inAlphabet = c != 0 && alphabet.find((char) c) != std::string::npos;
        EXPECT_EQ(inAlphabet, is_base64((unsigned char) c)) << c;
    }
}

TEST(Base64, Decode)
{
    struct Case
    {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWF", "Ma"},
        {"TW", "M"},
        {"T", ""},
        {"TWFuTQ", "ManM"},
        {"TWFu\nTWFu", "Man"},
        {"TWFu TWFu", "Man"},
        {"TWFu=TWFu", "Man"},
        {"=TWFu", ""},
        {"", ""},
        {"\xFF\xFE", ""},
        {"TWFu\xC3\xA9", "Man"},
        {"-_-_", ""}, //< The URL-safe alphabet is not this one.
        {"+/+/", std::string("\xFB\xFF\xBF", 3)},
        {"AAAA", std::string(3, '\0')},
        {nullptr, ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.expected, decoded(c.text));
    }
}

TEST(Base64, RoundTripOfRandomBytesOfEveryLength)
{
    std::mt19937 random(12345);
    for (size_t size = 0; size < 64; ++size)
    {
        std::string bytes(size, '\0');
        for (char& b: bytes)
            b = (char) (random() & 0xFF);
        const std::string text = encodeBase64(bytes);
        EXPECT_EQ(bytes, decoded(text.c_str())) << text;
    }
}

TEST(Base64, HugeInput)
{
    const std::string bytes(3 * 1024 * 1024 + 1, '\xA5');
    const std::string text = encodeBase64(bytes);
    EXPECT_EQ(bytes, decoded(text.c_str()));

    const std::string junk(4 * 1024 * 1024, '\x80');
    EXPECT_TRUE(base64_decode(junk.c_str()).empty());
}

//-------------------------------------------------------------------------------------------------
// Thermal track uuid.

using Bytes = std::array<uint8_t, 16>;

Bytes bytesOf(const nx::sdk::Uuid& uuid)
{
    return uuid;
}

TEST(GetEventUuidByTrack, AreaIdBytesWithVersionAndVariant)
{
    struct Case
    {
        const char* areaId;
        Bytes expected;
    };
    const Case cases[] = {
        {"12", {0x31, 0x32, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {nullptr, {0, 0, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"ABCDEFGHIJKLMNOPQRST",
            {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x89, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E,
                0x4F, 0x50}},
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
            {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x4F, 0xFF, 0xBF, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.areaId ? c.areaId : "(null)");
        EXPECT_EQ(c.expected, bytesOf(getEventUuidByTrack(0, c.areaId)));
    }
}

TEST(GetEventUuidByTrack, EqualInputsGiveEqualUuids)
{
    EXPECT_EQ(getEventUuidByTrack(3, "7"), getEventUuidByTrack(3, "7"));
    EXPECT_EQ(getEventUuidByTrack(3, std::string("7").c_str()), getEventUuidByTrack(3, "7"));

    std::set<nx::sdk::Uuid> uuids;
    for (int alarmType = 0; alarmType < 16; ++alarmType)
    {
        for (int area = 1; area <= 20; ++area)
            uuids.insert(getEventUuidByTrack(alarmType, std::to_string(area).c_str()));
    }
    EXPECT_EQ(16u * 20u, uuids.size()) << "the alarm types of one area must differ";

    for (const int odd: {-1, 256, 1 << 30})
        EXPECT_EQ(getEventUuidByTrack(odd, "5"), getEventUuidByTrack(odd, "5"));
}

//-------------------------------------------------------------------------------------------------
// UUIdMapper.

TEST(UUIdMapper, GetSetRemoveCleanAll)
{
    UUIdMapper mapper;
    std::string text = "unchanged";

    const nx::sdk::Uuid a = mapper.get("a", text);
    EXPECT_FALSE(a.isNull());
    EXPECT_EQ("unchanged", text) << "a new key leaves the text output alone";
    EXPECT_EQ(a, mapper.get("a", text));
    EXPECT_EQ("", text) << "a held key gives its (empty) text";

    const nx::sdk::Uuid b = mapper.get("b", text);
    EXPECT_NE(a, b);

    mapper.set("a", "person");
    text.clear();
    EXPECT_EQ(a, mapper.get("a", text));
    EXPECT_EQ("person", text);

    // set of a key not held makes nothing.
    mapper.set("c", "car");
    text = "unchanged";
    const nx::sdk::Uuid c = mapper.get("c", text);
    EXPECT_EQ("unchanged", text);
    EXPECT_NE(a, c);

    mapper.remove("a");
    mapper.remove("not held");
    text = "unchanged";
    const nx::sdk::Uuid aAgain = mapper.get("a", text);
    EXPECT_NE(a, aAgain);
    EXPECT_EQ("unchanged", text);
    EXPECT_EQ(b, mapper.get("b", text));

    mapper.clean_all();
    EXPECT_NE(b, mapper.get("b", text));
    EXPECT_NE(c, mapper.get("c", text));
}

TEST(UUIdMapper, KeysAreComparedByteForByte)
{
    UUIdMapper mapper;
    std::string text;
    const std::string keys[] = {"", "1", "01", "A", "a", std::string("a\0b", 3), "\xFF"};
    std::set<nx::sdk::Uuid> uuids;
    for (const auto& key: keys)
        uuids.insert(mapper.get(key, text));
    EXPECT_EQ(std::size(keys), uuids.size());
    for (const auto& key: keys)
        EXPECT_EQ(1u, uuids.count(mapper.get(key, text)));
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
