// The thermal plugin of the built library, loaded with dlopen as the server loads it, attached
// to the simulated thermal camera; and the plugin-host commands built on it.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/fake_camera.h>
#include <support/metadata_test_support.h>
#include <support/plugin_test_support.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;
using test::names;
using test::runCommand;

// The same index goes with the same camera player in the fixture below: a different plugin on this
// camera would ask it for other parameter groups.
constexpr int kThermalIndex = 2;
const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";

std::string dataFile(const std::string& name)
{
    return test::dataFile("thermal", name);
}

// GoogleTest builds a fresh fixture for each test, so a test must create its own device agent and
// cannot count on one from the test before it.
class ThermalPlugin: public test::BuiltPluginTest
{
protected:
    ThermalPlugin(): BuiltPluginTest(kThermalIndex, test::playThermalCamera) {}
};

TEST_F(ThermalPlugin, ManifestsAndTheSettingsModel)
{
    const auto pluginManifest = nlohmann::json::parse(plugin->manifest());
    EXPECT_EQ(pluginManifest["id"], "Veltrix.thermal");
    EXPECT_EQ(pluginManifest["name"], "Veltrix Thermal");

    const auto manifest = nlohmann::ordered_json::parse(engine->manifest());
    EXPECT_EQ(manifest["typeLibrary"]["eventTypes"].size(), 7u);
    const auto& model = manifest["deviceAgentSettingsModel"];
    // Whole lists are compared here and below, so a missing, added or reordered entry fails as
    // well as a renamed one.
    EXPECT_EQ(names(model["items"]),
        (std::vector<std::string>{"Report Event Type", "Temperature Alarm Events"}));
    // The odd spelling is part of the ids: the settings delivered in the next test use these very
    // strings as keys, so correcting it on one side only would part the two.
    EXPECT_EQ(names(model["items"][1]["items"]), (std::vector<std::string>{
        "thermal.temperatueDiff", "thermal.thresholdAlarm", "thermal.sectionAlarm",
        "thermal.temperatueRise"}));
    EXPECT_EQ(names(model["sections"]), (std::vector<std::string>{
        "Settings", "Temperature Alarm", "Schedule Linkage", "Led Control Param"}));
    // The indexes 2 and 3 rest on the section order checked just above: a section put in before
    // these would make both checks look into the wrong one.
    EXPECT_EQ(names(model["sections"][2]["sections"]), (std::vector<std::string>{
        "thermal.ThresholdAlarm", "thermal.ThresholdWarning",
        "thermal.TemperatureDifferenceAlarm", "thermal.TemperatureDifferenceWarning",
        "thermal.TemperatureSectionAlarm", "thermal.TemperatureRiseAlarm",
        "thermal.TemperatureRiseWarning"}));
    EXPECT_EQ(names(model["sections"][3]["sections"]),
        std::vector<std::string>{"thermal.LedControl"});
}

