// The intelligent analysis device agent driven as the host drives it, against the fake camera
// playing a Veltrix "QVM-F" camera with its fifteen rules.

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/device_agent.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/plugin.h>

#include <support/fake_camera.h>
#include <support/metadata_test_support.h>
#include <support/settings_turns.h>
#include <support/simulated_camera.h>
#include <support/test_host.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using test::FakeCamera;

// Index 0 yields the plugin and any other index yields null. The plugin comes wrapped in
// GuardedPlugin, so the tests' calls enter through that wrapper and not through the bare Plugin.
// SetUp hands this function to the linked test library, which stands in for loading a shared
// object.
extern "C" nx::sdk::IPlugin* createIntelligentPluginForAgentTests(int index)
{
    return index == 0 ? new analytics::GuardedPlugin<analytics::intelligent_analysis::Plugin>()
        : nullptr;
}

/** Whether one log statement was exactly the text, which may span lines. */
bool loggedWhole(const test::LogCapture& log, const std::string& statement)
{
    // The text starts with a newline and gets one after each captured line, so a statement on the
    // very first or last line still has a newline on both sides.
    std::string text = "\n";
    for (const auto& line: log.lines())
        text += line + '\n';
    // The newlines around the statement rule out partial lines. With the lines "a" and "b" the
    // text is "\na\nb\n": the statement "a\nb" is found, while "b" as the tail of a line "ab"
    // would not be.
    return text.find("\n" + statement + "\n") != std::string::npos;
}

// Prefixes of the request targets that ruleRequests() returns. The tests tell reads from writes by
// checking that a target starts with one of them, so they must match the agent's URLs character by
// character.
const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";
// The schedule part of a set command armed all week. Days run from 0 to 6 and times are seconds of
// the day, 86400 being its end. After each entry comes the 1-based number of the next one, so day
// 0 is followed by next_weekDayURL=2, and the last entry closes with weekDayEnd=7, equal to the
// count.
const std::string kWholeWeek = "&weekDayCount=7&weekDayBegin=1"
    "&weekDay=0&startTime=0&endTime=86400&next_weekDayURL=2"
    "&weekDay=1&startTime=0&endTime=86400&next_weekDayURL=3"
    "&weekDay=2&startTime=0&endTime=86400&next_weekDayURL=4"
    "&weekDay=3&startTime=0&endTime=86400&next_weekDayURL=5"
    "&weekDay=4&startTime=0&endTime=86400&next_weekDayURL=6"
    "&weekDay=5&startTime=0&endTime=86400&next_weekDayURL=7"
    "&weekDay=6&startTime=0&endTime=86400&weekDayEnd=7";

/** The intrusion polygon the user draws in place of the camera's square. */
const std::string kRedrawnPolygon =
    R"({"figure":{"color":"#e040fb","points":[[0.125,0.25],[0.5,0.125],[0.875,0.25],)"
    R"([0.75,0.875],[0.25,0.875]]},"label":"Intrusion#1#","showOnCamera":true})";

// TEST_DATA_DIR is a macro the build has to define as a string literal; the name is relative to
// the intelligent_analysis folder below it.
std::string readDataFile(const std::string& name)
{
    return test::readFile(std::string(TEST_DATA_DIR) + "/intelligent_analysis/" + name);
}

// Collects the "name" of each item in order. An item without a name adds an empty string, so the
// result keeps the length and positions of the list and a missing name shows up in a comparison.
// Each item has to be a JSON object, because value() throws on other kinds.
std::vector<std::string> jsonNames(const nlohmann::json& items)
{
    std::vector<std::string> names;
    for (const auto& item: items)
        names.push_back(item.value("name", ""));
    return names;
}

// Gives each test a fake camera and a plugin engine that has no device attached yet. A test calls
// attach() to see the requests made at creation, or attachWithCameraValues() to start after the
// first settings delivery with an empty request record. Expectations are then compared with
// ruleRequests(), which empties the record as it reads it.
class IntelligentDeviceAgent: public ::testing::Test
{
protected:
    // The camera has to be playing its part before a test attaches a device, because the agent
    // queries it during creation.
    void SetUp() override
    {
        // Every test has a camera of its own, with a nonce of its own.
        analytics::test_support::resetDigestChallengeCache();
        // Loads the abilities and parameters that simulatedRules() lists, so the tests can derive
        // their expectations from the same table.
        test::playVeltrixCamera(camera);
        library = test::Library::linked(&createIntelligentPluginForAgentTests);
        engine = library->createPlugin(0)->createEngine();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // engine without checking it.
        ASSERT_TRUE(engine);
    }

    // Creates an agent for the camera. The record is cleared first, so afterwards it holds just
    // what this attachment sent. ASSERT macros need a function returning void, so a failure is
    // noted with EXPECT and the null pointer goes back to the caller.
    std::shared_ptr<test::HostDeviceAgent> attach()
    {
        camera.clearRequests();
        auto agent = engine->obtainDeviceAgent(test::simulatedDevice(camera));
        EXPECT_TRUE(agent);
        return agent;
    }

    /** The requests the rules sent, in order; the Digest challenge round trip left out. */
    std::vector<std::string> ruleRequests()
    {
        // Targets are copied out before the record is cleared, so a second call returns just what
        // was sent after the first.
        std::vector<std::string> targets;
        for (const auto& request: camera.requests())
        {
            // In Digest authentication the first request goes out without credentials and is
            // answered with the challenge. Counting it as well would make the list depend on when
            // a nonce was obtained, so requests with an empty Authorization header are skipped.
            if (!request.authorization.empty())
                targets.push_back(request.target);
        }
        camera.clearRequests();
        return targets;
    }

    /** An attached agent after the first settings delivery, with the values it answered. */
    std::shared_ptr<test::HostDeviceAgent> attachWithCameraValues(test::StringMap* values)
    {
        // The first delivery is empty on purpose: the agent answers it with the values it read
        // from the camera, which become the starting point for the test's own changes. If
        // attaching failed, the values stay untouched and null is returned.
        auto agent = attach();
        if (agent)
            *values = agent->setSettings({}).values;
        // Drops the requests made while attaching, so that a later check sees just the traffic of
        // the call under test.
        camera.clearRequests();
        return agent;
    }

    // Members are destroyed in reverse order of declaration: the engine first, then the library,
    // then the camera. The camera therefore outlives the plugin objects that talk to it, and the
    // order should stay as it is.
    FakeCamera camera;
    std::shared_ptr<test::Library> library;
    std::shared_ptr<test::HostEngine> engine;
};

