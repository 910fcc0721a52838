// plugin-host check with --set: each change is checked against the settings the agent holds
// and refused, with nothing written, when it does not fit; otherwise, after the camera's values,
// a second delivery with the given changes; the requests the camera received and the errors are
// printed, and the exit status tells whether the camera took them.

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>

namespace {

using test::FakeCamera;

// One row for the table-driven tests. Tests that need other changes copy a row and replace `sets`,
// so plugin, camera and group stay matched; the shared rows themselves are const.
struct Case
{
    std::string name;
    std::string plugin;
    // Fills a fresh FakeCamera with the settings the plugin will read. Tests call it before they
    // add refusals, dropped answers or other overrides, and before the command runs.
    void (*playCamera)(FakeCamera&);
    // Pasted unquoted into a shell command by checkCommand(), so values with spaces, quotes, `&`
    // or `#` must arrive here already quoted.
    std::string sets; //< The --set arguments.
    std::string setType; //< The parameter group the change goes to.
    // Matched as a piece of the request target, so it follows the order of the request's keys, not
    // that of the arguments: sensitivity is given first in the first case, but alarmInterval comes
    // first here. The closing `&`, where present, keeps `sensitivity=4` from matching
    // `sensitivity=40`.
    std::string changedPart; //< What its set command carries.
    // The section as the host names it in errors and summaries. It has a prefix that the --set ids
    // lack: `intelligent.Intrusion` here, `Intrusion.sensitivity` there.
    std::string sectionId;
};

// Tests pick rows by position: [0] or front() for intelligent, [1] for fire and smoke, [2] for
// thermal. Add new rows at the end, or those tests will run against the wrong camera.
const std::vector<Case>& cases()
{
    // Static, so references and pointers to the rows, such as those in the refusal and odd-value
    // tables, stay valid for the whole run. Note that `perimeterParam` is the group of the
    // Intrusion section, not of the section called Perimeter.
    static const std::vector<Case> cases{
        {"intelligent", "intelligent", test::playVeltrixCamera,
            "--set Intrusion.sensitivity=4 --set Intrusion.alarmInterval=15", "perimeterParam",
            "&alarmInterval=15&sensitivity=4&", "intelligent.Intrusion"},
        {"fire and smoke", "advanced_intelligent", test::playVeltrixFireCamera,
            "--set Smoker.alarmInterval=20", "smokeParam", "&alarmInterval=20&",
            "advancedIntelligent.Smoker"},
        {"thermal", "thermal", test::playThermalCamera,
            "--set PrivacyZoneMasking.showShieldEnable=true", "shieldArea",
            "&showShieldEnable=1", "thermal.PrivacyZoneMasking"},
    };
    return cases;
}

// Drops stderr, so by default the tests see stdout alone. A caller that appends ` 2>&1` gets
// stderr back: the shell applies redirections from left to right, and the last one sends stderr to
// the captured stdout again.
std::string checkCommand(const Case& c, const FakeCamera& camera)
{
    return std::string(PLUGIN_HOST_PATH) + " check --plugin " + c.plugin + " --url '"
        + test::simulatedDevice(camera).url + "' --login " + camera.login() + " --password "
        + camera.password() + " " + c.sets + " 2>/dev/null";
}

// Runs the same command twice against one camera: first with the write taken, then with the write
// of the same group refused. What differs between the two outputs thus comes from the camera's
// answer to the write.
TEST(PluginHostCheckSet, SecondDeliveryWithTheChangesAndItsRequests)
{
    for (const auto& c: cases())
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        c.playCamera(camera);

        const auto taken = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(taken.status, 0) << taken.output;
        EXPECT_NE(taken.output.find("Requests the camera received:"), std::string::npos);
        // The two leading spaces are the indent of the printed request list, and the closing `&`
        // keeps a longer group name with the same beginning from matching.
        const std::string setHead = "  /cgi-bin/param.cgi?action=set&type=" + c.setType + "&";
        const size_t set = taken.output.find(setHead);
        // An assertion, not an expectation: the substr() below would throw if `set` were npos.
        ASSERT_NE(set, std::string::npos) << taken.output;
        // Cuts out the one request line, so that the changed values and the ` -> 200` are proved
        // to belong to the same request and not to two different ones.
        const std::string setLine = taken.output.substr(set, taken.output.find('\n', set) - set);
        EXPECT_NE(setLine.find(c.changedPart), std::string::npos) << setLine;
        EXPECT_NE(setLine.find(" -> 200"), std::string::npos) << setLine;
        EXPECT_NE(taken.output.find("The camera took the settings."), std::string::npos);

        // Only the write is refused; the reading still works. The second run therefore gets as far
        // as sending the change, and its exit status of 1 stems from the refusal.
        camera.refuseSet(FakeCamera::kParamCgi, c.setType);
        const auto refused = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("Error for " + c.sectionId + ": "), std::string::npos)
            << refused.output;
        EXPECT_NE(refused.output.find("Refused by the camera: 1 of "), std::string::npos);
        EXPECT_NE(refused.output.find(c.sectionId + " (" ), std::string::npos);
        EXPECT_NE(refused.output.find(" answered \"Error,return=-1\".\n"), std::string::npos);
    }
}

/** The requests of the camera that wrote something. */
std::vector<std::string> writes(const FakeCamera& camera)
{
    // Kept in the order requestTargets() gives them. Callers compare this with an empty list to
    // prove that nothing was written, or search it for one group's write.
    std::vector<std::string> found;
    for (const auto& target: camera.requestTargets())
    {
        if (target.find("action=set") != std::string::npos)
            found.push_back(target);
    }
    return found;
}

