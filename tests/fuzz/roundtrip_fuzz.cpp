// A camera's rule read, shown to the host and written back: a write of unchanged values
// carries what the camera held, key by key, and nothing else (a switch or number in a form no
// reader takes goes back as the camera gave it, a key the answer leaves out or gives empty is
// not written, a list it leaves out is not written); a write with one change of the user's
// differs in that value alone. An answer cut short, or whose lists do not add up, is no
// reading: nothing goes out but the user's change. Each input is made into the ability and
// parameter answers of a camera, written as a camera writes them or in one of those shapes
// (counts after their lists, lists left out, cut short, counts that disagree, an entry without
// a key), and goes through every intelligent analysis and fire and smoke rule.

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
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/query_text.h>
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

/** How an answer is damaged or reshaped; `none` is a camera's own writing. */
enum class Shape
{
    none,
    countsAfterLists, //< Every count after the entries it counts: still a whole reading.
    listsLeftOut,     //< The figure list, the schedule or both are not in the answer.
    cut,              //< The answer stops inside a key: no reading.
    countOff,         //< A count one more or less than its entries: no reading.
    keyMissing,       //< An entry without one of its keys: no reading.
};

/** What the first byte asks of the camera. */
struct Scenario
{
    bool crlf = false;          //< Lines end in "\r\n".
    bool leavesOut = false;     //< Some keys of the rule are missing from the answer.
    bool oddCodes = false;      //< Codes and numbers outside what the pages offer.
    bool full = false;          //< Eight figures of eight points, seventy schedule entries.
    /** The double line region under a count that does not add up with it, or none alone. */
    bool pairCountOff = false;
    bool loose = false;         //< Values given empty, switches and numbers in odd forms.
    bool oneOutput = false;     //< The ability answer gives one alarm output.
    Shape shape = Shape::none;
};