// Creation makes two passes over the rules in table order, first the abilities of all of them and
// then the parameters. Fifteen rules give thirty requests. The lists are compared whole, so a read
// that is interleaved, repeated or missing fails the test.
TEST_F(IntelligentDeviceAgent, CreationAsksEveryAbilityThenEveryParameterGroup)
{
    const auto agent = attach();

    std::vector<std::string> expected;
    for (const auto& rule: test::simulatedRules())
        expected.push_back(kGet + rule.abilityType + "&cameraID=1");
    for (const auto& rule: test::simulatedRules())
        expected.push_back(kGet + rule.paramType + "&cameraID=1");
    EXPECT_EQ(ruleRequests(), expected);
}

// The first delivery must not overwrite the camera with the host's defaults. The agent answers
// with what it read at creation, and the host takes those values over.
TEST_F(IntelligentDeviceAgent, FirstSettingsBringTheCameraValuesAndSendNothing)
{
    const auto agent = attach();
    // The reads made at creation are removed here, so the empty record checked below speaks for
    // the settings call alone.
    camera.clearRequests();

    // The host starts from the model's defaults.
    const auto answer = agent->setSettings({{"event.intrusion.enable", "false"},
        {"Intrusion.enable", "false"}, {"Intrusion.alarmInterval", "1"}});

    EXPECT_TRUE(camera.requests().empty());
    ASSERT_TRUE(answer.hasResponse);
    EXPECT_TRUE(answer.errors.empty());
    // With a null callback and exceptions switched off, parse() returns a discarded value for bad
    // JSON, so a broken model fails this check instead of throwing out of the test.
    EXPECT_FALSE(nlohmann::json::parse(answer.model, nullptr, false).is_discarded());

    // Values are compared as exact strings, including the spacing of the JSON ones. The first
    // three contradict what was delivered above: "false" comes back as "true" twice and the
    // interval "1" as "10", which shows that the camera's values win. The others were not
    // delivered at all and must still be answered.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"event.intrusion.enable", "true"},
        {"Intrusion.enable", "true"},
        {"Intrusion.alarmInterval", "10"},
        {"Intrusion.limitType", "Intrusion.limitType.person"},
        {"Intrusion.outputChannel", R"(["Intrusion.outputChannel1"])"},
        {"Retrograde.enable", "false"},
        {"EnterArea.limitType", "EnterArea.limitType.car"},
        {"EnterArea.outputChannel", R"(["EnterArea.outputChannel2"])"},
        {"LeaveArea.polygon1.figure", R"({"figure": null, "label": "", "showOnCamera": false})"},
        {"SmartMotion.sensitivity", "4"},
        {"Perimeter.snapshot", "true"},
        {"Perimeter.audibleAlarm", "true"},
    };
    for (const auto& [key, value]: expected)
    {
        SCOPED_TRACE(key);
        // Stops before at(), which would throw on a missing key.
        ASSERT_EQ(answer.values.count(key), 1u);
        EXPECT_EQ(answer.values.at(key), value);
    }
    // A parameter the rule does not have must be left out, not answered with a default. The
    // Retrograde set command in the next test has no sensitivity either.
    EXPECT_EQ(answer.values.count("Retrograde.sensitivity"), 0u);

    // A figure is a JSON document stored as a string inside the settings map, so it needs a parse
    // of its own.
    const auto figure = nlohmann::json::parse(answer.values.at("Intrusion.polygon1.figure"));
    EXPECT_EQ(figure["label"], "Intrusion#1#");
    ASSERT_EQ(figure["figure"]["points"].size(), 4u);
    // The host's figures use fractions of the frame while the camera's commands count to 100, so
    // 0.8 here stands for 80 there. The tolerance absorbs floating-point error from the
    // conversion.
    EXPECT_NEAR(figure["figure"]["points"][2][0].get<double>(), 0.8, 1e-6);
    EXPECT_NEAR(figure["figure"]["points"][2][1].get<double>(), 0.8, 1e-6);
}