/** The text as one shell word. */
std::string shellWord(const std::string& text)
{
    // Inside single quotes the shell leaves all characters alone, but a single quote ends the
    // word. Each one is therefore written as close, escaped quote, reopen: `a'b` becomes
    // `'a'\''b'`.
    std::string word = "'";
    for (const char c: text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

/** "ID = VALUE" lines of the page `title` in check's output: (ID, VALUE as shown). */
std::vector<std::pair<std::string, std::string>> pageValues(
    const std::string& output, const std::string& title)
{
    // Stays empty when the page is not found, so a caller that loops over the result must check
    // its size, or a changed title would make the loop pass without testing anything.
    std::vector<std::pair<std::string, std::string>> values;
    // The match begins at the line break before the title, which ties the title to its own line
    // with a two-space indent.
    const size_t start = output.find("\n  " + title + ":\n");
    if (start == std::string::npos)
        return values;
    // `start` points at the line break before the title, so the search begins one further on and
    // finds the end of the title line; reading starts with the line after it.
    std::istringstream lines(output.substr(output.find('\n', start + 1) + 1));
    // Values are indented by four spaces, so the first line with less indent, such as the next
    // page's title or an empty line, ends the page.
    for (std::string line; std::getline(lines, line) && line.rfind("    ", 0) == 0;)
    {
        // The first ` = ` separates the two, so a value that holds ` = ` itself stays whole. In `
        // A.b = 5` it is found at 7: the id is the 3 characters from 4 on, and the value starts at
        // 10.
        const size_t equals = line.find(" = ");
        values.emplace_back(line.substr(4, equals - 4), line.substr(equals + 3));
    }
    return values;
}

// A round trip: the first run prints a page without any change given, and the second feeds each
// printed value back through --set. It fails if the display and the parser disagree on the form of
// a value.
TEST(PluginHostCheckSet, EveryValueShownIsInTheFormSetTakes)
{
    FakeCamera camera;
    test::playThermalCamera(camera);
    // A copy, because `sets` is first emptied and then built up below.
    Case c = cases()[2];
    c.sets = "";
    const auto shown = test::runCommand(checkCommand(c, camera));
    ASSERT_EQ(shown.status, 0) << shown.output;
    // The camera keeps its switches as "1" and "0": shown as --set takes them.
    EXPECT_NE(shown.output.find("    AlarmConfiguration1.AlarmEnable = true (the agent gave "
        "\"1\")\n"), std::string::npos) << shown.output;

    // Every value of the page, as shown, given back to --set: each one is taken.
    const auto values =
        pageValues(shown.output, "thermal.AlarmConfiguration1 (Alarm Configuration 1)");
    // Guards the loop below: with an empty page no --set would be added, and the second run would
    // succeed without having tested a value.
    ASSERT_GT(values.size(), 10u) << shown.output;
    for (const auto& [id, text]: values)
    {
        // Cuts off a remark such as ` (the agent gave "1")`, which belongs to the display and not
        // to the value. Without a remark find() gives npos and the whole text is kept.
        const std::string value = text.substr(0, text.find(" ("));
        c.sets += " --set " + shellWord(id + "=" + value);
    }
    // Brings stderr into the output, so that a refused value is named in the failure message.
    const auto taken = test::runCommand(checkCommand(c, camera) + " 2>&1");
    EXPECT_EQ(taken.status, 0) << taken.output;
    EXPECT_NE(taken.output.find("The camera took the settings."), std::string::npos);
}

// Compares three things for each limit: the value the camera holds, the value printed and the
// value in the write. The change given is to the Intrusion rule, so the loitering rule's write
// carries values nobody changed.
TEST(PluginHostCheckSet, EachDeliveryCarriesEveryValueOfTheSettingsModelAsShown)
{
    // The multi-loitering rule shows its limit numbers only once the camera has been read: the
    // second delivery carries them as the host holds them, the value shown.
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    Case c = cases()[0];
    const auto result = test::runCommand(checkCommand(c, camera));
    EXPECT_EQ(result.status, 0) << result.output;
    // The camera holds minNum=3, maxNum=10 and minLoiterTime=15: shown as read, not as the
    // model's defaults.
    const std::tuple<const char*, const char*, const char*> limits[] = {
        {"MultiLoitering.minlimitNumber", "&minNum=", "3"},
        {"MultiLoitering.maxlimitNumber", "&maxNum=", "10"},
        {"MultiLoitering.shortestTime", "&minLoiterTime=", "15"},
    };
    // The last matching write wins if there are several; an empty string means that the rule was
    // not written at all.
    std::string set;
    for (const auto& target: writes(camera))
    {
        if (target.find("type=multiLoiterParam&") != std::string::npos)
            set = target;
    }
    ASSERT_FALSE(set.empty());
    for (const auto& [id, key, held]: limits)
    {
        SCOPED_TRACE(id);
        // The indent in front and the ` = ` behind make this match the whole id on a value line,
        // not a part of a longer id.
        const size_t line = result.output.find("    " + std::string(id) + " = ");
        ASSERT_NE(line, std::string::npos) << result.output;
        const size_t start = result.output.find(" = ", line) + 3;
        // Ends the value at the first space or line break, so a remark after it is left out here
        // and caught by the comparison below.
        const std::string value =
            result.output.substr(start, result.output.find_first_of(" \n", start) - start);
        EXPECT_EQ(value, held);
        // The character right after the value must be the line break. A remark there would mean
        // that the host shows something other than what the agent gave.
        EXPECT_EQ(result.output.compare(start + value.size(), 1, "\n"), 0)
            << "marked: " << result.output.substr(start, result.output.find('\n', start) - start);
        // With `&` on both sides the number is matched whole: `&minNum=3&` does not match
        // `&minNum=30&`.
        EXPECT_NE(set.find(key + value + "&"), std::string::npos) << set;
    }
}

// Gives one camera several kinds of trouble in a single run and checks that each rule lands in the
// right summary line. The changed rule, Intrusion, has none of them, yet the exit status is 1, as
// the troubles of the other rules count too.
TEST(PluginHostCheckSet, RulesNotReadRefusedAndUnansweredAreToldApart)
{
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    // The fall rule's reading is answered about something else, now and at the write; the
    // running rule's write is refused; the area people limit rule's write gets no answer, so
    // that the perimeter rule's, the last, is not sent.
    camera.setAnswer(FakeCamera::kParamCgi, "fallDetectParam", "foo=1\n");
    camera.refuseSet(FakeCamera::kParamCgi, "runningDetectParam", "Error,return=-1\r\n");
    // Drops the answers to this group's writes and leaves its reading alone. The rule must first
    // be read, or it would be listed among those not written.
    camera.setDropSets(FakeCamera::kParamCgi, "queLenDetectParam", true);
    // An answer cut mid-line is no reading either; a set answer that says "error" is a
    // refusal even when it also says "OK".
    camera.setAnswer(
        FakeCamera::kParamCgi, "converseParam", "enableFlag=1\nalarmInterval=10\nsensi");
    camera.refuseSet(FakeCamera::kParamCgi, "smartMotionParam", "Error: NOT OK");
    Case c = cases()[0];
    const auto result = test::runCommand(checkCommand(c, camera));
    EXPECT_EQ(result.status, 1) << result.output;
    // Of the 15 rules, 2 are not written, 2 refused, 1 unanswered and 1 not sent; the other 9
    // appear in none of these lines. The control characters of an answer are printed as escapes,
    // so the expected text holds a literal backslash followed by r and n.
    const std::string lines[] = {
        "\nNot written, as the camera did not answer their reading: 2 of 15 rules: "
            "intelligent.Retrograde (Retrograde), intelligent.Fall (Fall Detection).\n",
        "\nRefused by the camera: 2 of 15 rules: intelligent.SmartMotion (Smart Motion) "
            "answered \"Error: NOT OK\"; intelligent.Running (Running Detection) "
            "answered \"Error,return=-1\\r\\n\".\n",
        "\nNo answer from the camera to the write of 1 of 15 rules: intelligent.QueLen (Area "
            "People Limit).\n",
        "\nNot sent, as the camera had stopped answering: 1 of 15 rules: intelligent.Perimeter "
            "(Perimeter Detect).\n",
    };
    for (const auto& line: lines)
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;

    // A camera none of whose rules could be read gets no write at all, and is told so alone.
    FakeCamera unread;
    test::playVeltrixFireCamera(unread);
    // These are the groups of all three rules of the fire plugin, which is what leads to the `3 of
    // 3 rules` below. If one were left readable, its rule would be written.
    for (const char* type: {"smokeParam", "fireSmokeParam", "smallFireParam"})
        unread.setAnswer(FakeCamera::kParamCgi, type, "foo=1\n");
    const auto none = test::runCommand(checkCommand(cases()[1], unread));
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("\nNot written, as the camera did not answer their reading: 3 of "
        "3 rules: advancedIntelligent.Smoker (Smoker Detection), advancedIntelligent.SmokeFlame "
        "(Smoke And Flame Detection), advancedIntelligent.FireSpot (Fire Spot Detection).\n"),
        std::string::npos) << none.output;
    // No write was sent, so neither a refusal nor a missing answer may be reported along with the
    // unread rules.
    EXPECT_EQ(none.output.find("Refused by the camera"), std::string::npos);
    EXPECT_EQ(none.output.find("No answer from the camera"), std::string::npos);
    EXPECT_EQ(writes(unread), std::vector<std::string>{});
}

// Covers writes that fail without the camera refusing the values: busy, login refused, answer too
// large, no answer. Each needs its own error and its own summary line, and none may be reported as
// a refusal or as a success.
TEST(PluginHostCheckSet, AWriteThatFailsIsToldByWhatTheCameraDid)
{
    // The intrusion rule's write meets the answer; every other rule's is taken.
    const std::string busy = "the camera answered with HTTP status 503";
    const std::string login = "the camera refused the login";
    const std::string tooLarge = "the camera's answer is larger than 1 MiB";
    // The end shared by the first three kinds of summary line. The caption is compared letter for
    // letter with what the host prints, so the two have to change together.
    const std::string rule = ": 1 of 15 rules: intelligent.Intrusion (Instrusion).\n";
    // Builds the step that sets up the camera for one row. The inner lambda captures status and
    // body by value, because it runs later, from the table, when the arguments of this call are
    // gone.
    const auto answerWith =
        [](int status, std::string body = {})
        {
            return [status, body](FakeCamera& c)
            {
                c.refuseSet(FakeCamera::kParamCgi, "perimeterParam", body, status);
            };
        };
    struct Answer
    {
        const char* name;
        // The transports to run the row over, one run for each entry: false for HTTP, true for
        // HTTPS.
        std::vector<bool> https;
        std::function<void(FakeCamera&)> play;
        // The text that follows `Post Set Request Fail: ` in the section's error; `line` is the
        // summary that the host prints for the same failure.
        std::string error;
        std::string line;
    };
    // The oversized answer has status 200, so its size alone makes the write fail: 2 * 1024 * 1024
    // is 2097152 bytes, twice the limit of 1 MiB. With no answer at all the host cannot know
    // whether the settings were taken, and its error says so.
    const Answer answers[] = {
        {"503", {false, true}, answerWith(503), busy,
            "\nNot taken, as the camera was busy (" + busy + ")" + rule},
        {"401", {false, true}, answerWith(401), login, "\nWrite failed (" + login + ")" + rule},
        {"2 MiB", {false}, answerWith(200, std::string(2 * 1024 * 1024, 'x')), tooLarge,
            "\nWrite failed (" + tooLarge + ")" + rule},
        {"no answer", {false},
            [](FakeCamera& c) { c.setDropSets(FakeCamera::kParamCgi, "perimeterParam", true); },
            "the camera did not answer; it may have taken the settings",
            "\nNo answer from the camera to the write of 1 of 15 rules: intelligent.Intrusion "
                "(Instrusion).\n"},
    };
    for (const auto& answer: answers)
    {
        for (const bool https: answer.https)
        {
            SCOPED_TRACE(std::string(answer.name) + (https ? " over HTTPS" : " over HTTP"));
            FakeCamera camera;
            test::playVeltrixCamera(camera);
            answer.play(camera);
            // Spelled out here because checkCommand() has no way to ask for the HTTPS address of
            // the camera.
            const auto result = test::runCommand(std::string(PLUGIN_HOST_PATH)
                + " check --plugin intelligent --url '" + test::simulatedDevice(camera, https).url
                + "' --login " + camera.login() + " --password " + camera.password()
                + " --set Intrusion.sensitivity=4 2>/dev/null");
            EXPECT_EQ(result.status, 1) << result.output;
            EXPECT_NE(result.output.find("\nError for intelligent.Intrusion: Post Set Request "
                "Fail: " + answer.error + "\n"), std::string::npos) << result.output;
            EXPECT_NE(result.output.find(answer.line), std::string::npos) << result.output;
            EXPECT_EQ(result.output.find("Refused by the camera"), std::string::npos);
            EXPECT_EQ(result.output.find("The camera took the settings."), std::string::npos);
        }
    }
}

// Follows names with reserved and non-ASCII characters from the command line to the camera's
// stored record. A name that was encoded twice, cut at `&` or `#`, or split at `=` would come back
// changed.
TEST(PluginHostCheckSet, ValuesThatNeedPercentEncodingReachTheCameraThroughTheRelay)
{
    // The camera checks each Digest login against the request target as sent: the relay must
    // pass both on byte for byte.
    const std::string names[] = {"Boiler room", "Boiler & room", "a=b", "No. #1",
        "Chaufferie é", "Boiler room&=#é"};
    for (const auto& name: names)
    {
        SCOPED_TRACE(name);
        FakeCamera camera;
        test::playThermalCamera(camera);
        Case c = cases()[2];
        // The single quotes keep the shell from acting on the spaces, `&` and `#`. That is enough
        // as long as no name in the list holds a single quote; such a name would need shellWord().
        c.sets = "--set 'AlarmConfiguration1.Name=" + name + "'";
        const auto result = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("The camera took the settings."), std::string::npos);
        // The area's write, after a challenge at most, is answered 200.
        const std::string areaSet = "type=temperAlarmParam&cameraID=1&measureID=0&"
            "temperAlarmParamCount=1&temperAlarmParamStart=1&areaId=1&";
        std::vector<std::string> answers;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);)
        {
            // Keeps the tail from the last ` -> ` on, for example ` -> 200`, so the vector lists
            // how each sending of this write was answered, in order.
            if (line.find(areaSet) != std::string::npos)
                answers.push_back(line.substr(line.rfind(" -> ")));
        }
        const std::vector<std::string> answered{" -> 200"};
        const std::vector<std::string> challenged{" -> 401", " -> 200"};
        // Either the login was accepted at once, or one 401 was followed by a repeat that
        // succeeded. A second 401, or a write sent again after a 200, fails the test.
        EXPECT_TRUE(answers == answered || answers == challenged) << result.output;
        // Reads the name back from the record the camera stored, which proves more than the
        // status: a camera can answer 200 to a name that arrived damaged.
        const auto area = camera.recordParams(FakeCamera::kParamCgi, "temperAlarmParam", "1");
        const auto areaName = std::find_if(area.begin(), area.end(),
            [](const auto& item) { return item.first == "areaName"; });
        // Must stop the test here, as the next line dereferences the iterator.
        ASSERT_NE(areaName, area.end());
        EXPECT_EQ(areaName->second, name);
    }
}

