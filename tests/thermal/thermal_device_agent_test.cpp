// The thermal device agent driven as the host drives it: creation, the settings road, the
// plugin-side settings, active settings, its manifest and what it logs.

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/log_capture.h>
#include <support/settings_turns.h>

#include "thermal_agent_fixture.h"

namespace {

using test::FakeCamera;

const std::string kAbility = test::kGet + "thermalAbility&cameraID=1";
const std::string kDeployment = test::kGet + "alarmDeploymentParam&cameraID=1";
const std::string kLed = test::kGet + "ledControlParam&cameraID=1";
constexpr int kLinkageCount = 7;
constexpr int kAlarmAreaCount = 20;
constexpr int kPageCount = test::kThermalPageCount;

std::vector<std::string> parameterTargets()
{
    return test::thermalParameterTargets();
}

using ThermalDeviceAgent = test::ThermalAgentTest;

TEST_F(ThermalDeviceAgent, CreationAsksEveryAbilityThenEveryParameterGroup)
{
    const auto agent = attach();

    std::vector<std::string> expected(kPageCount, kAbility);
    const auto parameters = parameterTargets();
    expected.insert(expected.end(), parameters.begin(), parameters.end());
    EXPECT_EQ(expected.size(), 64u);
    EXPECT_EQ(test::takeAnsweredTargets(camera), expected);
}

TEST_F(ThermalDeviceAgent, FirstSettingsBringTheCameraValuesLaterOnesWriteEveryPage)
{
    const auto agent = attach();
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
    EXPECT_FALSE(nlohmann::json::parse(first.model, nullptr, false).is_discarded());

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
    const std::vector<std::string> sets(allSets.begin() + 3, allSets.begin() + 3 + kLinkageCount);
    for (int i = 0; i < kLinkageCount; ++i)
    {
        EXPECT_EQ(sets[i].rfind(test::kSet + "alarmDeploymentParam&cameraID=1&", 0), 0u);
        EXPECT_NE(sets[i].find("&sourceType="
            + std::to_string(test::simulatedAlarmKinds()[i].sourceType) + "&"),
            std::string::npos);
    }
    for (int area = 0; area < kAlarmAreaCount; ++area)
    {
        EXPECT_EQ(allSets[3 + kLinkageCount + area].rfind(
            test::kSet + "temperAlarmParam&cameraID=1&", 0), 0u);
    }
    // The camera's own schedule goes back, not seven whole days.
    EXPECT_NE(sets[0].find("&AlarmLinkageCount=2&AlarmLinkageBegin=1&ActionID=1&ActionType=1"
        "&next_AlarmLinkageURL=2&ActionID=2&ActionType=4&AlarmLinkageEnd=2"
        "&weekDayCount=2&weekDayBegin=1&weekDay=1&startTime1=28800&endTime1=64800"
        "&next_weekDayURL=2&weekDay=2&startTime1=28800&endTime1=64800&weekDayEnd=2"),
        std::string::npos) << sets[0];
    EXPECT_EQ(allSets.back(), test::kSet + "ledControlParam&cameraID=1&LedControlCount=1"
        "&LedControlBegin=1&ID=0&DisplayMode=3&Brightness=50&FlickerInterval=100"
        "&LedControlEnd=1");
}

TEST_F(ThermalDeviceAgent, FailedWritesReachTheHostPerSection)
{
    test::StringMap values;
    const auto agent = attachWithGatesOpen(&values);

    struct Case
    {
        const char* name;
        void (*camera)(FakeCamera& camera);
        test::StringMap errors;
    };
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
            {{"thermal.LedControl", "Post Set Request Fail"}}},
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
                {"thermal.LedControl", "Post Set Request Fail"}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        c.camera(camera);
        const auto answer = agent->setSettings(values);
        ASSERT_TRUE(answer.hasResponse);
        EXPECT_EQ(answer.errors, c.errors);
    }
}

TEST_F(ThermalDeviceAgent, PluginSideSettingsAnswerOnlyAfterACompleteRead)
{
    const auto agent = attachWithGatesOpen();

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
    for (const Case c: {Case{"the LED page, asked last, fails", "ledControlParam"},
        Case{"the linkages fail but the LED page answers", "alarmDeploymentParam"}})
    {
        SCOPED_TRACE(c.name);
        const auto failing = attachWithGatesOpen();
        camera.setDrop(FakeCamera::kParamCgi, c.type, true);
        EXPECT_FALSE(failing->pluginSideSettings().hasResponse);
        camera.setDrop(FakeCamera::kParamCgi, c.type, false);
    }
}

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

    const std::vector<std::string> five = {"MaxTemperatureCoordinateX",
        "MaxTemperatureCoordinateY", "MaxTemperature", "MinTemperature", "TemperatureThreshold"};
    std::vector<std::string> six = five;
    six.push_back("WarningValue");
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"thermal.temperature_diff_warn", five}, {"thermal.temperature_diff", five},
        {"thermal.threshold_warn", six}, {"thermal.threshold", six},
        {"thermal.section", five}, {"thermal.temperature_rise_warn", five},
        {"thermal.temperature_rise", five}};
    std::vector<std::pair<std::string, std::vector<std::string>>> actual;
    for (const auto& type: manifest["supportedTypes"])
        actual.emplace_back(type["eventTypeId"], type["attributes"]);
    EXPECT_EQ(actual, expected);
}

TEST_F(ThermalDeviceAgent, CreationLogsTheCameraWithoutItsPassword)
{
    const test::LogCapture log;
    test::DeviceSpec device = test::simulatedDevice(camera);
    device.url = "http://admin:" + camera.password() + "@127.0.0.1:"
        + std::to_string(camera.httpPort()) + "/?channel=1";
    const auto agent = engine->obtainDeviceAgent(device);
    ASSERT_TRUE(agent);

    EXPECT_TRUE(log.hasPrefix("[device_agent] ====>Engine::doObtainDeviceAgent:http://127.0.0.1:"));
    EXPECT_TRUE(log.contains(" Vendor:Veltrix login:admin"));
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
            EXPECT_TRUE(agent->pushMetadata(1,
                test::thermalNotificationXml(test::thresholdAlarmNotification(true))));
            EXPECT_NE(write.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        });
    ASSERT_TRUE(calls.overlapped);
    EXPECT_TRUE(calls.delivery.hasResponse);
    EXPECT_TRUE(calls.read.hasResponse);

    // The read's requests all come after the write's.
    const auto targets = camera.requestTargets();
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
