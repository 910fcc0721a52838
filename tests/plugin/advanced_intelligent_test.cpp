// The fire and smoke plugin of the built library, loaded with dlopen as the server loads it,
// attached to the simulated fire camera; and the plugin-host commands built on it.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/fake_camera.h>
#include <support/metadata_test_support.h>
#include <support/plugin_test_support.h>
#include <support/simulated_fire_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;
using test::names;

// Paired with playVeltrixFireCamera in the fixture below. The manifest test pins the plugin id
// this index has to yield, so a change in the library's plugin order shows up there first.
constexpr int kFirePluginIndex = 3;
// Both prefixes stop right after "type=", so a caller appends the parameter type and then
// "&cameraID=1". Expected targets are compared as whole strings or by their start, which makes the
// order of the query parameters part of the check.
const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";

std::string dataFile(const std::string& name)
{
    return test::dataFile("advanced_intelligent_analysis", name);
}

// The arguments are pasted unquoted after the program's path. That lets callers add redirections
// such as "2>&1", but a path or value with a space in it would split into two arguments.
test::CommandResult runPluginHost(const std::string& arguments)
{
    return test::runCommand(std::string(PLUGIN_HOST_PATH) + " " + arguments);
}

// Gives each test a fresh plugin, engine and camera from the base class, so settings written to
// the camera in one test do not reach the next.
class AdvancedIntelligentPlugin: public test::BuiltPluginTest
{
protected:
    AdvancedIntelligentPlugin(): BuiltPluginTest(kFirePluginIndex, test::playVeltrixFireCamera) {}
};