Scenario scenarioOf(Choices& choices)
{
    const uint8_t bits = choices.byte();
    Scenario scenario;
    scenario.crlf = bits & 0x01;
    scenario.leavesOut = bits & 0x02;
    scenario.oddCodes = bits & 0x04;
    scenario.full = bits & 0x08;
    scenario.pairCountOff = bits & 0x10;
    scenario.loose = bits & 0x20;
    scenario.oneOutput = bits & 0x80;
    if (bits & 0x40)
        scenario.shape = (Shape) (1 + choices.below(5));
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

/** Every switch and number any of the rules has. */
const std::vector<std::string> kScalarKeys{"enableFlag", "alarmInterval", "sensitivity",
    "targetTypeEnable", "targetType", "alarmOut", "alarmOut2", "alarmRecord", "alarmSMTP",
    "alarmFTP", "alarmSound", "alarmLED", "alarmSnap", "draw", "minLeftTime",
    "forbiddenTypeEnable", "minNum", "maxNum", "minLoiterTime", "OSDEnable",
    "ClearStatisticsInterval", "RegionType", "CorrectionEnable", "AlarmEnable",
    "AlarmThreshold"};

/** Keys of the figure and schedule lists of a set command. */
const std::set<std::string> kListKeys{"areaParamAction", "regionCount", "regionBegin",
    "pointCount", "pointBegin", "pointX", "pointY", "next_pointURL", "pointEnd",
    "next_regionURL", "regionEnd", "isBidirection", "triggerDirection", "triggerDirection2",
    "lineCrossStartX", "lineCrossStartY", "lineCrossEndX", "lineCrossEndY", "lineCrossStartX2",
    "lineCrossStartY2", "lineCrossEndX2", "lineCrossEndY2", "motionDetectionAreaCount",
    "motionDetectionAction", "motionDetectionAreaBegin", "topX", "topY", "width", "height",
    "next_motionDetectionAreaURL", "motionDetectionAreaEnd", "weekDayCount", "weekDayBegin",
    "weekDay", "startTime", "endTime", "next_weekDayURL", "weekDayEnd"};

/** Ability keys that bound a multi-loitering limit from below. */
const std::map<std::string, std::string> kLimitMinimums{
    {"minNum", "minimumMin"}, {"maxNum", "maximumMin"}, {"minLoiterTime", "minTimeMin"}};

/** The four coordinate keys of a line. */
const char* const kCoordinateKeys[] = {
    "lineCrossStartX", "lineCrossStartY", "lineCrossEndX", "lineCrossEndY"};

struct Point
{
    std::string text[2]; //< As the camera wrote x and y.
};

struct Line
{
    int code = 0; //< The rule's direction code as the camera's keys give it.
    std::string bidirection; //< As the camera wrote "isBidirection".
    /** As the camera wrote them; empty: the key is not in the answer. */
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
    std::map<std::string, std::string> scalars; //< Keys the answer names, values as written.
    std::vector<std::vector<Point>> regions;
    std::vector<Line> lines;
    /**
     * Double line crossing: the camera's "regionCount" of its one region that holds both
     * lines; "1" with the region after it, "0" alone for no lines, or a count that does not add
     * up with the region after it ("0", "-1", "0x1"): no reading.
     */
    std::string pairCount = "1";
    bool pairCountOff = false;
    std::vector<Box> boxes;
    std::vector<Entry> schedule;
    /** The answer leaves the figure list or the schedule out. */
    bool figuresLeftOut = false;
    bool scheduleLeftOut = false;
};

//-------------------------------------------------------------------------------------------------
// Making the camera's rule and its answers.

std::string numberText(Choices& choices, const Scenario& scenario)
{
    static const int kOdd[] = {-1, 0, 3, 7, 99999, 2147483647, -2147483647 - 1};
    static const char* const kLoose[] = {"", "1.0", "abc", "12x", "-", "%20"};
    if (scenario.loose && choices.chance(2))
        return kLoose[choices.below((int) std::size(kLoose))];
    if (scenario.oddCodes && choices.chance(3))
        return std::to_string(kOdd[choices.below((int) std::size(kOdd))]);
    return std::to_string(choices.below(6) == 0 ? choices.below(1801) : choices.below(6));
}

std::string switchText(Choices& choices, const Scenario& scenario)
{
    static const char* const kTexts[] = {"0", "1", "true", "false", "TRUE", "2", "on"};
    static const char* const kLoose[] = {"", "1.0", "yes", "01", "x&y=1", "False"};
    if (scenario.loose && choices.chance(2))
        return kLoose[choices.below((int) std::size(kLoose))];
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
        if (!coordinate.empty() && cameraFloat(coordinate) != 0)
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
        camera.scalars[key] = kSwitchKeys.count(key)
            ? switchText(choices, scenario) : numberText(choices, scenario);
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
            if (pair && (scenario.pairCountOff || choices.chance(1)))
            {
                static const char* const kCounts[] = {"0", "0", "-1", "0x1"};
                const int shape = choices.below((int) std::size(kCounts));
                camera.pairCount = kCounts[shape];
                camera.pairCountOff = shape > 0;
            }
            for (int i = 0; i < count; ++i)
            {
                Line line;
                line.bidirection = scenario.loose && choices.chance(2)
                    ? (choices.chance(4) ? "on" : "1.0")
                    : (choices.chance(3) ? "1" : "0");
                line.code = scenario.oddCodes && choices.chance(3)
                    ? choices.below(12) - 2
                    : choices.below(3);
                for (std::string& coordinate: line.coordinates)
                    coordinate = choices.chance(1) ? "0" : coordinateText(choices, 100);
                // The second line of a pair may be given in part; the first whole.
                if (pair && i == 1 && scenario.leavesOut)
                {
                    for (std::string& coordinate: line.coordinates)
                        coordinate = choices.chance(3) ? std::string() : coordinate;
                }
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

    if (scenario.shape == Shape::listsLeftOut)
    {
        const int leftOut = 1 + choices.below(3);
        camera.figuresLeftOut = leftOut & 1;
        camera.scheduleLeftOut = leftOut & 2;
    }
    return camera;
}

/** The camera's figure list in the form the camera writes it. */
Pairs figureList(const Rule& rule, const CameraRule& camera)
{
    Pairs pairs;
    const auto add = [&pairs](const std::string& key, const std::string& value)
        { pairs.emplace_back(key, value); };
    const auto addNumber = [&add](const std::string& key, int value)
        { add(key, std::to_string(value)); };
    const auto addCoordinates = [&add](const Line& line, const std::string& suffix)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (!line.coordinates[k].empty())
                    add(kCoordinateKeys[k] + suffix, line.coordinates[k]);
            }
        };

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
                add("isBidirection", line.bidirection);
                addNumber("triggerDirection", line.code);
                addCoordinates(line, "");
            }
            if (count > 0)
                addNumber("regionEnd", count);
            break;
        }
        case Figures::linePair:
        {
            add("regionCount", camera.pairCount);
            if (camera.pairCount == "0" && !camera.pairCountOff)
                break; //< No lines.
            add("regionBegin", "1");
            addNumber("triggerDirection", camera.lines[0].code);
            addNumber("triggerDirection2", camera.lines[1].code);
            addCoordinates(camera.lines[0], "");
            addCoordinates(camera.lines[1], "2");
            add("regionEnd", "1");
            break;
        }
        case Figures::countingLine:
            addCoordinates(camera.lines[0], "");
            break;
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
    return pairs;
}