// The counterpart of a dropped write: here the reading of the rule gets no answer, so the error
// expected is `Post Get Request Fail` and not the `Post Set Request Fail` of a failed write.
TEST(PluginHostCheckSet, CameraThatDoesNotAnswerFailsTheCheck)
{
    const Case& c = cases().front();
    FakeCamera camera;
    c.playCamera(camera);
    // The rule's group never answers: accepted, the rule stays unread, and its reading again
    // at the second delivery fails too.
    camera.setDrop(FakeCamera::kParamCgi, c.setType, true);
    const auto result = test::runCommand(checkCommand(c, camera));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.setType + "&cameraID=1 -> no answer"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Error for " + c.sectionId + ": Post Get Request Fail"),
        std::string::npos) << result.output;
}

/** One --set the settings refuse, and what the refusal says is allowed. */
struct Refusal
{
    // Used for the failure trace alone; it has no effect on the command.
    std::string name;
    // Put between single quotes by the test, so it must not contain one. The JSON values can keep
    // their double quotes.
    std::string set;
    // Searched for as a piece of the output. Some rows include the `--set ...:` in front to check
    // that the change is quoted too; others start at the id, or stop before the full list of
    // choices.
    std::string message;
};

// These changes name settings the plugin knows, so they are refused once the camera has been read.
// Exit status 2 sets refused arguments apart from the 1 of a check that ran and failed.
TEST(PluginHostCheckSet, ChangesThatDoNotFitAreRefusedAndNothingIsWritten)
{
    // The literals join into one message that several polygon rows share. The range of 0 to 1 is
    // that of the picture: `[1.5,1]` fails by its x, and `[[0,0],[1,1]]` by having 2 points where
    // 3 are needed.
    const std::string polygonForm = "takes a figure of 3 to 8 points, x and y from 0 to 1, as "
        R"({"figure": {"color": "#RRGGBB", "points": [[x, y], ...]}, "label": "", )"
        R"("showOnCamera": true}, or {"figure": null} for none)";
    // All rows of a case go into one command, so no id may occur twice among them or repeat one
    // from the case's own `sets`. A repeated id is refused earlier, with another message and
    // before the camera is read.
    const std::vector<std::pair<const Case*, std::vector<Refusal>>> table{
        {&cases()[0], {
            {"a word for a check box", "Intrusion.enable=maybe",
                "--set Intrusion.enable=maybe: Intrusion.enable (check box) takes true or false"},
            {"a line slot the camera's rule has not", R"(PeopleCount.line2.figure={"figure":null})",
                R"(--set PeopleCount.line2.figure={"figure":null}: the camera's settings have )"
                "no 'PeopleCount.line2.figure'; plugin-host settings --plugin intelligent lists "
                "them (with --url, this camera's)"},
            {"a text for a number", "SmartMotion.sensitivity=high",
                "SmartMotion.sensitivity (spin box) takes a whole number from 1 to 5"},
            {"above the spin box", "Perimeter.sensitivity=99",
                "--set Perimeter.sensitivity=99: Perimeter.sensitivity (spin box) takes a whole "
                "number from 1 to 5"},
            {"below the spin box", "EnterArea.sensitivity=-3",
                "--set EnterArea.sensitivity=-3: EnterArea.sensitivity (spin box)"},
            {"a fraction for a whole number", "Perimeter.alarmInterval=2.5",
                "Perimeter.alarmInterval (spin box) takes a whole number from 1 to 1800"},
            {"a caption for a choice", "Intrusion.limitType=Car",
                "Intrusion.limitType (combo box) takes one of Intrusion.limitType.close (Close), "
                "Intrusion.limitType.personcar (Person Or Car), Intrusion.limitType.person "
                "(Person), Intrusion.limitType.car (Car)"},
            {"a bare id for a check-box group", "Intrusion.outputChannel=Intrusion.outputChannel1",
                "Intrusion.outputChannel (check-box group) takes a JSON list of any of "
                "Intrusion.outputChannel1 (1), Intrusion.outputChannel2 (2), as "
                "[\"Intrusion.outputChannel1\"]"},
            {"an unknown member of a check-box group",
                R"(Perimeter.outputChannel=["Perimeter.outputChannel3"])",
                "Perimeter.outputChannel (check-box group) takes a JSON list"},
            {"a polygon of two points",
                R"(Intrusion.polygon1.figure={"figure":{"points":[[0,0],[1,1]]}})",
                "Intrusion.polygon1.figure (polygon figure) " + polygonForm},
            {"a point outside the picture",
                R"(Intrusion.polygon2.figure={"figure":{"points":[[0,0],[1,0],[1.5,1]]}})",
                "Intrusion.polygon2.figure (polygon figure) takes a figure"},
        }},
        {&cases()[1], {
            {"a box of three points",
                R"(FireSpot.box1.figure={"figure":{"points":[[0,0],[0.5,0.5],[1,1]]}})",
                "FireSpot.box1.figure (box figure) takes a figure of 2 points"},
            {"above the fire spot spin box", "FireSpot.sensitivity=101",
                "FireSpot.sensitivity (spin box) takes a whole number from 1 to 100"},
        }},
        {&cases()[2], {
            {"a text the field's pattern refuses", "LedControl.Brightness=150",
                "LedControl.Brightness (text field) takes text matching ^(100|[1-9]?[0-9])$"},
            {"a word for a check box", "PrivacyZoneMasking.shieldEnable=yes",
                "PrivacyZoneMasking.shieldEnable (check box) takes true or false"},
            {"a choice of another field", "LedControl.ledDisplayType=AlarmConfiguration1.areaType.line",
                "LedControl.ledDisplayType (combo box) takes one of LedControl.ledDisplayType.open"},
        }},
    };
    for (const auto& [c, refusals]: table)
    {
        SCOPED_TRACE(c->name);
        FakeCamera camera;
        c->playCamera(camera);
        // Taken before the run, so the comparison at the end shows that the stored settings are
        // untouched, in addition to there being no write request.
        const auto before = camera.params(FakeCamera::kParamCgi, c->setType);
        // Every refusal is told at once, and a change that fits goes with them: nothing at
        // all is written.
        Case withRefusals = *c;
        // Appended to the case's valid changes. If the host wrote the valid part of a mixed
        // command, the checks on writes() below would fail.
        for (const auto& refusal: refusals)
            withRefusals.sets += " --set '" + refusal.set + "'";
        const auto result = test::runCommand(checkCommand(withRefusals, camera) + " 2>&1");
        EXPECT_EQ(result.status, 2) << result.output;
        for (const auto& refusal: refusals)
        {
            SCOPED_TRACE(refusal.name);
            EXPECT_NE(result.output.find(refusal.message), std::string::npos) << result.output;
        }
        EXPECT_NE(result.output.find("Nothing was written to the camera."), std::string::npos);
        EXPECT_EQ(result.output.find("Second settings delivery"), std::string::npos);
        EXPECT_EQ(writes(camera), std::vector<std::string>{});
        EXPECT_EQ(camera.params(FakeCamera::kParamCgi, c->setType), before);
    }
}