// Pins the names that stored settings and event rules refer to. The lists are compared as vectors,
// so a changed order fails just as a missing entry does.
TEST_F(AdvancedIntelligentPlugin, ManifestsAndSettingsModel)
{
    const auto pluginManifest = nlohmann::json::parse(plugin->manifest());
    EXPECT_EQ(pluginManifest["id"], "Veltrix.advancedIntelligent");
    EXPECT_EQ(pluginManifest["name"], "Veltrix Advanced Intelligent Analysis");
    EXPECT_EQ(pluginManifest["description"], "A plugin for Advanced Intelligent Analysis.");

    const auto manifest = nlohmann::json::parse(engine->manifest());
    std::vector<std::string> eventTypes;
    for (const auto& type: manifest["typeLibrary"]["eventTypes"])
        eventTypes.push_back(type["id"]);
    EXPECT_EQ(eventTypes, (std::vector<std::string>{"advancedIntelligent.smoker",
        "advancedIntelligent.flameSmoke", "advancedIntelligent.fireSpot"}));

    const auto& model = manifest["deviceAgentSettingsModel"];
    EXPECT_EQ(model["type"], "Settings");
    // An assertion rather than an expectation, because the lines after it index into the first
    // item.
    ASSERT_EQ(model["items"].size(), 1u);
    EXPECT_EQ(model["items"][0]["type"], "GroupBox");
    EXPECT_EQ(model["items"][0]["caption"], "Notify Event Type");
    EXPECT_EQ(names(model["items"][0]["items"]), (std::vector<std::string>{
        "event.smoker.enable", "event.smokeFlame.enable", "event.fireSpot.enable"}));
    // The loop further down compares case i with section i, so this order and that of the cases
    // have to stay the same.
    EXPECT_EQ(names(model["sections"]), (std::vector<std::string>{
        "advancedIntelligent.Smoker", "advancedIntelligent.SmokeFlame",
        "advancedIntelligent.FireSpot"}));

    struct Case
    {
        // Prefix of the rule's setting names: "Smoker" gives "Smoker.enable",
        // "Smoker.alarmInterval" and so on.
        std::string key;
        std::string caption;
        // Compared as a whole JSON value, so an extra or missing key in the repeater's template
        // fails; key order does not matter. The "#" stays literal, since the template is checked
        // before it is repeated.
        nlohmann::json figure;
        int sensitivityMax;
    };
    const std::vector<Case> cases{
        {"Smoker", "Smoker Detection", nlohmann::json::parse(R"({"type": "PolygonFigure",
            "name": "Smoker.polygon#.figure", "minPoints": 3, "maxPoints": 8})"), 5},
        {"SmokeFlame", "Smoke And Flame Detection", nlohmann::json::parse(R"({"type":
            "PolygonFigure", "name": "SmokeFlame.polygon#.figure", "minPoints": 3,
            "maxPoints": 8})"), 5},
        {"FireSpot", "Fire Spot Detection", nlohmann::json::parse(
            R"({"type": "BoxFigure", "name": "FireSpot.box#.figure"})"), 100},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        const auto& section = model["sections"][i];
        EXPECT_EQ(section["caption"], c.caption);
        ASSERT_EQ(section["items"].size(), 1u);
        const auto& group = section["items"][0];
        EXPECT_EQ(group["caption"], c.caption);
        // The repeater is the group's first item and has no name, hence the empty string at the
        // front.
        EXPECT_EQ(names(group["items"]),
            (std::vector<std::string>{"", "Config", "Action"}));
        const auto& repeater = group["items"][0];
        EXPECT_EQ(repeater["type"], "Repeater");
        EXPECT_EQ(repeater["count"], 8);
        EXPECT_EQ(repeater["template"]["items"][0], c.figure);
        EXPECT_EQ(names(group["items"][1]["items"]), (std::vector<std::string>{
            c.key + ".enable", c.key + ".alarmInterval", c.key + ".sensitivity"}));
        // Index 2 is the sensitivity, as the names checked just above establish. Its upper limit
        // differs by rule: 5 for the two polygon rules, 100 for the fire spot.
        EXPECT_EQ(group["items"][1]["items"][2]["maxValue"], c.sensitivityMax);
        EXPECT_EQ(names(group["items"][2]["items"]), (std::vector<std::string>{
            c.key + ".outputChannel", c.key + ".audibleAlarm", c.key + ".flashlightAlarm",
            c.key + ".alarmRecord", c.key + ".SMTP", c.key + ".FTPLoad"}));
        EXPECT_EQ(group["items"][2]["items"][0]["range"], nlohmann::json::array(
            {c.key + ".outputChannel1", c.key + ".outputChannel2"}));
    }
}

// The steps build on each other: each takeRequests call has to empty the camera's log, so that the
// next one shows only what the step in between caused.
TEST_F(AdvancedIntelligentPlugin, ServerRoadFromAcceptanceToEvent)
{
    const auto device = test::simulatedDevice(camera);
    EXPECT_TRUE(engine->isCompatible(device));
    EXPECT_EQ(takeRequests(), std::vector<std::string>{
        kGet + "getSupportIntelligences&cameraID=1"});

    const auto agent = engine->obtainDeviceAgent(device);
    ASSERT_TRUE(agent);
    std::vector<std::string> expected;
    // Two loops, not one: the agent asks for the abilities of all rules before it reads the first
    // rule's parameters, and a single loop would expect them interleaved.
    for (const auto& rule: test::simulatedFireRules())
        expected.push_back(kGet + rule.abilityType + "&cameraID=1");
    for (const auto& rule: test::simulatedFireRules())
        expected.push_back(kGet + rule.paramType + "&cameraID=1");
    EXPECT_EQ(takeRequests(), expected);

    // The first delivery is not written to the camera. The host's "false" is dropped, no request
    // goes out, and the answer carries the camera's own "true" back to the host.
    const auto first = agent->setSettings({{"FireSpot.enable", "false"}});
    EXPECT_TRUE(takeRequests().empty());
    ASSERT_TRUE(first.hasResponse);
    EXPECT_EQ(first.values.at("FireSpot.enable"), "true");
    // With exceptions turned off, parse returns a discarded value for malformed JSON, so a bad
    // model fails the expectation instead of throwing.
    EXPECT_FALSE(nlohmann::json::parse(first.model, nullptr, false).is_discarded());

    // Starts from the values the agent returned, as the host would send them back. One setting
    // differs, yet all three rules are written, one set request each.
    auto changed = first.values;
    changed["FireSpot.enable"] = "false";
    const auto second = agent->setSettings(changed);
    const auto sets = takeRequests();
    ASSERT_EQ(sets.size(), 3u);
    for (size_t i = 0; i < sets.size(); ++i)
    {
        const auto& rule = test::simulatedFireRules()[i];
        // rfind with position 0 matches only at the start of the string, so this is a prefix test;
        // the values after enableFlag are left open.
        EXPECT_EQ(sets[i].rfind(kSet + rule.paramType + "&cameraID=1&enableFlag=", 0), 0u)
            << sets[i];
    }
    // Read from the camera's own state, which shows that the set was applied and that "false"
    // travels as "0".
    EXPECT_EQ(camera.param(FakeCamera::kParamCgi, "smallFireParam", "enableFlag"), "0");
    EXPECT_TRUE(second.errors.empty());

    EXPECT_TRUE(agent->pushMetadata(
        7000000, test::readFile(dataFile("smoke_flame_started.xml"))));
    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].timestampUs, 7000000);
    EXPECT_EQ(packets[0].durationUs, 0);
    ASSERT_EQ(packets[0].events.size(), 1u);
    EXPECT_EQ(packets[0].events[0].typeId, "advancedIntelligent.flameSmoke");
    EXPECT_EQ(packets[0].events[0].caption, "SmokeFlame:STARTED");
    // The host receives the packet holding the one reference to it.
    EXPECT_EQ(packets[0].refCountOnArrival, 1);
}

