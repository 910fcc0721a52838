/*
 * Builds the three line rules as plain data: for each, the ability and parameter types, the
 * notification topic, and the two answer lists that go with them. The parameter answers are flat
 * key=value lists in which nesting is shown only by order and by count, begin, next and end
 * entries. Two of the rules append the same weekly schedule to their own entries, so a change to
 * the schedule helper shows in both.
 */
#include "simulated_line_rules.h"

#include <string>

namespace test {

namespace {

// Appends the lists in the order given and keeps repeated keys. Both matter: keys such as
// "weekDay" or "lineCrossStartX" occur once per day or line, and only their position tells which
// one they belong to.
ParamList join(std::initializer_list<ParamList> lists)
{
    ParamList result;
    for (const auto& list: lists)
        result.insert(result.end(), list.begin(), list.end());
    return result;
}

/** Monday to Friday, 08:00 to 18:00. */
ParamList workingDaySchedule()
{
    // The count and the first day's number stand before the day entries; days are numbered from 1.
    ParamList result = {{"weekDayCount", "5"}, {"weekDayBegin", "1"}};
    for (int day = 1; day <= 5; ++day)
    {
        // Times are seconds since midnight: 8 * 3600 = 28800 and 18 * 3600 = 64800.
        result.emplace_back("weekDay", std::to_string(day));
        result.emplace_back("startTime", "28800");
        result.emplace_back("endTime", "64800");
        // Between two days stands the number of the next one, so day 1 is followed by "2"; day 5
        // has no successor and closes the list with "weekDayEnd" instead.
        if (day < 5)
            result.emplace_back("next_weekDayURL", std::to_string(day + 1));
        else
            result.emplace_back("weekDayEnd", "5");
    }
    return result;
}

} // namespace

// Builds a new vector on every call, so a caller may change its copy without touching another's.
std::vector<SimulatedRule> simulatedLineRules()
{
    // The first rule has two regions that repeat the same keys, parted by "next_regionURL". The
    // second keeps both its lines in one region, the second line's keys ending in 2, and its
    // schedule count of 0 has no day entries after it. Only the third names a separate set type.
    return {
        {"LineCrossing", "intelligent.lineCrossing", "tripWireAbility", "tripWireParam",
            "tns1:RuleEngine/LineDetector/Crossed", "ObjectId",
            {{"maxRegionNum", "4"}, {"alarmOutCount", "2"}},
            join({
                {{"enableFlag", "1"}, {"alarmInterval", "10"}, {"targetTypeEnable", "1"},
                    {"targetType", "0"}, {"alarmOut", "1"}, {"alarmOut2", "0"},
                    {"alarmRecord", "1"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"},
                    {"alarmSound", "0"}, {"alarmLED", "0"}},
                // A bidirectional line across the picture and a one-way line on the right.
                {{"regionCount", "2"}, {"regionBegin", "1"}, {"isBidirection", "1"},
                    {"triggerDirection", "0"}, {"lineCrossStartX", "10.000000"},
                    {"lineCrossStartY", "50.000000"}, {"lineCrossEndX", "60.000000"},
                    {"lineCrossEndY", "50.000000"}, {"next_regionURL", "2"},
                    {"isBidirection", "0"}, {"triggerDirection", "2"},
                    {"lineCrossStartX", "75.000000"}, {"lineCrossStartY", "20.000000"},
                    {"lineCrossEndX", "75.000000"}, {"lineCrossEndY", "90.000000"},
                    {"regionEnd", "2"}},
                workingDaySchedule()})},
        {"DoubleLineCrossing", "intelligent.doubleLineCrossing", "multiTripWireAbility",
            "multiTripWireParam", "tns1:RuleEngine/DoubleLineDetector/Crossed", "ObjectId",
            {{"maxRegionNum", "1"}, {"alarmOutCount", "2"}},
            {{"enableFlag", "1"}, {"alarmInterval", "5"}, {"targetTypeEnable", "1"},
                {"targetType", "1"}, {"alarmOut", "0"}, {"alarmOut2", "1"},
                {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "1"},
                {"alarmSound", "0"}, {"alarmLED", "0"},
                {"regionCount", "1"}, {"regionBegin", "1"}, {"triggerDirection", "1"},
                {"triggerDirection2", "2"}, {"lineCrossStartX", "20.000000"},
                {"lineCrossStartY", "30.000000"}, {"lineCrossEndX", "80.000000"},
                {"lineCrossEndY", "30.000000"}, {"lineCrossStartX2", "20.000000"},
                {"lineCrossStartY2", "70.000000"}, {"lineCrossEndX2", "80.000000"},
                {"lineCrossEndY2", "70.000000"}, {"regionEnd", "2"},
                {"weekDayCount", "0"}}},
        {"PeopleCount", "intelligent.peopleCount", "statisticAbility", "getStatisticsCfg",
            "tns1:RuleEngine/CountAggregation/Counter", "Count",
            {{"maxRegionNum", "1"}, {"alarmOutCount", "1"}},
            join({
                {{"enableFlag", "1"}, {"OSDEnable", "1"}, {"ClearStatisticsInterval", "3"},
                    {"RegionType", "1"}, {"CorrectionEnable", "0"}, {"CorrectionValue", "10"},
                    {"AlarmEnable", "1"}, {"AlarmThreshold", "50"}, {"alarmOut", "1"},
                    {"alarmRecord", "0"}, {"alarmSMTP", "0"}, {"alarmFTP", "0"},
                    {"alarmSound", "1"}, {"alarmLED", "0"},
                    {"lineCrossStartX", "10.000000"}, {"lineCrossStartY", "60.000000"},
                    {"lineCrossEndX", "90.000000"}, {"lineCrossEndY", "60.000000"}},
                workingDaySchedule()}),
            /*setType*/ "setStatisticsCfg"},
    };
}

} // namespace test