// The other side of the refusals: values at a limit, an empty list, no figure and a switch turned
// off must be accepted and must show up in the request.
TEST(PluginHostCheckSet, ValuesAtTheEdgesOfWhatIsAllowedAreWritten)
{
    const Case& c = cases().front();
    struct Edge
    {
        std::string sets;
        // Pieces that the write of the rule must contain, each searched for on its own.
        std::vector<std::string> written;
    };
    // An empty channel list is sent as an explicit `alarmOut=0&alarmOut2=0`, so outputs that were
    // on are switched off and not just left out. A null figure for the polygon is sent as a region
    // count of 0.
    const Edge edges[] = {
        {"--set Intrusion.sensitivity=5 --set Intrusion.alarmInterval=1",
            {"&alarmInterval=1&sensitivity=5&"}},
        {"--set Intrusion.outputChannel=[] --set Intrusion.limitType=Intrusion.limitType.car",
            {"&targetTypeEnable=1&targetType=2&alarmOut=0&alarmOut2=0&"}},
        {R"(--set 'Intrusion.polygon1.figure={"figure":null,"label":"","showOnCamera":false}')",
            {"&regionCount=0"}},
        {"--set Intrusion.enable=false", {"&enableFlag=0&"}},
    };
    for (const auto& edge: edges)
    {
        SCOPED_TRACE(edge.sets);
        FakeCamera camera;
        c.playCamera(camera);
        Case withEdge = c;
        withEdge.sets = edge.sets;
        const auto result = test::runCommand(checkCommand(withEdge, camera));
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("The camera took the settings."), std::string::npos);
        // Stays empty if the rule was not written; the searches below then fail and show that
        // nothing was there.
        std::string setLine;
        for (const auto& target: writes(camera))
        {
            if (target.find("type=" + c.setType + "&") != std::string::npos)
                setLine = target;
        }
        for (const auto& part: edge.written)
            EXPECT_NE(setLine.find(part), std::string::npos) << part << " in " << setLine;
    }
}

