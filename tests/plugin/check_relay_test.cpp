// plugin-host check --set reaches the camera through a relay that the library meets as it would
// meet the camera: an HTTPS camera's certificate is checked as the library checks it, the
// library's HTTPS time-outs hold, and the requests listed under the second delivery are that
// delivery's. A run over https:// with checking off says so once; a CA file that the check,
// off, does not use is named.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>

namespace {

using test::FakeCamera;

const std::string kChange = "--set Smoker.alarmInterval=28";
const std::string kNotChecked = "Note: the camera's certificate is not checked, as "
    "VELTRIX_VERIFY_CAMERA_CERTIFICATE is not on: the connection is encrypted, but nothing "
    "shows that it reaches the camera named.\n";
const std::string kCaFileNotUsed = "Note: VELTRIX_CAMERA_CA_FILE is not used: it serves the "
    "certificate check, which is off (VELTRIX_VERIFY_CAMERA_CERTIFICATE is not on).\n";

/** The fire and smoke plugin's check of the camera, in the environment given. */
std::string check(const std::string& environment, const FakeCamera& camera, bool https,
    const std::string& more)
{
    return "env -u VELTRIX_VERIFY_CAMERA_CERTIFICATE -u VELTRIX_CAMERA_CA_FILE " + environment
        + " " + PLUGIN_HOST_PATH + " check --plugin advanced_intelligent --url "
        + test::simulatedDevice(camera, https).url + " --login " + camera.login()
        + " --password " + camera.password() + " " + more + " 2>&1";
}

/** The set requests the camera received, of the group `type` or of any. */
std::vector<std::string> writes(const FakeCamera& camera, const std::string& type = "")
{
    std::vector<std::string> found;
    for (const auto& request: camera.requests())
    {
        if (request.target.find("action=set&type=" + type) != std::string::npos)
            found.push_back(request.target);
    }
    return found;
}

size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(PluginHostCheckRelay, TheCameraCertificateIsCheckedAsTheLibraryChecksIt)
{
    FakeCamera camera;
    const FakeCamera other;
    struct Case
    {
        std::string name;
        std::string environment;
        /** With the model and firmware given, the library is the first to ask the camera. */
        std::string more;
        int status;
        std::vector<std::string> told;
        /** Texts said once each. */
        std::vector<std::string> notes;
    };
    // The system's trust store is one authority that signed no camera here: the real one
    // takes much of the plugin's 2 s to read in the sanitizer build.
    const std::string systemStore = "SSL_CERT_FILE=" + other.certificatePath()
        + " SSL_CERT_DIR=/nonexistent ";
    const std::vector<Case> cases{
        {"checking on, the camera's certificate untrusted",
            systemStore + "VELTRIX_VERIFY_CAMERA_CERTIFICATE=1", "--model QVM-F100 --firmware 1.0",
            1, {"isCompatible: false\n  TLS handshake failed: the certificate check is on and "
                "the system's trust store does not trust the camera's certificate ("}, {}},
        {"checking on, a CA file of another camera",
            "VELTRIX_VERIFY_CAMERA_CERTIFICATE=on VELTRIX_CAMERA_CA_FILE="
                + other.certificatePath(), "--model QVM-F100 --firmware 1.0", 1,
            {"isCompatible: false\n  TLS handshake failed: the certificate check is on and the "
                "CA file \"" + other.certificatePath() + "\" does not trust the camera's "
                "certificate ("}, {}},
        {"checking on, the camera's CA file",
            "VELTRIX_VERIFY_CAMERA_CERTIFICATE=true VELTRIX_CAMERA_CA_FILE="
                + camera.certificatePath(), "--model QVM-F100 --firmware 1.0", 0,
            {"isCompatible: true", "The camera took the settings."}, {}},
        {"checking off", "", "--model QVM-F100 --firmware 1.0", 0,
            {"The camera took the settings."}, {kNotChecked}},
        {"checking off, a CA file given",
            "VELTRIX_VERIFY_CAMERA_CERTIFICATE=off VELTRIX_CAMERA_CA_FILE="
                + camera.certificatePath(), "", 0,
            {"The camera took the settings."}, {kNotChecked, kCaFileNotUsed}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        test::playVeltrixFireCamera(camera);
        camera.clearRequests();
        const auto result = test::runCommand(
            check(c.environment, camera, /*https*/ true, c.more + " " + kChange));
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.told)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << result.output;
        for (const auto& note: c.notes)
            EXPECT_EQ(count(result.output, note), 1u) << note << result.output;
        if (c.notes.empty())
        {
            EXPECT_EQ(result.output.find("Note: "), std::string::npos) << result.output;
        }
        if (c.status == 0)
        {
            EXPECT_EQ(writes(camera, "smokeParam&").size(), 1u) << result.output;
            EXPECT_EQ(camera.param(FakeCamera::kParamCgi, "smokeParam", "alarmInterval"), "28");
        }
        else
        {
            EXPECT_EQ(writes(camera), std::vector<std::string>{});
        }
    }
}

TEST(PluginHostCheckRelay, ACameraSlowerThanTheRelayUsedToWaitIsReadAndWritten)
{
    // Longer than 2 s over HTTPS, well within the library's 10 s: the camera's reading and
    // writing of the rule go through with and without the relay.
    FakeCamera camera;
    test::playVeltrixFireCamera(camera);
    camera.setDelay(FakeCamera::kParamCgi, "smokeParam", std::chrono::seconds(3));
    for (const std::string& more: {std::string(), kChange})
    {
        SCOPED_TRACE(more.empty() ? "without --set" : "with --set");
        camera.clearRequests();
        const auto result = test::runCommand(check("", camera, /*https*/ true, more));
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("Read from the camera: 3 of 3 rules."), std::string::npos)
            << result.output;
        if (!more.empty())
        {
            EXPECT_NE(result.output.find("The camera took the settings."), std::string::npos);
            EXPECT_EQ(writes(camera, "smokeParam&").size(), 1u);
            EXPECT_EQ(result.output.find("no answer"), std::string::npos) << result.output;
        }
    }
}

TEST(PluginHostCheckRelay, TheSecondDeliveryListsItsOwnRequests)
{
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        FakeCamera camera;
        test::playVeltrixFireCamera(camera);
        const auto result = test::runCommand(check("", camera, https, kChange));
        EXPECT_EQ(result.status, 0) << result.output;
        const size_t list = result.output.find("Requests the camera received:\n");
        ASSERT_NE(list, std::string::npos) << result.output;
        const std::string requests =
            result.output.substr(list, result.output.find("The camera took", list) - list);
        // The device information and the ability were asked at the acceptance, the rules
        // read when the agent was made: none of it belongs to the second delivery.
        for (const char* before: {"type=deviceInfo", "type=getSupportIntelligences",
            "action=get&type=smokeParam"})
        {
            EXPECT_EQ(requests.find(before), std::string::npos) << before << "\n" << requests;
        }
        EXPECT_EQ(count(requests, "action=set&type=smokeParam&"), 1u) << requests;
    }
}

} // namespace
