// The thermal plugin and engine: which cameras it accepts, and its manifests.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/thermal/plugin.h>

#include <support/linked_engine_test.h>
#include <support/log_capture.h>

#include "thermal_test_support.h"

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using test::FakeCamera;

// Runs the plugin and its engine linked into the test and checks which devices the engine accepts,
// what it logs on a refusal and what the two manifests declare. The factory gives a plugin at
// index 0 and null at other indices; the fixture hands it to its base class, which supplies the
// engine and the simulated camera. The compatibility tests change the camera's ability answer or
// the device's own fields, then compare the verdict and the requests. The engine manifest has to
// come without asking the camera.
extern "C" nx::sdk::IPlugin* createThermalPluginForEngineTests(int index)
{
    return index == 0 ? new analytics::GuardedPlugin<analytics::thermal::Plugin>() : nullptr;
}

// Stops right after the equals sign, so that each case can append the channel it expects: "2"
// gives cameraID=2.
const std::string kAbility = test::kGet + "thermalAbility&cameraID=";

class ThermalEngine: public test::LinkedEngineTest
{
protected:
    ThermalEngine(): LinkedEngineTest(&createThermalPluginForEngineTests) {}

    // The base set-up runs first, and only then does the camera get its thermal answers, which the
    // tests below override one by one.
    void SetUp() override
    {
        LinkedEngineTest::SetUp();
        test::playThermalCamera(m_camera);
    }
};

TEST_F(ThermalEngine, AcceptsTheCamerasThatSayTheyAreThermal)
{
    // The answers that the camera can be told to give. Apart from the plain thermal one, each of
    // them must lead to a refusal.
    enum class Answer { thermal, notThermal, lowerCase, refusal, silent };
    struct Case
    {
        const char* name;
        std::string query;
        bool https;
        Answer answer;
        bool compatible;
        std::string asked; //< The channel the request names.
    };
    // An empty query asks for channel 1, while an explicit channel goes out as given. Channel 0 is
    // therefore asked as 0 and not replaced by the default.
    const Case cases[] = {
        {"IsThermal=true among other lines", "", false, Answer::thermal, true, "1"},
        {"over HTTPS", "", true, Answer::thermal, true, "1"},
        {"IsThermal=false", "", false, Answer::notThermal, false, "1"},
        {"the key in another letter case", "", false, Answer::lowerCase, false, "1"},
        {"refusal", "", false, Answer::refusal, false, "1"},
        {"no answer", "", false, Answer::silent, false, "1"},
        {"channel 2", "?channel=2", false, Answer::thermal, true, "2"},
        {"channel 0", "?channel=0", false, Answer::thermal, true, "0"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        analytics::test_support::resetDigestChallengeCache();
        // Takes away the answer set by the case before, so that a thermal case meets the camera's
        // normal answer again.
        m_camera.removeAnswer(FakeCamera::kParamCgi, "thermalAbility");
        // Sets the drop in both directions in each case. Otherwise the silent case would leave the
        // camera mute for the channel cases that follow it.
        m_camera.setDrop(FakeCamera::kParamCgi, "thermalAbility", c.answer == Answer::silent);
        if (c.answer == Answer::notThermal)
            m_camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "IsThermal=false\n");
        if (c.answer == Answer::lowerCase)
            m_camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "isthermal=true\n");
        if (c.answer == Answer::refusal)
            m_camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "Error,return=-1");
        m_camera.clearRequests();

        EXPECT_EQ(m_engine->isCompatible(device(c.query, c.https)), c.compatible);
        const auto requests = answeredRequests();
        // The loop below would pass without checking anything if no request had been recorded, so
        // an empty list ends the test here.
        ASSERT_FALSE(requests.empty());
        // The number of requests is left open; what counts is that each of them names the right
        // channel and uses the scheme of the device.
        for (const auto& request: requests)
        {
            EXPECT_EQ(request.target, kAbility + c.asked);
            EXPECT_EQ(request.https, c.https);
        }
    }
}

// Vendor and model are judged before any traffic. The camera would answer as a thermal one here,
// so the refusal can only come from the changed field.
TEST_F(ThermalEngine, AnotherVendorOrModelIsRefusedWithoutAsking)
{
    expectRefusedWithoutAsking({
        {"another vendor", [](test::DeviceSpec& d) { d.vendor = "Acme"; }},
        {"another model", [](test::DeviceSpec& d) { d.model = "QVX-2000"; }},
        {"no vendor", [](test::DeviceSpec& d) { d.vendor.clear(); }},
    });
}