Pairs scheduleList(const CameraRule& camera)
{
    Pairs pairs;
    const int entries = (int) camera.schedule.size();
    pairs.emplace_back("weekDayCount", std::to_string(entries));
    for (int i = 0; i < entries; ++i)
    {
        const Entry& entry = camera.schedule[i];
        pairs.emplace_back(i == 0 ? "weekDayBegin" : "next_weekDayURL", std::to_string(i + 1));
        pairs.emplace_back("weekDay", std::to_string(entry.weekDay));
        pairs.emplace_back("startTime", std::to_string(entry.start));
        pairs.emplace_back("endTime", std::to_string(entry.end));
    }
    if (entries > 0)
        pairs.emplace_back("weekDayEnd", std::to_string(entries));
    return pairs;
}

/** Every count of a list moved after the entries it counts. */
Pairs countsAfterLists(const Pairs& list)
{
    static const std::set<std::string> kOuterCounts{
        "regionCount", "weekDayCount", "motionDetectionAreaCount"};
    static const std::set<std::string> kRegionStarts{"next_regionURL", "regionEnd"};
    Pairs moved;
    Pairs outer;
    std::optional<std::pair<std::string, std::string>> pointCount;
    for (const auto& pair: list)
    {
        if (pointCount && kRegionStarts.count(pair.first))
        {
            moved.push_back(*pointCount);
            pointCount.reset();
        }
        if (kOuterCounts.count(pair.first))
            outer.push_back(pair);
        else if (pair.first == "pointCount")
            pointCount = pair;
        else
            moved.push_back(pair);
    }
    if (pointCount)
        moved.push_back(*pointCount);
    moved.insert(moved.end(), outer.begin(), outer.end());
    return moved;
}

/**
 * A list that no longer adds up: a count one off, or an entry without one of its keys. False
 * when the list has nothing of the kind to damage.
 */
bool damage(Pairs& list, Shape shape, const Rule& rule, Choices& choices)
{
    static const std::set<std::string> kCounts{
        "regionCount", "pointCount", "weekDayCount", "motionDetectionAreaCount"};
    std::set<std::string> entryKeys{"pointX", "pointY", "weekDay", "startTime", "endTime",
        "topX", "topY", "width", "height"};
    if (rule.figures == Figures::lines || rule.figures == Figures::linePair)
        entryKeys.insert(std::begin(kCoordinateKeys), std::end(kCoordinateKeys));
    const std::set<std::string>& wanted = shape == Shape::countOff ? kCounts : entryKeys;

    std::vector<size_t> places;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The fire spot's "regionCount" wraps its boxes; the boxes have a count of their own.
        if (wanted.count(list[i].first)
            && !(rule.figures == Figures::boxes && list[i].first == "regionCount"))
        {
            places.push_back(i);
        }
    }
    if (places.empty())
        return false;
    const size_t place = places[(size_t) choices.below((int) places.size())];
    if (shape == Shape::keyMissing)
    {
        list.erase(list.begin() + (long) place);
        return true;
    }
    int count = 0;
    analytics::readLeadingInt(list[place].second, count);
    const bool up = count == 0 || choices.chance(4);
    list[place].second = std::to_string(up ? count + 1 : count - 1);
    return true;
}

struct Answer
{
    std::string text;
    /** A camera's whole description of the rule, however its keys stand. */
    bool reading = true;
};

