// The intelligent analysis plugin of the built library, loaded with dlopen as the server loads
// it, attached to the simulated camera; and the plugin-host commands built on it.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;
using test::runCommand;

// Checks the intelligent analysis plugin in two ways against a simulated camera. The first test
// calls the loaded plugin directly, from the compatibility check through settings to an event, and
// after the steps that may contact the camera compares the requests it received. Those steps build
// on each other: the second settings call starts from the values the first returned. The second
// test runs the plugin-host program as a separate process and searches its output.
const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";
// The intrusion start as the first file of a feed, at 1000000 us. There is no newline at the end,
// so the text serves both as a substring to search for and as a part of the exact output.
const std::string kStartedLine =
    R"({"kind":"event","timestampUs":1000000,"durationUs":0,"events":[{"typeId":)"
    R"("intelligent.intrusion","caption":"Intrusion:STARTED","description":"",)"
    R"("isActive":true,"attributes":[]}]})";
// The stamp is 3000000 because the document is the third argument wherever this line is expected.
// The file between gives no packet but still takes up its second.
const std::string kFinishedLine =
    R"({"kind":"event","timestampUs":3000000,"durationUs":0,"events":[{"typeId":)"
    R"("intelligent.intrusion","caption":"Intrusion:FINISHED","description":"",)"
    R"("isActive":false,"attributes":[]}]})";

std::string dataFile(const std::string& name)
{
    return test::dataFile("intelligent_analysis", name);
}

class IntelligentPlugin: public test::BuiltPluginTest
{
protected:
    IntelligentPlugin(): BuiltPluginTest(0, test::playVeltrixCamera) {}
};

TEST_F(IntelligentPlugin, ServerRoadFromAcceptanceToEvent)
{
    const auto device = test::simulatedDevice(camera);
    EXPECT_TRUE(engine->isCompatible(device));
    // Accepting the device costs exactly one request. Taking the requests also empties the list,
    // so each later check sees only what its own step caused.
    EXPECT_EQ(takeRequests(), std::vector<std::string>{kGet + "deviceInfo"});

    test::DeviceSpec stranger = device;
    // A device of another vendor is turned down from its description alone, without a request to
    // the camera.
    stranger.vendor = "Acme";
    EXPECT_FALSE(engine->isCompatible(stranger));
    EXPECT_TRUE(takeRequests().empty());

    const auto agent = engine->obtainDeviceAgent(device);
    ASSERT_TRUE(agent);
    // The agent reads the abilities of all rules first and their parameters afterwards. For two
    // rules A and B the order is ability A, ability B, parameters A, parameters B, hence two loops
    // instead of one.
    std::vector<std::string> expected;
    for (const auto& rule: test::simulatedRules())
        expected.push_back(kGet + rule.abilityType + "&cameraID=1");
    for (const auto& rule: test::simulatedRules())
        expected.push_back(kGet + rule.paramType + "&cameraID=1");
    EXPECT_EQ(takeRequests(), expected);

    // The first settings call writes nothing to the camera. The "false" passed in is overruled by
    // the camera's own state, and the response reports "true".
    const auto first = agent->setSettings({{"Intrusion.enable", "false"}});
    EXPECT_TRUE(takeRequests().empty());
    ASSERT_TRUE(first.hasResponse);
    EXPECT_EQ(first.values.at("Intrusion.enable"), "true");
    // With exceptions switched off, a text that is not JSON gives a discarded value, so a bad
    // model fails this check instead of throwing.
    EXPECT_FALSE(nlohmann::json::parse(first.model, nullptr, false).is_discarded());

    // The change starts from the full set of values just returned, with one switch flipped. The
    // plugin then sends one set request for every rule, in the order of the rules, not just for
    // the one that changed.
    auto changed = first.values;
    changed["Intrusion.enable"] = "false";
    const auto second = agent->setSettings(changed);
    const auto sets = takeRequests();
    ASSERT_EQ(sets.size(), test::simulatedRules().size());
    for (size_t i = 0; i < sets.size(); ++i)
    {
        // A rule may be written under a different type name than it is read under, so the expected
        // name comes from setTypeOrParamType() and not from paramType.
        const auto& rule = test::simulatedRules()[i];
        const std::string head = kSet + rule.setTypeOrParamType() + "&cameraID=1&enableFlag=";
        EXPECT_EQ(sets[i].rfind(head, 0), 0u)
            << sets[i];
    }
    // The setting "false" becomes enableFlag=0. The trailing & makes sure that 0 is the whole
    // value.
    EXPECT_EQ(sets[0].rfind(kSet + "perimeterParam&cameraID=1&enableFlag=0&", 0), 0u);
    EXPECT_EQ(camera.param(FakeCamera::kParamCgi, "perimeterParam", "enableFlag"), "0");
    EXPECT_TRUE(second.errors.empty());

    std::ifstream file(dataFile("intrusion_started.xml"));
    std::ostringstream xml;
    xml << file.rdbuf();
    // Intrusion has just been switched off at the camera, yet the document still becomes an event:
    // the setting does not filter what the plugin receives. The packet takes the timestamp passed
    // here, 7000000.
    EXPECT_TRUE(agent->pushMetadata(7000000, xml.str()));
    const auto packets = agent->packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].timestampUs, 7000000);
    EXPECT_EQ(packets[0].durationUs, 0);
    ASSERT_EQ(packets[0].events.size(), 1u);
    EXPECT_EQ(packets[0].events[0].typeId, "intelligent.intrusion");
    EXPECT_EQ(packets[0].events[0].caption, "Intrusion:STARTED");
    EXPECT_TRUE(packets[0].events[0].isActive);
    // The host gets the only reference of the packet.
    EXPECT_EQ(packets[0].refCountOnArrival, 1);
}