TEST_F(ThermalEngine, RefusalIsLoggedWithTheHostAndTheAnswerButNoPassword)
{
    m_camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "IsThermal=false\n");
    // Starts capturing before the call, so that the refusal is among the captured lines.
    const test::LogCapture log;

    EXPECT_FALSE(m_engine->isCompatible(device()));

    EXPECT_TRUE(log.contains(
        "[engine] Host:127.0.0.1Not Support Thermal, urlResponse:IsThermal=false"));
    for (const auto& line: log.lines())
        EXPECT_EQ(line.find(m_camera.password()), std::string::npos) << line;
}

TEST_F(ThermalEngine, ManifestDeclaresSevenEventTypesAndTheWholeSettingsModel)
{
    // Empties the request record, so the check after the manifest shows that building it sent
    // nothing to the camera.
    m_camera.clearRequests();
    const auto manifest = nlohmann::ordered_json::parse(m_engine->manifest());
    EXPECT_TRUE(m_camera.requests().empty());

    std::vector<std::string> keys;
    // The ordered JSON type keeps the keys as they stand in the text, which makes their order part
    // of the comparison.
    for (const auto& item: manifest.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
        "typeLibrary", "capabilities", "streamTypeFilter", "deviceAgentSettingsModel"}));
    EXPECT_EQ(manifest["capabilities"], "");
    EXPECT_EQ(manifest["streamTypeFilter"], "metadata");

    std::vector<std::pair<std::string, std::string>> types;
    for (const auto& type: manifest["typeLibrary"]["eventTypes"])
    {
        types.emplace_back(type["id"], type["name"]);
        EXPECT_EQ(type["flags"], "stateDependent|regionDependent");
    }
    EXPECT_EQ(types, (std::vector<std::pair<std::string, std::string>>{
        {"thermal.temperature_diff_warn", "Temperature Diff Warning"},
        {"thermal.temperature_diff", "Temperature Diff Alarm"},
        {"thermal.threshold_warn", "Threshold Warning"},
        {"thermal.threshold", "Threshold Alarm"},
        {"thermal.section", "Section Alarm"},
        {"thermal.temperature_rise_warn", "Temperature Rise Warning"},
        {"thermal.temperature_rise", "Temperature Rise Alarm"},
    }));

    const auto& model = manifest["deviceAgentSettingsModel"];
    EXPECT_EQ(model["type"], "Settings");
    // Makes sure both groups exist before they are addressed by index.
    ASSERT_EQ(model["items"].size(), 2u);
    EXPECT_EQ(model["items"][0]["caption"], "Report Event Type");
    std::vector<std::string> reportSwitches;
    for (const auto& item: model["items"][0]["items"])
    {
        reportSwitches.push_back(item["name"]);
        // The report switches start switched off, in contrast to the gates of the second group,
        // which start switched on.
        EXPECT_EQ(item["defaultValue"], false);
    }
    EXPECT_EQ(reportSwitches, (std::vector<std::string>{"event.thresholdAlarm.enable",
        "event.thresholdWarning.enable", "event.temperatureDifferenceAlarm.enable",
        "event.temperatureDifferenceWarning.enable", "event.temperatureSectionAlarm.enable",
        "event.temperatureRiseAlarm.enable", "event.temperatureRiseWarning.enable"}));

    // The alarm events reach the host until the user closes their gate.
    std::vector<std::string> gates;
    for (const auto& item: model["items"][1]["items"])
    {
        // The names are compared letter by letter, "temperatue" included. The settings use the
        // same keys, so changing the spelling on one side only would leave the gates without their
        // values.
        gates.push_back(item["name"]);
        EXPECT_EQ(item["type"], "CheckBox");
        EXPECT_EQ(item["defaultValue"], true);
    }
    EXPECT_EQ(gates, (std::vector<std::string>{"thermal.temperatueDiff",
        "thermal.thresholdAlarm", "thermal.sectionAlarm", "thermal.temperatueRise"}));

    std::vector<std::string> captions;
    for (const auto& section: model["sections"])
        captions.push_back(section["caption"]);
    EXPECT_EQ(captions, (std::vector<std::string>{
        "Settings", "Temperature Alarm", "Schedule Linkage", "Led Control Param"}));
    // The linkage section holds seven subsections, so index 6 below is the last one and pins the
    // end of their order.
    EXPECT_EQ(model["sections"][2]["sections"].size(), 7u);
    EXPECT_EQ(model["sections"][2]["sections"][6]["name"], "thermal.TemperatureRiseWarning");
    EXPECT_EQ(model["sections"][3]["sections"][0]["name"], "thermal.LedControl");
}

TEST_F(ThermalEngine, PluginManifest)
{
    // Compares the serialized text, so key order and the version string count as well; a new
    // version number has to be entered here too.
    const auto manifest = nlohmann::ordered_json::parse(m_plugin->manifest());
    EXPECT_EQ(manifest.dump(), R"({"id":"Veltrix.thermal","name":"Veltrix Thermal",)"
        R"("description":"A plugin for Thermal Alarm.","version":"1.0.3.10","vendor":"Veltrix"})");
}

} // namespace
