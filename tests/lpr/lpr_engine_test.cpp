// The licence plate engine: which cameras it takes, and its manifests.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/lpr/plugin.h>

#include <support/fake_camera.h>
#include <support/test_host.h>

extern "C" nx::sdk::IPlugin* lprEngineUnitTestPluginFactory(int index)
{
    return index == 0 ? new nx::vms_server_plugins::analytics::lpr::Plugin() : nullptr;
}

namespace {

const std::string kProbe = "/cgi-bin/param.cgi?action=get&type=LprLinkParam";

class LprEngineTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        m_library = test::Library::linked(&lprEngineUnitTestPluginFactory);
        m_plugin = m_library->createPlugin(0);
        ASSERT_TRUE(m_plugin);
        m_engine = m_plugin->createEngine();
        ASSERT_TRUE(m_engine);
    }

    test::DeviceSpec device(bool https = false) const
    {
        test::DeviceSpec info;
        info.url = std::string(https ? "https" : "http") + "://127.0.0.1:"
            + std::to_string(https ? m_camera.httpsPort() : m_camera.httpPort())
            + "/onvif/device_service";
        info.login = m_camera.login();
        info.password = m_camera.password();
        return info;
    }

    /** Requests the camera answered (not the challenges), as path with query. */
    std::vector<std::string> answeredTargets(bool https = false) const
    {
        std::vector<std::string> targets;
        for (const auto& request: m_camera.requests())
        {
            if (request.status != 401)
            {
                EXPECT_EQ(https, request.https);
                targets.push_back(request.target);
            }
        }
        return targets;
    }

    test::FakeCamera m_camera;
    std::shared_ptr<test::Library> m_library;
    std::shared_ptr<test::HostPlugin> m_plugin;
    std::shared_ptr<test::HostEngine> m_engine;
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
        EXPECT_EQ(c.accepted, m_engine->isCompatible(device(c.https)));
        EXPECT_EQ(std::vector<std::string>{kProbe}, answeredTargets(c.https));
    }
}

TEST_F(LprEngineTest, CamerasRefusedWithoutAsking)
{
    m_camera.setAnswer(test::FakeCamera::kParamCgi, "LprLinkParam", "WhiteListOpen=1\n");
    struct Case
    {
        const char* name;
        void (*change)(test::DeviceSpec&);
    };
    const Case cases[] = {
        {"another vendor", [](test::DeviceSpec& d) { d.vendor = "Other"; }},
        {"vendor in lower case", [](test::DeviceSpec& d) { d.vendor = "veltrix"; }},
        {"another model", [](test::DeviceSpec& d) { d.model = "QVM-X100"; }},
        {"URL without scheme", [](test::DeviceSpec& d) { d.url = d.url.substr(7); }},
        {"URL with user information",
            [](test::DeviceSpec& d) { d.url.insert(7, "admin:Cam-pass1@"); }},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        m_camera.clearRequests();
        auto info = device();
        c.change(info);
        EXPECT_FALSE(m_engine->isCompatible(info));
        EXPECT_TRUE(m_camera.requests().empty());
    }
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
