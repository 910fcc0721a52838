// A camera's rule read, shown to the host and written back unchanged: the write carries what
// the camera held (switches, numbers and codes equal, every region, line, box and schedule
// entry there). What the answer leaves out is written as the builder holds it (multi-loitering
// limits no lower than the camera's minimums), and a switched-on rule with figures but no
// schedule gets the whole week. Each input is made into the ability and parameter answers of a
// camera that describes its rule consistently, as a camera writes its own lists, and goes
// through every intelligent analysis and fire and smoke rule.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/fire_spot_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoke_flame_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoker_setting_builder.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/double_lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/enterarea_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/fall_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/fight_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/instrusion_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/leavearea_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/multi_loitering_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/noparking_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/peopleCount_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/periIntrus_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/quelen_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/retrograde_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/running_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/smart_motion_setting_builder.h>

#include "fuzz_support.h"

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
namespace ia = analytics::intelligent_analysis;
namespace fire = analytics::advanced_intelligent_analysis;
using analytics::RuleBuilderCore;
using Pairs = std::vector<std::pair<std::string, std::string>>;

//-------------------------------------------------------------------------------------------------
// The input as a source of choices: its bytes first, then a sequence they seed, so that a short
// input still describes a whole rule.

class Choices
{
public:
    Choices(const uint8_t* data, size_t size): m_data(data), m_size(size)
    {
        for (size_t i = 0; i < size; ++i)
            m_state = (m_state ^ data[i]) * 0x100000001B3ULL;
    }

    uint8_t byte()
    {
        if (m_position < m_size)
            return m_data[m_position++];
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return (uint8_t) (m_state >> 24);
    }

    /** A number from 0 to `count` - 1. */
    int below(int count) { return count <= 1 ? 0 : (int) (word() % (unsigned) count); }
    bool chance(int inEight) { return below(8) < inEight; }

private:
    unsigned word() { return (unsigned) byte() << 8 | byte(); }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    uint64_t m_state = 0xCBF29CE484222325ULL;
};

/** What the first byte asks of the camera. */
struct Scenario
{
    bool crlf = false;          //< Lines end in "\r\n".
    bool leavesOut = false;     //< Some keys of the rule are missing from the answer.
    bool oddCodes = false;      //< Codes and numbers outside what the pages offer.
    bool full = false;          //< Eight figures of eight points, seventy schedule entries.
    bool doubleZeroBlock = false; //< A double line region block under "regionCount=0".
    bool oneOutput = false;     //< The ability answer gives one alarm output.
};

Scenario scenarioOf(Choices& choices)
{
    const uint8_t bits = choices.byte();
    Scenario scenario;
    scenario.crlf = bits & 0x01;
    scenario.leavesOut = bits & 0x02;
    scenario.oddCodes = bits & 0x04;
    scenario.full = bits & 0x08;
    scenario.doubleZeroBlock = bits & 0x10;
    scenario.oneOutput = bits & 0x80;
    return scenario;
}

//-------------------------------------------------------------------------------------------------
// The rules and what the camera holds of them.

enum class Figures { polygons, lines, linePair, countingLine, boxes };

struct Rule
{
    const char* name;
    std::function<std::unique_ptr<RuleBuilderCore>()> make;
    Figures figures;
    /** Camera keys the rule reads but does not write back. */
    std::set<std::string> readOnly;
};