TEST_F(ThermalPlugin, ServerRoadFromAcceptanceToEvent)
{
    const auto device = test::simulatedDevice(camera);
    EXPECT_TRUE(engine->isCompatible(device));
    // Taking the requests also empties the list, so the comparison after the agent's creation
    // starts from the agent's own requests.
    EXPECT_EQ(takeRequests(), std::vector<std::string>{kGet + "thermalAbility&cameraID=1"});

    // Every page asks its ability, then every page its parameters, in the manager's order.
    const auto agent = engine->obtainDeviceAgent(device);
    ASSERT_TRUE(agent);
    // The parentheses give a count and a value: one equal ability query for each page, to which
    // the parameter queries are then appended in order.
    std::vector<std::string> expected(test::kThermalPageCount, kGet + "thermalAbility&cameraID=1");
    const auto parameters = test::thermalParameterTargets();
    expected.insert(expected.end(), parameters.begin(), parameters.end());
    EXPECT_EQ(takeRequests(), expected);

    const auto agentManifest = nlohmann::json::parse(agent->manifest());
    // As many types as the engine's manifest declares events: this camera supports all seven.
    EXPECT_EQ(agentManifest["supportedTypes"].size(), 7u);

    // The host's first values are the model's defaults: all four gates on.
    const auto first = agent->setSettings({{"thermal.temperatueDiff", "true"},
        {"thermal.thresholdAlarm", "true"}, {"thermal.sectionAlarm", "true"},
        {"thermal.temperatueRise", "true"}, {"LedControl.Brightness", "0"}});
    // The first delivery writes nothing and asks nothing, as the agent read the camera when it was
    // created.
    EXPECT_TRUE(takeRequests().empty());
    ASSERT_TRUE(first.hasResponse);
    // The host delivered 0 and gets 50 back: on the first delivery the camera's value replaces the
    // host's.
    EXPECT_EQ(first.values.at("LedControl.Brightness"), "50");
    EXPECT_EQ(first.values.at("ThresholdAlarm.outputChannel"),
        R"(["ThresholdAlarm.outputChannel1"])");

    // Starting from the answered values keeps every other setting as the camera has it, so the
    // brightness is the only difference in the second delivery.
    auto changed = first.values;
    changed["LedControl.Brightness"] = "70";
    const auto second = agent->setSettings(changed);
    EXPECT_TRUE(second.errors.empty());
    const auto sets = takeRequests();
    // Every page but the read-only version page writes; the LED page comes last.
    ASSERT_EQ(sets.size(), (size_t) test::kThermalPageCount - 1);
    // The ampersand after the group's name keeps a group whose name merely begins the same from
    // matching.
    const auto led = std::find_if(sets.begin(), sets.end(),
        [](const std::string& target) { return target.rfind(kSet + "ledControlParam&", 0) == 0; });
    ASSERT_NE(led, sets.end());
    // A page is written whole: the ID and the display mode go out with the brightness, though only
    // that went from 50 to 70.
    EXPECT_EQ(*led, kSet + "ledControlParam&cameraID=1&LedControlCount=1&LedControlBegin=1"
        "&ID=0&DisplayMode=1&Brightness=70&LedControlEnd=1");
    EXPECT_EQ(led + 1, sets.end());
    // The simulated camera must have stored the value, not just received the request.
    EXPECT_EQ(camera.param(FakeCamera::kParamCgi, "ledControlParam", "Brightness"), "70");

    // Timestamps are in microseconds, so the alarm starts at 7 s and finishes at 8 s; the first
    // packet must carry the time it was pushed with.
    EXPECT_TRUE(agent->pushMetadata(7000000, test::readFile(dataFile("threshold_alarm_started.xml"))));
    EXPECT_TRUE(agent->pushMetadata(8000000, test::readFile(dataFile("threshold_alarm_finished.xml"))));
    const auto packets = agent->packets();
    // Fatal on purpose, like the two event counts below: the lines after them index into these
    // lists.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].timestampUs, 7000000);
    EXPECT_EQ(packets[0].durationUs, 0);
    EXPECT_EQ(packets[0].refCountOnArrival, 1);
    ASSERT_EQ(packets[0].events.size(), 1u);
    ASSERT_EQ(packets[1].events.size(), 1u);
    const auto& started = packets[0].events[0];
    EXPECT_EQ(started.typeId, "thermal.threshold");
    EXPECT_EQ(started.caption, "Threshould Alarm:STARTED");
    EXPECT_TRUE(started.isActive);
    EXPECT_EQ(packets[1].events[0].caption, "Threshould Alarm:FINISHED");
    // Checked before the comparison, since two empty ids would be equal too. The shared id is what
    // ties the finish to its start.
    EXPECT_FALSE(started.trackId.empty());
    EXPECT_EQ(packets[1].events[0].trackId, started.trackId);
    std::vector<std::string> attributes;
    for (const auto& attribute: started.attributes)
        attributes.push_back(attribute.name + "=" + attribute.value);
    EXPECT_EQ(attributes, (std::vector<std::string>{"MaxTemperature=38.5",
        "MaxTemperatureCoordinateX=120", "MaxTemperatureCoordinateY=80", "MinTemperature=20.1",
        "TemperatureThreshold=35"}));
}

