/*
 * Finds out why a section is no longer offered by asking the camera again and turning its answer
 * into a sentence for the user. A section id is first mapped to the parameter group, and where it
 * matters the ability group, whose request targets are then built for the camera's channel. The
 * reading is sent first, and the ability query follows only if the reading gave no cause. Each
 * answer goes through the same classifier, where an empty text means "nothing found, go on". The
 * lookup tables are constant, so calls share no changing state.
 */
#include "unoffered_sections.h"

#include <map>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "refusal_cause.h"

namespace plugin_host {

namespace {

namespace analytics = nx::vms_server_plugins::analytics;

// Serves both to detect a refusal and to find where the quoted line starts, so the two uses must
// keep the same text.
const std::string kCameraRefusal = "Error,return=";

/** A section's parameter group and ability group, as its builder names them. */
struct Groups
{
    // Points at a string literal from the table, so nothing has to free it.
    const char* param;
    /** Null: the ability answer does not decide whether the section is offered. */
    const char* ability = nullptr;
    /** The query names the camera channel ("&cameraID=N"). */
    bool namesChannel = true;
};

const std::map<std::string, Groups>& sectionGroups()
{
    // Built on the first call and matched by exact id. Entries that leave out trailing values get
    // the defaults: no ability and a named channel. An entry that changes only the last value must
    // therefore still spell out the null ability. Several thermal sections share one group and so
    // send the same query.
    static const std::map<std::string, Groups> groups{
        // Of the rules, only illegal parking is dropped for a refused ability answer.
        {"intelligent.Intrusion", {"perimeterParam"}},
        {"intelligent.LineCrossing", {"tripWireParam"}},
        {"intelligent.DoubleLineCrossing", {"multiTripWireParam"}},
        {"intelligent.MultiLoitering", {"multiLoiterParam"}},
        {"intelligent.Retrograde", {"converseParam"}},
        {"intelligent.PeopleCount", {"getStatisticsCfg"}},
        {"intelligent.EnterArea", {"enterAreaParam"}},
        {"intelligent.LeaveArea", {"leaveAreaParam"}},
        {"intelligent.SmartMotion", {"smartMotionParam"}},
        {"intelligent.NoParking", {"noParkingParam", "noParkingAbility"}},
        {"intelligent.Fall", {"fallDetectParam"}},
        {"intelligent.Fight", {"fightDetectParam"}},
        {"intelligent.Running", {"runningDetectParam"}},
        {"intelligent.QueLen", {"queLenDetectParam"}},
        {"intelligent.Perimeter", {"periIntrusDetectParam"}},
        {"advancedIntelligent.Smoker", {"smokeParam"}},
        {"advancedIntelligent.SmokeFlame", {"fireSmokeParam"}},
        {"advancedIntelligent.FireSpot", {"smallFireParam"}},
        {"thermal.TemperatureParameter", {"thermalImagerConfigureParam"}},
        {"thermal.AmbientTemperature", {"environmentTemperature"}},
        {"thermal.PrivacyZoneMasking", {"shieldArea"}},
        // The version is the device's, not a channel's.
        {"thermal.VersionInformation", {"AIThermalVersionInfo", nullptr, false}},
        {"thermal.ThresholdAlarm", {"alarmDeploymentParam"}},
        {"thermal.ThresholdWarning", {"alarmDeploymentParam"}},
        {"thermal.TemperatureDifferenceAlarm", {"alarmDeploymentParam"}},
        {"thermal.TemperatureDifferenceWarning", {"alarmDeploymentParam"}},
        {"thermal.TemperatureSectionAlarm", {"alarmDeploymentParam"}},
        {"thermal.TemperatureRiseAlarm", {"alarmDeploymentParam"}},
        {"thermal.TemperatureRiseWarning", {"alarmDeploymentParam"}},
        {"thermal.LedControl", {"ledControlParam"}},
    };
    return groups;
}

/** The temperature alarm areas: "thermal.AlarmConfiguration" and the area's id, 0 to 19. */
const std::string kAlarmAreaSection = "thermal.AlarmConfiguration";
constexpr int kAlarmAreaCount = 20;

// For group "perimeterParam" on channel 2 this gives
// "/cgi-bin/param.cgi?action=get&type=perimeterParam&cameraID=2"; without the channel it ends
// after the group.
std::string getTarget(const std::string& group, bool namesChannel, int channel)
{
    return "/cgi-bin/param.cgi?action=get&type=" + group
        + (namesChannel ? "&cameraID=" + std::to_string(channel) : std::string());
}

/** The alarm area named by the section, or -1. */
int alarmArea(const std::string& sectionId)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (sectionId.rfind(kAlarmAreaSection, 0) != 0)
        return -1;
    const std::string number = sectionId.substr(kAlarmAreaSection.size());
    for (int area = 0; area < kAlarmAreaCount; ++area)
    {
        // Comparing with the printed number accepts only the plain form: "7" gives 7, while "07",
        // "20", an empty rest or trailing text give -1, with no parsing that could throw.
        if (number == std::to_string(area))
            return area;
    }
    return -1;
}

/** The line of the camera's refusal, printable, in quotes. */
std::string quotedRefusal(const std::string& body)
{
    // The body must contain the refusal text: if it did not, `start` would be npos and `substr`
    // would throw. The caller checks this first.
    constexpr size_t kLimit = 60;
    const size_t start = body.find(kCameraRefusal);
    // The line runs from the refusal text to the next line break. In "x\r\nError,return=5\r\n" it
    // starts at 3 and ends at 17, giving 14 characters. With no line break the length is huge and
    // `substr` cuts it at the end of the body.
    const std::string line = body.substr(start, body.find_first_of("\r\n", start) - start);
    std::string shown;
    // Bytes outside ASCII become '?' whether `char` is signed or not: as negative values they fail
    // the lower bound, as large ones the upper. The dots depend on the uncut line, so 60
    // characters show whole and 61 show 60 plus dots.
    for (const char c: line.substr(0, kLimit))
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    return "\"" + shown + (line.size() > kLimit ? "..." : "") + "\"";
}

/** What the answer to one query says of the section; empty when it gives the plugin no cause. */
UnofferedCause causeOf(const GroupReading& reading, const std::string& what,
    const std::string& name)
{
    // Tested before the general status check, which would otherwise report a passing trouble as a
    // refusal. An unanswered query matches none of the three tests and yields an empty cause.
    if (reading.answered && analytics::isTransientStatus(reading.status))
    {
        return {"the camera answered its " + what + " (" + name + ") with HTTP status "
            + std::to_string(reading.status) + ", which the plugin takes for a camera that "
            "could not serve it then, not for a refusal; the plugin stopped offering it for an "
            "earlier answer, and offers it again only when the device agent is created anew.",
            false};
    }
    if (reading.answered && reading.status != 200)
    {
        return {"the camera answered its " + what + " (" + name + ") with HTTP status "
            + std::to_string(reading.status) + ", which over HTTP the plugin takes for the "
            "camera's refusal; the plugin offers it again only when the device agent is "
            "created anew.", false};
    }
    // Only status 200 gets this far, so the refusal is in the body itself. This is the one case
    // that sets `cameraLacksIt`.
    if (reading.answered && reading.body.find(kCameraRefusal) != std::string::npos)
    {
        return {"the camera refused its " + what + ": " + name + " answered "
            + quotedRefusal(reading.body) + ", so the plugin takes it that the camera does not "
            "have it.", true};
    }
    return {};
}

} // namespace

