// Camera answers taken by every thermal builder (pages, alarm linkages, alarm areas) and given
// back: each input is one answer; a builder reads it, shows the host its values, and the host
// sends those values back unchanged. The write must then send what the camera held: the set
// command is the one the camera's values alone make, and each number, code and switch in it is
// the one the answer carried (numbers to the six decimals the command writes); a field, figure
// or mask list the answer did not report is not written at all; an action of the alarm linkage
// that the page cannot show goes back as the camera gave it, and a schedule holds only the
// entries the answer described. A builder that holds nothing of the camera's (an answer about
// another area or alarm kind, a refusal, an answer without any of the page's fields) sends
// nothing for its record.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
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
    integer,  //< A number or a code, written as the integer read.
    decimal,  //< A number, written with six decimals.
    text,     //< A text, written percent-encoded.
};

struct KeyCheck
{
    const char* key;
    Kind kind;
};

/** The answer's lines as (key, value): the value is the first run of non-blank characters. */
Params answerLines(std::string_view answer)
{
    Params lines;
    analytics::forEachAnswerLine(answer,
        [&lines](const std::string& key, std::string_view value)
        {
            lines.emplace_back(key, std::string(value));
            return true;
        });
    return lines;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0
            && hexDigit(text[i + 2]) >= 0)
        {
            decoded += (char) (hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        }
        else
        {
            decoded += text[i];
        }
    }
    return decoded;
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

/** The value the camera holds for the key: the last line of it that reads as its kind. */
bool heldValue(const Params& lines, const KeyCheck& check, std::string& held)
{
    bool found = false;
    for (const auto& [key, value]: lines)
    {
        if (key != check.key)
            continue;
        int number = 0;
        float decimal = 0.0F;
        switch (check.kind)
        {
            case Kind::words:
            case Kind::digits:
            case Kind::text:
                held = value;
                found = true;
                break;
            case Kind::integer:
                if (analytics::readLeadingInt(value, number))
                {
                    held = value;
                    found = true;
                }
                break;
            case Kind::decimal:
                if (analytics::readLeadingFloat(value, decimal))
                {
                    held = value;
                    found = true;
                }
                break;
        }
    }
    return found;
}

bool sameValue(const KeyCheck& check, const std::string& held, const std::string& written)
{
    switch (check.kind)
    {
        case Kind::words:
            return written == (analytics::toBool(held) ? "true" : "false");
        case Kind::digits:
            return written == (analytics::toBool(held) ? "1" : "0");
        case Kind::integer:
        {
            int number = 0;
            analytics::readLeadingInt(held, number);
            return written == std::to_string(number);
        }
        case Kind::decimal:
        {
            float number = 0.0F;
            analytics::readLeadingFloat(held, number);
            char* end = nullptr;
            const double sent = std::strtod(written.c_str(), &end);
            // Six decimals round by half a millionth at the most.
            return end && *end == '\0'
                && std::fabs(sent - (double) number) <= 5e-7 + std::fabs(sent) * 1e-15;
        }
        case Kind::text:
            return percentDecoded(written) == held;
    }
    return false;
}

/**
 * Each checked key that the set command carries holds the value the camera answered; with
 * `onlyHeld`, it carries none that the answer did not report.
 */
void checkKeys(const std::string& answer, const std::string& query,
    const std::vector<KeyCheck>& checks, bool onlyHeld = true)
{
    const Params lines = answerLines(answer);
    const Params sent = queryParams(query);
    for (const auto& check: checks)
    {
        std::string held;
        const std::string* written = firstValue(sent, check.key);
        if (!written)
            continue;
        if (!heldValue(lines, check, held))
        {
            if (onlyHeld)
            {
                fuzz::fail("a value written that the camera never held",
                    check.key + (" in " + query));
            }
            continue;
        }
        if (!sameValue(check, held, *written))
        {
            fuzz::fail("a value written other than the camera held it",
                std::string(check.key) + "=" + held + " went as " + *written + " in " + query);
        }
    }
}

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