// A delivery after the first one writes every rule, not just those whose values changed. Only
// Intrusion is altered here, yet one set command is expected for each rule, built from the values
// the camera gave at the start.
TEST_F(IntelligentDeviceAgent, LaterSettingsSendEachRuleItsSetCommand)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    // The drawn polygon has five points where the camera had four, so the command must carry
    // pointCount=5. Fractions are multiplied by 100 and printed with six decimals: the first point
    // [0.125,0.25] becomes pointX=12.500000 and pointY=25.000000.
    values["Intrusion.polygon1.figure"] = kRedrawnPolygon;
    // Turns into alarmSound=1 in the expected Intrusion command.
    values["Intrusion.audibleAlarm"] = "true";

    // In the commands expected below, the three rules with enableFlag=0 send
    // areaParamAction=remove with regionCount=0 and weekDayCount=0 in place of a region and a
    // schedule. Schedule times are seconds of the day, so 28800 to 64800 means 8:00 to 18:00.
    const auto answer = agent->setSettings(values);

    // Keyed by rule; the camera receives them in the manager's order.
    const std::map<std::string, std::string> expected = {
        {"Intrusion", kSet + "perimeterParam&cameraID=1&enableFlag=1&alarmInterval=10&sensitivity=3"
            "&targetTypeEnable=1&targetType=1&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=0&alarmSound=1&alarmLED=0"
            "&regionCount=1&regionBegin=1&pointCount=5&pointBegin=1"
            "&pointX=12.500000&pointY=25.000000&next_pointURL=2"
            "&pointX=50.000000&pointY=12.500000&next_pointURL=3"
            "&pointX=87.500000&pointY=25.000000&next_pointURL=4"
            "&pointX=75.000000&pointY=87.500000&next_pointURL=5"
            "&pointX=25.000000&pointY=87.500000&pointEnd=5&regionEnd=1" + kWholeWeek},
        {"Retrograde", kSet + "converseParam&cameraID=1&enableFlag=0&alarmInterval=5&targetTypeEnable=0"
            "&targetType=0&alarmOut=0&alarmOut2=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0"
            "&alarmSound=0&alarmLED=0&areaParamAction=remove&regionCount=0&weekDayCount=0"},
        {"EnterArea", kSet + "enterAreaParam&cameraID=1&enableFlag=1&alarmInterval=30&sensitivity=2"
            "&targetTypeEnable=1&targetType=2&alarmOut=0&alarmOut2=1&alarmRecord=0&alarmSMTP=0"
            "&alarmFTP=1&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&pointCount=3&pointBegin=1"
            "&pointX=10.000000&pointY=10.000000&next_pointURL=2"
            "&pointX=50.000000&pointY=10.000000&next_pointURL=3"
            "&pointX=25.000000&pointY=40.000000&pointEnd=3&regionEnd=1"
            "&weekDayCount=5&weekDayBegin=1"
            "&weekDay=1&startTime=28800&endTime=64800&next_weekDayURL=2"
            "&weekDay=2&startTime=28800&endTime=64800&next_weekDayURL=3"
            "&weekDay=3&startTime=28800&endTime=64800&next_weekDayURL=4"
            "&weekDay=4&startTime=28800&endTime=64800&next_weekDayURL=5"
            "&weekDay=5&startTime=28800&endTime=64800&weekDayEnd=5"},
        // One alarm output: no "alarmOut2".
        {"LeaveArea", kSet + "leaveAreaParam&cameraID=1&enableFlag=0&alarmInterval=1&sensitivity=1"
            "&targetTypeEnable=0&targetType=0&alarmOut=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0"
            "&alarmSound=0&alarmLED=0&areaParamAction=remove&regionCount=0&weekDayCount=0"},
        // Switched on with a region but no schedule: armed all week.
        {"SmartMotion", kSet + "smartMotionParam&cameraID=1&enableFlag=1&alarmInterval=1&sensitivity=4"
            "&targetTypeEnable=0&targetType=0&alarmOut=0&alarmOut2=0&alarmRecord=1&alarmSMTP=0"
            "&alarmFTP=0&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&pointCount=4&pointBegin=1"
            "&pointX=0.000000&pointY=0.000000&next_pointURL=2"
            "&pointX=100.000000&pointY=0.000000&next_pointURL=3"
            "&pointX=100.000000&pointY=100.000000&next_pointURL=4"
            "&pointX=0.000000&pointY=100.000000&pointEnd=4&regionEnd=1" + kWholeWeek},
        {"Perimeter", kSet + "periIntrusDetectParam&cameraID=1&enableFlag=1&alarmInterval=3&sensitivity=5"
            "&targetTypeEnable=1&targetType=0&alarmOut=1&alarmOut2=1&alarmRecord=0&alarmSMTP=1"
            "&alarmFTP=0&alarmSound=1&alarmLED=0&alarmSnap=1"
            "&regionCount=1&regionBegin=1&pointCount=5&pointBegin=1"
            "&pointX=5.000000&pointY=50.000000&next_pointURL=2"
            "&pointX=40.000000&pointY=25.000000&next_pointURL=3"
            "&pointX=95.000000&pointY=35.000000&next_pointURL=4"
            "&pointX=90.000000&pointY=90.000000&next_pointURL=5"
            "&pointX=10.000000&pointY=95.000000&pointEnd=5&regionEnd=1" + kWholeWeek},
        // The line and behaviour rules, each with its own keys.
        {"LineCrossing", kSet + "tripWireParam&cameraID=1&enableFlag=1&alarmInterval=10&targetTypeEnable=1"
            "&targetType=0&alarmOut=1&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=0"
            "&alarmSound=0&alarmLED=0&regionCount=2&regionBegin=1&isBidirection=1"
            "&triggerDirection=0&lineCrossStartX=10.000000&lineCrossStartY=50.000000"
            "&lineCrossEndX=60.000000&lineCrossEndY=50.000000&next_regionURL=2&isBidirection=0"
            "&triggerDirection=2&lineCrossStartX=75.000000&lineCrossStartY=20.000000"
            "&lineCrossEndX=75.000000&lineCrossEndY=90.000000&regionEnd=2&weekDayCount=5"
            "&weekDayBegin=1&weekDay=1&startTime=28800&endTime=64800&next_weekDayURL=2&weekDay=2"
            "&startTime=28800&endTime=64800&next_weekDayURL=3&weekDay=3&startTime=28800"
            "&endTime=64800&next_weekDayURL=4&weekDay=4&startTime=28800&endTime=64800"
            "&next_weekDayURL=5&weekDay=5&startTime=28800&endTime=64800&weekDayEnd=5"},
        {"DoubleLineCrossing", kSet + "multiTripWireParam&cameraID=1&enableFlag=1&alarmInterval=5&targetTypeEnable=1"
            "&targetType=1&alarmOut=0&alarmOut2=1&alarmRecord=0&alarmSMTP=0&alarmFTP=1"
            "&alarmSound=0&alarmLED=0&regionCount=1&regionBegin=1&triggerDirection=1"
            "&triggerDirection2=2&lineCrossStartX=20.000000&lineCrossStartY=30.000000"
            "&lineCrossEndX=80.000000&lineCrossEndY=30.000000&lineCrossStartX2=20.000000"
            "&lineCrossStartY2=70.000000&lineCrossEndX2=80.000000&lineCrossEndY2=70.000000"
            "&regionEnd=2&weekDayCount=7&weekDayBegin=1&weekDay=0&startTime=0&endTime=86400"
            "&next_weekDayURL=2&weekDay=1&startTime=0&endTime=86400&next_weekDayURL=3&weekDay=2"
            "&startTime=0&endTime=86400&next_weekDayURL=4&weekDay=3&startTime=0&endTime=86400"
            "&next_weekDayURL=5&weekDay=4&startTime=0&endTime=86400&next_weekDayURL=6&weekDay=5"
            "&startTime=0&endTime=86400&next_weekDayURL=7&weekDay=6&startTime=0&endTime=86400"
            "&weekDayEnd=7"},
        {"MultiLoitering", kSet + "multiLoiterParam&cameraID=1&enableFlag=1&alarmInterval=20&minLoiterTime=15"
            "&forbiddenTypeEnable=1&minNum=3&maxNum=10&alarmOut=1&alarmOut2=0&alarmRecord=0"
            "&alarmSMTP=0&alarmFTP=1&alarmSound=0&alarmLED=0&regionCount=1&regionBegin=1"
            "&pointCount=4&pointBegin=1&pointX=15.000000&pointY=15.000000&next_pointURL=2"
            "&pointX=85.000000&pointY=15.000000&next_pointURL=3&pointX=85.000000&pointY=85.000000"
            "&next_pointURL=4&pointX=15.000000&pointY=85.000000&pointEnd=4&regionEnd=1"
            "&weekDayCount=7&weekDayBegin=1&weekDay=0&startTime=0&endTime=86400&next_weekDayURL=2"
            "&weekDay=1&startTime=0&endTime=86400&next_weekDayURL=3&weekDay=2&startTime=0"
            "&endTime=86400&next_weekDayURL=4&weekDay=3&startTime=0&endTime=86400"
            "&next_weekDayURL=5&weekDay=4&startTime=0&endTime=86400&next_weekDayURL=6&weekDay=5"
            "&startTime=0&endTime=86400&next_weekDayURL=7&weekDay=6&startTime=0&endTime=86400"
            "&weekDayEnd=7"},
        {"PeopleCount", kSet + "setStatisticsCfg&cameraID=1&enableFlag=1&OSDEnable=1&ClearStatisticsInterval=3"
            "&RegionType=1&CorrectionEnable=0&AlarmEnable=1&AlarmThreshold=50&alarmOut=1"
            "&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=1&alarmLED=0"
            "&lineCrossStartX=10.000000&lineCrossStartY=60.000000&lineCrossEndX=90.000000"
            "&lineCrossEndY=60.000000&weekDayCount=5&weekDayBegin=1&weekDay=1&startTime=28800"
            "&endTime=64800&next_weekDayURL=2&weekDay=2&startTime=28800&endTime=64800"
            "&next_weekDayURL=3&weekDay=3&startTime=28800&endTime=64800&next_weekDayURL=4"
            "&weekDay=4&startTime=28800&endTime=64800&next_weekDayURL=5&weekDay=5&startTime=28800"
            "&endTime=64800&weekDayEnd=5"},
        {"NoParking", kSet + "noParkingParam&cameraID=1&enableFlag=1&draw=1&alarmInterval=10&minLeftTime=60"
            "&alarmOut=0&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
            "&regionCount=1&regionBegin=1&pointCount=4&pointBegin=1&pointX=5.000000"
            "&pointY=60.000000&next_pointURL=2&pointX=60.000000&pointY=60.000000&next_pointURL=3"
            "&pointX=60.000000&pointY=95.000000&next_pointURL=4&pointX=5.000000&pointY=95.000000"
            "&pointEnd=4&regionEnd=1&weekDayCount=5&weekDayBegin=1&weekDay=1&startTime=25200"
            "&endTime=72000&next_weekDayURL=2&weekDay=2&startTime=25200&endTime=72000"
            "&next_weekDayURL=3&weekDay=3&startTime=25200&endTime=72000&next_weekDayURL=4"
            "&weekDay=4&startTime=25200&endTime=72000&next_weekDayURL=5&weekDay=5&startTime=25200"
            "&endTime=72000&weekDayEnd=5"},
        {"Fall", kSet + "fallDetectParam&cameraID=1&enableFlag=1&alarmInterval=5&sensitivity=3&alarmOut=1"
            "&alarmOut2=0&alarmRecord=1&alarmSMTP=0&alarmFTP=0&alarmSound=1&alarmLED=0"
            "&alarmSnap=1&regionCount=1&regionBegin=1&pointCount=4&pointBegin=1&pointX=10.000000"
            "&pointY=30.000000&next_pointURL=2&pointX=90.000000&pointY=30.000000&next_pointURL=3"
            "&pointX=90.000000&pointY=90.000000&next_pointURL=4&pointX=10.000000&pointY=90.000000"
            "&pointEnd=4&regionEnd=1&weekDayCount=7&weekDayBegin=1&weekDay=0&startTime=0"
            "&endTime=86400&next_weekDayURL=2&weekDay=1&startTime=0&endTime=86400"
            "&next_weekDayURL=3&weekDay=2&startTime=0&endTime=86400&next_weekDayURL=4&weekDay=3"
            "&startTime=0&endTime=86400&next_weekDayURL=5&weekDay=4&startTime=0&endTime=86400"
            "&next_weekDayURL=6&weekDay=5&startTime=0&endTime=86400&next_weekDayURL=7&weekDay=6"
            "&startTime=0&endTime=86400&weekDayEnd=7"},
        {"Fight", kSet + "fightDetectParam&cameraID=1&enableFlag=0&alarmInterval=10&sensitivity=2&alarmOut=0"
            "&alarmOut2=0&alarmRecord=0&alarmSMTP=0&alarmFTP=0&alarmSound=0&alarmLED=0"
            "&alarmSnap=0&areaParamAction=remove&regionCount=0&weekDayCount=0"},
        {"Running", kSet + "runningDetectParam&cameraID=1&enableFlag=1&alarmInterval=3&sensitivity=4&alarmOut=1"
            "&alarmRecord=0&alarmSMTP=1&alarmFTP=0&alarmSound=0&alarmLED=0&alarmSnap=1"
            "&regionCount=1&regionBegin=1&pointCount=3&pointBegin=1&pointX=0.000000"
            "&pointY=0.000000&next_pointURL=2&pointX=50.000000&pointY=0.000000&next_pointURL=3"
            "&pointX=50.000000&pointY=50.000000&pointEnd=3&regionEnd=1&weekDayCount=2"
            "&weekDayBegin=1&weekDay=0&startTime=28800&endTime=61200&next_weekDayURL=2&weekDay=6"
            "&startTime=28800&endTime=61200&weekDayEnd=2"},
        {"QueLen", kSet + "queLenDetectParam&cameraID=1&enableFlag=1&alarmInterval=30&sensitivity=3&alarmOut=0"
            "&alarmOut2=1&alarmRecord=0&alarmSMTP=0&alarmFTP=1&alarmSound=0&alarmLED=0"
            "&alarmSnap=0&regionCount=1&regionBegin=1&pointCount=4&pointBegin=1&pointX=20.000000"
            "&pointY=20.000000&next_pointURL=2&pointX=70.000000&pointY=20.000000&next_pointURL=3"
            "&pointX=70.000000&pointY=70.000000&next_pointURL=4&pointX=20.000000&pointY=70.000000"
            "&pointEnd=4&regionEnd=1&weekDayCount=7&weekDayBegin=1&weekDay=0&startTime=0"
            "&endTime=86400&next_weekDayURL=2&weekDay=1&startTime=0&endTime=86400"
            "&next_weekDayURL=3&weekDay=2&startTime=0&endTime=86400&next_weekDayURL=4&weekDay=3"
            "&startTime=0&endTime=86400&next_weekDayURL=5&weekDay=4&startTime=0&endTime=86400"
            "&next_weekDayURL=6&weekDay=5&startTime=0&endTime=86400&next_weekDayURL=7&weekDay=6"
            "&startTime=0&endTime=86400&weekDayEnd=7"},
    };
    const auto sent = ruleRequests();
    const auto& rules = test::simulatedRules();
    // Has to be fatal, because the loop indexes both lists with the same i. Equal sizes also show
    // that no read was mixed in with the writes.
    ASSERT_EQ(sent.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i)
    {
        SCOPED_TRACE(rules[i].key);
        // A rule added to the simulated table without an expected command stops here with its key
        // in the trace, before at() would throw.
        ASSERT_EQ(expected.count(rules[i].key), 1u);
        // Comparing by position checks the order of the writes along with their text.
        EXPECT_EQ(sent[i], expected.at(rules[i].key));
    }

    ASSERT_TRUE(answer.hasResponse);
    EXPECT_TRUE(answer.errors.empty());
    EXPECT_EQ(answer.values.at("Intrusion.audibleAlarm"), "true");
    EXPECT_FALSE(answer.model.empty());
}

