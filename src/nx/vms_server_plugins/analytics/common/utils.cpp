/*
 * Finds XML elements and attributes by name, converts small values and gives alarms and tracked
 * keys their UUIDs. The lookups share one comparison that ignores namespace prefixes and ASCII
 * case, and they report a missing item by a null pointer or -1 rather than by an exception. An
 * alarm's UUID is computed from its inputs alone, whereas UUIdMapper draws random ones and has to
 * remember them. In the mapper, get() creates an entry and marks it as seen, set() attaches text
 * to an existing entry, and nextFrame() advances the clock by which idle entries expire.
 */
#include "utils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <locale>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>


#include <nx/sdk/helpers/uuid_helper.h>

#include "number_text.h"

namespace nx::vms_server_plugins::analytics {

namespace {

const std::string base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "0123456789+/";

/** ASCII-only case folding: the comparison must not depend on the host's locale. */
int foldCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Cuts at the first colon, so "tt:Name" and "Name" compare equal whatever prefix a document binds
// to the namespace.
const char* localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The caller must check is_base64() first: every character not matched above the last return would
// come out as 63.
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return 63; //< '/'
}

} // namespace

//-------------------------------------------------------------------------------------------------
// XML lookups.

int check_str_equal(const char* first, const char* second)
{
    // A null name equals nothing, not even another null.
    if (!first || !second)
        return -1;

    const auto* a = reinterpret_cast<const unsigned char*>(localName(first));
    const auto* b = reinterpret_cast<const unsigned char*>(localName(second));
    for (;; ++a, ++b)
    {
        const int difference = foldCase(*a) - foldCase(*b);
        // With no difference, a zero in one string is a zero in both, so neither is read past its
        // end.
        if (difference != 0 || *a == '\0')
            return difference;
    }
}

// Looks at direct children only and returns the first match in document order.
tinyxml2::XMLElement* xml_sub_element(tinyxml2::XMLNode* node, const char* name)
{
    if (!node || !name)
        return nullptr;
    for (tinyxml2::XMLElement* child = node->FirstChildElement(); child;
        child = child->NextSiblingElement())
    {
        if (check_str_equal(child->Name(), name) == 0)
            return child;
    }
    return nullptr;
}

const tinyxml2::XMLElement* xml_sub_element(const tinyxml2::XMLNode* node, const char* name)
{
    // The cast selects the non-const overload, which only walks the children; without it this
    // function would call itself endlessly.
    return xml_sub_element(const_cast<tinyxml2::XMLNode*>(node), name);
}

const tinyxml2::XMLAttribute* xml_attribute(const tinyxml2::XMLElement* element, const char* name)
{
    if (!element || !name)
        return nullptr;
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute;
        attribute = attribute->Next())
    {
        if (check_str_equal(attribute->Name(), name) == 0)
            return attribute;
    }
    return nullptr;
}

const char* xml_attribute_value(const tinyxml2::XMLElement* element, const char* name)
{
    const tinyxml2::XMLAttribute* attribute = xml_attribute(element, name);
    return attribute ? attribute->Value() : nullptr;
}