// Runs the command-line program as a separate process, so only its exit status and its output can
// be checked.
TEST_F(AdvancedIntelligentPlugin, PluginHostCommands)
{
    FakeCamera refusing;
    refusing.setAnswer(FakeCamera::kParamCgi, "getSupportIntelligences", "Error,return=-1");
    const auto refusingDevice = test::simulatedDevice(refusing);
    const auto device = test::simulatedDevice(camera);
    const std::string startedEvent =
        "event advancedIntelligent.flameSmoke \"SmokeFlame:STARTED\", active";

    struct Case
    {
        const char* name;
        std::string arguments;
        int status;
        // Each text has to occur somewhere in the output; their order is not checked.
        std::vector<std::string> expectedTexts;
    };
    const Case cases[] = {
        {"demo", "demo --plugin advanced_intelligent", 0,
            {"isCompatible: true", "action=set&type=smallFireParam",
                "&topX=96&topY=120&width=192&height=120", startedEvent}},
        {"check of an answering camera",
            "check --plugin advanced_intelligent --url " + device.url + " --login "
                + device.login + " --password " + device.password,
            0, {"isCompatible: true", "\"supportedTypes\"", "FireSpot.enable = true"}},
        // It has no device information: the model is given.
        {"check of a refusing camera",
            "check --plugin advanced_intelligent --url " + refusingDevice.url + " --login "
                + refusingDevice.login + " --password " + refusingDevice.password
                + " --model QVM-F2000",
            1, {"isCompatible: false", "The camera refused the getSupportIntelligences request"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Joining the error stream to the output lets the expected texts match messages from
        // either, and makes the password check below cover both.
        const auto result = runPluginHost(c.arguments + " 2>&1");
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.expectedTexts)
            EXPECT_NE(result.output.find(text), std::string::npos) << text;
        // The check command is given this password as an argument, and it must not be echoed back.
        EXPECT_EQ(result.output.find(camera.password()), std::string::npos);
    }

    // The feed's standard output holds the JSON lines and nothing else.
    const auto feed = runPluginHost("feed --plugin advanced_intelligent "
        + dataFile("smoker_started.xml") + " " + dataFile("smoke_flame_started.xml") + " "
        + dataFile("fire_spot_finished.xml") + " 2>/dev/null");
    EXPECT_EQ(feed.status, 0);
    // The whole output is compared, so a stray line fails. Timestamps step by 1000000 per document
    // in argument order: the third file gets 3000000, and being a "finished" notification it comes
    // out with isActive false.
    EXPECT_EQ(feed.output,
        R"({"kind":"event","timestampUs":1000000,"durationUs":0,"events":[{"typeId":)"
        R"("advancedIntelligent.smoker","caption":"Smoker:STARTED","description":"",)"
        R"("isActive":true,"attributes":[]}]})" "\n"
        R"({"kind":"event","timestampUs":2000000,"durationUs":0,"events":[{"typeId":)"
        R"("advancedIntelligent.flameSmoke","caption":"SmokeFlame:STARTED","description":"",)"
        R"("isActive":true,"attributes":[]}]})" "\n"
        R"({"kind":"event","timestampUs":3000000,"durationUs":0,"events":[{"typeId":)"
        R"("advancedIntelligent.fireSpot","caption":"FireSpot:FINISHED","description":"",)"
        R"("isActive":false,"attributes":[]}]})" "\n");

    // Without --plugin the demo stays the intelligent analysis one.
    const auto demo = runPluginHost("demo 2>/dev/null");
    // The caption tells the two demos apart, as the fire plugin's demo raises
    // "SmokeFlame:STARTED".
    EXPECT_NE(demo.output.find("Intrusion:STARTED"), std::string::npos);
}

} // namespace
