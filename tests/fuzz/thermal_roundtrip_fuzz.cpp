// Camera answers taken by every thermal builder (pages, alarm linkages, alarm areas) and given
// back: each input is one answer; a builder reads it, shows the host its values, and the host
// sends those values back unchanged. The write must then send what the camera held, or
// nothing: the set command is the one the camera's values alone make, and each number, code
// and switch in it is the one the answer carried (numbers to the six decimals the command
// writes, in double precision; a switch or a code in a form no reader takes as the camera
// wrote it); a field given empty or not at all, a figure, a mask list or an action list the
// answer did not describe is not written; a counted list (points, masks, actions, schedule
// entries) goes whole, each entry the one the answer numbered so, or the record is not read at
// all; an action of the alarm linkage that the page cannot show goes back as the camera gave
// it. A builder that holds nothing of the camera's (an answer cut short on the wire, about
// another area or alarm kind, a refusal, an answer without any of the page's fields, a list
// that does not add up) sends nothing for its record.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/thermal/alarm_configuration_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/ambient_temperature_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/led_control_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/privacy_zone_masking_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_difference_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_difference_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_parameter_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_rise_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_rise_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_section_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/threshold_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/threshold_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/version_information_setting_builder.h>

#include "fuzz_support.h"

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
namespace thermal = analytics::thermal;

using Params = std::vector<std::pair<std::string, std::string>>;

/** How a key's value in the answer is read, and how the set command writes it. */
enum class Kind
{
    words,    //< A switch, written "true" or "false".
    digits,   //< A switch, written "1" or "0".
    code,     //< A code (or a switch sent as 2 or 1), written as the integer read.
    integer,  //< A number, written as the integer read.
    decimal,  //< A number, written with six decimals.
    text,     //< A text, written percent-encoded.
};

