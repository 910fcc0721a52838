// plugin-host press on a camera played by the fake camera: what the camera reported about each
// lamp, a button of a lamp it did not report refused with nothing sent, and the camera's answer
// to the command, quoted whole and escaped, apart from what the plugin reports.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>

namespace {

using test::FakeCamera;

// The lamps' type names, used in setting up the camera's answers and in choosing which set
// commands fail. The expected command lines in the first test spell both names out again, so a
// change here has to be made there too.
const std::string kWhiteType = "WhiteLedManualControl";
const std::string kRedBlueType = "RedBlueLamp";

/** A lamp the camera lacks is answered without its mode key. */
void playLamps(FakeCamera& camera, bool white, bool redBlue)
{
    // The two lamps are lacking in different ways: the white one's type still answers, with a
    // brightness but no mode, while the red and blue one's type answers with an error text. So a
    // lamp has to be judged absent in either form.
    if (white)
        camera.setParams(FakeCamera::kParamCgi, kWhiteType, {{"WhiteLedManualMode", "0"}});
    else
        camera.setAnswer(FakeCamera::kParamCgi, kWhiteType, "WhiteLedBrightness=50\n");
    if (redBlue)
        camera.setParams(FakeCamera::kSensorCgi, kRedBlueType, {{"RedBlueLampMode", "0"}});
    else
        camera.setAnswer(FakeCamera::kSensorCgi, kRedBlueType, "Error,return=404\n");
}

// Reduces the camera's request log to its set commands, in the order received, each as "target ->
// status". The requests that only read the camera's state are left out, so a test can compare what
// was sent without depending on how the lamps were looked up.
std::vector<std::string> commands(const FakeCamera& camera)
{
    std::vector<std::string> found;
    for (const auto& request: camera.requests())
    {
        if (request.target.find("action=set") != std::string::npos)
            found.push_back(request.target + " -> " + std::to_string(request.status));
    }
    return found;
}

TEST(PluginHostPress, TellsWhatTheCameraReportedAndWhatItDidWithTheCommand)
{
    struct Case
    {
        std::string name;
        bool white;
        bool redBlue;
        // Null when the camera takes the command as it normally does.
        void (*fault)(FakeCamera&);
        std::string button;
        int status;
        // Texts that must each occur somewhere in the output; other output around them is allowed.
        std::vector<std::string> told;
        // The complete list of set commands, compared exactly: empty means that nothing may be
        // sent, and a repeated command has to be listed twice.
        std::vector<std::string> commands;
    };
    const std::string whiteOn =
        "/cgi-bin/param.cgi?action=set&type=WhiteLedManualControl&WhiteLedManualMode=1&cameraID=1";
    const std::string redBlueOff =
        "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=0";
    // Exit status 0 goes only with a command sent and accepted. Status 1 covers both a button not
    // sent and a command that failed, and the commands list tells these apart: empty for the
    // former, filled for the latter.
    const std::vector<Case> cases{
        {"both lamps, the white one on", true, true, nullptr, "event.white.start", 0,
            {"The camera reported a white LED.\nThe camera reported red and blue lamps.\n",
                "event.white.start: the camera answered \"OK\"; the plugin reports "
                "\"Setting Success\".\n"},
            {whiteOn + " -> 200"}},
        {"a lamp the camera did not report", true, false, nullptr, "event.redblue.stop", 1,
            {"The camera reported a white LED.\nThe camera did not report red and blue "
                "lamps.\n",
                "event.redblue.stop: not sent; a server offers this button only for a camera "
                "that reported red and blue lamps.\n"},
            {}},
        {"the other lamp of a camera with one", false, true, nullptr, "event.white.start", 1,
            {"The camera did not report a white LED.\n",
                "event.white.start: not sent; a server offers this button only for a camera "
                "that reported a white LED.\n"},
            {}},
        {"a command the camera refuses", true, true,
            [](FakeCamera& camera) { camera.refuseSet(FakeCamera::kParamCgi, kWhiteType); },
            "event.white.start", 1,
            {"event.white.start: the camera did not take the command: the camera answered "
                "\"Error,return=-1\".\n"},
            {whiteOn + " -> 200"}},
        {"a command the camera refuses in the words of a rule's set answer", true, true,
            [](FakeCamera& camera)
            {
                camera.refuseSet(FakeCamera::kSensorCgi, kRedBlueType, "error: lamp busy");
            },
            "event.redblue.stop", 1,
            {"event.redblue.stop: the camera did not take the command: the camera answered "
                "\"error: lamp busy\".\n"},
            {redBlueOff + " -> 200"}},
        {"a command the camera does not answer", true, true,
            [](FakeCamera& camera)
            {
                // A dropped command still appears in the camera's log, with status 0 in place of
                // an HTTP status.
                camera.setDropSets(FakeCamera::kSensorCgi, kRedBlueType, true);
            },
            "event.redblue.stop", 1,
            {"event.redblue.stop: the camera did not take the command: the camera gave no "
                "answer.\n"},
            // Over HTTP a command without answer goes once more, as far as the client allows.
            {redBlueOff + " -> 0", redBlueOff + " -> 0"}},
        {"a command answered beyond what the plugin reads", true, true,
            [](FakeCamera& camera)
            {
                // 2 * 1024 * 1024 is 2097152 bytes, twice the 1 MiB named in the message. The log
                // still shows 200, because the camera did answer; it is the reading that stops.
                camera.refuseSet(FakeCamera::kParamCgi, kWhiteType,
                    std::string(2 * 1024 * 1024, 'z'));
            },
            "event.white.start", 1,
            {"event.white.start: the camera did not take the command: the camera's answer is "
                "larger than the 1 MiB the plugin reads.\n"},
            {whiteOn + " -> 200"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        test::playVeltrixCamera(camera);
        // The setup goes from the whole camera to its lamps to the single fault, so the more
        // particular setting comes last.
        playLamps(camera, c.white, c.redBlue);
        if (c.fault)
            c.fault(camera);
        const auto device = test::simulatedDevice(camera);
        // Standard error is merged into the output, so the texts are found whichever stream
        // carries them, and the password check below covers both. The values stand unquoted in the
        // shell line, so they must hold nothing a shell would interpret.
        const auto result = test::runCommand(std::string(PLUGIN_HOST_PATH) + " press --url "
            + device.url + " --login " + device.login + " --password " + device.password + " "
            + c.button + " 2>&1");
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.told)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << result.output;
        EXPECT_EQ(commands(camera), c.commands);
        EXPECT_EQ(result.output.find(camera.password()), std::string::npos);
    }
}

TEST(PluginHostPress, QuotesTheCamerasAnswerWholeAndEscaped)
{
    // Whatever the plugin makes of these answers, the line quotes the camera's own, byte for
    // byte, with nothing in it a terminal would act on, and the command goes once.
    const std::pair<std::string, std::string> answers[] = {
        {std::string("OK\0error", 8), R"("OK\x00error")"},
        {"Error \x1B]0;owned\x07\x1B[2J\r\nlamp busy",
            R"("Error \x1B]0;owned\x07\x1B[2J\r\nlamp busy")"},
        // Cut where every quote is cut, the character across the cut whole, the rest counted.
        {"Error " + std::string(1993, 'x') + "\xC3\xA9" + std::string(5000, 'y'),
            "\"Error " + std::string(1993, 'x') + "\xC3\xA9\" (5000 more bytes left out)"},
    };
    // In the last answer, "Error " and 1993 x's make 1999 bytes, so a cut at 2000 would split the
    // two-byte character that follows. The quote keeps it whole, at 2001 bytes, and counts the
    // 5000 y's as left out. The first answer is built with its length, 8, because a plain literal
    // would end at the zero byte.
    for (const auto& [answer, quoted]: answers)
    {
        SCOPED_TRACE(quoted);
        FakeCamera camera;
        test::playVeltrixCamera(camera);
        playLamps(camera, true, true);
        camera.refuseSet(FakeCamera::kParamCgi, kWhiteType, answer);
        const auto device = test::simulatedDevice(camera);
        const auto result = test::runCommand(std::string(PLUGIN_HOST_PATH) + " press --url "
            + device.url + " --login " + device.login + " --password " + device.password
            + " event.white.start 2>&1");
        // The exit status is left unchecked here, since the test is about the quote and not about
        // how the answer is judged.
        EXPECT_NE(result.output.find("event.white.start: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("the camera answered " + quoted), std::string::npos)
            << result.output;
        // The line feed is missing from this list because the output's own lines end with it.
        for (const char raw: {'\x1B', '\x07', '\0', '\r'})
            EXPECT_EQ(result.output.find(raw), std::string::npos) << result.output;
        EXPECT_EQ(commands(camera).size(), 1u);
    }
}

} // namespace