TEST_F(ThermalPlugin, PluginHostCommands)
{
    const std::string pluginHost = PLUGIN_HOST_PATH;

    FakeCamera notThermal;
    notThermal.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "IsThermal=false\n");
    const auto notThermalDevice = test::simulatedDevice(notThermal);
    // With authentication on, the check command succeeds only if it uses the login and password
    // from its arguments.
    camera.setAuthenticationEnabled(true);
    const auto device = test::simulatedDevice(camera);

    // The name only labels a failure. The status is the command's exit status, and the expected
    // texts may appear in its output in any order.
    struct Case
    {
        const char* name;
        std::string arguments;
        int status;
        std::vector<std::string> expectedTexts;
    };
    const Case cases[] = {
        {"demo", "demo --plugin thermal", 0, {"isCompatible: true",
            "action=set&type=alarmDeploymentParam", "&ActionID=0&ActionType=10",
            "&DisplayMode=3&Brightness=50&FlickerInterval=100",
            "event thermal.threshold \"Threshould Alarm:STARTED\", active",
            "MaxTemperature = 38.5",
            "The camera took every write."}},
        {"check of a thermal camera",
            "check --plugin thermal --url " + device.url + " --login " + device.login
                + " --password " + device.password,
            0, {"isCompatible: true", "\"supportedTypes\"", "LedControl.Brightness = 50",
                "thermal.thresholdAlarm = true"}},
        // It has no device information: the model is given.
        {"check of another camera",
            "check --plugin thermal --url " + notThermalDevice.url + " --login "
                + notThermalDevice.login + " --password " + notThermalDevice.password
                + " --model QVM-F2000",
            1, {"isCompatible: false",
                "Not a thermal camera: thermalAbility gave IsThermal=false"}},
        {"intelligent demo unchanged", "demo", 0, {"Intrusion:STARTED"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Standard error is merged in, so the expected texts are found on either stream and the
        // password is looked for on both.
        const auto result = runCommand(pluginHost + " " + c.arguments + " 2>&1");
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.expectedTexts)
            EXPECT_NE(result.output.find(text), std::string::npos) << text;
        // The password is given on the command line of a check, yet must not be echoed in anything
        // the command prints.
        EXPECT_EQ(result.output.find(camera.password()), std::string::npos);
    }

    // The feed's standard output holds the JSON lines and nothing else.
    const auto feed = runCommand(pluginHost + " feed --plugin thermal "
        + dataFile("threshold_alarm_started.xml") + " " + dataFile("rise_warning_unprefixed.xml")
        + " " + dataFile("threshold_alarm_finished.xml") + " 2>/dev/null");
    EXPECT_EQ(feed.status, 0);
    std::vector<std::string> captions;
    size_t lines = 0;
    // Cuts the output at its line ends. For "A\nB\n", 4 bytes long, start goes 0, 2, 4 and the
    // loop stops, with no empty last line to parse.
    for (size_t start = 0; start < feed.output.size();)
    {
        const size_t end = feed.output.find('\n', start);
        // Parsing throws on text that is not JSON, so a stray log line fails the test. Without a
        // final line end the length is oversized, and substr stops at the end of the output.
        const auto line = nlohmann::json::parse(feed.output.substr(start, end - start));
        ++lines;
        captions.push_back(line["events"][0]["caption"]);
        // The missing line end needs its own branch: npos + 1 wraps to 0 and the loop would start
        // over.
        start = end == std::string::npos ? feed.output.size() : end + 1;
    }
    // One caption for each file, in the order the files were given.
    EXPECT_EQ(captions, (std::vector<std::string>{"Threshould Alarm:STARTED",
        "Temperature Rise Warning:STARTED", "Threshould Alarm:FINISHED"}));
}

} // namespace
