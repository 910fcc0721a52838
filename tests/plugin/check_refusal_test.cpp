// plugin-host check on a camera the plugin refuses says why, from what the camera does; a URL
// without its "/" is checked with it added, and the note says the server needs it too.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/misbehaving_sockets.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>

namespace {

using test::FakeCamera;

std::string check(const std::string& url, const std::string& login, const std::string& password)
{
    return std::string(PLUGIN_HOST_PATH) + " check --plugin intelligent --url '" + url
        + "' --login " + login + " --password '" + password + "' 2>&1";
}

TEST(PluginHostCheckRefusal, SaysWhyTheCameraWasRefused)
{
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    const test::ClosedPort closedPort;
    const std::string cameraUrl = test::simulatedDevice(camera).url;
    const std::string authority = "127.0.0.1:" + std::to_string(camera.httpPort());
    struct Case
    {
        const char* name;
        std::string command;
        int status;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"wrong password", check(cameraUrl, camera.login(), "not-the-password"), 1,
            {"isCompatible: false", "The camera refused the login \"" + camera.login()
                + "\" (HTTP 401 after the Digest answer); check --login and --password."}},
        {"nothing listening",
            check("http://127.0.0.1:" + std::to_string(closedPort.port()) + "/",
                camera.login(), camera.password()), 1,
            {"isCompatible: false", "Nothing listens on 127.0.0.1:"
                + std::to_string(closedPort.port()) + " (connection refused)"}},
        {"no \"/\" after the host", check("http://" + authority, camera.login(),
            camera.password()), 0,
            {"Note: the URL has no \"/\" after the host; checking http://" + authority
                + "/ instead.", "isCompatible: true"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = test::runCommand(c.command);
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
        EXPECT_EQ(result.output.find("not-the-password"), std::string::npos);
    }
}

} // namespace