// One refused write must stay a matter of its own rule: the delivery still answers with values and
// model, and the rules after it are still sent.
TEST_F(IntelligentDeviceAgent, FailedCameraWriteIsReportedForThatRule)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    // Set up after attaching, and for set commands, so the rule was read normally and is known to
    // the agent when the write is refused.
    camera.refuseSet(FakeCamera::kParamCgi, "enterAreaParam", "Error,return=-1");

    const auto answer = agent->setSettings(values);

    ASSERT_TRUE(answer.hasResponse);
    // The key is the rule's section name in the settings model, "intelligent." plus the rule key,
    // and the text is the command's name followed by the camera's own answer. Comparing the whole
    // map shows that no other rule reported an error.
    const test::StringMap expectedErrors = {
        {"intelligent.EnterArea", "SetEnterAreaParam:Error,return=-1"}};
    EXPECT_EQ(answer.errors, expectedErrors);
    // The user still gets the page: the values as sent and the model.
    EXPECT_EQ(answer.values, values);
    EXPECT_FALSE(nlohmann::json::parse(answer.model, nullptr, false).is_discarded());
    // The other rules were written all the same.
    EXPECT_EQ(ruleRequests().size(), test::simulatedRules().size());
}

// An answer with status 200 does not prove that the rule was read. If such a body were taken as a
// reading, the next delivery would write made-up values to the camera. The rule must instead stay
// unread, keep the host's values and be asked for again before any write. Each body gets a new
// agent, so the steps start afresh.
TEST_F(IntelligentDeviceAgent, RuleAnswerThatIsNoReadingKeepsTheHostsValuesAndIsReadAgain)
{
    // 200 answers that do not describe the enter area rule: about something else, cut short
    // on the wire, a region list whose count disagrees with its regions.
    const std::string cut = "enableFlag=1\nalarmInterval=10\nsensi";
    // The count promises two regions, but the text closes after the first with regionEnd=1. Each
    // line is well formed, so the reader can detect this body only by comparing the count with the
    // regions found.
    const std::string regions = "enableFlag=1\nalarmInterval=10\nregionCount=2\nregionBegin=1\n"
        "pointCount=1\npointBegin=1\npointX=10\npointY=10\nregionEnd=1\nweekDayCount=0\n";
    // The first element is spelled out as std::string because a braced list in a range-based for
    // needs elements of one type; a plain literal beside two strings would not compile.
    for (const std::string& body: {std::string("deviceName=camera\nIsThermal=false\n"), cut,
        regions})
    {
        SCOPED_TRACE(body);
        // Must be in place before attach(), which reads the parameters. Unlike the
        // "Error,return=-1" of RuleRefusedByTheCameraDisappears, this answer does not remove the
        // rule; it merely leaves it without a reading.
        camera.setAnswer(FakeCamera::kParamCgi, "enterAreaParam", body);
        const auto agent = attach();

        // The host keeps its own values for the rule; the others show the camera's.
        const auto first = agent->setSettings({{"EnterArea.alarmInterval", "7"}});
        ASSERT_TRUE(first.hasResponse);
        // The 7 delivered for the unread rule comes back unchanged, while Intrusion, for which
        // nothing was delivered, is answered with the camera's 10.
        EXPECT_EQ(first.values.at("EnterArea.alarmInterval"), "7");
        EXPECT_EQ(first.values.at("Intrusion.alarmInterval"), "10");
        camera.clearRequests();

        // Asked again before the write and, still undescribed, not written; the others are.
        const auto second = agent->setSettings(first.values);
        std::vector<std::string> enterArea;
        size_t sets = 0;
        for (const auto& target: ruleRequests())
        {
            // The comparison yields 0 or 1, so this counts the targets that begin with the set
            // prefix.
            sets += target.rfind(kSet, 0) == 0;
            // Collects reads and writes of the rule alike, so the check below for exactly one read
            // also proves that no write was sent.
            if (target.find("enterAreaParam") != std::string::npos)
                enterArea.push_back(target);
        }
        EXPECT_EQ(enterArea, std::vector<std::string>{kGet + "enterAreaParam&cameraID=1"});
        // Fourteen of the fifteen rules are written; the unread one does not hold up the rest.
        EXPECT_EQ(sets, test::simulatedRules().size() - 1);
        // The error names the read and not the write, and repeats the camera's whole body, so the
        // user can see what was answered.
        EXPECT_EQ(second.errors,
            (test::StringMap{{"intelligent.EnterArea", "GetEnterAreaParam:" + body}}));

        // Once the camera describes the rule, it is read and written with the camera's values.
        camera.removeAnswer(FakeCamera::kParamCgi, "enterAreaParam");
        // The override is gone, so the read that comes before the write now succeeds and the error
        // clears within this same delivery.
        const auto third = agent->setSettings(second.values);
        EXPECT_TRUE(third.errors.empty());
        const auto requests = ruleRequests();
        // The interval must be 30, the camera's own, and not the 7 the host began with: the new
        // reading takes precedence over delivered values. The ampersand after 30 keeps a longer
        // number such as 300 from matching, and the count of 1 rules out a second write.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
            [](const std::string& target)
            {
                return target.rfind(
                    kSet + "enterAreaParam&cameraID=1&enableFlag=1&alarmInterval=30&", 0) == 0;
            }), 1);
    }
}

