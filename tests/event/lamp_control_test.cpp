// The lamp control plugin against the fake camera: which cameras it takes, the page and
// event types per camera, and the command each button sends.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/event/plugin.h>

#include <support/fake_camera.h>
#include <support/linked_engine_test.h>
#include <support/log_capture.h>
#include <support/test_host.h>

// Drives the lamp plugin from the host's side against a scripted HTTP camera and compares two
// things: what the host gets back and which requests reached the camera. The factory serves the
// plugin under index 0 and null under other indexes, and the fixture hands its address to the
// shared test base. Tests script the answers of two CGI groups, WhiteLedManualControl and
// RedBlueLamp, then call the engine or a device agent made from it. Where requests are compared,
// the record is cleared after the agent is made or the answers are scripted and just before the
// call under test, since an earlier request would spoil the comparison.
extern "C" nx::sdk::IPlugin* lampControlUnitTestPluginFactory(int index)
{
    using nx::vms_server_plugins::analytics::GuardedPlugin;
    return index == 0 ? new GuardedPlugin<nx::vms_server_plugins::analytics::event::Plugin>()
        : nullptr;
}

namespace {

using test::FakeCamera;

// The text ends at "cameraID=" so that a test can append the channel it expects: kWhiteProbe + "3"
// is the probe for channel 3. The red-and-blue probe carries no channel and is compared as it
// stands.
const std::string kWhiteProbe =
    "/cgi-bin/param.cgi?action=get&type=WhiteLedManualControl&cameraID=";
const std::string kRedBlueProbe = "/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp";

class LampControlTest: public test::LinkedEngineTest
{
protected:
    LampControlTest(): LinkedEngineTest(&lampControlUnitTestPluginFactory) {}

