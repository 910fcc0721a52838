// plugin-host check on a camera that answers one rule's or page's reading with something other
// than its values: a refusal, an HTTP status other than 200 (one that says the camera could
// not serve it then leaves the rule unread), an answer over the 1 MiB the plugins read,
// another temperature alarm area's record. Every such rule is named with what
// the camera did, its values are marked "(default)", the counts add up, and the exit status
// tells whether the camera merely lacks the rule.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/simulated_thermal_pages.h>

namespace {

using test::FakeCamera;

// One setting line of 13 bytes, 1048576 filler bytes and a line break: 1048590 bytes, 14 over 1
// MiB. It begins with a well-formed setting, so a reading cut off at the limit would still have a
// value to show.
const std::string kTooLargeAnswer = "enableFlag=1\n" + std::string(1024 * 1024, 'x') + "\n";

// One camera fault and what the tool has to print about it. The tables fill it by position, so a
// member added or moved here changes the meaning of every initializer.
struct Case
{
    std::string name;
    std::string plugin;
    void (*playCamera)(FakeCamera&);
    /** How the camera answers the one group. */
    std::string type;
    std::string body;
    int status;
    // Picks the scheme of the camera's URL. It matters to the outcome: the 404 case expects the
    // wording for HTTP, where the plugin takes that status for a refusal.
    bool https;
    // In the table 0 goes with a refusal in the camera's own words, and 1 with a rule left unread
    // or a 404, which does not prove that the camera lacks the rule.
    int exitStatus;
    std::vector<std::string> expected;
    // Texts that would contradict the expected ones, such as "did not answer" for a camera whose
    // answer was too large.
    std::vector<std::string> absent;
};

// Builds a shell command, hence the quotes around the URL. `sets` is appended as it is and has to
// begin with a space, as in " --set FireSpot.alarmInterval=21"; left empty, the command asks for
// no change. Standard error is discarded, so the expected texts have to come on standard output.
std::string checkCommand(const Case& c, const FakeCamera& camera, const std::string& sets = {})
{
    return std::string(PLUGIN_HOST_PATH) + " check --plugin " + c.plugin + " --url '"
        + test::simulatedDevice(camera, c.https).url + "' --login " + camera.login()
        + " --password " + camera.password() + sets + " 2>/dev/null";
}

const std::string kSmokerUnoffered =
    "  advancedIntelligent.Smoker (Smoker Detection): not offered by the plugin; the plugin's "
    "defaults:\n";

// The cases come from three sources joined into one table: the literal ones, one per status the
// camera could not serve, and the larger mix after them. Together they are 2 + 5 + 4 = 11 cases,
// all run by the one loop at the end.
TEST(PluginHostCheckDroppedRules, EachRuleNotReadOrNotOfferedIsNamedWithWhatTheCameraDid)
{
    std::vector<Case> cases{
        {"refused reading", "advanced_intelligent", test::playVeltrixFireCamera, "smokeParam",
            "Error,return=-2\r\n", 200, false, 0,
            {kSmokerUnoffered, "    Smoker.enable = false (default)\n",
                "    Smoker.alarmInterval = 1 (default)\n",
                "  The plugin's own switches, of what it no longer offers:\n"
                "    event.smoker.enable = false (default)\n",
                "Read from the camera: 2 of 3 rules.\n",
                "Not offered by the plugin: advancedIntelligent.Smoker (Smoker Detection): the "
                "camera refused its reading: smokeParam answered \"Error,return=-2\", so the "
                "plugin takes it that the camera does not have it.\n"},
            {"Held by the agent beyond the settings model"}},
        {"HTTP 404 over HTTP", "advanced_intelligent", test::playVeltrixFireCamera,
            "smokeParam", "oops", 404, false, 1,
            {kSmokerUnoffered, "    Smoker.enable = false (default)\n",
                "Read from the camera: 2 of 3 rules.\n",
                "Not offered by the plugin: advancedIntelligent.Smoker (Smoker Detection): the "
                "camera answered its reading (smokeParam) with HTTP status 404, which over HTTP "
                "the plugin takes for the camera's refusal;"},
            {"Held by the agent beyond the settings model"}},
    };
    // A status that says the camera could not serve the reading then leaves the rule unread,
    // over HTTP as over HTTPS.
    const std::pair<int, bool> unservedStatuses[] = {
        {500, false}, {500, true}, {503, false}, {408, false}, {429, false}};
    for (const auto& [status, https]: unservedStatuses)
    {
        const std::string number = std::to_string(status);
        // The rule counts as unread rather than missing, so "not offered" must not appear. For 503
        // the summary reads "1 of 3 rules could not be read, as the camera answered with HTTP
        // status 503", and the exit status is 1.
        cases.push_back({"HTTP " + number + (https ? " over HTTPS" : " over HTTP"),
            "advanced_intelligent", test::playVeltrixFireCamera, "smokeParam", "oops", status,
            https, 1,
            {"  advancedIntelligent.Smoker (Smoker Detection): not read from the camera; "
                "the plugin's defaults:\n",
                "    Smoker.enable = false (default)\n",
                "  advancedIntelligent.FireSpot (Fire Spot Detection):\n",
                "1 of 3 rules could not be read, as the camera answered with HTTP status "
                + number + ": advancedIntelligent.Smoker (Smoker Detection).\n"},
            {"not offered", "Read from the camera"}});
    }
    // These cases vary the plugin and the kind of query: a refused ability query drops a rule just
    // as a refused reading does, and the thermal plugin counts pages instead of rules.
    const std::vector<Case> moreCases{
        {"answer too large over HTTP", "advanced_intelligent", test::playVeltrixFireCamera,
            "smokeParam", kTooLargeAnswer, 200, false, 1,
            {"  advancedIntelligent.FireSpot (Fire Spot Detection):\n",
                "1 of 3 rules could not be read, as the camera's answer is larger than 1 MiB: "
                "advancedIntelligent.Smoker (Smoker Detection).\n",
                "the plugin reads them again before it writes, but for an answer larger than "
                "1 MiB, which it takes as final."},
            {"2 of 3 rules", "3 of 3 rules", "did not answer"}},
        {"answer too large over HTTPS, intelligent", "intelligent", test::playVeltrixCamera,
            "perimeterParam", kTooLargeAnswer, 200, true, 1,
            {"  intelligent.Perimeter (Perimeter Detect):\n",
                "1 of 15 rules could not be read, as the camera's answer is larger than 1 MiB: "
                "intelligent.Intrusion (Instrusion).\n"},
            {"did not answer"}},
        {"ability refused: illegal parking", "intelligent", test::playVeltrixCamera,
            "noParkingAbility", "Error,return=-2", 200, false, 0,
            {"  intelligent.NoParking (Illegal Parking): not offered by the plugin; the "
                "plugin's defaults:\n",
                "Read from the camera: 14 of 15 rules.\n",
                "Not offered by the plugin: intelligent.NoParking (Illegal Parking): the camera "
                "refused its ability query: noParkingAbility answered \"Error,return=-2\","},
            {}},
        {"thermal page refused", "thermal", test::playThermalCamera, "ledControlParam",
            "Error,return=-1", 200, false, 0,
            {"  thermal.LedControl (Settings): not offered by the plugin; the plugin's "
                "defaults:\n",
                "    LedControl.Brightness = 0 (default)\n",
                "Read from the camera: 31 of 32 pages.\n",
                "Not offered by the plugin: thermal.LedControl (Settings): the camera refused its "
                "reading: ledControlParam answered \"Error,return=-1\""},
            {}},
    };
    cases.insert(cases.end(), moreCases.begin(), moreCases.end());
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        c.playCamera(camera);
        // Only this one group is answered differently, so the totals in the expected texts are
        // short by exactly one: 2 of 3 rules, 14 of 15 rules, 31 of 32 pages.
        camera.setAnswer(FakeCamera::kParamCgi, c.type, c.body, c.status);
        const auto result = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(result.status, c.exitStatus) << result.output;
        for (const auto& text: c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << result.output;
        // A case with nothing to exclude leaves the list empty, and the loop does nothing.
        for (const auto& text: c.absent)
            EXPECT_EQ(result.output.find(text), std::string::npos) << text << result.output;
    }
}

// Matches `part` anywhere in a target. Callers end it with "&" so that a longer type name with the
// same beginning is not counted, and include the action to tell readings from writes.
size_t countOf(const std::vector<std::string>& targets, const std::string& part)
{
    return std::count_if(targets.begin(), targets.end(),
        [&part](const std::string& target) { return target.find(part) != std::string::npos; });
}

// Here a change is requested as well, to a rule or page other than the one whose reading fails.
// The failed one has to be reported as not written, and the exit status has to be 1 in both
// blocks.
TEST(PluginHostCheckDroppedRules, AWriteTellsAnAnswerTooLargeAndAnotherAreasRecordAsNotRead)
{
    {
        SCOPED_TRACE("answer too large");
        // The name and the last three members are fillers: this block states its own expectations,
        // and the case only serves to play the camera and build the command.
        const Case c{"", "advanced_intelligent", test::playVeltrixFireCamera, "smokeParam",
            kTooLargeAnswer, 200, false, 1, {}, {}};
        FakeCamera camera;
        c.playCamera(camera);
        camera.setAnswer(FakeCamera::kParamCgi, c.type, c.body);
        const auto result =
            test::runCommand(checkCommand(c, camera, " --set FireSpot.alarmInterval=21"));
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find("\nNot written, as their reading failed (the camera's "
            "answer is larger than 1 MiB): 1 of 3 rules: advancedIntelligent.Smoker (Smoker "
            "Detection).\n"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("did not answer"), std::string::npos) << result.output;
        // Asked once, when the agent was created; the other rules are written.
        const auto targets = camera.requestTargets();
        // One reading in total shows that the oversized answer was taken as final; a second one
        // would mean the plugin had tried again before writing.
        EXPECT_EQ(countOf(targets, "action=get&type=smokeParam&"), 1u);
        EXPECT_EQ(countOf(targets, "action=set&type=smallFireParam&"), 1u);
        // No write may go out for the unread rule, since the plugin holds only its defaults and
        // would put them over the camera's own settings.
        EXPECT_EQ(countOf(targets, "action=set&type=smokeParam&"), 0u);
    }
    {
        SCOPED_TRACE("another area's record");
        // The group and body stay empty because the fault is planted through a record below, not
        // through a replaced answer.
        const Case c{"", "thermal", test::playThermalCamera, "", "", 200, false, 1, {}, {}};
        FakeCamera camera;
        c.playCamera(camera);
        // The query for record 3 gets the values made for area 2. The camera does answer, yet the
        // page for area 3 has to count as unread, and the output reports it in the words used for
        // a missing answer.
        camera.setRecordParams(
            FakeCamera::kParamCgi, "temperAlarmParam", "3", test::simulatedAlarmArea(2));
        const auto result =
            test::runCommand(checkCommand(c, camera, " --set LedControl.Brightness=60"));
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find("\nNot written, as the camera did not answer their "
            "reading: 1 of 32 pages: thermal.AlarmConfiguration3 (Alarm Configuration 3).\n"),
            std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("for the plugin's reason"), std::string::npos)
            << result.output;
    }
}

} // namespace
