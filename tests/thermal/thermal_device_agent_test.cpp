// The thermal device agent driven as the host drives it: creation, the settings road, the
// plugin-side settings, active settings, its manifest and what it logs.

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include <support/log_capture.h>
#include <support/settings_turns.h>
#include <support/simulated_thermal_pages.h>

#include "thermal_agent_fixture.h"

namespace {

using nx::vms_server_plugins::analytics::kSetUnanswered;

using test::FakeCamera;

// Drives a device agent the way the host does, against a simulated camera, and judges it by two
// things: the request targets the camera recorded and the answers the host gets back. A typical
// test attaches an agent, delivers settings once to receive the camera's values, clears the
// recorded requests and then checks the traffic of the next call. That order matters, because the
// first delivery writes nothing and only later ones do. The helpers rebuild the expected commands
// as whole strings, so field order and number format are part of what is checked.
const std::string kAbility = test::kGet + "thermalAbility&cameraID=1";
const std::string kDeployment = test::kGet + "alarmDeploymentParam&cameraID=1";
const std::string kLed = test::kGet + "ledControlParam&cameraID=1";
// The linkage and area counts also fix positions in the write sequence: 3 leading pages, 7
// linkages, 20 areas and the LED page give 31 writes, at indices 0 to 30.
constexpr int kLinkageCount = 7;
constexpr int kAlarmAreaCount = 20;
constexpr int kPageCount = test::kThermalPageCount;

std::vector<std::string> parameterTargets()
{
    return test::thermalParameterTargets();
}

using ThermalDeviceAgent = test::ThermalAgentTest;

/** The set command that writes the simulated camera's area back as the camera holds it. */
std::string simulatedAreaSet(int area)
{
    // The chain reads from left to right: area 0 has shape 3, other odd areas shape 4 and other
    // even areas shape 2. So area 5 carries four points, area 6 two points, and area 0 none at
    // all.
    const int shape = area == 0 ? 3 : area % 2 == 1 ? 4 : 2;
    std::string points;
    if (shape == 4)
    {
        // The points are compared as text, so the six decimals, the Next links and the closing
        // QZPointCoordinateEnd must match character by character.
        points = "&QZPointCoordinateCount=4&QZPointCoordinateStart=1&PointX=10.000000"
            "&PointY=10.000000&QZPointCoordinateNext=2&PointX=60.000000&PointY=10.000000"
            "&QZPointCoordinateNext=3&PointX=60.000000&PointY=50.000000"
            "&QZPointCoordinateNext=4&PointX=10.000000&PointY=50.000000&QZPointCoordinateEnd=1";
    }
    else if (shape == 2)
    {
        points = "&QZPointCoordinateCount=2&QZPointCoordinateStart=1&PointX=20.000000"
            "&PointY=30.000000&QZPointCoordinateNext=2&PointX=80.000000&PointY=70.000000"
            "&QZPointCoordinateEnd=2";
    }
    const std::string id = std::to_string(area);
    // Only the id, the name, the shape and the points differ from area to area; the remaining
    // fields are the same for all. Area 3, for example, goes out as areaId=3, areaName=Area3 and
    // areaShapeType=4.
    return test::kSet + "temperAlarmParam&cameraID=1&measureID=0&temperAlarmParamCount=1"
        "&temperAlarmParamStart=1&areaId=" + id + "&areaFlag=true&areaName=Area" + id
        + "&areaShapeType=" + std::to_string(shape) + "&alarmType=1&warningValue=48.000000"
        "&alarmValue=50.000000&alarmMaxValue=60.000000&timeDuration=1&emissivity=0.950000"
        "&targetSpace=15.000000&reflectTempEnable=0&reflectTempValue=50.000000"
        "&ignoreObjectMode=1&alarmFlag=1&maskEnable=0&groupId=2" + points
        + "&temperAlarmParamEnd=1";
}

/** The group's lines as the camera answers them. */
std::string answerText(const test::ParamList& params)
{
    std::string text;
    // Every line ends in a newline, the last one included, because the error texts expected
    // further down quote the camera's answer with that ending.
    for (const auto& [key, value]: params)
        text += key + "=" + value + "\n";
    return text;
}

TEST_F(ThermalDeviceAgent, CreationAsksEveryAbilityThenEveryParameterGroup)
{
    // The fixture clears the request record just before it obtains the agent, so everything
    // recorded here belongs to the creation.
    const auto agent = attach();

    // The ability question is the same text for every page, so it is expected once per page, and
    // all of them come before the first parameter request. An agent that asked ability and
    // parameters page by page would fail on the order.
    std::vector<std::string> expected(kPageCount, kAbility);
    const auto parameters = parameterTargets();
    expected.insert(expected.end(), parameters.begin(), parameters.end());
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(test::takeAnsweredTargets(camera), expected);
}

// The first delivery is answered from what creation has read, without touching the camera; the
// second one writes. If the first call wrote, the host's values would reach the camera before the
// host had seen the camera's own.
TEST_F(ThermalDeviceAgent, FirstSettingsBringTheCameraValuesLaterOnesWriteEveryPage)
{
    const auto agent = attach();
    // Drops the requests of the creation, so that the emptiness check after the first delivery
    // speaks about that delivery alone.
    camera.clearRequests();

    const auto first = agent->setSettings(test::openGates());
    EXPECT_TRUE(test::takeAnsweredTargets(camera).empty());
    ASSERT_TRUE(first.hasResponse);
    EXPECT_TRUE(first.errors.empty());
    // The camera's threshold record: output 1, recording on linkage channel 2.
    EXPECT_EQ(first.values.at("ThresholdAlarm.outputChannel"), R"(["ThresholdAlarm.outputChannel1"])");
    EXPECT_EQ(first.values.at("ThresholdAlarm.alarmRecord"),
        R"(["ThresholdAlarm.alarmRecord","ThresholdAlarm.linkageChannel2"])");
    EXPECT_EQ(first.values.at("TemperatureRiseAlarm.audibleAlarm"),
        R"(["TemperatureRiseAlarm.audibleAlarm"])");
    EXPECT_EQ(first.values.at("event.thresholdAlarm.enable"), "true");
    EXPECT_EQ(first.values.at("LedControl.Brightness"), "50");
    EXPECT_EQ(first.values.at("thermal.sectionAlarm"), "true");
    // With exceptions switched off, parse gives a discarded value for malformed text, so a broken
    // model shows up as a failed expectation and not as a throw.
    EXPECT_FALSE(nlohmann::json::parse(first.model, nullptr, false).is_discarded());

    // Only one value changes, yet all writable pages are expected to go out: the agent does not
    // narrow the write to what differs. The change shows up in the LED command as DisplayMode=3,
    // beside the untouched Brightness=50.
    auto changed = first.values;
    changed["LedControl.ledDisplayType"] = "LedControl.ledDisplayType.flicker";
    const auto second = agent->setSettings(changed);
    EXPECT_TRUE(second.errors.empty());
    const auto allSets = test::takeAnsweredTargets(camera);
    // Every page but the read-only version page writes, in the manager's order.
    ASSERT_EQ(allSets.size(), (size_t) kPageCount - 1);
    EXPECT_EQ(allSets[0].rfind(test::kSet + "thermalImagerConfigureParam&cameraID=1&", 0), 0u);
    EXPECT_EQ(allSets[1].rfind(test::kSet + "environmentTemperature&cameraID=1&", 0), 0u);
    EXPECT_EQ(allSets[2].rfind(test::kSet + "shieldArea&cameraID=1&", 0), 0u);
    // Cuts out indices 3 to 9, the seven linkage writes that follow the three leading pages.
    const std::vector<std::string> sets(allSets.begin() + 3, allSets.begin() + 3 + kLinkageCount);
    for (int i = 0; i < kLinkageCount; ++i)
    {
        EXPECT_EQ(sets[i].rfind(test::kSet + "alarmDeploymentParam&cameraID=1&", 0), 0u);
        // The needle ends in an ampersand so that the whole number has to match; without it a
        // source type 1 would also be found in 10.
        EXPECT_NE(sets[i].find("&sourceType="
            + std::to_string(test::simulatedAlarmKinds()[i].sourceType) + "&"),
            std::string::npos);
    }
    // Each area goes back with its own id and the values the camera holds for it.
    for (int area = 0; area < kAlarmAreaCount; ++area)
    {
        SCOPED_TRACE(area);
        // Areas follow the linkages, so area 0 stands at index 10 and area 19 at index 29.
        EXPECT_EQ(allSets[3 + kLinkageCount + area], simulatedAreaSet(area));
    }
    // The camera's own schedule goes back, not seven whole days.
    EXPECT_NE(sets[0].find("&AlarmLinkageCount=2&AlarmLinkageBegin=1&ActionID=1&ActionType=1"
        "&next_AlarmLinkageURL=2&ActionID=2&ActionType=4&AlarmLinkageEnd=2"
        "&weekDayCount=2&weekDayBegin=1&weekDay=1&startTime1=28800&endTime1=64800"
        "&next_weekDayURL=2&weekDay=2&startTime1=28800&endTime1=64800&weekDayEnd=2"),
        std::string::npos) << sets[0];
    // The LED page is the manager's last.
    EXPECT_EQ(allSets[3 + kLinkageCount + kAlarmAreaCount],
        test::kSet + "ledControlParam&cameraID=1&LedControlCount=1"
        "&LedControlBegin=1&ID=0&DisplayMode=3&Brightness=50&FlickerInterval=100"
        "&LedControlEnd=1");
}

// An area counts as described only when the answer carries the id that was asked for. One wrong id
// and one absent id cover both ways to miss it, and the other areas have to work as usual beside
// them.
TEST_F(ThermalDeviceAgent, AreasTheCameraDoesNotDescribeAreNeitherShownNorWritten)
{
    // Area 0 is answered with area 5's record, area 4 with its own record without its id.
    test::ParamList withoutId;
    // Copies the record line by line and leaves out areaId, so the missing id is the only thing
    // wrong with area 4's answer.
    for (const auto& line: test::simulatedAlarmArea(4))
    {
        if (line.first != "areaId")
            withoutId.push_back(line);
    }
    camera.setRecordParams(FakeCamera::kParamCgi, "temperAlarmParam", "0",
        test::simulatedAlarmArea(5));
    camera.setRecordParams(FakeCamera::kParamCgi, "temperAlarmParam", "4", withoutId);
    const std::string get = test::kGet + "temperAlarmParam&cameraID=1&measureID=0&areaID=";

    const auto agent = attach();
    // Gives the two areas names that the camera never answers. If Area5 or Area4 appeared in their
    // place, the agent would have shown a record it could not attribute.
    auto hostOwn = test::openGates();
    hostOwn["AlarmConfiguration0.Name"] = "Hall";
    hostOwn["AlarmConfiguration4.Name"] = "Yard";
    const auto first = agent->setSettings(hostOwn);
    ASSERT_TRUE(first.hasResponse);
    // The host keeps its own values for them; the others show the camera's.
    EXPECT_EQ(first.values.at("AlarmConfiguration0.Name"), "Hall");
    EXPECT_EQ(first.values.at("AlarmConfiguration4.Name"), "Yard");
    // No figure is made up for an area without a description: the key is absent, not present with
    // an empty value.
    EXPECT_EQ(first.values.count("AlarmConfiguration4.line1.figure"), 0u);
    EXPECT_EQ(first.values.at("AlarmConfiguration5.Name"), "Area5");
    camera.clearRequests();

    // Hands the first answer back unchanged, so the differences in the traffic come from the two
    // areas and not from edited settings.
    const auto second = agent->setSettings(first.values);
    const auto targets = test::takeAnsweredTargets(camera);
    std::vector<std::string> areaRequests;
    for (const auto& target: targets)
    {
        // The type parameter stands in reads and writes alike, so this filter keeps both, in the
        // order they were sent.
        if (target.find("type=temperAlarmParam&") != std::string::npos)
            areaRequests.push_back(target);
    }
    // Both are asked again before the write, and neither is written; the others are.
    std::vector<std::string> expected = {get + "0"};
    // The expected list has 20 entries, one per area: the read of area 0, the writes of 1 to 3,
    // the read of area 4 and the writes of 5 to 19.
    for (int area = 1; area < kAlarmAreaCount; ++area)
    {
        if (area == 4)
            expected.push_back(get + "4");
        else
            expected.push_back(simulatedAreaSet(area));
    }
    EXPECT_EQ(areaRequests, expected);
    // Each error names the read that failed and quotes the camera's whole answer. For area 0 that
    // is area 5's record, which tells the user what came back in its place.
    EXPECT_EQ(second.errors, (test::StringMap{
        {"thermal.AlarmConfiguration0",
            "GetAlarmConfigurationParam0:" + answerText(test::simulatedAlarmArea(5))},
        {"thermal.AlarmConfiguration4", "GetAlarmConfigurationParam4:" + answerText(withoutId)}}));
    // The host's own names also survive the delivery that ended in errors for these areas.
    EXPECT_EQ(second.values.at("AlarmConfiguration0.Name"), "Hall");
    EXPECT_EQ(second.values.at("AlarmConfiguration4.Name"), "Yard");
}

TEST_F(ThermalDeviceAgent, FailedWritesReachTheHostPerSection)
{
    // Takes the values from the first delivery, so the later deliveries bring back what the camera
    // holds and the errors can come only from its replies.
    test::StringMap values;
    const auto agent = attachWithGatesOpen(&values);

    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the camera
        // reaches them as an argument.
        void (*camera)(FakeCamera& camera);
        test::StringMap errors;
    };
    // The cases build on each other, since nothing is reset between them. The dropped LED page
    // from the second case is still in force in the third, which is why that case expects eight
    // errors: seven linkages and the LED page. Reordering the cases changes the results.
    const Case cases[] = {
        {"the LED page refused", [](FakeCamera& camera)
            {
                camera.refuseSet(FakeCamera::kParamCgi, "ledControlParam", "Error,return=-5");
            },
            {{"thermal.LedControl", "SetLedControlParam:Error,return=-5"}}},
        {"the LED page unreachable", [](FakeCamera& camera)
            {
                camera.setDrop(FakeCamera::kParamCgi, "ledControlParam", true);
            },
            {{"thermal.LedControl", kSetUnanswered}}},
        // The LED page stays unreachable.
        {"the linkages refused as well", [](FakeCamera& camera)
            {
                camera.refuseSet(FakeCamera::kParamCgi, "alarmDeploymentParam");
            },
            {{"thermal.ThresholdAlarm", "SetPerimeterParam:Error,return=-1"},
                {"thermal.ThresholdWarning", "SetPerimeterParam:Error,return=-1"},
                {"thermal.TemperatureDifferenceAlarm", "SetPerimeterParam:Error,return=-1"},
                {"thermal.TemperatureDifferenceWarning", "SetPerimeterParam:Error,return=-1"},
                {"thermal.TemperatureSectionAlarm", "SetPerimeterParam:Error,return=-1"},
                {"thermal.TemperatureRiseAlarm", "SetPerimeterParam:Error,return=-1"},
                {"thermal.TemperatureRiseWarning", "SetPerimeterParam:Error,return=-1"},
                {"thermal.LedControl", kSetUnanswered}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        c.camera(camera);
        const auto answer = agent->setSettings(values);
        ASSERT_TRUE(answer.hasResponse);
        // Compares the whole map, so a section that was written successfully must not appear among
        // the errors.
        EXPECT_EQ(answer.errors, c.errors);
    }
}

TEST_F(ThermalDeviceAgent, PluginSideSettingsAnswerOnlyAfterACompleteRead)
{
    const auto agent = attachWithGatesOpen();

    // A read on the plugin side asks for the parameter groups again, but not for the abilities,
    // which were settled at creation.
    const auto answered = agent->pluginSideSettings();
    EXPECT_EQ(test::takeAnsweredTargets(camera), parameterTargets());
    ASSERT_TRUE(answered.hasResponse);
    EXPECT_EQ(answered.values.at("LedControl.ledDisplayType"), "LedControl.ledDisplayType.open");
    EXPECT_FALSE(answered.model.empty());

    struct Case
    {
        const char* name;
        const char* type;
    };
    // One group fails at the end of the read and the other in the middle with good answers after
    // it. An agent that looked only at the outcome of the last page would pass the first case and
    // fail the second.
    for (const Case c: {Case{"the LED page, asked last, fails", "ledControlParam"},
        Case{"the linkages fail but the LED page answers", "alarmDeploymentParam"}})
    {
        SCOPED_TRACE(c.name);
        // The agent has to be attached while the camera still answers everything; the drop comes
        // afterwards, so only the read under test is hit.
        const auto failing = attachWithGatesOpen();
        camera.setDrop(FakeCamera::kParamCgi, c.type, true);
        EXPECT_FALSE(failing->pluginSideSettings().hasResponse);
        // Lifts the drop again, because the next case attaches a new agent to the same camera.
        camera.setDrop(FakeCamera::kParamCgi, c.type, false);
    }
}

// An active setting change is worked out from the values passed in. The chosen value comes back
// with a model, and the camera is neither asked nor written.
TEST_F(ThermalDeviceAgent, ActiveSettingChangeAnswersTheValuesAndTheModel)
{
    const auto agent = attachWithGatesOpen();
    const auto answer = agent->activeSettingChange("LedControl.ledDisplayType",
        {{"LedControl.ledDisplayType", "LedControl.ledDisplayType.timer"}});
    ASSERT_TRUE(answer.hasSettings);
    EXPECT_EQ(answer.settings.values.at("LedControl.ledDisplayType"),
        "LedControl.ledDisplayType.timer");
    EXPECT_FALSE(answer.settings.model.empty());
    EXPECT_TRUE(test::takeAnsweredTargets(camera).empty());
}

TEST_F(ThermalDeviceAgent, ManifestListsEveryRaisedEventTypeWithItsAttributes)
{
    const auto agent = attach();
    const auto manifest = nlohmann::ordered_json::parse(agent->manifest());
    EXPECT_EQ(manifest["capabilities"], "disableStreamSelection");

    // The decoder passes on every attribute item whatever the type: each type declares all.
    const std::vector<std::string> all = {"MaxTemperatureCoordinateX",
        "MaxTemperatureCoordinateY", "MaxTemperature", "MinTemperature", "TemperatureThreshold",
        "WarningValue"};
    // The pairs are compared as a vector, so the order of the event types and of the attributes
    // inside each of them counts too.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"thermal.temperature_diff_warn", all}, {"thermal.temperature_diff", all},
        {"thermal.threshold_warn", all}, {"thermal.threshold", all},
        {"thermal.section", all}, {"thermal.temperature_rise_warn", all},
        {"thermal.temperature_rise", all}};
    std::vector<std::pair<std::string, std::vector<std::string>>> actual;
    for (const auto& type: manifest["supportedTypes"])
        actual.emplace_back(type["eventTypeId"], type["attributes"]);
    EXPECT_EQ(actual, expected);
}

TEST_F(ThermalDeviceAgent, CreationLogsTheCameraWithoutItsPassword)
{
    // The capture has to exist before the agent is obtained, because the line under test is logged
    // during creation.
    const test::LogCapture log;
    test::DeviceSpec device = test::simulatedDevice(camera);
    // Puts login and password into the URL itself, the form in which a logged address would give
    // the password away.
    device.url = "http://admin:" + camera.password() + "@127.0.0.1:"
        + std::to_string(camera.httpPort()) + "/?channel=1";
    const auto agent = engine->obtainDeviceAgent(device);
    ASSERT_TRUE(agent);

    // The host follows directly after the scheme here, so the user part of the URL must be gone
    // from the logged address.
    EXPECT_TRUE(log.hasPrefix("[device_agent] ====>Engine::doObtainDeviceAgent:http://127.0.0.1:"));
    EXPECT_TRUE(log.contains(" Vendor:Veltrix login:admin"));
    // Goes through every captured line, since the password could also slip out through a message
    // other than the creation line.
    for (const auto& line: log.lines())
        EXPECT_EQ(line.find(camera.password()), std::string::npos) << line;
}

TEST_F(ThermalDeviceAgent, SettingsCallsOfOneAgentTakeTurns)
{
    test::StringMap values;
    const auto agent = attachWithGatesOpen(&values);

    // The write waits at the camera; the read starts meanwhile, and an alarm comes in, which
    // the metadata road takes without waiting for the settings.
    const auto calls = test::readWhileDelivering(*agent, camera, "ledControlParam", values,
        [&](const std::future<test::SettingsAnswer>& write)
        {
            // Runs while the write is held up at the LED page. The push has to return in that
            // state; if it waited for the settings, it could not finish before the write does.
            EXPECT_TRUE(agent->pushMetadata(1,
                test::thermalNotificationXml(test::thresholdAlarmNotification(true))));
            // A wait of zero only polls the future. Finding it not ready proves that the write was
            // still running when the push came back.
            EXPECT_NE(write.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        });
    // Without a real overlap the order of the requests would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(calls.overlapped);
    EXPECT_TRUE(calls.delivery.hasResponse);
    EXPECT_TRUE(calls.read.hasResponse);

    // The read's requests all come after the write's.
    const auto targets = camera.requestTargets();
    // The start value of firstGet stands for "none seen yet". The sequence set, set, get, get
    // gives lastSet 1 and firstGet 2 and passes; set, get, set gives 2 and 1 and fails.
    size_t lastSet = 0;
    size_t firstGet = targets.size();
    for (size_t i = 0; i < targets.size(); ++i)
    {
        if (targets[i].find("action=set") != std::string::npos)
            lastSet = i;
        else if (firstGet == targets.size())
            firstGet = i;
    }
    EXPECT_LT(lastSet, firstGet);
}

} // namespace
