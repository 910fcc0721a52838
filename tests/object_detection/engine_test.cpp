// The object detection plugin and engine: identity, manifests, and which cameras they accept.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <support/fake_camera.h>
#include <support/log_capture.h>

#include "object_detection_test_support.h"

namespace object_detection_test {
namespace {

const std::string kAbilityType = "AIMultiObjectDetectAbility";
const std::string kAbilityTarget =
    "/cgi-bin/param.cgi?action=get&type=AIMultiObjectDetectAbility&cameraID=";

TEST(ObjectDetectionEngine, acceptsCamerasThatDetectFacesBodiesOrVehicles)
{
    nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
    test::FakeCamera camera;
    const auto engine = createEngine();
    ASSERT_TRUE(engine);

    struct Case
    {
        const char* name;
        std::string answer;
        int status;
        bool accepted;
    };
    const Case cases[] = {
        {"bodies only", "faceEnable=0\nfullBodyEnable=1\nvehicleEnable=0\n", 200, true},
        {"vehicles only", "faceEnable=0\nfullBodyEnable=0\nvehicleEnable=1\n", 200, true},
        {"faces only", "faceEnable=1\n", 200, true},
        {"nothing on", "faceEnable=0\nfullBodyEnable=0\nvehicleEnable=0\n", 200, false},
        {"refusal beside an ability", "faceEnable=1\nError,return=-1\n", 200, false},
        {"error status", "faceEnable=1\n", 500, false},
        {"empty answer", "", 200, false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        camera.setAnswer(test::FakeCamera::kParamCgi, kAbilityType, c.answer, c.status);
        camera.clearRequests();
        test::DeviceSpec device;
        device.url = "http://127.0.0.1:" + std::to_string(camera.httpPort()) + "/?channel=3";
        device.login = camera.login();
        device.password = camera.password();

        EXPECT_EQ(engine->isCompatible(device), c.accepted);
        // The ability of the URL's channel, and nothing else (a challenge asks it twice).
        const auto targets = camera.requestTargets();
        ASSERT_FALSE(targets.empty());
        for (const auto& target: targets)
            EXPECT_EQ(target, kAbilityTarget + "3");
    }
}

TEST(ObjectDetectionEngine, asksTheCameraOverTheSchemeOfItsUrl)
{
    nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
    test::FakeCamera camera;
    camera.setAnswer(test::FakeCamera::kParamCgi, kAbilityType, "fullBodyEnable=1\n");
    const auto engine = createEngine();
    ASSERT_TRUE(engine);

    struct Case
    {
        std::string url;
        bool https;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(camera.httpPort()) + "/", false},
        {"https://127.0.0.1:" + std::to_string(camera.httpsPort()) + "/onvif", true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.url);
        camera.clearRequests();
        test::DeviceSpec device;
        device.url = c.url;
        device.login = camera.login();
        device.password = camera.password();

        EXPECT_TRUE(engine->isCompatible(device));
        const auto requests = camera.requests();
        ASSERT_FALSE(requests.empty());
        for (const auto& request: requests)
        {
            EXPECT_EQ(request.https, c.https);
            EXPECT_EQ(request.target, kAbilityTarget + "1");
        }
    }
}

TEST(ObjectDetectionEngine, refusesOtherCamerasWithoutAskingThem)
{
    test::FakeCamera camera;
    camera.setAnswer(test::FakeCamera::kParamCgi, kAbilityType, "faceEnable=1\n");
    const auto engine = createEngine();
    ASSERT_TRUE(engine);

    struct Case
    {
        const char* vendor;
        const char* model;
    };
    const Case cases[] = {{"Acme", "QVM-F2000"}, {"Veltrix", "QVM-X2000"}, {"", "QVM-F2000"},
        {"Veltrix", ""}};
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string(c.vendor) + " " + c.model);
        test::DeviceSpec device;
        device.vendor = c.vendor;
        device.model = c.model;
        device.url = "http://127.0.0.1:" + std::to_string(camera.httpPort()) + "/";
        EXPECT_FALSE(engine->isCompatible(device));
    }
    EXPECT_TRUE(camera.requests().empty());
}

TEST(ObjectDetectionEngine, unreadableUrlsAreRefusedWithoutTheirUserInformationInTheLog)
{
    test::FakeCamera camera;
    camera.setAnswer(test::FakeCamera::kParamCgi, kAbilityType, "faceEnable=1\n");
    const auto engine = createEngine();
    ASSERT_TRUE(engine);
    const std::string port = std::to_string(camera.httpPort());

    // Each URL holds "viewer" and "Secret9" only in its user information.
    const std::string urls[] = {
        "http://viewer:Secret9@127.0.0.1:" + port + "/",
        "http://viewer:Se/cret9@127.0.0.1:" + port + "/", //< Reads as host "viewer".
        "http://viewer:Secret9?x=1@127.0.0.1:" + port + "/",
    };
    for (const auto& url: urls)
    {
        SCOPED_TRACE(url);
        test::DeviceSpec device;
        device.url = url;
        device.login = camera.login();
        device.password = camera.password();
        test::LogCapture log;
        EXPECT_FALSE(engine->isCompatible(device));
        EXPECT_TRUE(log.hasPrefix(
            "[engine] Host: Not Support AIMultiObjectDetect, urlResponse:"));
        for (const auto& line: log.lines())
        {
            EXPECT_EQ(line.find("viewer"), std::string::npos) << line;
            EXPECT_EQ(line.find("Secret9"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(camera.requests().empty());
}

TEST(ObjectDetectionEngine, manifestsInThisBuild)
{
    const auto library = test::Library::linked(&createObjectDetectionPluginForTests);
    const auto plugin = library->createPlugin(0);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(nlohmann::json::parse(plugin->manifest(), nullptr, false), nlohmann::json::parse(R"({
        "id": "Veltrix.object_detection",
        "name": "Veltrix Ai Multiobject",
        "description": "A plugin for analyzing object metadata.",
        "version": "1.0.3.10",
        "vendor": "Veltrix"
    })"));

    const auto engine = plugin->createEngine();
    ASSERT_TRUE(engine);
    const auto manifest = nlohmann::json::parse(engine->manifest(), nullptr, false);
    EXPECT_EQ(manifest, nlohmann::json::parse(R"({
        "typeLibrary": {
            "objectTypes": [
                {"id": "AI.Person", "name": "Person", "icon": "nx.base.person"},
                {"id": "AI.Face", "name": "Face", "icon": "nx.base.face"},
                {"id": "AI.Vehicle", "name": "Vehicle", "icon": "nx.base.vehicle"}
            ]
        },
        "capabilities": "",
        "streamTypeFilter": "compressedVideo | metadata",
        "deviceAgentSettingsModel": {
            "type": "Settings",
            "items": [
                {
                    "type": "GroupBox",
                    "items": [
                        {"type": "CheckBox", "caption": "Person", "name": "ai.person.enable", "defaultValue": true},
                        {"type": "CheckBox", "caption": "Face", "name": "ai.face.enable", "defaultValue": true},
                        {"type": "CheckBox", "caption": "Vehicle", "name": "ai.vehicle.enable", "defaultValue": true}
                    ]
                }
            ]
        }
    })"));
}

} // namespace
} // namespace object_detection_test