    /** A lamp the camera lacks is answered without its mode key. */
    void setLamps(bool white, bool redBlue)
    {
        // PageAndEventTypesFollowTheCamerasLamps calls this once per case on the same camera, so
        // what an earlier case scripted is dropped before the new answers go in.
        m_camera.removeAnswer(FakeCamera::kParamCgi, "WhiteLedManualControl");
        m_camera.removeAnswer(FakeCamera::kSensorCgi, "RedBlueLamp");
        if (white)
        {
            m_camera.setParams(FakeCamera::kParamCgi, "WhiteLedManualControl",
                {{"WhiteLedManualMode", "0"}, {"WhiteLedBrightness", "50"}});
        }
        else
        {
            // The answer is well formed and still holds a brightness, so the lamp counts as
            // missing for want of its mode key and not because the query failed. The red-and-blue
            // lamp is played missing the other way, by an error answer.
            m_camera.setAnswer(
                FakeCamera::kParamCgi, "WhiteLedManualControl", "WhiteLedBrightness=50\n");
        }
        if (redBlue)
            m_camera.setParams(FakeCamera::kSensorCgi, "RedBlueLamp", {{"RedBlueLampMode", "0"}});
        else
            m_camera.setAnswer(FakeCamera::kSensorCgi, "RedBlueLamp", "Error,return=404\n");
    }
};

TEST_F(LampControlTest, Acceptance)
{
    struct Case
    {
        const char* name;
        std::string whiteAnswer;
        std::string redBlueAnswer;
        bool accepted;
        // The exact requests in order, which show where the probing stops as well as what was
        // asked.
        std::vector<std::string> targets;
    };
    // The mode key's presence decides, not its value: a mode of 7 is accepted after one request.
    // An empty white answer is no refusal, so the second probe follows, while an error answer ends
    // the probing at once, even with a red-and-blue lamp there to be found. In the last row the
    // error line outweighs the mode key that comes after it.
    const Case cases[] = {
        {"white LED, whatever its mode", "WhiteLedManualMode=7\n", "RedBlueLampMode=0\n", true,
            {kWhiteProbe + "1"}},
        {"red-and-blue lamps", "WhiteLedBrightness=50\n", "RedBlueLampMode=1\n", true,
            {kWhiteProbe + "1", kRedBlueProbe}},
        {"neither lamp", "WhiteLedBrightness=50\n", "RedBlueLampDuration=3\n", false,
            {kWhiteProbe + "1", kRedBlueProbe}},
        {"white LED probe refused", "Error,return=-1\n", "RedBlueLampMode=1\n", false,
            {kWhiteProbe + "1"}},
        {"red-and-blue probe refused", "", "Error,return=-1\nRedBlueLampMode=1\n", false,
            {kWhiteProbe + "1", kRedBlueProbe}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        m_camera.clearRequests();
        m_camera.setAnswer(FakeCamera::kParamCgi, "WhiteLedManualControl", c.whiteAnswer);
        m_camera.setAnswer(FakeCamera::kSensorCgi, "RedBlueLamp", c.redBlueAnswer);
        // This call has to come before the targets are read, because it is what sends the probes.
        EXPECT_EQ(c.accepted, m_engine->isCompatible(device()));
        EXPECT_EQ(c.targets, answeredTargets());
    }
}

TEST_F(LampControlTest, AcceptanceAsksTheChannelOfTheUrlOverItsScheme)
{
    // With the white LED present the first probe settles the matter, so each recorded request
    // should be that probe and the loop below can hold them all to one target.
    setLamps(true, false);
    m_camera.clearRequests();
    EXPECT_TRUE(m_engine->isCompatible(device("?channel=3", /*https*/ true)));
    // The white LED's probe alone (twice when challenged): the camera has that lamp.
    const auto requests = m_camera.requests();
    // The loop below would pass without checking anything if no request had been made.
    ASSERT_FALSE(requests.empty());
    for (const auto& request: requests)
    {
        EXPECT_TRUE(request.https);
        EXPECT_EQ(kWhiteProbe + "3", request.target);
    }
}

TEST_F(LampControlTest, CamerasRefusedWithoutAsking)
{
    // Both lamps are scripted as present, so a refusal can come from nothing but the device's
    // description.
    setLamps(true, true);
    expectRefusedWithoutAsking({
        {"another vendor", [](test::DeviceSpec& d) { d.vendor = "Other"; }},
        {"another model", [](test::DeviceSpec& d) { d.model = "QVM-X100"; }},
        {"URL without scheme", [](test::DeviceSpec& d) { d.url = d.url.substr(7); }},
    });
}

/** Captions of the lamp groups in a "Manual Control" page. */
std::vector<std::string> lampGroups(const nlohmann::json& settingsModel)
{
    // EXPECT is used because this function returns a value, and GoogleTest's fatal ASSERT macros
    // work only in functions returning void.
    EXPECT_EQ("Settings", settingsModel["type"]);
    const auto& manualControl = settingsModel["items"].at(0);
    EXPECT_EQ("Manual Control", manualControl["caption"]);
    std::vector<std::string> captions;
    // The captions keep the order of the page, so the callers' comparisons fix the order of the
    // groups too. A page whose group list is empty gives an empty vector.
    for (const auto& group: manualControl["items"])
        captions.push_back(group["caption"]);
    return captions;
}

TEST_F(LampControlTest, EngineManifestOffersBothLamps)
{
    const auto manifest = nlohmann::json::parse(m_engine->manifest());
    EXPECT_EQ("", manifest["capabilities"]);
    EXPECT_FALSE(manifest.contains("typeLibrary"));
    EXPECT_FALSE(manifest.contains("streamTypeFilter"));
    EXPECT_EQ((std::vector<std::string>{"White LED", "Red and blue lights"}),
        lampGroups(manifest["deviceAgentSettingsModel"]));
    // The engine's page is built before a device is known, so it shows both lamps and must not
    // cost a camera request.
    EXPECT_TRUE(m_camera.requests().empty());

    const auto plugin = nlohmann::json::parse(m_plugin->manifest());
    EXPECT_EQ("Veltrix.event", plugin["id"]);
    EXPECT_EQ("Veltrix EVENT", plugin["name"]);
}

TEST_F(LampControlTest, PageAndEventTypesFollowTheCamerasLamps)
{
    struct Case
    {
        bool white;
        bool redBlue;
        std::vector<std::string> groups;
        std::vector<std::string> eventTypes;
    };
    // Event types are listed in the same order as the page's groups, white first. A camera with
    // neither lamp still gets an agent, with an empty page and no event types.
    const Case cases[] = {
        {true, true, {"White LED", "Red and blue lights"},
            {"event.white.action", "event.redblue.action"}},
        {true, false, {"White LED"}, {"event.white.action"}},
        {false, true, {"Red and blue lights"}, {"event.redblue.action"}},
        {false, false, {}, {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string("white ") + (c.white ? "yes" : "no") + ", red-and-blue "
            + (c.redBlue ? "yes" : "no"));
        setLamps(c.white, c.redBlue);
        m_camera.clearRequests();
        // A new agent is made for each case, and the requests checked next are those sent while it
        // is being made.
        const auto agent = m_engine->obtainDeviceAgent(device("?channel=2"));
        ASSERT_TRUE(agent);
        // Unlike the acceptance check, which stops at the first lamp found, making an agent asks
        // for both lamps in every case, because the page needs to know about each.
        EXPECT_EQ((std::vector<std::string>{kWhiteProbe + "2", kRedBlueProbe}), answeredTargets());

        const auto settings = agent->pluginSideSettings();
        ASSERT_TRUE(settings.hasResponse);
        EXPECT_EQ(c.groups, lampGroups(nlohmann::json::parse(settings.model)));

        const auto manifest = nlohmann::json::parse(agent->manifest());
        EXPECT_EQ("disableStreamSelection", manifest["capabilities"]);
        std::vector<std::string> eventTypes;
        for (const auto& type: manifest["eventTypes"])
            eventTypes.push_back(type["id"]);
        EXPECT_EQ(c.eventTypes, eventTypes);
    }
}

TEST_F(LampControlTest, ACameraThatDoesNotAnswerHasNoLamps)
{
    test::DeviceSpec info = device();
    // The address leads to port 1 on loopback instead of the fake camera. Failing to reach the
    // camera must not prevent the agent from being made; it leaves the agent without lamps.
    info.url = "http://127.0.0.1:1/";
    const auto agent = m_engine->obtainDeviceAgent(info);
    ASSERT_TRUE(agent);
    EXPECT_TRUE(lampGroups(nlohmann::json::parse(agent->pluginSideSettings().model)).empty());
    EXPECT_TRUE(nlohmann::json::parse(agent->manifest())["eventTypes"].empty());
}

TEST_F(LampControlTest, EachButtonSendsItsCommand)
{
    setLamps(true, true);
    const auto agent = m_engine->obtainDeviceAgent(device("?channel=2"));
    ASSERT_TRUE(agent);

    // The device is on channel 2, which shows up in the white LED's commands as cameraID=2 and
    // must not appear in the red-and-blue ones. Start writes mode 1 and stop writes mode 0; the
    // red-and-blue start also sends a duration of 0.
    const std::pair<const char*, std::string> cases[] = {
        {"event.white.start",
            "/cgi-bin/param.cgi?action=set&type=WhiteLedManualControl&WhiteLedManualMode=1&cameraID=2"},
        {"event.white.stop",
            "/cgi-bin/param.cgi?action=set&type=WhiteLedManualControl&WhiteLedManualMode=0&cameraID=2"},
        {"event.redblue.start",
            "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=1&RedBlueManualDuration=0"},
        {"event.redblue.stop", "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=0"},
    };
    for (const auto& [button, command]: cases)
    {
        SCOPED_TRACE(button);
        m_camera.clearRequests();
        // The extra setting stands for other values on the host's page. The single expected target
        // below proves that it is not sent along and that a press does not probe the camera first.
        const auto answer = agent->activeSettingChange(button, {{"other.setting", "1"}});
        ASSERT_TRUE(answer.ok) << answer.error;
        EXPECT_TRUE(answer.hasActionResponse);
        EXPECT_EQ("Setting Success", answer.messageToUser);
        EXPECT_FALSE(answer.hasSettings);
        EXPECT_EQ(std::vector<std::string>{command}, answeredTargets());
    }
}

TEST_F(LampControlTest, FailedPresses)
{
    setLamps(false, false); //< A press is sent whatever the camera said it has.
    const auto agent = m_engine->obtainDeviceAgent(device());
    ASSERT_TRUE(agent);

    struct Case
    {
        const char* name;
        std::string button;
        // A plain function pointer is enough because the lambdas capture nothing; the camera is
        // passed in when the row runs.
        void (*prepare)(FakeCamera&);
        // The whole error text, with the message in its quoted and escaped form. In the first row
        // the camera sends real line breaks and quotes, and the raw string expects them as
        // backslash pairs.
        std::string error;
        bool sent;
    };
    // The rows share one camera and one agent, and what a row scripts stays in place for the rows
    // after it. The dropped RedBlueLamp connection is never restored, so a new row that presses a
    // red-and-blue button belongs before it.
    const Case cases[] = {
        {"refused", "event.white.start",
            [](FakeCamera& camera)
            {
                // setLamps left a fixed answer for this group, which is taken away so that the
                // refusal scripted next is what the press meets.
                camera.removeAnswer(FakeCamera::kParamCgi, "WhiteLedManualControl");
                camera.refuseSet(FakeCamera::kParamCgi, "WhiteLedManualControl",
                    "Error,return=-1\nreason=\"busy\"\n");
            },
            R"(-1000: "Setting Fail: Error,return=-1\nreason=\"busy\"\n")", true},
        {"error status", "event.redblue.stop",
            [](FakeCamera& camera)
            { camera.setAnswer(FakeCamera::kSensorCgi, "RedBlueLamp", "", 500); },
            R"(-1000: "Setting Fail: Error,return=500")", true},
        // An answer in the words a rule's set answer refuses with.
        {"refused with NOT OK", "event.white.start",
            [](FakeCamera& camera)
            {
                camera.refuseSet(FakeCamera::kParamCgi, "WhiteLedManualControl", "NOT OK");
            },
            R"(-1000: "Setting Fail: NOT OK")", true},
        {"refused with an error", "event.redblue.start",
            [](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kSensorCgi, "RedBlueLamp", "error: lamp busy");
            },
            R"(-1000: "Setting Fail: error: lamp busy")", true},
        {"refused with NOT and OK apart by punctuation", "event.white.stop",
            [](FakeCamera& camera)
            {
                camera.refuseSet(FakeCamera::kParamCgi, "WhiteLedManualControl", "NOT:OK");
            },
            R"(-1000: "Setting Fail: NOT:OK")", true},
        {"no answer", "event.redblue.start",
            [](FakeCamera& camera) { camera.setDrop(FakeCamera::kSensorCgi, "RedBlueLamp", true); },
            R"(-1000: "Setting Fail: ")", true},
        {"unknown button", "event.white.blink", [](FakeCamera&) {},
            R"(-1000: "Unable to find the active settings section")", false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare(m_camera);
        m_camera.clearRequests();
        const auto answer = agent->activeSettingChange(c.button, {});
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(c.error, answer.error);
        // All requests are counted here, not the answered ones, because the "no answer" row sends
        // a request that the camera drops.
        EXPECT_EQ(c.sent, !m_camera.requests().empty());
    }
}

TEST_F(LampControlTest, AnyAnswerButARefusalIsASuccess)
{
    setLamps(true, true);
    const auto agent = m_engine->obtainDeviceAgent(device());
    ASSERT_TRUE(agent);
    // An empty answer is a success, whereas a dropped connection in FailedPresses is a failure
    // with nothing after "Setting Fail: ". "NOT<br>OK" passes because markup separates the words,
    // while "NOT:OK" is a refusal.
    for (const std::string answer: {"", "done", "OK", "NOT<br>OK", "mode=1\n"})
    {
        SCOPED_TRACE(answer);
        m_camera.setAnswer(FakeCamera::kSensorCgi, "RedBlueLamp", answer);
        const auto pressed = agent->activeSettingChange("event.redblue.start", {});
        ASSERT_TRUE(pressed.ok) << pressed.error;
        EXPECT_EQ("Setting Success", pressed.messageToUser);
    }
}

TEST_F(LampControlTest, LogLinesCarryNoSecret)
{
    setLamps(true, true);
    std::vector<std::string> lines;
    {
        // The capture outlives the agent, which is released at the end of the inner block, so
        // lines written during its release are collected too. The lines are copied out before the
        // capture itself ends.
        const test::LogCapture log;
        {
            const auto agent = m_engine->obtainDeviceAgent(device());
            // A password may hold "/", "?" or "#" unencoded.
            for (const char* userInfo: {"viewer:Url-secret9@", "viewer:Url/secret9@",
                "viewer:Url?secret9#@", "viewer:Url-secret9@127.0.0.1/?next=http://viewer@"})
            {
                auto withUserInfo = device();
                withUserInfo.url.insert(7, userInfo);
                EXPECT_TRUE(m_engine->obtainDeviceAgent(withUserInfo)) << userInfo;
            }
            // A refused press makes the agent take its failure path as well, so the log of that
            // path is covered; the result itself is not the point here.
            m_camera.refuseSet(FakeCamera::kParamCgi, "WhiteLedManualControl");
            agent->activeSettingChange("event.white.start", {});
        }
        lines = log.lines();
    }

    // The checks for missing text would all pass on an empty capture. Requiring the login in at
    // least one line proves that the log was really being collected.
    bool loginLogged = false;
    for (const auto& line: lines)
    {
        SCOPED_TRACE(line);
        loginLogged |= line.find("login:" + m_camera.login()) != std::string::npos;
        EXPECT_EQ(std::string::npos, line.find(m_camera.password()));
        EXPECT_EQ(std::string::npos, line.find("Url-secret9"));
        EXPECT_EQ(std::string::npos, line.find("viewer"));
    }
    EXPECT_TRUE(loginLogged);
}

} // namespace