// Starts no camera: the login is a dummy and the URL points to a loopback port, so the command has
// to stop at its arguments. Both the reason and the usage text are expected.
TEST(PluginHostCheckSet, SetWithoutEqualsSignIsAUsageError)
{
    const auto result = test::runCommand(std::string(PLUGIN_HOST_PATH)
        + " check --plugin intelligent --url http://127.0.0.1:1/ --login a --password b"
          " --set Intrusion.sensitivity 2>&1");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("--set needs ID=VALUE, not 'Intrusion.sensitivity'"),
        std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[--set ID=VALUE]..."), std::string::npos) << result.output;
}

// Values that are legal but probably not intended: they are not refused, and the run ends with
// status 0. stderr is not captured here, so the note has to be on stdout.
TEST(PluginHostCheckSet, OddValuesTheSettingsModelTakesAreSentWithANote)
{
    struct Odd
    {
        const Case* c;
        std::string set;
        std::string note;
    };
    // The box corners differ in x, 0.2 and 0.6, but share the y of 0.5, so the box is 0.4 wide and
    // 0 high. The second row names the same output channel twice.
    const Odd odds[] = {
        {&cases()[1], R"(FireSpot.box1.figure={"figure":{"points":[[0.2,0.5],[0.6,0.5]]}})",
            "the box has no area: its corners share an x or a y"},
        {&cases()[0],
            R"(Intrusion.outputChannel=["Intrusion.outputChannel1","Intrusion.outputChannel1"])",
            "it lists Intrusion.outputChannel1 more than once"},
    };
    for (const auto& odd: odds)
    {
        SCOPED_TRACE(odd.set);
        FakeCamera camera;
        odd.c->playCamera(camera);
        Case c = *odd.c;
        // The value contains JSON double quotes, which the shell would remove from an unquoted
        // word.
        c.sets = "--set " + shellWord(odd.set);
        const auto result = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(result.status, 0) << result.output;
        // The note repeats the argument exactly as typed, not a reformatted version of its JSON.
        EXPECT_NE(result.output.find("Note: --set " + odd.set + ": " + odd.note
            + "; the settings model takes it, so it is sent as given.\n"), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("The camera took the settings."), std::string::npos);
    }
}