TEST_F(IntelligentPlugin, PluginHostCommands)
{
    const std::string pluginHost = PLUGIN_HOST_PATH;

    FakeCamera refusing;
    // This second camera answers the device information request with an error, while the fixture's
    // own camera goes on answering normally.
    refusing.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "Error,return=-1");
    const auto refusingDevice = test::simulatedDevice(refusing);
    camera.setAuthenticationEnabled(true);
    const auto device = test::simulatedDevice(camera);

    struct Case
    {
        const char* name;
        std::string arguments;
        int status;
        // Each text must occur somewhere in the output; their order is not checked.
        std::vector<std::string> expectedTexts;
    };
    // The two runs against the refusing camera differ only in --model. Without it the command
    // stops at the unknown model; with it the command gets as far as the compatibility check,
    // which then fails on the same refusal. Both exit with 1.
    const Case cases[] = {
        {"demo", "demo", 0, {"isCompatible: true", "action=set&type=perimeterParam",
            "Intrusion:STARTED", "duration 0 us"}},
        {"check of an answering camera",
            "check --plugin intelligent --url " + device.url + " --login " + device.login
                + " --password " + device.password,
            0, {"isCompatible: true", "\"supportedTypes\"", "Intrusion.enable = true"}},
        // Its device information is the very answer that refuses: without it, no model.
        {"check of a refusing camera",
            "check --plugin intelligent --url " + refusingDevice.url + " --login "
                + refusingDevice.login + " --password " + refusingDevice.password,
            1, {"its model is not known.", "The camera refused the deviceInfo request: it "
                "answered \"Error,return=-1\"", "Give the model with --model"}},
        {"check of a refusing camera, its model given",
            "check --plugin intelligent --url " + refusingDevice.url + " --login "
                + refusingDevice.login + " --password " + refusingDevice.password
                + " --model QVM-F2000",
            1, {"isCompatible: false", "The camera refused the deviceInfo request"}},
        {"feed", "feed --plugin intelligent " + dataFile("intrusion_started.xml") + " "
            + dataFile("foreign_topic.xml") + " " + dataFile("intrusion_finished.xml"), 0,
            {kStartedLine, kFinishedLine}},
        {"feed of line and behaviour rules", "feed --plugin intelligent "
            + dataFile("line_crossing_started.xml") + " " + dataFile("people_count.xml") + " "
            + dataFile("fall_started.xml"), 0,
            {R"("typeId":"intelligent.lineCrossing","caption":"LineCrossing:STARTED")",
                R"("caption":"PeopleCount:STARTED","description":"","isActive":true,)"
                R"("attributes":[{"name":"Count","value":"12"}])",
                R"("typeId":"intelligent.fall","caption":"Fall:STARTED")"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Both output streams are joined, so the messages and the password check below cover
        // standard error as well.
        const auto result = runCommand(pluginHost + " " + c.arguments + " 2>&1");
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.expectedTexts)
            EXPECT_NE(result.output.find(text), std::string::npos) << text;
        EXPECT_EQ(result.output.find(camera.password()), std::string::npos);
    }

    // The feed's standard output holds the JSON lines and nothing else.
    const auto feed = runCommand(pluginHost + " feed --plugin intelligent "
        + dataFile("intrusion_started.xml") + " " + dataFile("malformed.xml") + " "
        + dataFile("intrusion_finished.xml") + " 2>/dev/null");
    EXPECT_EQ(feed.output, kStartedLine + "\n" + kFinishedLine + "\n");
}

} // namespace