// A good reading loses its standing once a later one fails. Here the rule was read whole at
// creation, so the agent still holds old values, but writing on that basis could undo changes made
// at the camera.
TEST_F(IntelligentDeviceAgent, RuleReadOnceAndThenCutShortIsReadAgainBeforeAWrite)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);

    // A fresh reading cut short on the wire: no answer for the host, and what the rule held
    // may be out of date, so the next write asks first.
    camera.setAnswer(FakeCamera::kParamCgi, "enterAreaParam", "enableFlag=1\nalarmInt");
    // One rule that cannot be read is enough to withhold the whole answer.
    EXPECT_FALSE(agent->pluginSideSettings().hasResponse);
    camera.clearRequests();

    // The camera still gives the cut answer, so the read before the write fails again and the
    // delivery reports it as an error of this rule.
    const auto cutAgain = agent->setSettings(values);
    EXPECT_EQ(cutAgain.errors, (test::StringMap{
        {"intelligent.EnterArea", "GetEnterAreaParam:enableFlag=1\nalarmInt"}}));
    const auto cutRequests = ruleRequests();
    // The read must have been attempted, and the loop after it checks that no write of the rule
    // followed. Together they tell a rule that was held back from one that was forgotten.
    EXPECT_NE(std::find(cutRequests.begin(), cutRequests.end(),
        kGet + "enterAreaParam&cameraID=1"), cutRequests.end());
    for (const auto& target: cutRequests)
        EXPECT_NE(target.rfind(kSet + "enterAreaParam", 0), 0U) << target;

    camera.removeAnswer(FakeCamera::kParamCgi, "enterAreaParam");
    // The failed attempts left the rule marked for reading, so even now that the answer is whole a
    // read has to show up among the requests.
    const auto whole = agent->setSettings(values);
    EXPECT_TRUE(whole.errors.empty());
    const auto requests = ruleRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), kGet + "enterAreaParam&cameraID=1"),
        requests.end());
}