TEST(PluginHostCheckSet, PeopleCountingCorrectionValueIsShownAsHeldAndWrittenBack)
{
    // The camera counts with a correction of 25. The host's first model has no spin box for
    // it, so the agent's answer must carry it: shown unmarked, and the write of another rule's
    // change sends it back as 25, not as the model's default.
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    // A copy of the simulated rule's parameters in which two values are replaced; the rest stays
    // as the simulation has it, so the plugin can still read the rule.
    test::ParamList counting = test::simulatedRule("PeopleCount").params;
    for (auto& [key, value]: counting)
    {
        if (key == "CorrectionEnable")
            value = "1";
        if (key == "CorrectionValue")
            value = "25";
    }
    // Reading and writing this rule use different groups: the values are stored under
    // `getStatisticsCfg`, while the write looked for below goes to `setStatisticsCfg`.
    camera.setParams(FakeCamera::kParamCgi, "getStatisticsCfg", counting);
    const auto result = test::runCommand(checkCommand(cases()[0], camera));
    EXPECT_EQ(result.status, 0) << result.output;
    // The line break right after 25 is part of the check: a remark behind the value would break
    // the match.
    EXPECT_NE(result.output.find("\n    PeopleCount.countCorrectionValue = 25\n"),
        std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("got no value from the agent"), std::string::npos)
        << result.output;
    std::string set;
    for (const auto& target: writes(camera))
    {
        if (target.find("type=setStatisticsCfg&") != std::string::npos)
            set = target;
    }
    // If the rule was not written, `set` is empty and this fails as well, so no separate check for
    // a missing write is needed.
    EXPECT_NE(set.find("&CorrectionEnable=1&CorrectionValue=25&"), std::string::npos) << set;
}

