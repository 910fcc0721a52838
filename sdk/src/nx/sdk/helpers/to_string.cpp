/*
 * Turns SDK values into text for logs. The map and device overloads of toJsonString() prepare the
 * key and value texts and pass them to jsonObject(), which does the layout alone. A null object
 * gives "null", so callers can print a pointer without testing it first.
 */
#include <nx/sdk/helpers/to_string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <nx/kit/utils.h>

namespace nx::sdk {

namespace {

constexpr int kIndentUnit = 4;

// Item texts go in as they are, so the caller must have quoted and escaped them. With
// overallIndent 2 and two items, each item line starts with 2 + 4 = 6 spaces, the first ends in a
// comma, the second does not, and the closing brace gets 2 spaces. The opening brace gets none: it
// continues whatever the caller has already written on that line.
std::string jsonObject(
    const std::vector<std::pair<std::string, std::string>>& items, int overallIndent)
{
    if (items.empty())
        return "{}";

    // A negative indent counts as 0; cast directly to size_t it would become huge.
    const std::string indent((size_t) std::max(overallIndent, 0), ' ');
    std::string result = "{\n";
    for (size_t i = 0; i < items.size(); ++i)
    {
        result += indent + std::string(kIndentUnit, ' ') + items[i].first + ": "
            + items[i].second + (i + 1 < items.size() ? ",\n" : "\n");
    }
    return result + indent + "}";
}

} // namespace

std::string toString(const IString* string)
{
    if (!string)
        return "null";
    // The result is quoted, which keeps a string holding the word null apart from a null pointer.
    return nx::kit::utils::toString(string->str());
}

std::string toString(const IStringMap* map, int overallIndent)
{
    return toJsonString(map, overallIndent);
}

std::string toJsonString(const IStringMap* map, int overallIndent)
{
    if (!map)
        return "null";

    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < map->count(); ++i)
    {
        items.emplace_back(
            nx::kit::utils::toString(map->key(i)), nx::kit::utils::toString(map->value(i)));
    }
    return jsonObject(items, overallIndent);
}

std::string toJsonString(const IDeviceInfo* deviceInfo, int overallIndent)
{
    if (!deviceInfo)
        return "null";

    // Quotes and escapes one field; the channel number bypasses it and stays a bare number.
    const auto text = [](const char* s) { return nx::kit::utils::toString(s); };
    // The password stays out of every log.
    return jsonObject({
        {"\"id\"", text(deviceInfo->id())},
        {"\"vendor\"", text(deviceInfo->vendor())},
        {"\"model\"", text(deviceInfo->model())},
        {"\"firmware\"", text(deviceInfo->firmware())},
        {"\"name\"", text(deviceInfo->name())},
        {"\"url\"", text(deviceInfo->url())},
        {"\"login\"", text(deviceInfo->login())},
        {"\"password\"", "\"...\""},
        {"\"sharedId\"", text(deviceInfo->sharedId())},
        {"\"logicalId\"", text(deviceInfo->logicalId())},
        {"\"channelNumber\"", std::to_string(deviceInfo->channelNumber())},
    }, overallIndent);
}

std::string toString(ErrorCode errorCode)
{
    switch (errorCode)
    {
        case ErrorCode::noError: return "noError";
        case ErrorCode::otherError: return "otherError";
        case ErrorCode::networkError: return "networkError";
        case ErrorCode::unauthorized: return "unauthorized";
        case ErrorCode::internalError: return "internalError";
        case ErrorCode::invalidParams: return "invalidParams";
        case ErrorCode::notImplemented: return "notImplemented";
        // Also takes numbers cast to ErrorCode that match no case above, so the function returns a
        // text for any input.
        default: return "<unsupported Error>";
    }
}

} // namespace nx::sdk

namespace std {

std::ostream& operator<<(std::ostream& os, nx::sdk::ErrorCode errorCode)
{
    return os << nx::sdk::toString(errorCode);
}

} // namespace std
