// The six polygon behaviour rules without a target-type filter (fall, fight, running, area
// people limit, illegal parking, multi-loitering) as the tests see them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/intelligent_analysis/fall_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/fight_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/multi_loitering_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/noparking_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/quelen_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/running_setting_builder.h>

#include "area_builder_cases.h"

namespace test::area_rules {

// Supplies one table that ties each behaviour rule's builder factory to the request types, error
// labels, topic and setting names the tests expect of it. The table is a function-local static,
// built on the first call and returned by reference, so every caller sees the same vector and may
// keep references or iterators into it. behaviourRule() picks a row by name for tests that list
// single rules, and captionPrefix() derives the event caption from a row's key.
inline const std::vector<RuleCase>& behaviourRules()
{
    namespace ia = nx::vms_server_plugins::analytics::intelligent_analysis;
    // Rows are filled by position, so a new field in RuleCase shifts the values of each row. The
    // strings cannot be derived from one another: the key is "QueLen" while its switch is
    // "event.queLen.enable", and illegal parking has "SetSmartMotionParam:" as its set label.
    // Tests compare them letter by letter.
    static const std::vector<RuleCase> rules{
        {"fall", &make<ia::fallSettingsBuilder>, "Fall", "Fall Detection", "intelligent.fall",
            "event.fall.enable", "fallDetectParamAbility", "fallDetectParam",
            "GetPerimeterAbility:", "GetPerimeterParam:", "SetPerimeterParam:",
            "tns1:RuleEngine/FallingDetector/Falling", "IsFalling", "#e040fb",
            "[fall_setting_builder] ", "fallSettingsBuilder",
            /*sensitivity*/ true, /*snapshot*/ true, /*logsHostValues*/ true},
        {"fight", &make<ia::fightSettingsBuilder>, "Fight", "Fight Detection",
            "intelligent.fight", "event.fight.enable", "fightDetectParamAbility",
            "fightDetectParam", "GetPerimeterAbility:", "GetPerimeterParam:",
            "SetPerimeterParam:", "tns1:RuleEngine/FightingDetector/Fighting", "IsFighting",
            "#e040fb", "[fight_setting_builder] ", "fightSettingsBuilder", true, true, true},
        {"running", &make<ia::runningSettingsBuilder>, "Running", "Running Detection",
            "intelligent.running", "event.running.enable", "runningDetectParamAbility",
            "runningDetectParam", "GetPerimeterAbility:", "GetPerimeterParam:",
            "SetPerimeterParam:", "tns1:RuleEngine/RunningDetector/Running", "IsRunning",
            "#e040fb", "[running_setting_builder] ", "runningSettingsBuilder", true, true, true},
        {"quelen", &make<ia::quelenSettingsBuilder>, "QueLen", "Area People Limit",
            "intelligent.quelen", "event.queLen.enable", "queLenDetectParamAbility",
            "queLenDetectParam", "GetPerimeterAbility:", "GetPerimeterParam:",
            "SetPerimeterParam:", "tns1:RuleEngine/CountOverLimit/OverLimit", "IsOverLimit",
            "#e040fb", "[quelen_setting_builder] ", "quelenSettingsBuilder", true, true, true},
        {"noparking", &make<ia::noparkingSettingsBuilder>, "NoParking", "Illegal Parking",
            "intelligent.noParking", "event.noParking.enable", "noParkingAbility",
            "noParkingParam", "GetNoParkingAbility:", "GetNoParkingParam:",
            "SetSmartMotionParam:", "tns1:RuleEngine/NoParkingDetector/Illegimate", "ObjectId",
            "#536dfe", "[noparking_setting_builder] ", "noparkingSettingsBuilder",
            false, false, false},
        {"multiLoitering", &make<ia::multiLoiteringSettingsBuilder>, "MultiLoitering",
            "Multi-Loitering", "intelligent.multiLoitering", "event.multiLoitering.enable",
            "multiLoiterAbility", "multiLoiterParam", "GetMultiLoiterAbility:",
            "GetPerimeterParam:", "SetPerimeterParam:",
            "tns1:RuleEngine/MultiLoiterDetector/ManyObjectIsLoitering", "ObjectId", "#e040fb",
            "[multi_loitering_setting_builder] ", "multiLoiteringSettingsBuilder",
            false, false, false},
    };
    return rules;
}

// Searches the table from the front and returns a reference into it, which stays valid because the
// table is static.
inline const RuleCase& behaviourRule(const std::string& name)
{
    for (const RuleCase& rule: behaviourRules())
    {
        if (rule.name == name)
            return rule;
    }
    // A misspelt name in a test table ends that test with the name in the message, instead of
    // letting it run on with some other rule.
    throw std::logic_error("no rule " + name);
}

/** The caption of the rule's events before ":STARTED" or ":FINISHED". */
inline std::string captionPrefix(const RuleCase& rule)
{
    // One rule's caption is neither its key nor its display name: "Area People Detect:STARTED"
    // belongs to the key "QueLen" and the display name "Area People Limit". The others use the
    // key, as in "Fall:STARTED".
    return rule.key == "QueLen" ? "Area People Detect" : rule.key;
}

} // namespace test::area_rules