/** The query without its text values: an area's name may well begin with "nan" or "inf". */
std::string numbersOf(const std::string& query)
{
    std::string numbers = query;
    for (const std::string key: {"&areaName="})
    {
        const size_t at = numbers.find(key);
        if (at != std::string::npos)
            numbers.erase(at, numbers.find('&', at + 1) - at);
    }
    return numbers;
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
    fuzz::checkQuery(numbersOf(query));
    const std::string expected = expectedWrite(held, numberedSchedule);
    if (query != expected)
        fuzz::fail("the host's unchanged values changed the write", expected + " -> " + query);
    oracle(answer, query);
}

void checkTemperatureParameters(const std::string& answer, const std::string& query)
{
    checkKeys(answer, query, {{"IsOpenTemperatureMeasure", Kind::words},
        {"TemperatureUnit", Kind::integer}, {"lengthUnit", Kind::integer},
        {"Physicsinfo", Kind::decimal}, {"areaIdDisplayMode", Kind::integer},
        {"tempConsumeMode", Kind::integer}, {"DisplayMode", Kind::integer},
        {"OSDFontBorderEnable", Kind::words}, {"FontSizeMode", Kind::integer},
        {"AreaFeatureTemprShowMode", Kind::integer}, {"IsDisplayAlarmArea", Kind::words},
        {"AlarmInterval", Kind::integer}, {"AlarmDelay", Kind::integer},
        {"MaptoOpticalMode", Kind::integer}, {"PreventOverheatMode", Kind::integer},
        {"DrcMode", Kind::integer}, {"DrcModeTemperatureMin", Kind::decimal},
        {"DrcModeTemperatureMax", Kind::decimal}, {"LargeEnable", Kind::words},
        {"LargeTemperature", Kind::decimal}, {"LargeColor_R", Kind::integer},
        {"LargeColor_G", Kind::integer}, {"LargeColor_B", Kind::integer},
        {"RangeEnable", Kind::words}, {"RangeMinTemperature", Kind::decimal},
        {"RangeMaxTemperature", Kind::decimal}, {"RangeColor_R", Kind::integer},
        {"RangeColor_G", Kind::integer}, {"RangeColor_B", Kind::integer},
        {"SmallEnable", Kind::words}, {"SmallTemperature", Kind::decimal},
        {"SmallColor_R", Kind::integer}, {"SmallColor_G", Kind::integer},
        {"SmallColor_B", Kind::integer}, {"RawUploadInterval", Kind::integer},
        {"Transmissivity", Kind::integer}, {"AutoMasking", Kind::integer}});
}

void checkAmbientTemperature(const std::string& answer, const std::string& query)
{
    checkKeys(answer, query, {{"environmentTemperature", Kind::decimal}});
}

void checkPrivacyMasks(const std::string& answer, const std::string& query)
{
    checkKeys(answer, query, {{"shieldEnable", Kind::digits}, {"showShieldEnable", Kind::digits}});
    // Every mask the camera counts is there (the page keeps eight at the most).
    std::string held;
    if (!heldValue(answerLines(answer), {"regionCount", Kind::integer}, held))
    {
        // Without the camera's count its masks are unknown: a list would remove them.
        if (query.find("&regionCount=") != std::string::npos)
            fuzz::fail("masks written that the camera never counted", query);
        return;
    }
    int count = 0;
    analytics::readLeadingInt(held, count);
    count = std::max(0, std::min(count, analytics::kMaxRegionCount));
    const Params sent = queryParams(query);
    const std::string* written = firstValue(sent, "regionCount");
    if (!written || *written != std::to_string(count))
        fuzz::fail("masks the camera held not all written", held + " in " + query);
}