// Checks how the camera's own words are printed: line breaks, quotes, backslashes and control
// bytes as escapes, and long answers cut with a count of what was left out.
TEST(PluginHostCheckSet, RefusalIsQuotedWholeOnOneLine)
{
    // 7 + 2100 + 4 = 2111 bytes. The host quotes the first 2000, which are `Error: ` and 1993 of
    // the x's, and reports the other 111: 107 x's, the line break and `end`.
    const std::string longAnswer = "Error: " + std::string(2100, 'x') + "\nend";
    // Several answers contain the letters OK, in a line of its own, after NOT or inside BROKEN,
    // and must still count as refusals. Valid UTF-8 such as `é` is printed as it is, while the
    // lone byte 0xFF is escaped.
    const struct
    {
        std::string answer;
        std::string quoted; //< As plugin-host quotes it.
    } refusals[] = {
        {"OK\nerror: value out of range", R"("OK\nerror: value out of range")"},
        {"NOT OK", R"("NOT OK")"},
        {"Request BROKEN\r\n", R"("Request BROKEN\r\n")"},
        {"<title>401 Unauthorized - NOT OK</title>\n\t\"x\" \\ \x01",
            R"("<title>401 Unauthorized - NOT OK</title>\n\t\"x\" \\ \x01")"},
        {"Erreur: r\xC3\xA9ponse \xFF", "\"Erreur: r\xC3\xA9ponse \\xFF\""},
        {longAnswer, "\"Error: " + std::string(2000 - 7, 'x') + "\" (111 more bytes left out)"},
    };
    for (const auto& refusal: refusals)
    {
        // Shortened, as one of the answers is over 2000 characters long.
        SCOPED_TRACE(refusal.answer.substr(0, 60));
        FakeCamera camera;
        test::playVeltrixCamera(camera);
        camera.refuseSet(FakeCamera::kParamCgi, "perimeterParam", refusal.answer);
        const auto result = test::runCommand(checkCommand(cases()[0], camera));
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(result.output.find("The camera took the settings."), std::string::npos);
        const size_t refused = result.output.find(
            "\nRefused by the camera: 1 of 15 rules: intelligent.Intrusion (");
        ASSERT_NE(refused, std::string::npos) << result.output;
        // `refused` is the line break before the summary, so the search starts one further on to
        // find the end of that line and not its beginning.
        const size_t end = result.output.find('\n', refused + 1);
        const std::string line = result.output.substr(refused + 1, end - refused - 1);
        // `) answered ` is 11 characters long, so the comparison covers all that follows it: the
        // quoted answer, the count of bytes left out if there is one, and the final full stop.
        EXPECT_EQ(line.substr(line.find(") answered ") + 11), refusal.quoted + ".");
    }
}

// An id given twice or unknown to the plugin can be seen without the camera. The message speaks of
// the plugin's settings here; for an id the plugin knows but this camera lacks, it speaks of the
// camera's settings.
TEST(PluginHostCheckSet, WhatTheCommandLineShowsWrongIsRefusedBeforeTheCameraIsAsked)
{
    const std::pair<std::string, std::string> wrongs[] = {
        {"--set Intrusion.sensitivity=4 --set Intrusion.alarmInterval=15 "
            "--set Intrusion.sensitivity=5",
            "--set Intrusion.sensitivity=5: Intrusion.sensitivity is given before, as "
            "Intrusion.sensitivity=4; give each id once\n"},
        {"--set Intrusoin.sensitivity=3", "--set Intrusoin.sensitivity=3: the plugin's settings "
            "have no 'Intrusoin.sensitivity'; plugin-host settings --plugin intelligent lists "
            "them (with --url, this camera's)\n"},
        {"--set Intrusion.volume=3", "--set Intrusion.volume=3: the plugin's settings have no "
            "'Intrusion.volume';"},
    };
    for (const auto& [sets, message]: wrongs)
    {
        SCOPED_TRACE(sets);
        FakeCamera camera;
        test::playVeltrixCamera(camera);
        Case c = cases().front();
        c.sets = sets;
        const auto result = test::runCommand(checkCommand(c, camera) + " 2>&1");
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("Nothing was sent to the camera.\n"), std::string::npos);
        // Counts all requests, not just the writes: the settings must not even have been read.
        EXPECT_EQ(camera.requests().size(), 0u);
    }
}