template<typename Builder>
std::unique_ptr<RuleBuilderCore> make()
{
    return std::make_unique<Builder>();
}

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> all{
        {"intrusion", &make<ia::InstrusionSettingsBuilder>, Figures::polygons, {}},
        {"single line crossing", &make<ia::lineCrossingSettingsBuilder>, Figures::lines, {}},
        {"double line crossing", &make<ia::doubleLineCrossingSettingsBuilder>,
            Figures::linePair, {}},
        {"multi-loitering", &make<ia::multiLoiteringSettingsBuilder>, Figures::polygons, {}},
        {"retrograde", &make<ia::retrogradeSettingsBuilder>, Figures::polygons, {}},
        {"people counting", &make<ia::peopleCountSettingsBuilder>, Figures::countingLine, {}},
        {"enter area", &make<ia::enterAreaSettingsBuilder>, Figures::polygons, {}},
        {"leave area", &make<ia::leaveAreaSettingsBuilder>, Figures::polygons, {}},
        {"smart motion", &make<ia::smartMotionSettingsBuilder>, Figures::polygons, {}},
        {"illegal parking", &make<ia::noparkingSettingsBuilder>, Figures::polygons, {}},
        {"fall", &make<ia::fallSettingsBuilder>, Figures::polygons, {}},
        {"fight", &make<ia::fightSettingsBuilder>, Figures::polygons, {}},
        {"running", &make<ia::runningSettingsBuilder>, Figures::polygons, {}},
        {"area people limit", &make<ia::quelenSettingsBuilder>, Figures::polygons, {}},
        {"perimeter", &make<ia::periIntrusSettingsBuilder>, Figures::polygons, {}},
        {"smoker", &make<fire::smokerSettingsBuilder>, Figures::polygons, {"sensitivity"}},
        {"smoke and flame", &make<fire::smokeFlameSettingsBuilder>, Figures::polygons, {}},
        {"fire spot", &make<fire::fireSpotSettingsBuilder>, Figures::boxes, {}},
    };
    return all;
}

const std::set<std::string> kSwitchKeys{"enableFlag", "alarmOut", "alarmOut2", "alarmRecord",
    "alarmSMTP", "alarmFTP", "alarmSound", "alarmLED", "alarmSnap", "targetTypeEnable", "draw",
    "forbiddenTypeEnable", "OSDEnable", "CorrectionEnable", "AlarmEnable"};

/** Keys that start the figure and schedule lists of a set command. */
const std::set<std::string> kListKeys{
    "areaParamAction", "regionCount", "lineCrossStartX", "weekDayCount"};

/** Ability keys that bound a multi-loitering limit from below, and their limits. */
const std::map<std::string, std::string> kLimitMinimums{
    {"minNum", "minimumMin"}, {"maxNum", "maximumMin"}, {"minLoiterTime", "minTimeMin"}};

struct Point
{
    std::string text[2]; //< As the camera wrote x and y.
};

struct Line
{
    int code = 0; //< The rule's direction code as the camera's keys give it.
    bool bidirectional = false;
    std::string coordinates[4];
};

struct Box
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Entry
{
    int weekDay = 0;
    int start = 0;
    int end = 0;
};

/** The rule as the camera holds it. */
struct CameraRule
{
    Pairs ability;
    std::map<std::string, std::string> scalars; //< Keys the answer names.
    std::vector<std::vector<Point>> regions;
    std::vector<Line> lines;
    bool pairRegion = true; //< Double line crossing: the camera counts its region.
    std::vector<Box> boxes;
    std::vector<Entry> schedule;
};

//-------------------------------------------------------------------------------------------------
// Making the camera's rule and its answers.

std::string numberText(Choices& choices, const Scenario& scenario)
{
    static const int kOdd[] = {-1, 0, 3, 7, 99999, 2147483647, -2147483647 - 1};
    if (scenario.oddCodes && choices.chance(3))
        return std::to_string(kOdd[choices.below((int) std::size(kOdd))]);
    return std::to_string(choices.below(6) == 0 ? choices.below(1801) : choices.below(6));
}

std::string switchText(Choices& choices)
{
    static const char* const kTexts[] = {"0", "1", "true", "false", "TRUE", "2", "on"};
    return kTexts[choices.below((int) std::size(kTexts))];
}

/** A coordinate from 0 to `limit` with at most six decimals, as cameras write them. */
std::string coordinateText(Choices& choices, int limit)
{
    const int whole = choices.below(limit + 1);
    if (whole == limit || choices.chance(3))
        return std::to_string(whole);
    const int decimals = 1 + choices.below(6);
    int fraction = 0;
    for (int i = 0; i < decimals; ++i)
        fraction = fraction * 10 + choices.below(10);
    char text[32];
    std::snprintf(text, sizeof(text), "%d.%0*d", whole, decimals, fraction);
    return text;
}

