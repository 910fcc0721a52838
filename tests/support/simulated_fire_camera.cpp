/*
 * Makes a fake camera answer with three rules on smoking, flame and small fires, kept in a table
 * of their own apart from the general rules. makeFireRules() writes the lists out in full, and
 * simulatedFireRules() builds them once and shares them. playVeltrixFireCamera() loads the table
 * together with the common device information and the list of supported analyses.
 */
#include "simulated_fire_camera.h"

#include <stdexcept>

#include "simulated_camera.h"

namespace test {

namespace {

// Fields are filled by position in the order SimulatedRule declares them. Entry order inside a
// list matters as well: the pointX and pointY between two links belong to one point, and repeated
// names are told apart only by where they stand.
std::vector<SimulatedRule> makeFireRules()
{
    // FireSpot gives its region as boxes rather than points. The first box starts at 96 / 384 = 25
    // % across and 120 / 240 = 50 % down and is 50 % wide and high, so it spans 25 to 75 % across
    // and 50 to 100 % down.
    return {
        // Switched on, one square region; no schedule yet.
        {"Smoker", "advancedIntelligent.smoker", "smokeParamAbility", "smokeParam",
            "tns1:RuleEngine/SmokingDetector/IsSmoking", "State",
            {{"maxRegionNum", "4"}, {"alarmOutCount", "2"}},
            {{"enableFlag", "1"}, {"alarmInterval", "10"}, {"alarmOut", "1"},
                {"alarmOut2", "0"}, {"alarmRecord", "1"}, {"alarmSMTP", "0"},
                {"alarmFTP", "0"}, {"alarmSound", "1"}, {"alarmLED", "0"},
                {"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "4"},
                {"pointBegin", "1"}, {"pointX", "10.000000"}, {"pointY", "10.000000"},
                {"next_pointURL", "2"}, {"pointX", "60.000000"}, {"pointY", "10.000000"},
                {"next_pointURL", "3"}, {"pointX", "60.000000"}, {"pointY", "50.000000"},
                {"next_pointURL", "4"}, {"pointX", "10.000000"}, {"pointY", "50.000000"},
                {"pointEnd", "4"}, {"regionEnd", "1"}, {"weekDayCount", "0"}}},
        // Switched off, one output only, no region, two schedule entries.
        {"SmokeFlame", "advancedIntelligent.flameSmoke", "fireSmokeParamAbility",
            "fireSmokeParam", "tns1:RuleEngine/FireSmokeDetector/IsFireSmoke", "State",
            {{"maxRegionNum", "8"}, {"alarmOutCount", "1"}},
            {{"enableFlag", "0"}, {"alarmInterval", "30"}, {"sensitivity", "3"},
                {"alarmOut", "1"}, {"alarmRecord", "0"}, {"alarmSMTP", "1"},
                {"alarmFTP", "0"}, {"alarmSound", "0"}, {"alarmLED", "1"},
                {"regionCount", "0"}, {"weekDayCount", "2"}, {"weekDayBegin", "1"},
                {"weekDay", "1"}, {"startTime", "0"}, {"endTime", "43200"},
                {"next_weekDayURL", "2"}, {"weekDay", "2"}, {"startTime", "3600"},
                {"endTime", "7200"}, {"weekDayEnd", "2"}}},
        // Switched on, two boxes on the 384 x 240 grid, armed all week.
        {"FireSpot", "advancedIntelligent.fireSpot", "smallFireParamAbility", "smallFireParam",
            "tns1:RuleEngine/SmallFireDetector/IsSmallFire", "State",
            {{"maxRegionNum", "8"}, {"alarmOutCount", "2"}},
            {{"enableFlag", "1"}, {"alarmInterval", "5"}, {"sensitivity", "60"},
                {"alarmOut", "0"}, {"alarmOut2", "1"}, {"alarmRecord", "0"},
                {"alarmSMTP", "0"}, {"alarmFTP", "0"}, {"alarmSound", "0"}, {"alarmLED", "0"},
                {"regionCount", "1"}, {"regionBegin", "1"},
                {"motionDetectionAreaCount", "2"}, {"motionDetectionAction", "cover"},
                {"motionDetectionAreaBegin", "1"}, {"topX", "96"}, {"topY", "120"},
                {"width", "192"}, {"height", "120"}, {"next_motionDetectionAreaURL", "2"},
                {"topX", "10"}, {"topY", "20"}, {"width", "30"}, {"height", "40"},
                {"motionDetectionAreaEnd", "2"}, {"regionEnd", "1"},
                {"weekDayCount", "1"}, {"weekDayBegin", "1"}, {"weekDay", "0"},
                {"startTime", "0"}, {"endTime", "86400"}, {"weekDayEnd", "1"}}},
    };
}

} // namespace

const std::vector<SimulatedRule>& simulatedFireRules()
{
    static const std::vector<SimulatedRule> rules = makeFireRules();
    return rules;
}

// Looks only in the fire table; an unknown key throws std::out_of_range, so a misspelt one shows
// at once.
const SimulatedRule& simulatedFireRule(const std::string& key)
{
    for (const auto& rule: simulatedFireRules())
    {
        if (rule.key == key)
            return rule;
    }
    throw std::out_of_range("no simulated fire rule " + key);
}

// The same name occurs three times with different values, so a reader has to collect the entries;
// a map by name would keep just one.
ParamList simulatedSupportIntelligences()
{
    return {{"intelligenceAnalyse", "1"}, {"intelligenceAnalyse", "28"},
        {"intelligenceAnalyse", "30"}};
}

void playVeltrixFireCamera(FakeCamera& camera)
{
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", simulatedDeviceInfo());
    camera.setParams(FakeCamera::kParamCgi, "getSupportIntelligences",
        simulatedSupportIntelligences());
    // None of these rules has a setType, so only the ability and parameter groups are registered.
    for (const auto& rule: simulatedFireRules())
    {
        camera.setParams(FakeCamera::kParamCgi, rule.abilityType, rule.ability);
        camera.setParams(FakeCamera::kParamCgi, rule.paramType, rule.params);
    }
}

} // namespace test
