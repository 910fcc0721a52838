// The fire and smoke engine: which cameras it accepts, and what it declares.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/advanced_intelligent_event_manager.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/plugin.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>

#include <support/linked_engine_test.h>
#include <support/log_capture.h>

namespace {

namespace fire = nx::vms_server_plugins::analytics::advanced_intelligent_analysis;
using test::FakeCamera;

// Gives the plugin at index 0 and null at any other. The name differs from that of the agent
// tests' function, which keeps the two C-linkage functions apart.
extern "C" nx::sdk::IPlugin* createFirePluginForEngineTests(int index)
{
    return index == 0 ? new nx::vms_server_plugins::analytics::GuardedPlugin<fire::Plugin>()
        : nullptr;
}

// The type is the key under which the fake camera is given its answer, the path is the start of
// the target expected from the engine. Both must name the same type.
const std::string kAbilityType = "getSupportIntelligences";
const std::string kAbilityPath = "/cgi-bin/param.cgi?action=get&type=getSupportIntelligences";

// The base class supplies the camera, the engine and the helpers used below; this fixture adds
// just the plugin to link.
class FireEngine: public test::LinkedEngineTest
{
protected:
    FireEngine(): LinkedEngineTest(&createFirePluginForEngineTests) {}
};

// One line with 28, 29 or 30 is enough, wherever it stands in the answer. Numbers count whole, so
// 3 is not taken for 30, and an error reply wins over a 28 that follows it. A valid answer without
// a fire number is refused silently; a refusal or a missing answer is logged.
TEST_F(FireEngine, AcceptsCamerasThatReportAFireAnalysis)
{
    // Ends where the camera's reply begins, so the prefix check holds whatever the reply was.
    const std::string refusedLine =
        "[engine] Host:127.0.0.1 Not Support Advanced Intelligent, urlResponse:";
    struct Case
    {
        const char* name;
        std::string answer; //< Empty: the camera drops the request.
        std::string query;
        bool accepted;
        bool logged;
        // Expected in the request: the URL's channel, or 1 when the URL names none.
        std::string cameraId;
    };
    const std::vector<Case> cases{
        {"28", "intelligenceAnalyse=28\n", "", true, false, "1"},
        {"29 among other lines", "intelligenceAnalyse=1\nintelligenceAnalyse=29\nx=2\n",
            "?channel=3", true, false, "3"},
        {"30", "intelligenceAnalyse=30", "", true, false, "1"},
        {"other numbers only", "intelligenceAnalyse=27\nintelligenceAnalyse=3\n", "", false,
            false, "1"},
        {"refusal, even with 28", "Error,return=-1\nintelligenceAnalyse=28", "", false, true,
            "1"},
        {"no answer", "", "", false, true, "1"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        m_camera.clearRequests();
        // Set in both directions on every pass, so that a drop from one case would not last into
        // the next.
        m_camera.setDrop(FakeCamera::kParamCgi, kAbilityType, c.answer.empty());
        m_camera.setAnswer(FakeCamera::kParamCgi, kAbilityType, c.answer);
        const test::LogCapture log;

        EXPECT_EQ(m_engine->isCompatible(device(c.query)), c.accepted);
        EXPECT_EQ(log.hasPrefix(refusedLine), c.logged);
        const auto targets = answeredTargets();
        // A dropped request is never answered and so has no target to compare.
        if (!c.answer.empty())
        {
            ASSERT_EQ(targets.size(), 1u);
            EXPECT_EQ(targets[0], kAbilityPath + "&cameraID=" + c.cameraId);
        }
    }
}

TEST_F(FireEngine, RefusesWithoutAskingWhatIsNoneOfItsCameras)
{
    // The camera would answer with an accepted number, so each refusal below must come from the
    // device's own data: its channel, vendor or model.
    m_camera.setAnswer(FakeCamera::kParamCgi, kAbilityType, "intelligenceAnalyse=28");
    const test::LogCapture log;
    expectRefusedWithoutAsking({
        {"channel 0", [](test::DeviceSpec& d) { d.url += "?channel=0"; }},
        {"another vendor", [](test::DeviceSpec& d) { d.vendor = "Acme"; }},
        {"another model", [](test::DeviceSpec& d) { d.model = "QVM-X100"; }},
        {"no model", [](test::DeviceSpec& d) { d.model.clear(); }},
    });
    // Unlike a refusal by the camera, these leave no log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FireEngine, ManifestDeclaresTheThreeRulesWhateverTheCameras)
{
    const auto manifest = nlohmann::json::parse(m_engine->manifest());
    EXPECT_EQ(manifest["typeLibrary"]["eventTypes"], nlohmann::json::parse(R"([
        {"id": "advancedIntelligent.smoker", "name": "Smoker Detection",
            "flags": "stateDependent|regionDependent"},
        {"id": "advancedIntelligent.flameSmoke", "name": "Smoke and Flame Detection",
            "flags": "stateDependent|regionDependent"},
        {"id": "advancedIntelligent.fireSpot", "name": "Fire Spot Detection",
            "flags": "stateDependent|regionDependent"}])"));
    EXPECT_EQ(manifest["capabilities"], "");
    EXPECT_EQ(manifest["streamTypeFilter"], "metadata");

    // The engine declares its model before any camera is known, with a count of 8 and two outputs
    // for every section. An agent lowers these to its camera's limits, for example to 4 and one
    // output.
    const auto& model = manifest["deviceAgentSettingsModel"];
    for (const auto& section: model["sections"])
    {
        SCOPED_TRACE(section["name"].get<std::string>());
        const auto& group = section["items"][0]["items"];
        EXPECT_EQ(group[0]["count"], 8);
        EXPECT_EQ(group[2]["items"][0]["range"].size(), 2u);
    }
}

// Drives the manager directly, without plugin or engine. Its builders return JSON objects joined
// by commas but without brackets, so the test adds "[" and "]" before parsing; a stray comma would
// make the parse throw.
TEST(FireManager, JoinsThePiecesOfTheSupportedRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> refused; //< Parameter groups the camera refuses.
        std::vector<std::string> supported;
    };
    const std::vector<Case> cases{
        {"all three", {}, {"smoker", "flameSmoke", "fireSpot"}},
        {"only the smoker", {"fireSmokeParam", "smallFireParam"}, {"smoker"}},
        {"none", {"smokeParam", "fireSmokeParam", "smallFireParam"}, {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        FakeCamera camera;
        // With authentication off, the device data below needs just a host and a port.
        camera.setAuthenticationEnabled(false);
        // Every group gets a valid answer first, then the refused ones are overwritten. The other
        // way round, the refusals would be lost.
        for (const auto& type: {"smokeParam", "fireSmokeParam", "smallFireParam"})
            camera.setParams(FakeCamera::kParamCgi, type, {{"enableFlag", "0"}});
        for (const auto& type: c.refused)
            camera.setAnswer(FakeCamera::kParamCgi, type, "Error,return=-1");

        fire::advancedIntelligentEventSettingManager manager;
        nx::vms_server_plugins::analytics::DeviceParam param;
        param.host = camera.host();
        param.port = camera.httpPort();
        // The order matters: the manager needs the address before it can ask, and the pieces built
        // afterwards depend on which groups were answered.
        manager.setDeviceInfo(param);
        std::string err;
        manager.postGetReqCommand(err);

        const std::string events = manager.buildEventSupport();
        const std::string switches = manager.getSupportModel();
        // With no supported rule each piece is an empty string, so nothing is left to join or
        // parse.
        if (c.supported.empty())
        {
            EXPECT_EQ(events, "");
            EXPECT_EQ(switches, "");
            EXPECT_EQ(manager.getDefaultModel(), "");
            continue;
        }
        const auto eventList = nlohmann::json::parse("[" + events + "]");
        // The size is asserted before the loop, which indexes the parsed list by the expected one.
        ASSERT_EQ(eventList.size(), c.supported.size());
        for (size_t i = 0; i < c.supported.size(); ++i)
            EXPECT_EQ(eventList[i]["eventTypeId"], "advancedIntelligent." + c.supported[i]);
        const auto switchList = nlohmann::json::parse("[" + switches + "]");
        ASSERT_EQ(switchList.size(), c.supported.size());
        for (const auto& checkBox: switchList)
            EXPECT_EQ(checkBox["defaultValue"], false);
        EXPECT_EQ(nlohmann::json::parse("[" + manager.getDefaultModel() + "]").size(),
            c.supported.size());
    }
}

// The first rule fails and the last succeeds, so the result is 0 while the error text still names
// the first failure. A caller has to look at the text too: 0 alone does not mean that every rule
// was read.
TEST(FireManager, ResultIsTheLastRulesAndErrorsAccumulate)
{
    nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setAnswer(FakeCamera::kParamCgi, "smokeParam", "Error,return=-9");
    camera.setParams(FakeCamera::kParamCgi, "fireSmokeParam", {{"enableFlag", "0"}});
    camera.setParams(FakeCamera::kParamCgi, "smallFireParam", {{"enableFlag", "0"}});

    fire::advancedIntelligentEventSettingManager manager;
    nx::vms_server_plugins::analytics::DeviceParam param;
    param.host = camera.host();
    param.port = camera.httpPort();
    manager.setDeviceInfo(param);
    std::string err;
    EXPECT_EQ(manager.postGetReqCommand(err), 0);
    // The exact comparison shows that the two successful reads add nothing to the text.
    EXPECT_EQ(err, "GetSmokeParam:Error,return=-9");
}

} // namespace