struct KeyCheck
{
    const char* key;
    Kind kind;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

/** The answer's lines as (key, value): the value is the first run of non-blank characters. */
Params answerLines(std::string_view answer)
{
    Params lines;
    while (!answer.empty())
    {
        const size_t end = answer.find('\n');
        const std::string_view line = answer.substr(0, end);
        answer = end == std::string_view::npos ? std::string_view() : answer.substr(end + 1);
        const size_t equals = line.find('=');
        std::string value;
        if (equals != std::string_view::npos)
        {
            size_t begin = equals + 1;
            while (begin < line.size() && isBlank(line[begin]))
                ++begin;
            size_t valueEnd = begin;
            while (valueEnd < line.size() && !isBlank(line[valueEnd]))
                ++valueEnd;
            value = std::string(line.substr(begin, valueEnd - begin));
        }
        lines.emplace_back(std::string(line.substr(0, equals)), value);
    }
    return lines;
}

/**
 * The answer lost its end on the wire: its last line has no "=" and no line feed after it,
 * and is not the word "OK".
 */
bool cutShort(const std::string& answer)
{
    if (answer.empty() || answer.back() == '\n')
        return false;
    const size_t feed = answer.rfind('\n');
    std::string last = answer.substr(feed == std::string::npos ? 0 : feed + 1);
    if (last.find('=') != std::string::npos)
        return false;
    while (!last.empty() && isBlank(last.back()))
        last.pop_back();
    size_t first = 0;
    while (first < last.size() && isBlank(last[first]))
        ++first;
    last = last.substr(first);
    std::string lower;
    for (const char c: last)
        lower += (char) std::tolower((unsigned char) c);
    return !last.empty() && lower != "ok";
}

/** The set command's parameters after the path, in order. */
Params queryParams(const std::string& query)
{
    Params params;
    const size_t question = query.find('?');
    size_t start = question == std::string::npos ? query.size() : question + 1;
    while (start < query.size())
    {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string item = query.substr(start, end - start);
        const size_t equals = item.find('=');
        if (!item.empty())
        {
            params.emplace_back(item.substr(0, equals),
                equals == std::string::npos ? std::string() : item.substr(equals + 1));
        }
        start = end + 1;
    }
    return params;
}

const std::string* firstValue(const Params& params, const std::string& key)
{
    for (const auto& [name, value]: params)
    {
        if (name == key)
            return &value;
    }
    return nullptr;
}

/** A switch in the forms the readers take: "1", "0", "true", "false" in any letter case. */
std::optional<bool> switchOf(const std::string& text)
{
    std::string lower;
    for (const char c: text)
        lower += (char) std::tolower((unsigned char) c);
    if (lower == "1" || lower == "true")
        return true;
    if (lower == "0" || lower == "false")
        return false;
    return std::nullopt;
}

/**
 * The value the camera holds for the key: that of the last line naming it. None when that line
 * gives it empty, or, for a number, when it does not read as one.
 */
bool heldValue(const Params& lines, const KeyCheck& check, std::string& held)
{
    const std::string* last = nullptr;
    for (const auto& [key, value]: lines)
    {
        if (key == check.key)
            last = &value;
    }
    if (!last || last->empty())
        return false;
    int number = 0;
    double decimal = 0.0;
    if (check.kind == Kind::integer && !analytics::readLeadingInt(*last, number))
        return false;
    if (check.kind == Kind::decimal && !analytics::readLeadingDouble(*last, decimal))
        return false;
    held = *last;
    return true;
}

bool closeTo(const std::string& written, double expected)
{
    char* end = nullptr;
    const double sent = std::strtod(written.c_str(), &end);
    // Six decimals round by half a millionth at the most.
    return end && *end == '\0' && std::fabs(sent - expected) <= 5e-7 + std::fabs(sent) * 1e-15;
}

bool sameValue(const KeyCheck& check, const std::string& held, const std::string& written)
{
    int number = 0;
    switch (check.kind)
    {
        case Kind::words:
        case Kind::digits:
            if (const std::optional<bool> on = switchOf(held))
            {
                return written == (check.kind == Kind::words
                    ? (*on ? "true" : "false") : (*on ? "1" : "0"));
            }
            return fuzz::percentDecoded(written) == held;
        case Kind::code:
            if (analytics::readLeadingInt(held, number))
                return written == std::to_string(number);
            return fuzz::percentDecoded(written) == held;
        case Kind::integer:
            analytics::readLeadingInt(held, number);
            return written == std::to_string(number);
        case Kind::decimal:
        {
            double decimal = 0.0;
            analytics::readLeadingDouble(held, decimal);
            return closeTo(written, decimal);
        }
        case Kind::text:
            return fuzz::percentDecoded(written) == held;
    }
    return false;
}

/**
 * Each checked key that the set command carries holds the value the camera answered, and it
 * carries none that the answer did not report.
 */
void checkKeys(const Params& lines, const std::string& query, const std::vector<KeyCheck>& checks)
{
    const Params sent = queryParams(query);
    for (const auto& check: checks)
    {
        std::string held;
        const std::string* written = firstValue(sent, check.key);
        if (!written)
            continue;
        if (!heldValue(lines, check, held))
            fuzz::fail("a value written that the camera never held", check.key + (" in " + query));
        if (!sameValue(check, held, *written))
        {
            fuzz::fail("a value written other than the camera held it",
                std::string(check.key) + "=" + held + " went as " + *written + " in " + query);
        }
    }
}

void checkKeys(const std::string& answer, const std::string& query,
    const std::vector<KeyCheck>& checks)
{
    checkKeys(answerLines(answer), query, checks);
}

/** A schedule time key as the camera may write it, with or without a number after it. */
bool isNumberedKey(const std::string& key, const std::string& plain)
{
    return key.compare(0, plain.size(), plain) == 0
        && std::all_of(key.begin() + (long) std::min(plain.size(), key.size()), key.end(),
            [](unsigned char c) { return c >= '0' && c <= '9'; });
}

/**
 * A counted list as the answer writes it: its count (the last count line, when it reads) and
 * each field of each entry by the number the entry's open key gave it (the last value).
 */
struct AnsweredList
{
    std::optional<int> count;
    std::map<int, std::map<std::string, std::string>> entries;

