/*
 * Builds the table of six polygon rules a fake camera can answer from, each with its ability list,
 * parameter list, notification topic and state item. Small helpers each return a fragment in the
 * camera's flat style, where names repeat and position carries the meaning. joined() then strings
 * the fragments together in the order the rule should report them. Nothing changes between calls,
 * so each call returns a fresh table that the caller owns.
 */
#include "simulated_behaviour_rules.h"

#include <string>

namespace test {

namespace {

/** Appends the lists to the first one. */
ParamList joined(ParamList list, const std::vector<ParamList>& more)
{
    for (const ParamList& part: more)
        list.insert(list.end(), part.begin(), part.end());
    return list;
}

/** The camera's list of one polygon, given as x, y pairs in its 0 to 100 units. */
ParamList polygon(const std::vector<int>& coordinates)
{
    // Integer division drops an unpaired last number, so the loop does not read past the end: 5
    // numbers give 2 points.
    const size_t count = coordinates.size() / 2;
    ParamList list{{"regionCount", "1"}, {"regionBegin", "1"},
        {"pointCount", std::to_string(count)}, {"pointBegin", "1"}};
    for (size_t point = 0; point < count; ++point)
    {
        list.emplace_back("pointX", std::to_string(coordinates[2 * point]) + ".000000");
        list.emplace_back("pointY", std::to_string(coordinates[2 * point + 1]) + ".000000");
        // Each point is followed by the 1-based number of the next one, the last by the count. For
        // {0, 0, 50, 0, 50, 50} the three points are followed by next_pointURL 2, next_pointURL 3
        // and pointEnd 3.
        list.emplace_back(point + 1 < count ? "next_pointURL" : "pointEnd",
            std::to_string(point + 1 < count ? point + 2 : count));
    }
    list.emplace_back("regionEnd", "1");
    return list;
}

/** The same hours on each of the given weekdays. */
ParamList weekly(const std::vector<int>& days, int start, int end)
{
    ParamList list{{"weekDayCount", std::to_string(days.size())}};
    for (size_t entry = 0; entry < days.size(); ++entry)
    {
        // The first entry opens the list with its own number and later ones are announced by a
        // link, so days {0, 6} give weekDayBegin 1, weekDay 0, next_weekDayURL 2, weekDay 6 and
        // weekDayEnd 2, with the hours after each weekDay.
        list.emplace_back(entry == 0 ? "weekDayBegin" : "next_weekDayURL",
            std::to_string(entry + 1));
        list.emplace_back("weekDay", std::to_string(days[entry]));
        list.emplace_back("startTime", std::to_string(start));
        list.emplace_back("endTime", std::to_string(end));
    }
    // Without days the list is weekDayCount 0 alone, as the Fight rule uses it; the hours passed
    // are then ignored.
    if (!days.empty())
        list.emplace_back("weekDayEnd", std::to_string(days.size()));
    return list;
}

/** Alarm actions in the camera's order: output 1, output 2, record, e-mail, FTP, sound, LED. */
ParamList actions(const std::string& flags)
{
    static const char* const keys[] = {
        "alarmOut", "alarmOut2", "alarmRecord", "alarmSMTP", "alarmFTP", "alarmSound",
        "alarmLED"};
    ParamList list;
    // A string shorter than seven flags leaves out the trailing actions, and a longer one is cut
    // at the last key. "1001000" switches on alarmOut and alarmSMTP.
    for (size_t i = 0; i < flags.size() && i < std::size(keys); ++i)
        list.emplace_back(keys[i], std::string(1, flags[i]));
    return list;
}

} // namespace

std::vector<SimulatedRule> simulatedBehaviourRules()
{
    const ParamList ability = {{"maxRegionNum", "4"}, {"alarmOutCount", "2"}};
    const std::vector<int> everyDay{0, 1, 2, 3, 4, 5, 6};

    // The values fill SimulatedRule by position, so a field moved there must move here too.
    // setType is left out and stays empty, which makes setTypeOrParamType() return paramType.
    return {
        {"MultiLoitering", "intelligent.multiLoitering", "multiLoiterAbility",
            "multiLoiterParam", "tns1:RuleEngine/MultiLoiterDetector/ManyObjectIsLoitering",
            "ObjectId",
            joined(ability, {{{"minimumMin", "2"}, {"minimumMax", "20"}, {"maximumMin", "2"},
                {"maximumMax", "50"}, {"minTimeMin", "5"}, {"minTimeMax", "60"}}}),
            joined({{"enableFlag", "1"}, {"alarmInterval", "20"}, {"forbiddenTypeEnable", "1"},
                {"minNum", "3"}, {"maxNum", "10"}, {"minLoiterTime", "15"}},
                {actions("1000100"), polygon({15, 15, 85, 15, 85, 85, 15, 85}),
                    weekly(everyDay, 0, 86400)})},
        {"NoParking", "intelligent.noParking", "noParkingAbility", "noParkingParam",
            "tns1:RuleEngine/NoParkingDetector/Illegimate", "ObjectId", ability,
            joined({{"enableFlag", "1"}, {"draw", "1"}, {"alarmInterval", "10"},
                {"minLeftTime", "60"}},
                {actions("0010000"), polygon({5, 60, 60, 60, 60, 95, 5, 95}),
                    weekly({1, 2, 3, 4, 5}, 25200, 72000)})},
        {"Fall", "intelligent.fall", "fallDetectParamAbility", "fallDetectParam",
            "tns1:RuleEngine/FallingDetector/Falling", "IsFalling", ability,
            joined({{"enableFlag", "1"}, {"alarmInterval", "5"}, {"sensitivity", "3"}},
                {actions("1010010"), {{"alarmSnap", "1"}},
                    polygon({10, 30, 90, 30, 90, 90, 10, 90}), weekly(everyDay, 0, 86400)})},
        {"Fight", "intelligent.fight", "fightDetectParamAbility", "fightDetectParam",
            "tns1:RuleEngine/FightingDetector/Fighting", "IsFighting", ability,
            joined({{"enableFlag", "0"}, {"alarmInterval", "10"}, {"sensitivity", "2"}},
                {actions("0000000"), {{"alarmSnap", "0"}, {"regionCount", "0"}},
                    weekly({}, 0, 0)})},
        {"Running", "intelligent.running", "runningDetectParamAbility", "runningDetectParam",
            "tns1:RuleEngine/RunningDetector/Running", "IsRunning",
            {{"maxRegionNum", "8"}, {"alarmOutCount", "1"}},
            joined({{"enableFlag", "1"}, {"alarmInterval", "3"}, {"sensitivity", "4"}},
                {actions("1001000"), {{"alarmSnap", "1"}}, polygon({0, 0, 50, 0, 50, 50}),
                    weekly({0, 6}, 28800, 61200)})},
        {"QueLen", "intelligent.quelen", "queLenDetectParamAbility", "queLenDetectParam",
            "tns1:RuleEngine/CountOverLimit/OverLimit", "IsOverLimit", ability,
            joined({{"enableFlag", "1"}, {"alarmInterval", "30"}, {"sensitivity", "3"}},
                {actions("0100100"), {{"alarmSnap", "0"}},
                    polygon({20, 20, 70, 20, 70, 70, 20, 70}), weekly(everyDay, 0, 86400)})},
    };
}

} // namespace test