float cameraFloat(const std::string& text)
{
    float value = 0;
    analytics::readLeadingFloat(text, value);
    return value;
}

bool drawn(const Line& line)
{
    for (const std::string& coordinate: line.coordinates)
    {
        if (cameraFloat(coordinate) != 0)
            return true;
    }
    return false;
}

CameraRule cameraRuleOf(const Rule& rule, const std::vector<std::string>& scalarKeys,
    Choices& choices, const Scenario& scenario)
{
    CameraRule camera;
    camera.ability = {{"maxRegionNum", std::to_string(1 + choices.below(8))},
        {"alarmOutCount", scenario.oneOutput ? "1" : "2"}};
    for (const auto& [limit, minimum]: kLimitMinimums)
        camera.ability.emplace_back(minimum, std::to_string(1 + choices.below(12)));

    std::vector<std::string> keys = scalarKeys;
    for (const std::string& key: rule.readOnly)
        keys.push_back(key);
    if (rule.figures == Figures::countingLine)
        keys.push_back("CorrectionValue"); //< Written only while the correction is on.
    for (const std::string& key: keys)
    {
        if (scenario.leavesOut && choices.chance(2))
            continue;
        camera.scalars[key] =
            kSwitchKeys.count(key) ? switchText(choices) : numberText(choices, scenario);
    }

    const int figureCount = scenario.full ? 8 : choices.below(9);
    switch (rule.figures)
    {
        case Figures::polygons:
            for (int i = 0; i < figureCount; ++i)
            {
                std::vector<Point> points(scenario.full ? 8 : choices.below(9));
                for (Point& point: points)
                {
                    point.text[0] = coordinateText(choices, 100);
                    point.text[1] = coordinateText(choices, 100);
                }
                camera.regions.push_back(points);
            }
            break;
        case Figures::lines:
        case Figures::linePair:
        case Figures::countingLine:
        {
            const bool pair = rule.figures == Figures::linePair;
            const int count = rule.figures == Figures::lines ? figureCount : pair ? 2 : 1;
            camera.pairRegion = !(pair && (scenario.doubleZeroBlock || choices.chance(1)));
            for (int i = 0; i < count; ++i)
            {
                Line line;
                line.bidirectional = !pair && choices.chance(3);
                line.code = scenario.oddCodes && choices.chance(3)
                    ? choices.below(12) - 2
                    : choices.below(3);
                for (std::string& coordinate: line.coordinates)
                    coordinate = choices.chance(1) ? "0" : coordinateText(choices, 100);
                camera.lines.push_back(line);
            }
            break;
        }
        case Figures::boxes:
            for (int i = 0; i < figureCount; ++i)
            {
                Box box;
                box.left = choices.below(385);
                box.top = choices.below(241);
                box.width = choices.below(384 - box.left + 1);
                box.height = choices.below(240 - box.top + 1);
                camera.boxes.push_back(box);
            }
            break;
    }

    const int entries = scenario.full ? 70 : choices.chance(2) ? 0 : choices.below(10);
    for (int i = 0; i < entries; ++i)
    {
        Entry entry;
        entry.weekDay = choices.below(7);
        entry.start = choices.below(86401);
        entry.end = choices.chance(1) ? 0 : entry.start + choices.below(86401 - entry.start);
        camera.schedule.push_back(entry);
    }
    return camera;
}