// The return value tells only whether the attribute exists: -1 leaves the output untouched, 0 does
// not promise that the text held a number.
int xml_attribute_float_value(const tinyxml2::XMLElement* element, const char* name, float& value)
{
    const char* text = xml_attribute_value(element, name);
    if (!text)
        return -1;

    // As formatted stream input reads it (leading blanks skipped, the leading number taken, 0
    // for a text without a number, the output kept for a blank text), with a point for the
    // decimal point whatever locale the host process runs with.
    readFormattedFloat(text, value);
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Small conversions.

bool toBool(std::string text)
{
    for (char& c: text)
        c = (char) foldCase(static_cast<unsigned char>(c));
    return text == "true" || text == "1";
}

// A null map gives an empty result, an entry with a null key is skipped, and a null value becomes
// an empty string because std::string cannot be built from null.
std::map<std::string, std::string> toStdMap(nx::sdk::Ptr<const nx::sdk::IStringMap> map)
{
    std::map<std::string, std::string> result;
    if (!map)
        return result;

    const int count = map->count();
    for (int i = 0; i < count; ++i)
    {
        const char* key = map->key(i);
        if (!key)
            continue;
        const char* value = map->value(i);
        result[key] = value ? value : "";
    }
    return result;
}

bool is_base64(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '+' || c == '/';
}

// Decoding ends at the first '=' or other character outside the alphabet and keeps the bytes
// gathered so far. Four characters carry 6 bits each and make three bytes: "TWFu" gives 19, 22, 5,
// 46, which pack into 0x4D616E, "Man".
std::vector<char> base64_decode(const char* encoded)
{
    std::vector<char> result;
    if (!encoded)
        return result;

    std::array<int, 4> group{};
    int groupSize = 0;
    for (const char* p = encoded; *p && *p != '=' && is_base64((unsigned char) *p); ++p)
    {
        group[groupSize++] = base64Value((unsigned char) *p);
        if (groupSize == 4)
        {
            const uint32_t bits = ((uint32_t) group[0] << 18) | ((uint32_t) group[1] << 12)
                | ((uint32_t) group[2] << 6) | (uint32_t) group[3];
            result.push_back((char) ((bits >> 16) & 0xFF));
            result.push_back((char) ((bits >> 8) & 0xFF));
            result.push_back((char) (bits & 0xFF));
            groupSize = 0;
        }
    }

    // An incomplete last group gives one byte less than it has characters: "TWE=" yields "Ma",
    // "TQ==" yields "M". A single leftover character holds only 6 bits, too few for a byte, and is
    // dropped.
    if (groupSize >= 2)
    {
        for (int i = groupSize; i < 4; ++i)
            group[i] = 0;
        const uint32_t bits = ((uint32_t) group[0] << 18) | ((uint32_t) group[1] << 12)
            | ((uint32_t) group[2] << 6) | (uint32_t) group[3];
        result.push_back((char) ((bits >> 16) & 0xFF));
        if (groupSize == 3)
            result.push_back((char) ((bits >> 8) & 0xFF));
    }
    return result;
}

// The same area and alarm type give the same UUID on every call, with nothing stored. The area
// id's first 16 bytes fill the UUID, zero-padded; area "1" with alarm type 5 gives byte 0 = 0x31,
// byte 6 = 0x40, byte 8 = 0x80 and byte 15 = 0x05. Only the low 8 bits of the alarm type count.
nx::sdk::Uuid getEventUuidByTrack(int alarmType, const char* areaId)
{
    std::array<uint8_t, nx::sdk::Uuid::kSize> bytes{};
    if (areaId)
    {
        for (int i = 0; i < nx::sdk::Uuid::kSize && areaId[i] != '\0'; ++i)
            bytes[i] = static_cast<uint8_t>(areaId[i]);
    }
    // Sets the version 4 and RFC variant bits, which overwrite the upper bits of whatever the area
    // id put in these two bytes.
    bytes[6] = (uint8_t) ((bytes[6] & 0x0F) | 0x40);
    bytes[8] = (uint8_t) ((bytes[8] & 0x3F) | 0x80);

    // The alarm type tells apart alarms of one area; area ids are short, so the last byte is
    // practically always free.
    bytes[15] ^= static_cast<uint8_t>(static_cast<unsigned int>(alarmType) & 0xFF);
    return nx::sdk::UuidHelper::fromRawData(bytes.data());
}

//-------------------------------------------------------------------------------------------------
// UUIdMapper.

UUIdMapper::UUIdMapper(uint64_t maxIdleFrames): m_maxIdleFrames(maxIdleFrames)
{
}

UUIdMapper::~UUIdMapper() = default;

// For a new key the caller's text is left as it was; for a known one it is overwritten, even with
// an empty string.
nx::sdk::Uuid UUIdMapper::get(std::string key, std::string& text)
{
    const auto it = entries.find(key);
    if (it == entries.end())
    {
        const nx::sdk::Uuid uuid = nx::sdk::UuidHelper::randomUuid();
        entries.emplace(std::move(key), MapEntry{uuid, std::string(), m_frame});
        return uuid;
    }
    it->second.lastSeenFrame = m_frame;
    text = it->second.text;
    return it->second.uuid;
}

void UUIdMapper::nextFrame()
{
    // Advancing first keeps the subtraction below from wrapping: get() stamps entries with the
    // current frame, so here each stamp is at least one behind.
    ++m_frame;
    // A sweep every quarter of the idle span keeps the work per frame linear in the objects.
    const uint64_t sweepInterval = std::max<uint64_t>(1, m_maxIdleFrames / 4);
    if (m_frame % sweepInterval != 0)
        return;
    // With a limit of 100 the sweep runs every 25 frames. A key last seen at frame 10 has missed
    // 89 frames at frame 100 and stays; at frame 125 it has missed 114 and goes.
    for (auto it = entries.begin(); it != entries.end();)
    {
        // The frames in between are the ones that went without the key.
        if (m_frame - it->second.lastSeenFrame - 1 > m_maxIdleFrames)
            it = entries.erase(it);
        else
            ++it;
    }
}

// Text for an unknown key is discarded, and setting text does not count as seeing the key, so it
// does not delay expiry.
void UUIdMapper::set(std::string key, std::string text)
{
    const auto it = entries.find(key);
    if (it != entries.end())
        it->second.text = std::move(text);
}

// A later get() with this key draws a new UUID.
void UUIdMapper::remove(std::string key)
{
    entries.erase(key);
}

void UUIdMapper::clean_all()
{
    entries.clear();
}

} // namespace nx::vms_server_plugins::analytics