// A refusal of the parameter read means the camera does not offer the rule. It then has to be
// absent everywhere: the event types of the manifest, the sections and switches of the model, the
// values, the requests, and the handling of notifications.
TEST_F(IntelligentDeviceAgent, RuleRefusedByTheCameraDisappears)
{
    // Set before attaching, because the parameters are read during creation and that read decides
    // whether the rule is kept.
    camera.setAnswer(FakeCamera::kParamCgi, "leaveAreaParam", "Error,return=-1");
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);

    const auto manifest = nlohmann::json::parse(agent->manifest());
    std::vector<std::string> supported;
    for (const auto& type: manifest["supportedTypes"])
        supported.push_back(type["eventTypeId"]);
    std::vector<std::string> expectedTypes;
    std::vector<std::string> expectedSections;
    std::vector<std::string> expectedSwitches;
    for (const auto& rule: test::simulatedRules())
    {
        // The remaining rules keep their table order in both lists, so the comparisons below cover
        // order as well as membership.
        if (rule.key == "LeaveArea")
            continue;
        expectedTypes.push_back(rule.eventTypeId);
        expectedSections.push_back("intelligent." + rule.key);
    }
    EXPECT_EQ(supported, expectedTypes);

    const auto answer = agent->setSettings(values);
    const auto model = nlohmann::json::parse(answer.model);
    EXPECT_EQ(jsonNames(model["sections"]), expectedSections);
    // The first item of the model is the group that holds the report switches, one for each
    // supported rule.
    const auto switches = jsonNames(model["items"][0]["items"]);
    EXPECT_EQ(switches.size(), expectedSections.size());
    EXPECT_EQ(std::count(switches.begin(), switches.end(), "event.leaveArea.enable"), 0);
    // The dot ends the rule key, so just settings belonging to LeaveArea match.
    for (const auto& [key, value]: values)
        EXPECT_EQ(key.rfind("LeaveArea.", 0), std::string::npos) << key;
    for (const auto& target: ruleRequests())
        EXPECT_EQ(target.find("leaveAreaParam"), std::string::npos) << target;

    // A notification can still arrive for a rule that was dropped. Its event type is not in the
    // manifest, so it must not produce a packet.
    agent->pushMetadata(1000, test::notificationXml(
        test::ruleNotification(test::simulatedRule("LeaveArea"), /*active*/ true)));
    EXPECT_TRUE(agent->packets().empty());
}

// A request for the plugin's settings has to go to the camera each time. If the camera is silent
// the agent gives no answer, and does not fall back on the values it already holds.
TEST_F(IntelligentDeviceAgent, PluginSideSettingsAnswerOnlyAFreshRead)
{
    struct Case
    {
        const char* name;
        bool cameraAnswers;
    };
    const Case cases[] = {{"camera answers", true}, {"camera gone", false}};
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases share one camera, so each begins by undoing the drop and the changed
        // parameters that an earlier pass may have left.
        camera.setDrop(FakeCamera::kParamCgi, "perimeterParam", false);
        camera.setParams(FakeCamera::kParamCgi, "perimeterParam",
            test::simulatedRule("Intrusion").params);
        const auto agent = attach();
        camera.clearRequests();

        // The camera changes behind the plugin's back.
        auto params = test::simulatedRule("Intrusion").params;
        // Changes a copy of the parameters, so the simulated rule table that other expectations
        // rely on stays as it was.
        for (auto& [key, value]: params)
        {
            if (key == "alarmInterval")
                value = "120";
        }
        camera.setParams(FakeCamera::kParamCgi, "perimeterParam", params);
        // Set after attach(), so the agent has a complete earlier reading in both cases and could
        // answer from it wrongly.
        camera.setDrop(FakeCamera::kParamCgi, "perimeterParam", !c.cameraAnswers);

        const auto answer = agent->pluginSideSettings();

        // A camera that leaves a query unanswered is not asked anything more in that pass.
        std::vector<std::string> expected;
        for (const auto& rule: test::simulatedRules())
        {
            expected.push_back(kGet + rule.paramType + "&cameraID=1");
            // With the camera gone the expected list ends after its first entry, one request in
            // place of fifteen. Going on would cost a timeout for each rule.
            if (!c.cameraAnswers)
                break;
        }
        EXPECT_EQ(ruleRequests(), expected);
        // The value 120 checked below can come only from the new read, since the agent was created
        // while the rule still had its old interval.
        EXPECT_EQ(answer.hasResponse, c.cameraAnswers);
        if (c.cameraAnswers)
        {
            EXPECT_EQ(answer.values.at("Intrusion.alarmInterval"), "120");
            EXPECT_FALSE(nlohmann::json::parse(answer.model, nullptr, false).is_discarded());
        }
    }
}

// A change reported while the user is still editing is answered from the delivered values alone.
// It returns them unaltered with the model and sends nothing; the camera is written when the
// settings are delivered.
TEST_F(IntelligentDeviceAgent, ActiveSettingChangeAnswersTheValuesAndTheModel)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);

    const auto answer = agent->activeSettingChange("Intrusion.enable", values);

    ASSERT_TRUE(answer.ok) << answer.error;
    ASSERT_TRUE(answer.hasSettings);
    EXPECT_EQ(answer.settings.values, values);
    const auto model = nlohmann::json::parse(answer.settings.model, nullptr, false);
    ASSERT_FALSE(model.is_discarded());
    EXPECT_EQ(model["sections"].size(), test::simulatedRules().size());
    // The record was emptied by attachWithCameraValues(), so this covers just the call above.
    EXPECT_TRUE(camera.requests().empty());
}