/** The camera's lists, each in the form the camera writes it. */
Pairs figureLists(const Rule& rule, const CameraRule& camera)
{
    Pairs pairs;
    const auto add = [&pairs](const std::string& key, const std::string& value)
        { pairs.emplace_back(key, value); };
    const auto addNumber = [&add](const std::string& key, int value)
        { add(key, std::to_string(value)); };

    switch (rule.figures)
    {
        case Figures::polygons:
        {
            const int count = (int) camera.regions.size();
            addNumber("regionCount", count);
            for (int i = 0; i < count; ++i)
            {
                addNumber(i == 0 ? "regionBegin" : "next_regionURL", i + 1);
                const auto& points = camera.regions[i];
                addNumber("pointCount", (int) points.size());
                for (size_t j = 0; j < points.size(); ++j)
                {
                    addNumber(j == 0 ? "pointBegin" : "next_pointURL", (int) j + 1);
                    add("pointX", points[j].text[0]);
                    add("pointY", points[j].text[1]);
                }
                if (!points.empty())
                    addNumber("pointEnd", (int) points.size());
            }
            if (count > 0)
                addNumber("regionEnd", count);
            break;
        }
        case Figures::lines:
        {
            const int count = (int) camera.lines.size();
            addNumber("regionCount", count);
            for (int i = 0; i < count; ++i)
            {
                const Line& line = camera.lines[i];
                addNumber(i == 0 ? "regionBegin" : "next_regionURL", i + 1);
                add("isBidirection", line.bidirectional ? "1" : "0");
                addNumber("triggerDirection", line.code);
                add("lineCrossStartX", line.coordinates[0]);
                add("lineCrossStartY", line.coordinates[1]);
                add("lineCrossEndX", line.coordinates[2]);
                add("lineCrossEndY", line.coordinates[3]);
            }
            if (count > 0)
                addNumber("regionEnd", count);
            break;
        }
        case Figures::linePair:
        {
            addNumber("regionCount", camera.pairRegion ? 1 : 0);
            add("regionBegin", "1");
            for (int i = 0; i < 2; ++i)
                addNumber(i == 0 ? "triggerDirection" : "triggerDirection2", camera.lines[i].code);
            for (int i = 0; i < 2; ++i)
            {
                const std::string suffix = i == 0 ? "" : "2";
                const Line& line = camera.lines[i];
                add("lineCrossStartX" + suffix, line.coordinates[0]);
                add("lineCrossStartY" + suffix, line.coordinates[1]);
                add("lineCrossEndX" + suffix, line.coordinates[2]);
                add("lineCrossEndY" + suffix, line.coordinates[3]);
            }
            add("regionEnd", "1");
            break;
        }
        case Figures::countingLine:
        {
            const Line& line = camera.lines[0];
            add("lineCrossStartX", line.coordinates[0]);
            add("lineCrossStartY", line.coordinates[1]);
            add("lineCrossEndX", line.coordinates[2]);
            add("lineCrossEndY", line.coordinates[3]);
            break;
        }
        case Figures::boxes:
        {
            const int count = (int) camera.boxes.size();
            add("regionCount", "1");
            add("regionBegin", "1");
            addNumber("motionDetectionAreaCount", count);
            if (count > 0)
            {
                add("motionDetectionAction", "cover");
                for (int i = 0; i < count; ++i)
                {
                    const Box& box = camera.boxes[i];
                    addNumber(i == 0 ? "motionDetectionAreaBegin" : "next_motionDetectionAreaURL",
                        i + 1);
                    addNumber("topX", box.left);
                    addNumber("topY", box.top);
                    addNumber("width", box.width);
                    addNumber("height", box.height);
                }
                addNumber("motionDetectionAreaEnd", count);
            }
            add("regionEnd", "1");
            break;
        }
    }

    const int entries = (int) camera.schedule.size();
    addNumber("weekDayCount", entries);
    for (int i = 0; i < entries; ++i)
    {
        const Entry& entry = camera.schedule[i];
        addNumber(i == 0 ? "weekDayBegin" : "next_weekDayURL", i + 1);
        addNumber("weekDay", entry.weekDay);
        addNumber("startTime", entry.start);
        addNumber("endTime", entry.end);
    }
    if (entries > 0)
        addNumber("weekDayEnd", entries);
    return pairs;
}

/** The answer text: the rule's own keys in some order before, between and after the lists. */
std::string answerOf(const Rule& rule, const CameraRule& camera, Choices& choices,
    const Scenario& scenario)
{
    const Pairs lists = figureLists(rule, camera);
    // The schedule list starts at "weekDayCount"; the rule's keys go before the figures,
    // between them and the schedule, or after it.
    size_t scheduleStart = 0;
    while (scheduleStart < lists.size() && lists[scheduleStart].first != "weekDayCount")
        ++scheduleStart;
    std::vector<Pairs> parts(3);
    for (const auto& scalar: camera.scalars)
        parts[(size_t) choices.below(3)].push_back(scalar);

    Pairs pairs = parts[0];
    pairs.insert(pairs.end(), lists.begin(), lists.begin() + (long) scheduleStart);
    pairs.insert(pairs.end(), parts[1].begin(), parts[1].end());
    pairs.insert(pairs.end(), lists.begin() + (long) scheduleStart, lists.end());
    pairs.insert(pairs.end(), parts[2].begin(), parts[2].end());

    std::string text;
    for (const auto& [key, value]: pairs)
        text += key + "=" + value + (scenario.crlf ? "\r\n" : "\n");
    return text;
}

