// The licence plate engine: which cameras it takes, and its manifests.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/lpr/plugin.h>

#include <support/fake_camera.h>
#include <support/linked_engine_test.h>
#include <support/test_host.h>

extern "C" nx::sdk::IPlugin* lprEngineUnitTestPluginFactory(int index)
{
    using namespace nx::vms_server_plugins::analytics;
    return index == 0 ? new GuardedPlugin<lpr::Plugin>() : nullptr;
}

namespace {

const std::string kProbe = "/cgi-bin/param.cgi?action=get&type=LprLinkParam";

class LprEngineTest: public test::LinkedEngineTest
{
protected:
    LprEngineTest(): LinkedEngineTest(&lprEngineUnitTestPluginFactory) {}
};

TEST_F(LprEngineTest, Acceptance)
{
    struct Case
    {
        const char* name;
        std::string answer;
        bool https = false;
        bool accepted = false;
    };
    const Case cases[] = {
        {"white list open among other lines", "LprEnable=1\nWhiteListOpen=1\nBlackListOpen=0\n",
            false, true},
        {"white list closed", "WhiteListOpen=0\n", false, false},
        {"refusal with the key", "Error,return=-1\nWhiteListOpen=1\n", false, false},
        {"over HTTPS", "WhiteListOpen=1\n", true, true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        m_camera.clearRequests();
        m_camera.setAnswer(test::FakeCamera::kParamCgi, "LprLinkParam", c.answer);
        EXPECT_EQ(c.accepted, m_engine->isCompatible(device("", c.https)));
        EXPECT_EQ(std::vector<std::string>{kProbe}, answeredTargets());
        for (const auto& request: answeredRequests())
            EXPECT_EQ(c.https, request.https);
    }
}

TEST_F(LprEngineTest, CamerasRefusedWithoutAsking)
{
    m_camera.setAnswer(test::FakeCamera::kParamCgi, "LprLinkParam", "WhiteListOpen=1\n");
    expectRefusedWithoutAsking({
        {"another vendor", [](test::DeviceSpec& d) { d.vendor = "Other"; }},
        {"vendor in lower case", [](test::DeviceSpec& d) { d.vendor = "veltrix"; }},
        {"another model", [](test::DeviceSpec& d) { d.model = "QVM-X100"; }},
        {"URL without scheme", [](test::DeviceSpec& d) { d.url = d.url.substr(7); }},
        {"URL with user information",
            [](test::DeviceSpec& d) { d.url.insert(7, "admin:Cam-pass1@"); }},
    });
}

TEST_F(LprEngineTest, Manifests)
{
    const auto manifest = nlohmann::json::parse(m_engine->manifest());
    EXPECT_EQ("Torvik.LicensePlate", manifest["typeLibrary"]["objectTypes"][0]["id"]);
    EXPECT_EQ("", manifest["capabilities"]);
    EXPECT_EQ("compressedVideo | metadata", manifest["streamTypeFilter"]);
    const auto& model = manifest["deviceAgentSettingsModel"];
    ASSERT_TRUE(model.is_object());
    EXPECT_EQ("lpr.attributes.enable", model["items"][0]["items"][0]["name"]);
    EXPECT_EQ(true, model["items"][0]["items"][0]["defaultValue"]);

    const auto plugin = nlohmann::json::parse(m_plugin->manifest());
    EXPECT_EQ("Veltrix.lpr", plugin["id"]);
    EXPECT_EQ("Veltrix LPR", plugin["name"]);

    const auto agent = m_engine->obtainDeviceAgent(device());
    ASSERT_TRUE(agent);
    const auto agentManifest = nlohmann::json::parse(agent->manifest());
    EXPECT_EQ("disableStreamSelection", agentManifest["capabilities"]);
    EXPECT_EQ("Torvik.LicensePlate", agentManifest["supportedTypes"][0]["objectTypeId"]);
    EXPECT_TRUE(m_camera.requests().empty()) << "the agent asks the camera nothing";
}

} // namespace