void checkAlarmArea(const std::string& answer, const std::string& query)
{
    checkKeys(answer, query, {{"areaFlag", Kind::words}, {"areaName", Kind::text},
        {"areaShapeType", Kind::integer}, {"alarmType", Kind::integer},
        {"warningValue", Kind::decimal}, {"alarmValue", Kind::decimal},
        {"alarmMaxValue", Kind::decimal}, {"timeDuration", Kind::integer},
        {"emissivity", Kind::decimal}, {"targetSpace", Kind::decimal},
        {"reflectTempEnable", Kind::digits}, {"reflectTempValue", Kind::decimal},
        {"ignoreObjectMode", Kind::integer}, {"alarmFlag", Kind::digits},
        {"maskEnable", Kind::digits}, {"groupId", Kind::integer}});
    // A figure goes only with points the camera reported.
    bool pointReported = false;
    for (const auto& [key, value]: answerLines(answer))
    {
        float coordinate = 0.0F;
        pointReported = pointReported
            || ((key == "PointX" || key == "PointY")
                && analytics::readLeadingFloat(value, coordinate));
    }
    if (!pointReported && query.find("&QZPointCoordinate") != std::string::npos)
        fuzz::fail("figure points written that the camera never reported", query);
}

/** A schedule key as the camera may write it, with or without the entry's number after it. */
bool isScheduleKey(const std::string& key, const std::string& plain)
{
    return key.compare(0, plain.size(), plain) == 0
        && std::all_of(key.begin() + (long) plain.size(), key.end(),
            [](unsigned char c) { return c >= '0' && c <= '9'; });
}

const char* const kEntryFields[] = {"weekDay", "startTime", "endTime"};

/** An entry as the answer described it: only the fields it gave. */
using Entry = std::map<std::string, int>;

/**
 * The schedule the answer's lines describe, as the camera holds it: the entries its count
 * covers that the answer described, in order. None when the answer describes none, or, with
 * `noEndTimeIsNone`, when no entry ends after 0. `numberedKeys`: "startTime1" and the like
 * are read as the plain keys.
 */
std::vector<Entry> describedSchedule(
    const Params& lines, bool numberedKeys, bool noEndTimeIsNone)
{
    int count = 0;
    int entry = -1;
    bool endTimeSeen = false;
    std::map<int, Entry> described;
    for (const auto& [key, value]: lines)
    {
        int number = 0;
        const bool read = analytics::readLeadingInt(value, number);
        if (key == "weekDayCount" && read)
        {
            count = std::max(0, std::min(number, analytics::kMaxScheduleCount));
        }
        else if (key == "weekDayBegin" || key == "next_weekDayURL")
        {
            entry = read && number >= 1 && number <= analytics::kMaxScheduleCount
                ? number - 1 : -1;
            if (read && number > analytics::kMaxScheduleCount)
                count = analytics::kMaxScheduleCount;
        }
        for (const char* field: kEntryFields)
        {
            const bool matches = std::string(field) != "weekDay" && numberedKeys
                ? isScheduleKey(key, field) : key == field;
            if (matches && read && entry >= 0)
            {
                described[entry][field] = number;
                endTimeSeen = endTimeSeen || (std::string(field) == "endTime" && number > 0);
            }
        }
    }
    std::vector<Entry> entries;
    if (noEndTimeIsNone && !endTimeSeen)
        return entries;
    for (const auto& [index, fields]: described)
    {
        if (index < count)
            entries.push_back(fields);
    }
    return entries;
}

