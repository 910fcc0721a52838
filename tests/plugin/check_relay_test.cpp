// plugin-host check --set reaches the camera through a relay that the library meets as it would
// meet the camera: an HTTPS camera's certificate is checked as the library checks it, the
// library's HTTPS time-outs hold, and the requests listed under the second delivery are that
// delivery's. A run over https:// with checking off says so once; a CA file that the check,
// off, does not use is named. Another program's connection to the relay goes nowhere.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/misbehaving_sockets.h>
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

/**
 * The fire and smoke plugin's check of the camera, in the environment given; the library's
 * log of a run that failed is kept in a folder of the tests', removed at their end.
 */
std::string check(const std::string& environment, const FakeCamera& camera, bool https,
    const std::string& more)
{
    static const test::TemporaryDirectory logs;
    return "env -u VELTRIX_VERIFY_CAMERA_CERTIFICATE -u VELTRIX_CAMERA_CA_FILE TMPDIR='"
        + logs.path() + "' " + environment + " " + PLUGIN_HOST_PATH + " check --plugin advanced_intelligent --url "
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

/** The requests of the camera's log that ask for the group `type`'s parameters. */
size_t readings(const FakeCamera& camera, const std::string& type)
{
    size_t found = 0;
    for (const auto& request: camera.requests())
        found += request.target.find("action=get&type=" + type + "&") != std::string::npos;
    return found;
}

/** The lines of the list that begins with `title`, up to the next line without indent. */
std::vector<std::string> listed(const std::string& output, const std::string& title)
{
    std::vector<std::string> lines;
    size_t start = output.find(title + "\n");
    if (start == std::string::npos)
        return lines;
    start += title.size() + 1;
    while (start < output.size() && output.compare(start, 2, "  ") == 0)
    {
        const size_t end = output.find('\n', start);
        lines.push_back(output.substr(start + 2, end - start - 2));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return lines;
}

TEST(PluginHostCheckRelay, ACameraSlowerThanTheLibraryIsAskedAsOftenAsWithoutTheRelay)
{
    // Over HTTP the library waits 2 s, and does not ask again a camera that kept it waiting:
    // through the relay as without it.
    FakeCamera camera;
    test::playVeltrixFireCamera(camera);
    camera.setDelay(FakeCamera::kParamCgi, "smokeParam", std::chrono::seconds(3));

    const auto plain = test::runCommand(check("", camera, /*https*/ false, ""));
    EXPECT_EQ(plain.status, 1) << plain.output;
    EXPECT_EQ(readings(camera, "smokeParam"), 1u) << plain.output;
    camera.clearRequests();

    // The agent reads the rule when it is made, and again before it writes.
    const auto changed = test::runCommand(
        check("", camera, /*https*/ false, "--set FireSpot.alarmInterval=28"));
    EXPECT_EQ(changed.status, 1) << changed.output;
    EXPECT_EQ(readings(camera, "smokeParam"), 2u) << changed.output;
    const auto second = listed(changed.output, "Requests the camera received:");
    EXPECT_EQ(std::count(second.begin(), second.end(),
        "/cgi-bin/param.cgi?action=get&type=smokeParam&cameraID=1 -> no answer"), 1)
        << changed.output;
    EXPECT_EQ(listed(changed.output, "Requests that never reached the camera:"),
        std::vector<std::string>{});
}

TEST(PluginHostCheckRelay, RequestsThatNeverReachedTheCameraAreListedApart)
{
    // The camera stops while the agent reads the rules: nothing of the second delivery
    // reaches it.
    auto camera = std::make_unique<FakeCamera>();
    test::playVeltrixFireCamera(*camera);
    camera->holdAnswers(FakeCamera::kParamCgi, "fireSmokeParam");
    const int port = camera->httpPort();
    auto run = std::async(std::launch::async,
        [command = check("", *camera, /*https*/ false, kChange)]()
        {
            return test::runCommand(command);
        });
    ASSERT_TRUE(camera->waitForHeldAnswers(1));
    camera.reset();
    const auto result = run.get();

    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_EQ(listed(result.output, "Requests the camera received:"),
        std::vector<std::string>{"none"}) << result.output;
    const auto notSent = listed(result.output, "Requests that never reached the camera:");
    ASSERT_FALSE(notSent.empty()) << result.output;
    for (const auto& line: notSent)
    {
        EXPECT_NE(line.find("(the camera at 127.0.0.1:" + std::to_string(port)
            + " took no connection)"), std::string::npos) << line;
    }
}

TEST(PluginHostCheckRelay, AnEndlessAnswerIsAnAnswerOverTheLimit)
{
    // Given the model, the library is the first to ask: through the relay it reads the
    // answer up to its limit, as it would from the camera, and refuses it.
    FakeCamera camera;
    test::playVeltrixFireCamera(camera);
    camera.setHostility(test::Hostility::endlessAnswer);
    const auto result = test::runCommand("timeout 60 " + check("", camera, /*https*/ false,
        "--verbose --model QVM-F100 --firmware 1.0 " + kChange));
    EXPECT_EQ(result.status, 1) << result.output.substr(0, 2000);
    // The library's own account of its request, then the tool's of the camera asked again.
    EXPECT_NE(result.output.find("http_post fail, answer too large"), std::string::npos)
        << result.output.substr(0, 2000);
    EXPECT_NE(result.output.find("isCompatible: false\n  The camera's answer to the "
        "getSupportIntelligences request is larger than 1 MiB"), std::string::npos)
        << result.output.substr(0, 2000);
    EXPECT_EQ(writes(camera), std::vector<std::string>{});
}

/** The ports of 127.0.0.1 the process listens on. */
std::vector<int> listeningPorts(const std::string& pid)
{
    std::set<std::string> sockets; //< Their inodes.
    std::error_code error;
    for (const auto& entry: std::filesystem::directory_iterator("/proc/" + pid + "/fd", error))
    {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            sockets.insert(target.substr(8, target.size() - 9));
    }
    std::vector<int> ports;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); //< The column names.
    while (std::getline(table, line))
    {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid
            >> timeout >> inode;
        if (state == "0A" && sockets.count(inode) != 0)
            ports.push_back(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
    return ports;
}

TEST(PluginHostCheckRelay, AProgramProbingPluginHostsPortsIsNeitherRelayedNorListed)
{
    // While the camera takes its time over the write (longer than the library waits), a
    // program probes every port plugin-host listens on, the relay's among them.
    FakeCamera camera;
    test::playVeltrixFireCamera(camera);
    camera.setDelaySets(FakeCamera::kParamCgi, "smokeParam", std::chrono::seconds(3));
    const test::TemporaryDirectory directory;
    const std::string pidFile = directory.path() + "/pid";
    auto run = std::async(std::launch::async,
        [command = "echo $$ >'" + pidFile + "'; exec "
            + check("", camera, /*https*/ false, kChange)]()
        {
            return test::runCommand(command);
        });
    // Only a guard against waiting for ever.
    for (int wait = 0; wait < 6000 && writes(camera, "smokeParam&").empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(writes(camera, "smokeParam&").empty());
    const std::string pid = test::readWholeFile(pidFile);
    const auto ports = listeningPorts(pid.substr(0, pid.find('\n')));
    for (const int port: ports)
    {
        test::exchangeOnLoopback(port, "garbage\r\n\r\n", -1);
        test::exchangeOnLoopback(port,
            "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", -1);
    }
    const auto result = run.get();

    EXPECT_FALSE(ports.empty());
    EXPECT_NE(result.output.find("Requests the camera received:\n"), std::string::npos)
        << result.output;
    for (const char* probe: {"garbage", "/index.html"})
        EXPECT_EQ(result.output.find(probe), std::string::npos) << probe << "\n" << result.output;
}

} // namespace