/** The answer: the rule's own keys in some order before, between and after the lists. */
Answer answerOf(const Rule& rule, const CameraRule& camera, Choices& choices,
    const Scenario& scenario)
{
    Pairs figures = camera.figuresLeftOut ? Pairs() : figureList(rule, camera);
    Pairs schedule = camera.scheduleLeftOut ? Pairs() : scheduleList(camera);
    Answer answer;
    if (scenario.shape == Shape::countsAfterLists)
    {
        figures = countsAfterLists(figures);
        schedule = countsAfterLists(schedule);
    }
    // A pair under a count that does not add up with it is no reading as it stands (damaged
    // further, it could add up again).
    const bool pairOff = rule.figures == Figures::linePair && camera.pairCountOff
        && !camera.figuresLeftOut;
    if (scenario.shape == Shape::countOff || scenario.shape == Shape::keyMissing)
    {
        const bool first = choices.chance(4) && !pairOff;
        answer.reading = !(damage(first ? figures : schedule, scenario.shape, rule, choices)
            || (!pairOff && damage(first ? schedule : figures, scenario.shape, rule, choices)));
    }
    if (pairOff)
        answer.reading = false;

    std::vector<Pairs> parts(3);
    for (const auto& scalar: camera.scalars)
        parts[(size_t) choices.below(3)].push_back(scalar);
    Pairs pairs = parts[0];
    pairs.insert(pairs.end(), figures.begin(), figures.end());
    pairs.insert(pairs.end(), parts[1].begin(), parts[1].end());
    pairs.insert(pairs.end(), schedule.begin(), schedule.end());
    pairs.insert(pairs.end(), parts[2].begin(), parts[2].end());

    for (const auto& [key, value]: pairs)
        answer.text += key + "=" + value + (scenario.crlf ? "\r\n" : "\n");
    if (scenario.shape == Shape::cut && !pairs.empty())
    {
        // Cut inside a key: the last line holds no "=" and no line feed follows it.
        size_t keyStart = 0;
        const size_t line = (size_t) choices.below((int) pairs.size());
        for (size_t i = 0; i < line; ++i)
            keyStart = answer.text.find('\n', keyStart) + 1;
        answer.text.resize(keyStart + 1 + (size_t) choices.below(
            (int) pairs[line].first.size() - 1));
        answer.reading = false;
    }
    if (answer.reading && camera.scalars.empty() && figures.empty() && schedule.empty())
        answer.reading = false; //< Nothing of the rule's at all.
    return answer;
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

/** The rule's own switches and numbers, as a builder that read every one of them writes them. */
std::vector<std::string> scalarKeysOf(const Rule& rule)
{
    std::string probe;
    for (const std::string& key: kScalarKeys)
        probe += key + "=0\n";
    const auto builder = rule.make();
    builder->setDeviceInfo(fuzz::unreachableCamera());
    builder->parseGetReqCommand(probe);
    std::vector<std::string> keys;
    for (const auto& [key, value]: queryPairs(builder->createSetReqCommand()))
    {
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

/**
 * A switch or number as the write carries the camera's text of it: a switch in a form no reader
 * takes as the camera wrote it, a number that is no number not at all.
 */
std::optional<std::string> writtenValue(const std::string& key, const std::string& text)
{
    if (kSwitchKeys.count(key))
    {
        if (const std::optional<bool> on = analytics::readCameraSwitch(text))
            return *on ? "1" : "0";
        return analytics::percentEncoded(text);
    }
    int number = 0;
    if (analytics::readLeadingInt(text, number))
        return std::to_string(number);
    return std::nullopt;
}

/** A value the answer gives for the key; nullopt when it leaves it out or gives it empty. */
std::optional<std::string> given(const CameraRule& camera, const std::string& key)
{
    const auto named = camera.scalars.find(key);
    if (named == camera.scalars.end() || named->second.empty())
        return std::nullopt;
    return named->second;
}

/** The scalar value the write must carry; nullopt: the key must be absent. */
std::optional<std::string> expectedScalar(const std::string& key, const CameraRule& camera)
{
    if (key == "alarmOut2" && intOf(*abilityValue(camera, "alarmOutCount")) <= 1)
        return std::nullopt;
    if (key == "CorrectionValue")
    {
        const auto correction = given(camera, "CorrectionEnable");
        if (!correction || analytics::readCameraSwitch(*correction) != std::optional(true))
            return std::nullopt;
    }
    const auto text = given(camera, key);
    return text ? writtenValue(key, *text) : std::nullopt;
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

    bool has(const std::string& key) const { return !values(key).empty(); }

    void sameNumber(const std::string& written, const std::string& camera,
        const std::string& what) const
    {
        expect(cameraFloat(written) == cameraFloat(camera),
            what + ": " + written + " for the camera's " + camera);
    }

    const Pairs& pairs() const { return m_written; }

private:
    const Pairs& m_written;
    std::string m_description;
};

/** Every figure the camera holds, in its order; the number of drawn ones. */
int checkFigures(const Rule& rule, const CameraRule& camera, const WriteCheck& check)
{
    if (camera.figuresLeftOut)
    {
        for (const auto& [key, value]: check.pairs())
        {
            check.expect(!kListKeys.count(key) || key.rfind("week", 0) == 0
                || key == "startTime" || key == "endTime" || key == "next_weekDayURL",
                "a figure list the answer left out is written: " + key);
        }
        // The counting line is always there, for a default schedule too.
        return rule.figures == Figures::countingLine ? 1 : 0;
    }
    switch (rule.figures)
    {
        case Figures::polygons:
        {
            const auto counts = check.values("pointCount");
            const auto xs = check.values("pointX");
            const auto ys = check.values("pointY");
            check.expect(counts.size() == camera.regions.size(), "regions lost or added");
            check.expect(check.value("regionCount") == std::to_string(camera.regions.size()),
                "region count");
            check.expect(check.has("areaParamAction") == camera.regions.empty(),
                "remove action");
            size_t point = 0;
            int drawnRegions = 0;
            for (size_t i = 0; i < camera.regions.size(); ++i)
            {
                const auto& region = camera.regions[i];
                drawnRegions += region.empty() ? 0 : 1;
                check.expect(counts[i] == std::to_string(region.size()), "point count");
                for (const Point& camerasPoint: region)
                {
                    check.expect(point < xs.size() && point < ys.size(), "points lost");
                    check.sameNumber(xs[point], camerasPoint.text[0], "pointX");
                    check.sameNumber(ys[point], camerasPoint.text[1], "pointY");
                    ++point;
                }
            }
            check.expect(point == xs.size() && point == ys.size(), "points added");
            return drawnRegions;
        }
        case Figures::lines:
        {
            const auto bidirection = check.values("isBidirection");
            const auto codes = check.values("triggerDirection");
            check.expect(check.value("regionCount") == std::to_string(camera.lines.size()),
                "line count");
            check.expect(codes.size() == camera.lines.size()
                && bidirection.size() == camera.lines.size(), "lines lost or added");
            int drawnLines = 0;
            for (int k = 0; k < 4; ++k)
            {
                const auto written = check.values(kCoordinateKeys[k]);
                check.expect(written.size() == camera.lines.size(), "coordinates lost");
                for (size_t i = 0; i < camera.lines.size(); ++i)
                    check.sameNumber(written[i], camera.lines[i].coordinates[k], kCoordinateKeys[k]);
            }
            for (size_t i = 0; i < camera.lines.size(); ++i)
            {
                const Line& line = camera.lines[i];
                drawnLines += drawn(line) ? 1 : 0;
                // The camera's own texts, whatever the figure shows of them.
                check.expect(bidirection[i] == analytics::percentEncoded(line.bidirection),
                    "either-way switch");
                check.expect(codes[i] == std::to_string(line.code), "direction code");
            }
            return drawnLines;
        }
        case Figures::linePair:
        {
            if (camera.pairCount == "0")
            {
                check.expect(check.value("regionCount") == "0", "a pair under a count of 0");
                for (const char* key: {"triggerDirection", "lineCrossStartX", "regionBegin"})
                    check.expect(!check.has(key), std::string("lines under a count of 0: ") + key);
                return 0;
            }
            check.expect(check.value("regionCount") == "1", "the pair's region");
            check.expect(check.value("triggerDirection")
                == std::to_string(camera.lines[0].code), "first direction");
            check.expect(check.value("triggerDirection2")
                == std::to_string(camera.lines[1].code), "second direction");
            int drawnLines = 0;
            for (int i = 0; i < 2; ++i)
            {
                const Line& line = camera.lines[i];
                drawnLines += drawn(line) ? 1 : 0;
                for (int k = 0; k < 4; ++k)
                {
                    const std::string key = kCoordinateKeys[k] + std::string(i == 0 ? "" : "2");
                    const auto written = check.value(key);
                    check.expect(written.has_value() != line.coordinates[k].empty(),
                        "a coordinate written that the camera did not give, or lost: " + key);
                    if (written)
                        check.sameNumber(*written, line.coordinates[k], key);
                }
            }
            return drawnLines;
        }
        case Figures::countingLine:
        {
            const Line& line = camera.lines[0];
            for (int k = 0; k < 4; ++k)
            {
                const auto written = check.value(kCoordinateKeys[k]);
                check.expect(written.has_value() != line.coordinates[k].empty(),
                    std::string("a coordinate written that the camera did not give, or lost: ")
                    + kCoordinateKeys[k]);
                if (written)
                    check.sameNumber(*written, line.coordinates[k], kCoordinateKeys[k]);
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
    if (camera.scheduleLeftOut)
    {
        check.expect(!check.has("weekDayCount"), "a schedule the answer left out is written");
        return;
    }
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

/** The write the host's values make: its query, and whether it went out at all. */
struct Write
{
    bool sent = false;
    std::string query;
};

Write writeValues(RuleBuilderCore& builder, fuzz::SettingValues values)
{
    // The camera takes no connection, so a write shows as its request failure; the query is
    // the one it would have carried.
    std::string err;
    builder.applyCurrentSetting(values, err);
    return {err.find(analytics::kPostSetRequestFail) != std::string::npos,
        builder.createSetReqCommand()};
}

/**
 * The user's one change, the audible alarm switched over: the write is the one before with
 * that switch set, and nothing else changed.
 */
void checkUsersChange(RuleBuilderCore& builder, const fuzz::SettingValues& shown, const Write& before, const std::string& description)
{
    const std::string id = builder.ruleKey() + ".audibleAlarm";
    fuzz::SettingValues changed = shown;
    const bool on = analytics::toBool(shown.at(id));
    changed[id] = on ? "false" : "true";
    const Write after = writeValues(builder, changed);
    const Pairs written = queryPairs(after.query);
    const WriteCheck check(written, description + "\n--- after the user's change:\n" + after.query);
    check.expect(after.sent, "the user's change was not written");
    check.expect(check.value("alarmSound") == std::string(on ? "0" : "1"), "the user's change");

    Pairs rest;
    for (const auto& pair: written)
    {
        if (pair.first != "alarmSound")
            rest.push_back(pair);
    }
    Pairs restBefore;
    for (const auto& pair: queryPairs(before.query))
    {
        if (pair.first != "alarmSound")
            restBefore.push_back(pair);
    }
    check.expect(rest == restBefore, "a write with one change changed more");
}

void roundTrip(const Rule& rule, Choices& choices, const Scenario& scenario)
{
    static std::map<std::string, std::vector<std::string>> scalarKeysOfRules;
    auto& scalarKeys = scalarKeysOfRules[rule.name];
    if (scalarKeys.empty())
        scalarKeys = scalarKeysOf(rule);

    const CameraRule camera = cameraRuleOf(rule, scalarKeys, choices, scenario);
    const std::string ability = textOf(camera.ability);
    const Answer answer = answerOf(rule, camera, choices, scenario);

    const auto builder = rule.make();
    builder->setDeviceInfo(fuzz::unreachableCamera());
    builder->parseGetAbilityReqCommand(ability);
    builder->parseGetReqCommand(answer.text);
    fuzz::SettingValues shown;
    builder->updateCurrentSetting(shown);
    fuzz::checkHostValues(shown);
    // A spin box the answer gives no value for shows its default, and a save sends that.
    fuzz::addModelDefaults(shown, builder->getDefaultModel());

    const Write unchanged = writeValues(*builder, shown);
    const std::string description = describe(rule, ability, answer.text, unchanged.query);
    const Pairs pairs = queryPairs(unchanged.query);
    const WriteCheck write(pairs, description);
    write.expect(builder->answerRead() == answer.reading,
        answer.reading ? "a whole answer was not read" : "an answer that is no reading was read");
    if (!answer.reading)
    {
        write.expect(!unchanged.sent, "a rule the camera did not describe was written");
        checkUsersChange(*builder, shown, unchanged, description);
        return;
    }

    // Only the rule's own keys stand before its lists, each as the camera gave it.
    for (const auto& [key, value]: pairs)
    {
        write.expect(key == "action" || key == "type" || key == "cameraID" || kListKeys.count(key)
            || std::find(scalarKeys.begin(), scalarKeys.end(), key) != scalarKeys.end()
            || key == "CorrectionValue", "a key the rule does not have: " + key);
    }
    for (const std::string& key: scalarKeys)
        write.expect(write.value(key) == expectedScalar(key, camera), "value of " + key);
    if (rule.figures == Figures::countingLine)
    {
        write.expect(write.value("CorrectionValue") == expectedScalar("CorrectionValue", camera),
            "value of CorrectionValue");
    }
    const auto enabled = given(camera, "enableFlag");
    const int figures = checkFigures(rule, camera, write);
    checkSchedule(camera,
        enabled && analytics::readCameraSwitch(*enabled) == std::optional(true), figures, write);
    write.expect(unchanged.sent == (pairs.size() > 3), "a write with nothing in it, or none");
    checkUsersChange(*builder, shown, unchanged, description);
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