// Runs a table of documents through one agent. The first group must each give one packet with one
// event; the second must give none, although the push itself still succeeds.
TEST_F(IntelligentDeviceAgent, NotificationsBecomeEventPacketsStampedWithThePacketTime)
{
    struct Case
    {
        std::string name;
        std::string xml;
        std::string typeId; //< Empty: no packet.
        std::string caption;
        bool active = false;
    };
    std::vector<Case> cases;
    for (const auto& rule: test::simulatedRules())
    {
        for (const bool active: {true, false})
        {
            // The area people limit rule names its events after what it detects.
            const std::string captionKey =
                rule.key == "QueLen" ? std::string("Area People Detect") : rule.key;
            // Two cases for each rule, the active one first. Captions join the caption key and the
            // state with a colon, as in "Intrusion:STARTED" and "Intrusion:FINISHED".
            cases.push_back({rule.key + (active ? " on" : " off"),
                test::notificationXml(test::ruleNotification(rule, active)), rule.eventTypeId,
                captionKey + (active ? ":STARTED" : ":FINISHED"), active});
        }
    }
    const auto& intrusion = test::simulatedRule("Intrusion");
    // Element names without namespace prefixes have to be understood just like prefixed ones.
    auto unprefixed = test::ruleNotification(intrusion, true);
    unprefixed.prefixed = false;
    cases.push_back({"names without prefixes", test::notificationXml(unprefixed),
        "intelligent.intrusion", "Intrusion:STARTED", true});
    cases.push_back({"recorded file", readDataFile("intrusion_finished.xml"),
        "intelligent.intrusion", "Intrusion:FINISHED", false});

    // Dropped without an event and without harm.
    const auto noEvent =
        [&cases](std::string name, std::string xml)
        {
            // The empty type id is the marker the loop uses to expect no packet.
            cases.push_back({std::move(name), std::move(xml), "", "", false});
        };
    // The notification is the usual one and just the root element's name carries a prefix, yet no
    // event comes of it. DroppedDocumentsAreLoggedWithTheSourceLine shows the log line it leaves.
    auto prefixedRoot = test::ruleNotification(intrusion, true);
    prefixedRoot.prefixedRoot = true;
    noEvent("prefixed root", test::notificationXml(prefixedRoot));
    // The source names a second video source, so the event does not belong to this agent's
    // channel.
    auto otherChannel = test::ruleNotification(intrusion, true);
    otherChannel.sourceValue = "videosource_config_cam2";
    noEvent("other channel", test::notificationXml(otherChannel));
    // "Initialized" announces the present state of a property and not a change of it, so an active
    // rule must not be reported as having just started.
    auto initialized = test::ruleNotification(intrusion, true);
    initialized.operation = "Initialized";
    noEvent("not a change", test::notificationXml(initialized));
    auto foreign = test::ruleNotification(intrusion, true);
    foreign.topic = "tns1:RuleEngine/MotionRegionDetector/Motion";
    noEvent("foreign topic", test::notificationXml(foreign));
    // The topic sits in an XML comment after a valid intrusion notification, where a parser would
    // pass it over. That the document is dropped all the same shows the topic is searched for in
    // the raw text.
    noEvent("object topic beside a rule notification",
        test::notificationXml(test::ruleNotification(intrusion, true))
            + "<!-- tns1:RuleEngine/ObjectDetection/Object -->");
    noEvent("licence plate topic",
        test::notificationXml(test::ruleNotification(intrusion, true))
            + "<!-- tns1:RuleEngine/Recognition/LicensePlate -->");
    noEvent("object frame", readDataFile("object_detection.xml"));
    noEvent("malformed", readDataFile("malformed.xml"));
    noEvent("no notification", "<MetadataStream><VideoAnalytics/></MetadataStream>");
    noEvent("notification without event",
        "<MetadataStream><NotificationMessage/></MetadataStream>");
    noEvent("empty", "");
    // The explicit length is needed because the literal begins with a zero byte, which would
    // otherwise end the string at once. It counts 2 bytes, then 20 for "<NotificationMessage",
    // then 1, which makes 23.
    noEvent("binary", std::string("\0\xff<NotificationMessage\x01", 23));

    const auto agent = attach();
    int64_t timestampUs = 1700000000000000;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        agent->clearPackets();
        // Each case gets a time of its own, one second later, so a packet stamped with an earlier
        // case's time is noticed.
        timestampUs += 1000000;
        // Holds for the dropped documents too: a document without an event is not a failure of the
        // push.
        EXPECT_TRUE(agent->pushMetadata(timestampUs, c.xml));
        const auto packets = agent->packets();
        if (c.typeId.empty())
        {
            EXPECT_TRUE(packets.empty());
            continue;
        }
        // Fatal, because the checks below index the first packet.
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].kind, test::PacketRecord::Kind::event);
        EXPECT_EQ(packets[0].timestampUs, timestampUs);
        EXPECT_EQ(packets[0].durationUs, 0);
        ASSERT_EQ(packets[0].events.size(), 1u);
        const auto& event = packets[0].events[0];
        EXPECT_EQ(event.typeId, c.typeId);
        EXPECT_EQ(event.caption, c.caption);
        EXPECT_EQ(event.isActive, c.active);
        EXPECT_EQ(event.description, "");
        EXPECT_EQ(event.key, "");
    }
}

// The report switch "event.intrusion.enable" decides whether the agent passes events on. It is
// separate from "Intrusion.enable", which belongs to the rule at the camera and is left alone
// here.
TEST_F(IntelligentDeviceAgent, ReportSwitchTurnedOffSilencesTheRule)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    values["event.intrusion.enable"] = "false";
    agent->setSettings(values);

    agent->pushMetadata(1000, test::notificationXml(
        test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true)));
    // A second rule whose switch was not touched shows that events still flow, so the missing
    // Intrusion packet is due to its switch.
    agent->pushMetadata(2000, test::notificationXml(
        test::ruleNotification(test::simulatedRule("Perimeter"), /*active*/ true)));

    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].events.at(0).typeId, "intelligent.perimeter");
}

// Metadata packets carry a pointer and a size, and their text need not end in a zero byte. Reading
// it as a C string would run on into whatever memory follows.
TEST_F(IntelligentDeviceAgent, PacketTextIsReadOnlyWithinItsSize)
{
    const auto agent = attach();
    const std::string document = test::notificationXml(
        test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true));
    // What lies behind the packet's end is not part of it.
    const auto packet = nx::sdk::makePtr<test::OverlongMetadataPacket>(
        document, "tns1:RuleEngine/ObjectDetection/Object");

    // The text behind the end is the object topic, whose mere presence makes the agent drop a
    // document, as the table of notifications shows. One byte count too many would therefore lose
    // the event, and the intrusion packet below proves the size was kept.
    EXPECT_TRUE(agent->pushPacket(packet.get()));

    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].events.at(0).typeId, "intelligent.intrusion");
}