    /** Entry `number`'s field as an integer; none when the answer did not give one. */
    std::optional<int> number(int entry, const std::string& field) const
    {
        const auto it = entries.find(entry);
        if (it == entries.end() || !it->second.count(field))
            return std::nullopt;
        int value = 0;
        if (!analytics::readLeadingInt(it->second.at(field), value))
            return std::nullopt;
        return value;
    }
};

AnsweredList answeredList(const Params& lines, const std::string& countKey,
    const std::vector<std::string>& openKeys, const std::vector<std::string>& fields,
    bool numberedFields = false)
{
    AnsweredList list;
    std::optional<int> current;
    for (const auto& [key, value]: lines)
    {
        int number = 0;
        const bool read = analytics::readLeadingInt(value, number);
        if (key == countKey)
        {
            list.count = read ? std::optional<int>(number) : std::nullopt;
            continue;
        }
        if (std::find(openKeys.begin(), openKeys.end(), key) != openKeys.end())
        {
            current = read ? std::optional<int>(number) : std::nullopt;
            continue;
        }
        for (const std::string& field: fields)
        {
            const bool matches = numberedFields ? isNumberedKey(key, field) : key == field;
            if (matches && current)
                list.entries[*current][field] = value;
        }
    }
    return list;
}

const std::vector<std::string> kEntryFields = {"weekDay", "startTime", "endTime"};

/** The whole week that a schedule without entries becomes, in the command's form. */
std::string wholeWeek(bool numberedKeys)
{
    std::string text = "&weekDayCount=7&weekDayBegin=1";
    const std::string number = numberedKeys ? "1" : "";
    for (int day = 0; day < 7; ++day)
    {
        text += "&weekDay=" + std::to_string(day) + "&startTime" + number + "=0&endTime"
            + number + "=86400";
        text += day < 6 ? "&next_weekDayURL=" + std::to_string(day + 2) : "&weekDayEnd=7";
    }
    return text;
}

/** The schedule of the set command: its count and its entries' fields in order. */
std::pair<std::string, std::vector<std::vector<std::string>>> writtenSchedule(
    const std::string& query)
{
    std::string count;
    std::vector<std::vector<std::string>> entries;
    for (const auto& [key, value]: queryParams(query))
    {
        if (key == "weekDayCount")
            count = value;
        else if (key == "weekDay")
            entries.push_back({value});
        else if (!entries.empty() && entries.back().size() < 3
            && isNumberedKey(key, kEntryFields[entries.back().size()]))
        {
            entries.back().push_back(value);
        }
    }
    return {count, entries};
}

/**
 * The written schedule is the one the answer described, entry by entry and whole; or the
 * whole week, when the answer described none (no count, a count of 0, or, with
 * `noEndTimeIsNone`, entries of which none ends after midnight).
 */
void checkSchedule(const Params& lines, bool numberedKeys, bool noEndTimeIsNone,
    const std::string& query)
{
    const AnsweredList list = answeredList(lines, "weekDayCount",
        {"weekDayBegin", "next_weekDayURL"}, kEntryFields, numberedKeys);
    const auto [count, entries] = writtenSchedule(query);

    // The answer's entries, whole, and whether one of them ends after midnight.
    bool whole = list.count.has_value();
    bool endsAfterMidnight = false;
    for (int entry = 1; whole && entry <= *list.count; ++entry)
    {
        for (const std::string& field: kEntryFields)
            whole = whole && list.number(entry, field).has_value();
        const auto end = list.number(entry, "endTime");
        endsAfterMidnight = endsAfterMidnight || (end && *end > 0);
    }
    bool asDescribed = whole && count == std::to_string(*list.count)
        && entries.size() == (size_t) *list.count;
    for (size_t i = 0; asDescribed && i < entries.size(); ++i)
    {
        for (size_t field = 0; field < kEntryFields.size(); ++field)
        {
            asDescribed = asDescribed && entries[i].size() == 3
                && entries[i][field] == std::to_string(*list.number((int) i + 1,
                    kEntryFields[field]));
        }
    }
    const bool describedNone = !list.count || *list.count == 0
        || (noEndTimeIsNone && whole && !endsAfterMidnight);
    if (asDescribed && !describedNone)
        return;
    if (query.find(wholeWeek(numberedKeys)) != std::string::npos && describedNone)
        return;
    fuzz::fail("a schedule written other than the camera described it", query);
}

using Action = std::pair<int, int>; //< (id, type)

/** Whether the linkage page shows the action: its outputs and channels 1 and 2, sound, light. */
bool pageShows(const Action& action)
{
    const auto [id, type] = action;
    if (type == 10 || type == 11)
        return true;
    return (type == 1 || type == 2 || type == 4 || type == 7) && (id == 1 || id == 2);
}

/** The alarm kind's record in the answer: its lines, from its "sourceType" line on. */
Params linkageRecord(const std::string& answer, int sourceType)
{
    Params record;
    int current = 0;
    for (const auto& [key, value]: answerLines(answer))
    {
        int number = 0;
        if (key == "sourceType")
            current = analytics::readLeadingInt(value, number) ? number : -1;
        else if (current == sourceType)
            record.emplace_back(key, value);
    }
    return record;
}

/** The actions of the written list, in order. */
std::vector<Action> writtenActions(const std::string& query)
{
    std::vector<Action> actions;
    int id = 0;
    for (const auto& [key, value]: queryParams(query))
    {
        if (key == "ActionID")
            id = std::atoi(value.c_str());
        else if (key == "ActionType")
            actions.emplace_back(id, std::atoi(value.c_str()));
    }
    return actions;
}

/**
 * The alarm kind's action list goes only when the record described one; its actions are then
 * those of the list (or of the record's own switch keys), those the page cannot show after
 * the others as the camera gave them; its schedule is the one the record described.
 */
std::function<void(const std::string&, const std::string&)> linkageCheck(int sourceType)
{
    return
        [sourceType](const std::string& answer, const std::string& query)
        {
            const Params record = linkageRecord(answer, sourceType);
            const AnsweredList list = answeredList(record, "AlarmLinkageCount",
                {"AlarmLinkageBegin", "next_AlarmLinkageURL"}, {"ActionID", "ActionType"});
            const bool written = query.find("&AlarmLinkageCount=") != std::string::npos;
            if (!list.count)
            {
                if (written)
                    fuzz::fail("an action list written that the camera did not describe", query);
            }
            else
            {
                if (!written)
                    fuzz::fail("the action list the camera described was not written", query);
                std::vector<Action> described;
                for (int entry = 1; entry <= *list.count; ++entry)
                {
                    const auto id = list.number(entry, "ActionID");
                    const auto type = list.number(entry, "ActionType");
                    if (!id || !type)
                        fuzz::fail("an action list written that does not add up", query);
                    described.emplace_back(*id, *type);
                }
                // Switches the record names by their own keys.
                const std::pair<const char*, Action> plain[] = {{"alarmOut", {1, 1}},
                    {"alarmOut2", {2, 1}}, {"alarmSound", {0, 10}}, {"alarmLED", {1, 11}}};
                std::vector<Action> allowed = described;
                for (const auto& [key, action]: plain)
                {
                    std::string held;
                    if (heldValue(record, {key, Kind::words}, held) && switchOf(held) == true)
                        allowed.push_back(action);
                }
                const auto linked =
                    [&allowed](const Action& action)
                    {
                        return std::any_of(allowed.begin(), allowed.end(),
                            [&action](const Action& a)
                            {
                                return a == action || (action.second >= 10
                                    && a.second == action.second);
                            });
                    };
                const std::vector<Action> actions = writtenActions(query);
                for (const auto& action: actions)
                {
                    if (!linked(action))
                        fuzz::fail("an action written that the camera did not link", query);
                }
                std::vector<Action> others;
                for (const auto& action: described)
                {
                    if (!pageShows(action))
                        others.push_back(action);
                }
                const size_t shown = actions.size() >= others.size()
                    ? actions.size() - others.size() : 0;
                if (actions.size() < others.size()
                    || !std::equal(others.begin(), others.end(), actions.begin() + (long) shown)
                    || !std::all_of(actions.begin(), actions.begin() + (long) shown, pageShows))
                {
                    fuzz::fail(
                        "the actions the page cannot show not written as the camera gave them",
                        query);
                }
            }
            checkSchedule(record, /*numberedKeys*/ true, /*noEndTimeIsNone*/ true, query);
        };
}

/** A coordinate as the set command writes it: within 0 and `limit`, read as a float. */
std::optional<double> cameraCoordinate(const std::string& held, double limit, double highest)
{
    float coordinate = 0.0F;
    if (!analytics::readLeadingFloat(held, coordinate))
        return std::nullopt;
    const double within = std::min(std::max((double) coordinate, 0.0), limit);
    return within >= highest ? highest : within;
}

void checkTemperatureParameters(const std::string& answer, const std::string& query)
{
    checkKeys(answer, query, {{"IsOpenTemperatureMeasure", Kind::words},
        {"TemperatureUnit", Kind::code}, {"lengthUnit", Kind::code},
        {"Physicsinfo", Kind::decimal}, {"areaIdDisplayMode", Kind::code},
        {"tempConsumeMode", Kind::code}, {"DisplayMode", Kind::code},
        {"OSDFontBorderEnable", Kind::words}, {"FontSizeMode", Kind::code},
        {"AreaFeatureTemprShowMode", Kind::code}, {"IsDisplayAlarmArea", Kind::words},
        {"AlarmInterval", Kind::integer}, {"AlarmDelay", Kind::integer},
        {"MaptoOpticalMode", Kind::code}, {"PreventOverheatMode", Kind::code},
        {"DrcMode", Kind::code}, {"DrcModeTemperatureMin", Kind::decimal},
        {"DrcModeTemperatureMax", Kind::decimal}, {"LargeEnable", Kind::words},
        {"LargeTemperature", Kind::decimal}, {"LargeColor_R", Kind::integer},
        {"LargeColor_G", Kind::integer}, {"LargeColor_B", Kind::integer},
        {"RangeEnable", Kind::words}, {"RangeMinTemperature", Kind::decimal},
        {"RangeMaxTemperature", Kind::decimal}, {"RangeColor_R", Kind::integer},
        {"RangeColor_G", Kind::integer}, {"RangeColor_B", Kind::integer},
        {"SmallEnable", Kind::words}, {"SmallTemperature", Kind::decimal},
        {"SmallColor_R", Kind::integer}, {"SmallColor_G", Kind::integer},
        {"SmallColor_B", Kind::integer}, {"RawUploadInterval", Kind::code},
        {"Transmissivity", Kind::integer}, {"AutoMasking", Kind::integer}});
}

void checkAmbientTemperature(const std::string& answer, const std::string& query)
{
    checkKeys(answer, query, {{"environmentTemperature", Kind::decimal}});
}

/** The masks of the written list: each a list of points as (x, y) texts. */
std::vector<std::vector<std::pair<std::string, std::string>>> writtenMasks(
    const std::string& query)
{
    std::vector<std::vector<std::pair<std::string, std::string>>> masks;
    for (const auto& [key, value]: queryParams(query))
    {
        if (key == "pointCount")
            masks.emplace_back();
        else if (key == "pointX" && !masks.empty())
            masks.back().emplace_back(value, "");
        else if (key == "pointY" && !masks.empty() && !masks.back().empty())
            masks.back().back().second = value;
    }
    return masks;
}

void checkPrivacyMasks(const std::string& answer, const std::string& query)
{
    const Params lines = answerLines(answer);
    checkKeys(lines, query, {{"shieldEnable", Kind::digits}, {"showShieldEnable", Kind::digits}});

    // The answer's masks by their numbers, and each mask's points by theirs.
    std::optional<int> count;
    std::map<int, std::optional<int>> pointCounts;
    std::map<std::pair<int, int>, std::pair<std::string, std::string>> points;
    constexpr int kNone = INT_MIN;
    int region = kNone;
    int point = kNone;
    for (const auto& [key, value]: lines)
    {
        int number = 0;
        const bool read = analytics::readLeadingInt(value, number);
        if (key == "regionCount")
        {
            count = read ? std::optional<int>(number) : std::nullopt;
        }
        else if (key == "regionBegin" || key == "next_regionURL")
        {
            region = read ? number : kNone;
            point = kNone;
        }
        else if (key == "pointCount" && region != kNone)
        {
            pointCounts[region] = read ? std::optional<int>(number) : std::nullopt;
        }
        else if (key == "pointBegin" || key == "next_pointURL")
        {
            point = read ? number : kNone;
        }
        else if ((key == "pointX" || key == "pointY") && region != kNone && point != kNone)
        {
            auto& coordinates = points[{region, point}];
            (key == "pointX" ? coordinates.first : coordinates.second) = value;
        }
    }

    const bool written = query.find("&regionCount=") != std::string::npos;
    if (!count)
    {
        // Without the camera's count its masks are unknown: a list would remove them.
        if (written)
            fuzz::fail("masks written that the camera never counted", query);
        return;
    }
    if (!written || firstValue(queryParams(query), "regionCount") == nullptr
        || *firstValue(queryParams(query), "regionCount") != std::to_string(*count))
    {
        fuzz::fail("masks written other than the camera counted them", query);
    }
    const auto masks = writtenMasks(query);
    if (masks.size() != (size_t) *count)
        fuzz::fail("masks written other than the camera counted them", query);
    for (size_t r = 0; r < masks.size(); ++r)
    {
        const int regionNumber = (int) r + 1;
        if (pointCounts[regionNumber] != std::optional<int>((int) masks[r].size()))
            fuzz::fail("mask points written other than the camera counted them", query);
        for (size_t j = 0; j < masks[r].size(); ++j)
        {
            const auto held = points.find({regionNumber, (int) j + 1});
            if (held == points.end())
                fuzz::fail("a mask point written that the camera never gave", query);
            const auto x = cameraCoordinate(held->second.first, 100.0, 1e300);
            const auto y = cameraCoordinate(held->second.second, 100.0, 1e300);
            if (!x || !y || !closeTo(masks[r][j].first, *x) || !closeTo(masks[r][j].second, *y))
                fuzz::fail("a mask point written other than the camera gave it", query);
        }
    }
}

/** A name's value: the whole text after the "=" of its last line, but the blanks around it. */
std::optional<std::string> heldName(std::string_view answer, const std::string& key)
{
    std::optional<std::string> held;
    while (!answer.empty())
    {
        const size_t end = answer.find('\n');
        std::string_view line = answer.substr(0, end);
        answer = end == std::string_view::npos ? std::string_view() : answer.substr(end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.substr(0, equals) != key)
            continue;
        line.remove_prefix(equals + 1);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        held = std::string(line);
    }
    if (held && held->empty())
        return std::nullopt;
    return held;
}

void checkAlarmArea(const std::string& answer, const std::string& query)
{
    const Params lines = answerLines(answer);
    // A name goes back whole, blanks inside it included.
    const Params sent = queryParams(query);
    if (const std::string* written = firstValue(sent, "areaName"))
    {
        const std::optional<std::string> held = heldName(answer, "areaName");
        if (!held)
            fuzz::fail("a value written that the camera never held", "areaName in " + query);
        if (fuzz::percentDecoded(*written) != *held)
            fuzz::fail("a name written other than the camera held it", *held + " in " + query);
    }
    checkKeys(lines, query, {{"areaFlag", Kind::words},
        {"areaShapeType", Kind::code}, {"alarmType", Kind::code},
        {"warningValue", Kind::decimal}, {"alarmValue", Kind::decimal},
        {"alarmMaxValue", Kind::decimal}, {"timeDuration", Kind::integer},
        {"emissivity", Kind::decimal}, {"targetSpace", Kind::decimal},
        {"reflectTempEnable", Kind::digits}, {"reflectTempValue", Kind::decimal},
        {"ignoreObjectMode", Kind::code}, {"alarmFlag", Kind::digits},
        {"maskEnable", Kind::digits}, {"groupId", Kind::code}});

    // A figure goes only with the points the camera counted, each the one it numbered so.
    if (query.find("&QZPointCoordinate") == std::string::npos)
        return;
    const AnsweredList list = answeredList(lines, "QZPointCoordinateCount",
        {"QZPointCoordinateStart", "QZPointCoordinateNext"}, {"PointX", "PointY"});
    const std::string* count = firstValue(sent, "QZPointCoordinateCount");
    if (!list.count || !count || *count != std::to_string(*list.count))
        fuzz::fail("figure points written that the camera never counted", query);
    int index = 0;
    for (const auto& [key, value]: sent)
    {
        if (key != "PointX" && key != "PointY")
            continue;
        const int entry = index / 2 + 1;
        const auto it = list.entries.find(entry);
        const auto held = it == list.entries.end() || !it->second.count(key)
            ? std::nullopt : cameraCoordinate(it->second.at(key), 100.0, 99.99);
        if (!held || !closeTo(value, *held))
            fuzz::fail("a figure point written other than the camera gave it", query);
        ++index;
    }
    if (index != 2 * *list.count)
        fuzz::fail("figure points written other than the camera counted them", query);
}

void checkLed(const std::string& answer, const std::string& query)
{
    const Params lines = answerLines(answer);
    checkKeys(lines, query, {{"DisplayMode", Kind::code}, {"Brightness", Kind::integer}});
    // The LED the camera described, or its one LED, number 0.
    const Params sent = queryParams(query);
    std::string held;
    const std::string* id = firstValue(sent, "ID");
    if (!id || (heldValue(lines, {"ID", Kind::code}, held)
        ? !sameValue({"ID", Kind::code}, held, *id) : *id != "0"))
    {
        fuzz::fail("the LED written other than the camera described it", query);
    }
    // The timer's schedule: the one the answer described.
    const std::string* mode = firstValue(sent, "DisplayMode");
    if (mode && *mode == "4")
        checkSchedule(lines, /*numberedKeys*/ false, /*noEndTimeIsNone*/ false, query);
    // The flicker interval the camera reported; 0 means none set: the camera is given its
    // least, 100 ms. The camera's value is 0 however it goes on after its digits ("0ms").
    if (const std::string* interval = firstValue(sent, "FlickerInterval"))
    {
        int number = 0;
        if (!heldValue(lines, {"FlickerInterval", Kind::integer}, held))
            fuzz::fail("a value written that the camera never held", query);
        analytics::readLeadingInt(held, number);
        if (*interval != std::to_string(number == 0 ? 100 : number))
            fuzz::fail("a value written other than the camera held it", held + " in " + query);
    }
}

/**
 * The set command the camera's values alone make; a schedule without entries goes as the
 * whole week, which the builder fills in when the host's values come.
 */
std::string expectedWrite(std::string held, bool numberedSchedule)
{
    const std::string none = "&weekDayCount=0&";
    if (const size_t at = held.find(none); at != std::string::npos)
        held.replace(at, none.size() - 1, wholeWeek(numberedSchedule));
    return held;
}

using Oracle = std::function<void(const std::string& answer, const std::string& query)>;

/** The answer through one builder and back; `oracle` checks the written command. */
template<typename Builder, typename... Args>
void roundTrip(const std::string& answer, bool numberedSchedule, const Oracle& oracle,
    Args... args)
{
    Builder builder(args...);
    builder.setDeviceInfo(fuzz::unreachableCamera());
    builder.parseGetAbilityReqCommand(answer);
    builder.parseGetReqCommand(answer);
    fuzz::SettingValues shown;
    builder.updateCurrentSetting(shown);
    fuzz::checkHostValues(shown);
    const bool holdsRecord = builder.isSupported() && builder.holdsCameraValues();
    if (holdsRecord && cutShort(answer))
        fuzz::fail("an answer cut short was read", answer);
    const std::string held = builder.createSetReqCommand();

    // The camera cannot be reached: a write shows as a set request that failed.
    std::string err;
    builder.applyCurrentSetting(shown, err);
    const bool written = err.find(analytics::kPostSetRequestFail) != std::string::npos;
    if (!holdsRecord)
    {
        if (written)
            fuzz::fail("a record the camera did not describe was written", held);
        return;
    }
    if (!written)
    {
        // Only a record that holds nothing to send (values the page shows but cannot set)
        // may go unwritten: its command would end at the channel.
        const size_t channel = held.find("&cameraID=");
        if (channel == std::string::npos || held.find('&', channel + 1) != std::string::npos)
            fuzz::fail("a record the camera described was not written", err);
        if (!err.empty())
            fuzz::fail("a record with nothing to send failed", err);
        return;
    }

    const std::string query = builder.createSetReqCommand();
    fuzz::checkQuery(query, answer);
    const std::string expected = expectedWrite(held, numberedSchedule);
    if (query != expected)
        fuzz::fail("the host's unchanged values changed the write", expected + " -> " + query);
    oracle(answer, query);
}

/** The area the answer names first, when it is one of the camera's twenty. */
int namedArea(const std::string& answer)
{
    for (const auto& [key, value]: answerLines(answer))
    {
        if (key != "areaId")
            continue;
        int area = -1;
        return analytics::readLeadingInt(value, area) && area >= 0 && area < 20 ? area : -1;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    const std::string answer = fuzz::text(data, size);

    roundTrip<thermal::temperatureParameterSettingsBuilder>(
        answer, false, checkTemperatureParameters);
    roundTrip<thermal::ambientTemperatureSettingsBuilder>(answer, false, checkAmbientTemperature);
    roundTrip<thermal::privacyZoneMaskingSettingsBuilder>(answer, false, checkPrivacyMasks);
    // The version page has nothing to write: it never holds a record to send.
    {
        thermal::versionInformationSettingsBuilder version;
        version.setDeviceInfo(fuzz::unreachableCamera());
        version.parseGetReqCommand(answer);
        fuzz::SettingValues shown;
        version.updateCurrentSetting(shown);
        std::string err;
        version.applyCurrentSetting(shown, err);
        if (!err.empty())
            fuzz::fail("the version page wrote to the camera", err);
    }

    roundTrip<thermal::thresholdAlarmSettingsBuilder>(answer, true, linkageCheck(31));
    roundTrip<thermal::thresholdWarningSettingsBuilder>(answer, true, linkageCheck(32));
    roundTrip<thermal::temperatureDifferenceAlarmSettingsBuilder>(answer, true, linkageCheck(33));
    roundTrip<thermal::temperatureDifferenceWarningSettingsBuilder>(
        answer, true, linkageCheck(34));
    roundTrip<thermal::temperatureSectionAlarmSettingsBuilder>(answer, true, linkageCheck(35));
    roundTrip<thermal::temperatureRiseAlarmSettingsBuilder>(answer, true, linkageCheck(49));
    roundTrip<thermal::temperatureRiseWarningSettingsBuilder>(answer, true, linkageCheck(48));

    // Areas 0 (the rectangle area), 1 and 2, and the one the answer names: only that one holds
    // the answer's record.
    std::vector<int> areas = {0, 1, 2};
    if (const int named = namedArea(answer); named > 2)
        areas.push_back(named);
    for (const int area: areas)
        roundTrip<thermal::alarmConfigurationSettingsBuilder>(answer, false, checkAlarmArea, area);

    roundTrip<thermal::ledControlSettingsBuilder>(answer, false, checkLed);
    return 0;
}