/** The camera's people counting rule, with room for four lines; correction on, when asked. */
void playCountingWithFourLines(FakeCamera& camera, bool correction)
{
    // Must come first, as the lines below replace parts of what it sets up. Raising `maxRegionNum`
    // to 4 is what makes the page show four line slots, so that `PeopleCount.line2.figure` exists.
    test::playVeltrixCamera(camera);
    camera.setParams(FakeCamera::kParamCgi, "statisticAbility",
        {{"maxRegionNum", "4"}, {"alarmOutCount", "1"}});
    test::ParamList counting = test::simulatedRule("PeopleCount").params;
    for (auto& [key, value]: counting)
    {
        // Set in both cases, so the tests do not depend on the state the simulated rule has by
        // default.
        if (key == "CorrectionEnable")
            value = correction ? "1" : "0";
    }
    camera.setParams(FakeCamera::kParamCgi, "getStatisticsCfg", counting);
}

/** The camera's write of the counting rule; empty when none. */
std::string countingWrite(const FakeCamera& camera)
{
    // The last write is kept if there are several.
    std::string set;
    for (const auto& target: writes(camera))
    {
        if (target.find("type=setStatisticsCfg&") != std::string::npos)
            set = target;
    }
    return set;
}

// Contains double quotes but no single quote, so the tests can put it between single quotes as it
// is.
const std::string kSecondLine =
    R"(PeopleCount.line2.figure={"figure":{"points":[[0.1,0.2],[0.5,0.6]]}})";

// A slot that is on the page is not necessarily one the plugin stores. The host tells by the first
// reading: a setting that got no value from the plugin there is refused, where otherwise the
// change would be lost without a word.
TEST(PluginHostCheckSet, AValueThePluginDoesNotWriteIsRefusedBeforeAnythingIsWritten)
{
    // The page shows four line slots; the plugin keeps and writes the counting line only.
    FakeCamera camera;
    playCountingWithFourLines(camera, /*correction*/ false);
    Case c = cases().front();
    // The second change is valid by itself; it is there to show that one refused change holds back
    // the whole command.
    c.sets = "--set '" + kSecondLine + "' --set Intrusion.sensitivity=4";
    const auto refused = test::runCommand(checkCommand(c, camera) + " 2>&1");
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("--set " + kSecondLine + ": the plugin does not write "
        "PeopleCount.line2.figure: it gave no value for it when it read intelligent.PeopleCount "
        "(People Counting) from the camera"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("Nothing was written to the camera."), std::string::npos);
    EXPECT_EQ(writes(camera), std::vector<std::string>{});

    // A setting the page shows only with its switch on is no such value: it is written.
    FakeCamera correcting;
    playCountingWithFourLines(correcting, /*correction*/ true);
    c.sets = "--set PeopleCount.countCorrectionValue=7";
    const auto written = test::runCommand(checkCommand(c, correcting) + " 2>&1");
    EXPECT_EQ(written.status, 0) << written.output;
    EXPECT_NE(countingWrite(correcting).find("&CorrectionEnable=1&CorrectionValue=7&"),
        std::string::npos) << countingWrite(correcting);
}

// Here the refusal of the test before cannot apply: the rule was not read at first, so a missing
// value proves nothing about the slot. The change is sent, and the host adds a note in place of a
// verdict.
TEST(PluginHostCheckSet, AChangeOfAPageNotReadBeforeTheWriteIsNotVouchedFor)
{
    // The counting rule answers with nothing the plugin reads until the second delivery's
    // first write (held back until then): the plugin's first answer cannot tell which of its
    // values it keeps, and its second gives back what was sent.
    FakeCamera camera;
    playCountingWithFourLines(camera, /*correction*/ false);
    // Covers the stored parameters without deleting them; removeAnswer() in the thread below
    // brings them back into use.
    camera.setAnswer(FakeCamera::kParamCgi, "getStatisticsCfg", "foo=1\n");
    // Set before the command starts, so that the very first reading of this group is already held
    // and the thread cannot miss it.
    camera.holdAnswers(FakeCamera::kParamCgi, "perimeterParam");
    // runCommand() blocks this thread until the host exits, so the camera has to be switched over
    // from another one while the host waits for its answer.
    std::thread switcher(
        [&camera]()
        {
            // The agent's reading of the first rule, then the second delivery's write of it.
            if (!camera.waitForHeldAnswers(1))
                return;
            camera.releaseAnswers();
            camera.holdAnswers(FakeCamera::kParamCgi, "perimeterParam");
            if (!camera.waitForHeldAnswers(2))
                return;
            // Must come before the release. The held write keeps the agent waiting; released
            // first, the agent could reach the counting rule while it still answers `foo=1`.
            camera.removeAnswer(FakeCamera::kParamCgi, "getStatisticsCfg");
            camera.releaseAnswers();
        });
    Case c = cases().front();
    c.sets = "--set '" + kSecondLine + "'";
    const auto result = test::runCommand(checkCommand(c, camera) + " 2>&1");
    // Needed before `camera` and the thread object go out of scope: the lambda uses the camera by
    // reference, and destroying a thread that was not joined ends the program.
    switcher.join();
    // The status is 1 even though the counting rule was written in the end, as the last check
    // shows.
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("\nNote: PeopleCount.line2.figure is of intelligent.PeopleCount "
        "(People Counting), which was not read before this delivery: whether the plugin writes "
        "it, its answers cannot tell (they give back every value sent); the request above shows "
        "what the write carried.\n"), std::string::npos) << result.output;
    // The rule's write went, with its one line.
    EXPECT_NE(countingWrite(camera).find("&lineCrossStartX="), std::string::npos);
}

} // namespace