TEST_F(IntelligentDeviceAgent, DroppedDocumentsAreLoggedWithTheSourceLine)
{
    auto prefixedRoot = test::ruleNotification(test::simulatedRule("Intrusion"), true);
    prefixedRoot.prefixedRoot = true;
    struct Case
    {
        const char* name;
        std::string xml;
        // The number stands directly before the text without a space. The test accepts any number,
        // so moving code about in the agent does not break it.
        std::string expectedText; //< After "[device_agent] " and a line number.
    };
    const Case cases[] = {
        {"prefixed root", test::notificationXml(prefixedRoot), "parse xml, no find Parameters!"},
        {"malformed", readDataFile("malformed.xml"), "parse xml doc error!"},
    };

    const auto agent = attach();
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a line logged for one document cannot satisfy the check of
        // the next.
        const test::LogCapture log;
        EXPECT_TRUE(agent->pushMetadata(1000, c.xml));

        bool found = false;
        for (const auto& line: log.lines())
        {
            const std::string prefix = "[device_agent] ";
            // Requires at least one character between prefix and text, so a line without a number
            // is passed over. The same check keeps the length computed below from wrapping around.
            if (line.rfind(prefix, 0) != 0 || line.size() <= prefix.size() + c.expectedText.size())
                continue;
            // Cuts out what lies between prefix and text. For "[device_agent] 42parse xml doc
            // error!" the lengths are 37 in total, 15 for the prefix and 20 for the text, which
            // leaves the 2 characters "42".
            const std::string lineNumber =
                line.substr(prefix.size(), line.size() - prefix.size() - c.expectedText.size());
            // Once a matching line is found the result stays true, whatever is logged afterwards.
            found = found
                || (line.substr(line.size() - c.expectedText.size()) == c.expectedText
                    && lineNumber.find_first_not_of("0123456789") == std::string::npos);
        }
        EXPECT_TRUE(found);
    }
}

// A manifest may span many lines, so it is compared through loggedWhole(); a cut or altered line
// anywhere in it would break the match.
TEST_F(IntelligentDeviceAgent, ManifestsAreLoggedWhole)
{
    const test::LogCapture log;
    const auto agent = attach();
    // Both manifests are requested while the capture is running, so the log statements of these
    // very calls are there to be compared with the returned text.
    const std::string agentManifest = agent->manifest();
    const std::string engineManifest = engine->manifest();

    EXPECT_TRUE(loggedWhole(log, "[device_agent] =======>DeviceAgent::manifestString result :"
        + agentManifest));
    EXPECT_TRUE(loggedWhole(log, "[engine] =======>Engine::manifestString result :"
        + engineManifest));
}

TEST_F(IntelligentDeviceAgent, NullMetadataPacketIsRefused)
{
    const auto agent = attach();
    const test::LogCapture log;

    // Calls the agent's own method directly. The cast is unchecked and relies on raw() pointing at
    // an intelligent_analysis DeviceAgent.
    auto* deviceAgent = static_cast<analytics::intelligent_analysis::DeviceAgent*>(agent->raw());
    EXPECT_FALSE(deviceAgent->pushCustomMetadataPacket(nullptr));
    // A null packet is reported with the same message as one of the wrong stream type.
    EXPECT_TRUE(log.contains("[device_agent] ERROR: Intelligent Received Metadata packet, "
        "contrary to streamTypeFilter in Manifest."));
}

// A settings read that starts during a delivery has to wait until the delivery is finished.
// Otherwise it could answer with a mixture of old and new rule values.
TEST_F(IntelligentDeviceAgent, SettingsCallsTakeTurns)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);

    // The delivery waits at the camera in its first write; the read starts meanwhile.
    const auto calls = test::readWhileDelivering(*agent, camera, "perimeterParam", values);
    // Without a real overlap the order checked below would prove nothing, so the test stops here.
    ASSERT_TRUE(calls.overlapped);
    EXPECT_TRUE(calls.read.hasResponse);
    const auto sent = ruleRequests();
    // Fifteen writes followed by fifteen reads. A read that slipped in between would appear at an
    // index below 15 and fail the prefix check there.
    ASSERT_EQ(sent.size(), 2 * test::simulatedRules().size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        const bool expectSet = i < test::simulatedRules().size();
        EXPECT_EQ(sent[i].rfind(expectSet ? kSet : kGet, 0), 0u) << sent[i];
    }
}

// Writing the settings can take as long as the camera likes, and events must keep flowing
// meanwhile. The metadata path therefore must not wait for whatever makes the settings calls take
// turns.
TEST_F(IntelligentDeviceAgent, MetadataRoadDoesNotWaitForTheSettingsRoad)
{
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    camera.holdAnswers(FakeCamera::kParamCgi, "perimeterParam");

    // The delivery cannot end while the camera holds its write back.
    auto delivery = std::async(std::launch::async, [&]() { return agent->setSettings(values); });
    // Waits until the camera really is holding an answer back, so the delivery is known to be in
    // the middle of its first write when the notification is pushed.
    ASSERT_TRUE(camera.waitForHeldAnswers(1));
    // Pushed from the test's own thread. If this call waited for the delivery the test would hang,
    // because the answers are released further down by the same thread.
    agent->pushMetadata(1000, test::notificationXml(
        test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true)));
    EXPECT_EQ(agent->packets().size(), 1u);
    // A zero wait just asks for the state. The delivery being unfinished confirms that the packet
    // was made while it was still in progress.
    EXPECT_NE(delivery.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    // Has to come before get(), which blocks until the delivery ends.
    camera.releaseAnswers();
    EXPECT_TRUE(delivery.get().hasResponse);
}

// Takes one agent through attaching, settings in both directions, metadata and a compatibility
// check, and searches the whole log for the camera's password.
TEST_F(IntelligentDeviceAgent, NoLogLineCarriesThePassword)
{
    // Started before attaching, since the first authenticated requests are made during creation.
    const test::LogCapture log;
    test::StringMap values;
    const auto agent = attachWithCameraValues(&values);
    // A refused write takes the agent through its error handling as well, where request details
    // are likely to be logged.
    camera.refuseSet(FakeCamera::kParamCgi, "perimeterParam");
    agent->setSettings(values);
    agent->pluginSideSettings();
    agent->pushMetadata(1000, test::notificationXml(
        test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true)));
    engine->isCompatible(test::simulatedDevice(camera));

    // An empty log would pass the password check without proving anything.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_FALSE(log.contains(camera.password()));
}

} // namespace