std::string textOf(const Pairs& pairs)
{
    std::string text;
    for (const auto& [key, value]: pairs)
        text += key + "=" + value + "\n";
    return text;
}

//-------------------------------------------------------------------------------------------------
// The write, and what it must carry.

/** The query's "&key=value" pairs, in order. */
Pairs queryPairs(const std::string& query)
{
    Pairs pairs;
    size_t start = query.find('?');
    while (start != std::string::npos)
    {
        const size_t end = query.find('&', start + 1);
        const std::string pair = query.substr(start + 1, end == std::string::npos
            ? std::string::npos : end - start - 1);
        const size_t equals = pair.find('=');
        pairs.emplace_back(pair.substr(0, equals),
            equals == std::string::npos ? std::string() : pair.substr(equals + 1));
        start = end;
    }
    return pairs;
}

/** Keys of the rule's own switches and numbers, as a new builder writes them. */
std::vector<std::string> scalarKeysOf(const Pairs& pairs)
{
    std::vector<std::string> keys;
    for (const auto& [key, value]: pairs)
    {
        if (kListKeys.count(key))
            break;
        if (key != "action" && key != "type" && key != "cameraID")
            keys.push_back(key);
    }
    return keys;
}

int intOf(const std::string& text)
{
    int value = 0;
    analytics::readLeadingInt(text, value);
    return value;
}

