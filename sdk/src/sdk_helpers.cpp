/*
 * Implements the string map, the settings response and the uuid helpers declared in the SDK
 * headers. Map getters return pointers into stored strings, and a failed lookup gives null instead
 * of an exception. The settings response creates its maps on demand, and the uuid helpers convert
 * between 16 bytes and braced text.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include <nx/sdk/settings_response.h>
#include <nx/sdk/string_map.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk {

// ---------------------------------------------------------------------------------------------
// StringMap

namespace {

template<class Map>
const std::pair<const std::string, std::string>* entryAt(const Map& map, int index)
{
    // The negative check comes first, because std::next would otherwise step back before begin().
    if (index < 0 || index >= (int) map.size())
        return nullptr;
    return &*std::next(map.begin(), index);
}

} // namespace

// The pointer refers to the stored string, so it is good only while that entry stays in the map.
const char* StringMap::key(int index) const
{
    const auto entry = entryAt(m_map, index);
    return entry ? entry->first.c_str() : nullptr;
}

const char* StringMap::value(int index) const
{
    const auto entry = entryAt(m_map, index);
    return entry ? entry->second.c_str() : nullptr;
}

const char* StringMap::value(const char* key) const
{
    // The lookup reads the key as a C string, so null must be turned away before it.
    if (!key)
        return nullptr;
    const auto it = m_map.find(key);
    return it != m_map.end() ? it->second.c_str() : nullptr;
}

StringMap::Map toStdMap(const IStringMap* map)
{
    StringMap::Map result;
    if (!map)
        return result;
    for (int i = 0; i < map->count(); ++i)
    {
        const char* key = map->key(i);
        const char* value = map->value(i);
        // An entry with a null key is dropped, a null value becomes an empty string, and the last
        // of several equal keys wins.
        if (key)
            result[key] = value ? value : "";
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// SettingsResponse

void SettingsResponse::setValue(const std::string& key, const std::string& value)
{
    if (!m_values)
        m_values = makePtr<StringMap>();
    m_values->setItem(key, value);
}

void SettingsResponse::setError(const std::string& key, const std::string& message)
{
    // Creating the map only with the first error keeps a null map meaning "no errors".
    if (!m_errors)
        m_errors = makePtr<StringMap>();
    m_errors->setItem(key, message);
}

// ---------------------------------------------------------------------------------------------
// Uuid

namespace UuidHelper {

Uuid randomUuid()
{
    // Each thread seeds its own generator on its first call, so calls need no lock.
    static thread_local std::mt19937_64 generator(
        []()
        {
            std::random_device device;
            std::seed_seq seed{device(), device(), device(), device()};
            return std::mt19937_64(seed);
        }());

    std::array<uint8_t, Uuid::kSize> bytes{};
    for (int i = 0; i < Uuid::kSize; i += 8)
    {
        // Two 64-bit draws fill the 16 bytes, lowest byte first: with i = 8 and j = 1, bits 8 to
        // 15 go to bytes[9].
        const uint64_t value = generator();
        for (int j = 0; j < 8; ++j)
            bytes[i + j] = (uint8_t) (value >> (8 * j));
    }
    // The masks keep the other bits random: 0xA7 in byte 6 becomes 0x47, and 0xFF in byte 8
    // becomes 0xBF.
    bytes[6] = (uint8_t) ((bytes[6] & 0x0F) | 0x40); //< Version 4.
    bytes[8] = (uint8_t) ((bytes[8] & 0x3F) | 0x80); //< RFC 4122 variant.
    return Uuid(bytes);
}

std::string toStdString(const Uuid& uuid)
{
    std::string result = "{";
    const auto& bytes = uuid.bytes();
    for (int i = 0; i < Uuid::kSize; ++i)
    {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 38 characters with
        // the braces.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            result += '-';
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
        result += hex;
    }
    return result + "}";
}

// Braces and dashes are skipped wherever they stand. Another non-hex character or a digit count
// other than 32 gives the null uuid, which a caller cannot tell from a parsed all-zero text.
Uuid fromStdString(const std::string& text)
{
    std::string hex;
    for (const char c: text)
    {
        if (c == '{' || c == '}' || c == '-')
            continue;
        if (!std::isxdigit((unsigned char) c))
            return Uuid();
        hex += c;
    }
    if (hex.size() != 2 * Uuid::kSize)
        return Uuid();
    std::array<uint8_t, Uuid::kSize> bytes{};
    // Each byte takes two digits: i = 1 reads characters 2 and 3, so "1f" becomes 31.
    for (int i = 0; i < Uuid::kSize; ++i)
        bytes[i] = (uint8_t) std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16);
    return Uuid(bytes);
}

} // namespace UuidHelper

} // namespace nx::sdk

// Exported under its unmangled name; the literal has static storage, so the caller must not free
// it.
extern "C" __attribute__((visibility("default"))) const char* nxSdkVersion()
{
    return "5.1.0 (stand-in)";
}