/** The written schedule is the described one, or the whole week when there is none. */
void checkSchedule(const std::vector<Entry>& entries, bool numberedKeys, const std::string& query)
{
    if (entries.empty())
    {
        if (query.find(wholeWeek(numberedKeys)) == std::string::npos)
            fuzz::fail("an empty schedule not written as the whole week", query);
        return;
    }
    const Params sent = queryParams(query);
    const std::string* count = firstValue(sent, "weekDayCount");
    if (!count || *count != std::to_string(entries.size()))
    {
        fuzz::fail("schedule entries written that the camera did not describe",
            std::to_string(entries.size()) + " described, in " + query);
    }
    std::map<std::string, size_t> fieldIndex;
    for (const auto& [key, value]: sent)
    {
        for (const char* field: kEntryFields)
        {
            const bool matches = std::string(field) != "weekDay" && numberedKeys
                ? isScheduleKey(key, field) : key == field;
            if (!matches)
                continue;
            const size_t entry = fieldIndex[field]++;
            if (entry >= entries.size())
                fuzz::fail("more schedule entries written than described", query);
            const auto held = entries[entry].find(field);
            if (held != entries[entry].end() && value != std::to_string(held->second))
            {
                fuzz::fail("a schedule entry written other than the camera held it",
                    std::string(field) + " of entry " + std::to_string(entry + 1) + " in "
                        + query);
            }
        }
    }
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

/**
 * The alarm kind's record in the answer: its lines, and the actions of its list, an id and a
 * type that follow each other (in either order) being one action.
 */
struct LinkageRecord
{
    Params lines;
    std::vector<Action> actions;
    bool sound = false;
    bool flashlight = false;
};

LinkageRecord linkageRecord(const std::string& answer, int sourceType)
{
    LinkageRecord record;
    int current = 0;
    int pendingId = -1;
    int pendingType = -1;
    for (const auto& [key, value]: answerLines(answer))
    {
        int number = 0;
        const bool read = analytics::readLeadingInt(value, number);
        if (key == "sourceType")
        {
            current = read ? number : -1;
            continue;
        }
        if (current != sourceType)
            continue;
        record.lines.emplace_back(key, value);
        if (key == "ActionID" && read)
        {
            if (pendingType == -1)
            {
                pendingId = number;
                continue;
            }
            record.actions.emplace_back(number, pendingType);
            pendingId = pendingType = -1;
        }
        else if (key == "ActionType" && read)
        {
            record.sound = record.sound || number == 10;
            record.flashlight = record.flashlight || number == 11;
            if (pendingId == -1)
            {
                pendingType = number;
                continue;
            }
            record.actions.emplace_back(pendingId, number);
            pendingId = pendingType = -1;
        }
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
 * The alarm kind's actions are the ones its record holds, those the page cannot show after
 * the others as the camera gave them; its schedule entries are the ones the record described.
 */
Oracle linkageCheck(int sourceType)
{
    return
        [sourceType](const std::string& answer, const std::string& query)
        {
            const LinkageRecord record = linkageRecord(answer, sourceType);
            if (record.sound && query.find("&ActionID=0&ActionType=10&") == std::string::npos)
                fuzz::fail("the audible alarm the camera linked was not written", query);
            if (record.flashlight
                && query.find("&ActionID=1&ActionType=11&") == std::string::npos)
            {
                fuzz::fail("the flashlight the camera linked was not written", query);
            }
            std::vector<Action> others;
            for (const auto& action: record.actions)
            {
                if (!pageShows(action))
                    others.push_back(action);
            }
            const std::vector<Action> written = writtenActions(query);
            const size_t shown = written.size() >= others.size()
                ? written.size() - others.size() : 0;
            if (written.size() < others.size()
                || !std::equal(others.begin(), others.end(), written.begin() + (long) shown)
                || !std::all_of(written.begin(), written.begin() + (long) shown, pageShows))
            {
                fuzz::fail("the actions the page cannot show not written as the camera gave them",
                    query);
            }
            checkSchedule(describedSchedule(record.lines, /*numberedKeys*/ true,
                /*noEndTimeIsNone*/ true), /*numberedKeys*/ true, query);
        };
}

void checkLed(const std::string& answer, const std::string& query)
{
    // The LED page writes its mode and brightness whether or not the camera reported them.
    checkKeys(answer, query, {{"DisplayMode", Kind::integer}, {"Brightness", Kind::integer}},
        /*onlyHeld*/ false);
    // The timer's schedule: the entries the answer described.
    if (query.find("&DisplayMode=4&") != std::string::npos)
    {
        checkSchedule(describedSchedule(answerLines(answer), /*numberedKeys*/ false,
            /*noEndTimeIsNone*/ false), /*numberedKeys*/ false, query);
    }
    // A flicker interval of 0 means none set: the camera is given its least, 100 ms. The
    // camera's value is 0 however it goes on after its digits ("0ms").
    std::string held;
    int interval = 0;
    const Params sent = queryParams(query);
    const std::string* written = firstValue(sent, "FlickerInterval");
    if (written && heldValue(answerLines(answer), {"FlickerInterval", Kind::integer}, held)
        && analytics::readLeadingInt(held, interval) && interval != 0
        && !sameValue({"FlickerInterval", Kind::integer}, held, *written))
    {
        fuzz::fail("a value written other than the camera held it", held + " in " + query);
    }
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