SectionQueries sectionQueries(const std::string& sectionId, int channel)
{
    SectionQueries queries;
    // Alarm areas come first because their numbered ids are not in the table. Area 7 on channel 2
    // ends in "&cameraID=2&measureID=0&areaID=7", and no ability query is set.
    if (const int area = alarmArea(sectionId); area >= 0)
    {
        queries.paramName = "temperAlarmParam";
        queries.paramTarget = getTarget(queries.paramName, true, channel)
            + "&measureID=0&areaID=" + std::to_string(area);
        return queries;
    }
    const auto& groups = sectionGroups();
    const auto found = groups.find(sectionId);
    // The targets stay empty, which is how the caller recognises an unknown section.
    if (found == groups.end())
        return queries;
    const Groups& section = found->second;
    queries.paramName = section.param;
    queries.paramTarget = getTarget(section.param, section.namesChannel, channel);
    if (section.ability)
    {
        queries.abilityName = section.ability;
        queries.abilityTarget = getTarget(section.ability, section.namesChannel, channel);
    }
    return queries;
}

UnofferedCause explainUnoffered(const std::string& plugin, const std::string& sectionId,
    const std::string& url, const std::string& login, const std::string& password)
{
    std::string host;
    int port = 0;
    bool https = false;
    int channel = 1;
    // Only the channel is used from here on; the queries below get the whole URL.
    analytics::parseDeviceUrl(url.c_str(), host, port, https, channel);
    const SectionQueries queries = sectionQueries(sectionId, channel);
    if (queries.paramTarget.empty())
        return {"plugin-host does not know what the plugin reads for it.", false};

    const GroupReading reading =
        readGroup(plugin, url, login, password, queries.paramName, queries.paramTarget);
    // Must be handled before the classifier, which returns an empty cause for silence; the code
    // would then go on to claim that the camera answers.
    if (!reading.answered)
    {
        return {"the camera refused its reading when the device agent was created; asked "
            "again, it did not answer: " + reading.problem, false};
    }
    // The text, not the flag, tells whether a cause was found, since `cameraLacksIt` is false for
    // several real causes too.
    if (UnofferedCause cause = causeOf(reading, "reading", queries.paramName);
        !cause.text.empty())
    {
        return cause;
    }
    // In the table only "intelligent.NoParking" has an ability, so other sections cost one query.
    if (!queries.abilityTarget.empty())
    {
        const GroupReading ability = readGroup(
            plugin, url, login, password, queries.abilityName, queries.abilityTarget);
        // An unanswered ability query gives no cause here and falls through to the last message,
        // which speaks only of the reading.
        if (UnofferedCause cause = causeOf(ability, "ability query", queries.abilityName);
            !cause.text.empty())
        {
            return cause;
        }
    }
    // Reached when the reading now succeeds and the ability answer, if asked for, showed no
    // refusal.
    return {"the camera refused its reading when the device agent was created; asked again, "
        "it answers " + queries.paramName + "; the plugin offers it again only when the device "
        "agent is created anew.", false};
}

} // namespace plugin_host
