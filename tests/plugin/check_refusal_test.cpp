// plugin-host check on a camera the plugin refuses says why, from what the camera does; a URL
// without its "/" is checked with it added, and the note says the server needs it too; what
// the plugins do not read of a URL is named; a URL they cannot use is no camera to ask.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/misbehaving_sockets.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>

namespace {

using test::FakeCamera;

std::string check(const std::string& url, const std::string& login, const std::string& password,
    const std::string& more = "")
{
    return std::string(PLUGIN_HOST_PATH) + " check --plugin intelligent --url '" + url
        + "' --login " + login + " --password '" + password + "' " + more + " 2>&1";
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
        // Told when its device information is asked for, before the plugin is.
        {"wrong password", check(cameraUrl, camera.login(), "not-the-password"), 1,
            {"its device information could not be read.", "The camera refused the login \""
                + camera.login() + "\" (HTTP 401 after the Digest answer); check --login and "
                "--password."}},
        {"nothing listening",
            check("http://127.0.0.1:" + std::to_string(closedPort.port()) + "/",
                camera.login(), camera.password()), 1,
            {"its device information could not be read.", "Nothing listens on 127.0.0.1:"
                + std::to_string(closedPort.port()) + " (connection refused)"}},
        {"wrong password, the model given",
            check(cameraUrl, camera.login(), "not-the-password", "--model QVM-F2000"), 1,
            {"isCompatible: false", "The camera refused the login \"" + camera.login()
                + "\" (HTTP 401 after the Digest answer); check --login and --password."}},
        // Told by the plugins' URL rule before anything is asked, with changes too: a command
        // line plugin-host cannot run.
        {"an empty port", check("http://127.0.0.1:/", camera.login(), camera.password(),
            "--set Intrusion.sensitivity=4"), 2,
            {"plugin-host: URL refused: the port \"\" is not a number from 1 to 65535; write it "
                "as http://HOST:PORT/.\n"}},
        // What the plugins do not read of a URL is named, and the camera checked all the same.
        {"a path, a query and a fragment", check(cameraUrl + "x/y?a=1#top", camera.login(),
            camera.password()), 0,
            {"Note: the plugins do not read the URL's path \"/x/y\", query \"?a=1\" and "
                "fragment \"#top\": of a device URL they take the scheme, host, port and "
                "\"?channel=N\" only, and send their requests to the camera's own paths.\n",
                "isCompatible: true"}},
        {"a query beside the channel", check(cameraUrl + "?channel=1&x=2", camera.login(),
            camera.password()), 0,
            {"Note: the plugins do not read the URL's \"&x=2\" beside its channel: ",
                "isCompatible: true"}},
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

TEST(PluginHostCheckRefusal, HandsThePluginTheModelAndFirmwareTheCameraReports)
{
    struct Case
    {
        const char* name;
        std::string deviceInfo;
        std::string options;
        int status;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"its model and firmware", "deviceModel=QVM-F2000\nsoftwareVersion=V5.4.2 build 230615\n",
            "", 0, {": Veltrix QVM-F2000, firmware V5.4.2 build 230615 (from the camera's device "
                "information: deviceModel, softwareVersion)\n", "isCompatible: true"}},
        {"a model named devName", "devName=QVM-F100\nsoftwareVersion=2.1\n", "", 0,
            {": Veltrix QVM-F100, firmware 2.1 (from the camera's device information: devName, "
                "softwareVersion)\n", "isCompatible: true"}},
        {"a model the plugins do not serve", "devName=QVM-G7\n", "", 1,
            {": Veltrix QVM-G7, firmware unknown (model from the camera's device information: "
                "devName; firmware unknown: the camera's device information names none)\n",
                "isCompatible: false\n  The plugins serve only cameras of vendor \"Veltrix\" "
                "whose model begins with \"QVM-F\"; this one was handed to them as Veltrix "
                "QVM-G7.\n"}},
        {"the model and firmware given", "devName=QVM-G7\n", "--model QVM-F9 --firmware 1.0", 0,
            {": Veltrix QVM-F9, firmware 1.0 (model from --model; firmware from --firmware)\n",
                "isCompatible: true"}},
        {"no model in the answer", "deviceName=Entrance\n", "", 1,
            {"\": its model is not known.\n  Its device information names none (no deviceModel "
                "or devName).\n  Give the model with --model (and the firmware with --firmware) "
                "to go on.\n"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        test::playVeltrixCamera(camera);
        camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", c.deviceInfo);
        const auto result = test::runCommand(check(test::simulatedDevice(camera).url,
            camera.login(), camera.password(), c.options));
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    }
}

TEST(PluginHostCheckRefusal, CertificateCheckSwitchedAsTheLibraryReadsIt)
{
    FakeCamera camera;
    const FakeCamera other;
    test::playVeltrixCamera(camera);
    const std::string url = test::simulatedDevice(camera, /*https*/ true).url;
    struct Case
    {
        const char* value;
        bool verified;
        bool understood;
    };
    // The camera's certificate is its own: checking it refuses the camera.
    const Case cases[] = {{"1", true, true}, {"true", true, true}, {"yes", true, true},
        {"ON", true, true}, {"0", false, true}, {"False", false, true}, {"no", false, true},
        {"off", false, true}, {"ture", true, false}, {"", true, false}};
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string("\"") + c.value + "\"");
        // The system's trust store is one authority that signed no camera here: the real one
        // takes much of the plugin's 2 s to read in the sanitizer build.
        const auto result = test::runCommand("SSL_CERT_FILE=" + other.certificatePath()
            + " SSL_CERT_DIR=/nonexistent VELTRIX_VERIFY_CAMERA_CERTIFICATE='"
            + std::string(c.value) + "' " + PLUGIN_HOST_PATH + " --verbose check --plugin "
            "intelligent --url " + url + " --login " + camera.login() + " --password "
            + camera.password() + " --model QVM-F2000 --firmware 1 2>&1");
        EXPECT_EQ(result.status, c.verified ? 1 : 0) << result.output;
        EXPECT_EQ(result.output.find("does not trust the camera's certificate")
            != std::string::npos, c.verified) << result.output;
        EXPECT_EQ(result.output.find("VELTRIX_VERIFY_CAMERA_CERTIFICATE=\"" + std::string(c.value)
            + "\" is none of 1, true, yes, on, 0, false, no, off: camera certificates are "
            "verified") != std::string::npos, !c.understood) << result.output;
    }
}

TEST(PluginHostCheckRefusal, ACameraThatClosesEachConnectionAfterItsChallengeIsNotBlamed)
{
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    camera.setCloseAfterChallenge(true);
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        for (int run = 0; run < 4; ++run)
        {
            const auto result = test::runCommand(check(test::simulatedDevice(camera, https).url,
                camera.login(), camera.password()));
            EXPECT_EQ(result.status, 0) << result.output;
            EXPECT_NE(result.output.find("isCompatible: true"), std::string::npos);
            EXPECT_EQ(result.output.find("dropped or reset"), std::string::npos) << result.output;
        }
    }
}

} // namespace