std::optional<std::string> abilityValue(const CameraRule& camera, const std::string& key)
{
    for (const auto& [name, value]: camera.ability)
    {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

/** The scalar value the write must carry; nullopt: the key must be absent. */
std::optional<std::string> expectedScalar(const std::string& key, const CameraRule& camera,
    const std::map<std::string, std::string>& fresh)
{
    const auto named = camera.scalars.find(key);
    if (key == "alarmOut2" && intOf(*abilityValue(camera, "alarmOutCount")) <= 1)
        return std::nullopt;
    if (key == "CorrectionValue")
    {
        const auto correction = camera.scalars.find("CorrectionEnable");
        if (correction == camera.scalars.end() || !analytics::toBool(correction->second))
            return std::nullopt;
        // Left out, it is the builder's own, 10.
        return std::to_string(named != camera.scalars.end() ? intOf(named->second) : 10);
    }
    if (named != camera.scalars.end())
    {
        if (kSwitchKeys.count(key))
            return analytics::toBool(named->second) ? "1" : "0";
        return std::to_string(intOf(named->second));
    }
    // Left out: the builder's own value, and a limit no lower than the camera's minimum.
    if (const auto limit = kLimitMinimums.find(key); limit != kLimitMinimums.end())
    {
        return std::to_string(std::max(
            intOf(fresh.at(key)), intOf(*abilityValue(camera, limit->second))));
    }
    return fresh.at(key);
}

std::string describe(const Rule& rule, const std::string& ability, const std::string& answer,
    const std::string& query)
{
    return std::string(rule.name) + "\n--- ability answer:\n" + ability
        + "--- parameter answer:\n" + answer + "--- written:\n" + query;
}

class WriteCheck
{
public:
    WriteCheck(const Pairs& written, std::string description):
        m_written(written), m_description(std::move(description))
    {
    }

    void expect(bool condition, const std::string& what) const
    {
        if (!condition)
            fuzz::fail(what, m_description);
    }

    /** Values of a key, in order. */
    std::vector<std::string> values(const std::string& key) const
    {
        std::vector<std::string> result;
        for (const auto& [name, value]: m_written)
        {
            if (name == key)
                result.push_back(value);
        }
        return result;
    }

    std::optional<std::string> value(const std::string& key) const
    {
        const auto all = values(key);
        expect(all.size() <= 1, "key written twice: " + key);
        return all.empty() ? std::nullopt : std::optional(all.front());
    }

    void sameNumber(const std::string& written, const std::string& camera,
        const std::string& what) const
    {
        expect(cameraFloat(written) == cameraFloat(camera),
            what + ": " + written + " for the camera's " + camera);
    }

private:
    const Pairs& m_written;
    std::string m_description;
};

/** Every figure the camera holds, in its order, and the number written. */
int checkFigures(const Rule& rule, const CameraRule& camera, const WriteCheck& check)
{
    switch (rule.figures)
    {
        case Figures::polygons:
        {
            std::vector<const std::vector<Point>*> held;
            for (const auto& region: camera.regions)
            {
                if (!region.empty())
                    held.push_back(&region);
            }
            const auto counts = check.values("pointCount");
            const auto xs = check.values("pointX");
            const auto ys = check.values("pointY");
            check.expect(counts.size() == held.size(), "regions lost or added");
            check.expect(check.value("regionCount") == std::to_string(held.size()),
                "region count");
            size_t point = 0;
            for (size_t i = 0; i < held.size(); ++i)
            {
                check.expect(counts[i] == std::to_string(held[i]->size()), "point count");
                for (const Point& camerasPoint: *held[i])
                {
                    check.expect(point < xs.size() && point < ys.size(), "points lost");
                    check.sameNumber(xs[point], camerasPoint.text[0], "pointX");
                    check.sameNumber(ys[point], camerasPoint.text[1], "pointY");
                    ++point;
                }
            }
            check.expect(point == xs.size() && point == ys.size(), "points added");
            return (int) held.size();
        }
        case Figures::lines:
        case Figures::linePair:
        {
            const bool pair = rule.figures == Figures::linePair;
            std::vector<const Line*> held;
            for (const Line& line: camera.lines)
            {
                if ((!pair || camera.pairRegion) && drawn(line))
                    held.push_back(&line);
            }
            const auto codes = check.values("triggerDirection");
            const auto bidirectional = check.values("isBidirection");
            std::vector<std::string> written[4];
            const char* const keys[] = {
                "lineCrossStartX", "lineCrossStartY", "lineCrossEndX", "lineCrossEndY"};
            for (int k = 0; k < 4; ++k)
            {
                written[k] = check.values(keys[k]);
                if (pair)
                    written[k].push_back(check.value(std::string(keys[k]) + "2").value_or(""));
            }
            std::vector<std::string> allCodes = codes;
            if (pair)
                allCodes.push_back(check.value("triggerDirection2").value_or(""));
            const size_t count = pair
                ? (size_t) intOf(check.value("regionEnd").value_or("0"))
                : codes.size();
            check.expect(count == held.size(), "lines lost or added");
            for (size_t i = 0; i < held.size(); ++i)
            {
                const Line& line = *held[i];
                // Either way is code 0, the one code the camera writes as "isBidirection".
                const int code = line.bidirectional ? 0 : line.code;
                check.expect(allCodes[i] == std::to_string(code), "direction code");
                if (!pair)
                {
                    check.expect(bidirectional[i] == (code == 0 ? "1" : "0"),
                        "either-way switch");
                }
                for (int k = 0; k < 4; ++k)
                    check.sameNumber(written[k][i], line.coordinates[k], keys[k]);
            }
            return (int) held.size();
        }
        case Figures::countingLine:
        {
            const char* const keys[] = {
                "lineCrossStartX", "lineCrossStartY", "lineCrossEndX", "lineCrossEndY"};
            for (int k = 0; k < 4; ++k)
            {
                check.sameNumber(check.value(keys[k]).value_or("none"),
                    camera.lines[0].coordinates[k], keys[k]);
            }
            return 1; //< The counting line is always there.
        }
        case Figures::boxes:
        {
            const auto left = check.values("topX");
            const auto top = check.values("topY");
            const auto width = check.values("width");
            const auto height = check.values("height");
            check.expect(left.size() == camera.boxes.size(), "boxes lost or added");
            check.expect(check.value("motionDetectionAreaCount")
                == std::to_string(camera.boxes.size()), "box count");
            for (size_t i = 0; i < camera.boxes.size(); ++i)
            {
                const Box& box = camera.boxes[i];
                check.expect(left[i] == std::to_string(box.left)
                    && top[i] == std::to_string(box.top)
                    && width[i] == std::to_string(box.width)
                    && height[i] == std::to_string(box.height), "box");
            }
            return (int) camera.boxes.size();
        }
    }
    return 0;
}

void checkSchedule(const CameraRule& camera, bool enabled, int figures, const WriteCheck& check)
{
    // Entries that all end at 0 are no schedule, and a switched-on rule with figures but no
    // schedule is armed all week.
    std::vector<Entry> expected = camera.schedule;
    bool ends = false;
    for (const Entry& entry: expected)
        ends = ends || entry.end > 0;
    if (!ends)
        expected.clear();
    if (expected.empty() && enabled && figures > 0)
    {
        for (int day = 0; day < 7; ++day)
            expected.push_back({day, 0, 86400});
    }

    const auto days = check.values("weekDay");
    const auto starts = check.values("startTime");
    const auto endings = check.values("endTime");
    check.expect(check.value("weekDayCount") == std::to_string(expected.size()),
        "schedule count");
    check.expect(days.size() == expected.size() && starts.size() == expected.size()
        && endings.size() == expected.size(), "schedule entries lost or added");
    for (size_t i = 0; i < expected.size(); ++i)
    {
        check.expect(days[i] == std::to_string(expected[i].weekDay)
            && starts[i] == std::to_string(expected[i].start)
            && endings[i] == std::to_string(expected[i].end), "schedule entry");
    }
}

void roundTrip(const Rule& rule, Choices& choices, const Scenario& scenario)
{
    const auto fresh = rule.make();
    fresh->setDeviceInfo(fuzz::unreachableCamera());
    const Pairs freshPairs = queryPairs(fresh->createSetReqCommand());
    const std::map<std::string, std::string> freshValues(freshPairs.begin(), freshPairs.end());
    const std::vector<std::string> scalarKeys = scalarKeysOf(freshPairs);

    const CameraRule camera = cameraRuleOf(rule, scalarKeys, choices, scenario);
    const std::string ability = textOf(camera.ability);
    const std::string answer = answerOf(rule, camera, choices, scenario);

    const auto builder = rule.make();
    builder->setDeviceInfo(fuzz::unreachableCamera());
    builder->parseGetAbilityReqCommand(ability);
    builder->parseGetReqCommand(answer);
    fuzz::SettingValues shown;
    builder->updateCurrentSetting(shown);
    fuzz::checkHostValues(shown);

    // The host sends back what it was shown. The camera takes no connection, so a write shows
    // as its request failure; the query is the one it would have carried.
    fuzz::SettingValues values = shown;
    std::string err;
    builder->applyCurrentSetting(values, err);
    const bool written = err.find(analytics::kPostSetRequestFail) != std::string::npos;
    const std::string query = builder->createSetReqCommand();
    const Pairs pairs = queryPairs(query);
    const WriteCheck write(pairs, describe(rule, ability, answer, query));
    write.expect(written, "a rule the camera described was not written");

    for (const std::string& key: scalarKeys)
    {
        write.expect(write.value(key) == expectedScalar(key, camera, freshValues),
            "value of " + key);
    }
    if (rule.figures == Figures::countingLine)
    {
        write.expect(write.value("CorrectionValue")
            == expectedScalar("CorrectionValue", camera, freshValues), "value of CorrectionValue");
    }
    const auto enabled = camera.scalars.find("enableFlag");
    const int figures = checkFigures(rule, camera, write);
    checkSchedule(camera,
        enabled != camera.scalars.end() && analytics::toBool(enabled->second), figures, write);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    Choices choices(data, size);
    const Scenario scenario = scenarioOf(choices);
    for (const Rule& rule: rules())
        roundTrip(rule, choices, scenario);
    return 0;
}
