// plugin-host's relay between the library and a camera changes nothing either of them sees:
// whatever the camera does, it receives the same requests, in the same number, through the
// relay as from the library alone, and the library's requests end as they would without it.
// What the relay lists is what the camera received, and apart from it what never reached it.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <plugin_host/camera_relay.h>
#include <plugin_host/shown_text.h>
#include <support/fake_camera.h>
#include <support/misbehaving_sockets.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using namespace std::chrono_literals;
using test::FakeCamera;
using Kind = analytics::CameraRequestFailure::Kind;

const std::string kDeviceInfo = "/cgi-bin/param.cgi?action=get&type=deviceInfo";
const std::string kGetRule = "/cgi-bin/param.cgi?action=get&type=smokeParam&cameraID=1";
const std::string kSetRule =
    "/cgi-bin/param.cgi?action=set&type=smokeParam&cameraID=1&alarmInterval=28";

const std::string kVerifyVariable = "VELTRIX_VERIFY_CAMERA_CERTIFICATE";

/** The relay writes the library's certificate setting into the environment: put back. */
class EnvironmentKept
{
public:
    EnvironmentKept()
    {
        if (const char* value = std::getenv(kVerifyVariable.c_str()))
            m_saved = value;
    }

    ~EnvironmentKept()
    {
        if (m_saved)
            setenv(kVerifyVariable.c_str(), m_saved->c_str(), /*overwrite*/ 1);
        else
            unsetenv(kVerifyVariable.c_str());
    }

private:
    std::optional<std::string> m_saved;
};

std::string urlOf(int port, bool https)
{
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + "/";
}

/** How a request of the library's ended. */
struct Outcome
{
    int result = 0;
    std::string answer;
    Kind failure = Kind::none;
    int status = 0;
    /** What the library tells of a request that got no answer: it may have been acted on. */
    bool mayHaveReachedCamera = false;

    bool operator==(const Outcome& other) const
    {
        return result == other.result && answer == other.answer && failure == other.failure
            && status == other.status && mayHaveReachedCamera == other.mayHaveReachedCamera;
    }
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome)
{
    return stream << "result " << outcome.result << ", answer of " << outcome.answer.size()
        << " bytes \"" << outcome.answer.substr(0, 40) << "\", failure "
        << static_cast<int>(outcome.failure) << ", status " << outcome.status
        << (outcome.mayHaveReachedCamera ? ", may have reached the camera" : "");
}

/**
 * The library's requests of `targets` to the URL, in one operation as a device agent makes
 * them, from a fresh challenge cache: how each one ended.
 */
std::vector<Outcome> ask(const std::string& url, const FakeCamera& camera,
    const std::vector<std::string>& targets)
{
    analytics::test_support::resetDigestChallengeCache();
    std::string host;
    int port = 0;
    bool https = false;
    int channel = 0;
    EXPECT_TRUE(analytics::parseDeviceUrl(url.c_str(), host, port, https, channel)) << url;
    const analytics::camera_transport::OperationScope operation;
    std::vector<Outcome> outcomes;
    for (const auto& target: targets)
    {
        analytics::CameraRequestFailure failure;
        Outcome& outcome = outcomes.emplace_back();
        outcome.result = analytics::cameraPost(https, host, port, camera.login(),
            camera.password(), target, outcome.answer, /*timeout*/ 0, failure);
        outcome.failure = failure.kind;
        outcome.status = failure.status;
        outcome.mayHaveReachedCamera = failure.mayHaveReachedCamera;
    }
    return outcomes;
}

/** Whether the request is the library's: a program probing ports asks something else. */
bool isCameraRequest(const std::string& target)
{
    return target.rfind("/cgi-bin/", 0) == 0;
}

/** What the camera received of the library, each with its login or without. */
std::vector<std::string> received(const FakeCamera& camera)
{
    std::vector<std::string> requests;
    for (const auto& request: camera.requests())
    {
        if (isCameraRequest(request.target))
            requests.push_back((request.authorization.empty() ? "" : "(login) ") + request.target);
    }
    return requests;
}

/**
 * The relay's lines of the library's requests that reached the camera (`sent`), or of those
 * that did not.
 */
std::vector<std::string> linesOf(
    const std::vector<plugin_host::RelayedRequest>& requests, bool sent)
{
    std::vector<std::string> lines;
    for (const auto& request: requests)
    {
        if (request.sent == sent && isCameraRequest(request.target))
            lines.push_back(plugin_host::requestLine(request));
    }
    return lines;
}

/** The targets of the library's requests that reached the camera. */
std::vector<std::string> targetsOf(const std::vector<plugin_host::RelayedRequest>& requests)
{
    std::vector<std::string> targets;
    for (const auto& request: requests)
    {
        if (request.sent && isCameraRequest(request.target))
            targets.push_back(request.target);
    }
    return targets;
}

std::vector<std::string> withoutLogin(std::vector<std::string> requests)
{
    for (auto& request: requests)
    {
        if (request.rfind("(login) ", 0) == 0)
            request.erase(0, 8);
    }
    return requests;
}

/** A way for the camera to behave, and the request the library sends it after a first one. */
struct Behaviour
{
    std::string name;
    std::function<void(FakeCamera&)> play;
    std::string target;
    bool https = false;
    /** Played over HTTPS alone: its TLS handshake is what the camera fails. */
    bool httpsOnly = false;
    /** The camera's address is one where nothing listens: the connection is refused. */
    bool refused = false;
};

std::vector<Behaviour> behaviours()
{
    const std::string overTheLimit(analytics::camera_transport::kMaxAnswerBytes + 1, 'x');
    const std::vector<Behaviour> each{
        {"AnsweredAtOnce", [](FakeCamera&) {}, kGetRule},
        {"QueryAnsweredAfterTheLibrarysTimeOut",
            [](FakeCamera& camera)
            {
                camera.setDelay(FakeCamera::kParamCgi, "smokeParam", 3s);
            },
            kGetRule},
        {"SetAnsweredAfterTheLibrarysTimeOut",
            [](FakeCamera& camera)
            {
                camera.setDelay(FakeCamera::kParamCgi, "smokeParam", 3s);
            },
            kSetRule},
        {"QueryDropped",
            [](FakeCamera& camera) { camera.setDrop(FakeCamera::kParamCgi, "smokeParam", true); },
            kGetRule},
        {"SetDropped",
            [](FakeCamera& camera)
            {
                camera.setDropSets(FakeCamera::kParamCgi, "smokeParam", true);
            },
            kSetRule},
        {"AnswerStalledLongerThanTheLibraryWaits",
            [](FakeCamera& camera) { camera.setHostility(test::Hostility::stallMidAnswer, 3s); },
            kGetRule},
        {"AnswerCutShort",
            [](FakeCamera& camera) { camera.setHostility(test::Hostility::dropMidAnswer); },
            kGetRule},
        {"EndlessAnswer",
            [](FakeCamera& camera) { camera.setHostility(test::Hostility::endlessAnswer); },
            kGetRule},
        {"AnswerOverTheLimitWithStatus404",
            [overTheLimit](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kParamCgi, "smokeParam", overTheLimit, 404);
            },
            kGetRule},
        {"ChallengeOverTheLimit",
            [overTheLimit](FakeCamera& camera)
            {
                test::ChallengeOptions options;
                options.body = overTheLimit;
                camera.setChallengeOptions(options);
            },
            kGetRule},
        {"EachConnectionClosedAfterItsAnswer",
            [](FakeCamera& camera) { camera.setOneAnswerPerConnection(true); }, kSetRule},
        {"ChunkedAnswer",
            [](FakeCamera& camera) { camera.setFraming(test::Framing::chunked); }, kGetRule},
        {"AnswerEndedByItsConnection",
            [](FakeCamera& camera) { camera.setFraming(test::Framing::untilClose); }, kGetRule},
        // The library tells a request whose connection it could not make, which never reached
        // the camera, from one that may have: it must meet the camera's refusal, or the reset
        // of its first handshake, through the relay too. (Over HTTP the system takes the
        // library's connection to the relay before the relay can ask the camera: a refusal
        // there cannot be passed on as one.)
        {"ConnectionRefused", [](FakeCamera&) {}, kSetRule, false, /*httpsOnly*/ true,
            /*refused*/ true},
        {"FirstHandshakeReset",
            [](FakeCamera& camera) { camera.resetNextHandshakes(/*https*/ true, 1); }, kSetRule,
            false, /*httpsOnly*/ true},
    };
    // Over HTTPS the library waits 10 s: the camera that keeps it waiting is played over HTTP.
    std::vector<Behaviour> result;
    for (const bool https: {false, true})
    {
        for (Behaviour behaviour: each)
        {
            const bool slow = behaviour.name.find("TimeOut") != std::string::npos
                || behaviour.name.find("Stalled") != std::string::npos;
            if ((https && slow) || (!https && behaviour.httpsOnly))
                continue;
            behaviour.https = https;
            behaviour.name += https ? "Https" : "Http";
            result.push_back(behaviour);
        }
    }
    return result;
}

/** The behaviour's name in test output, instead of its bytes. */
void PrintTo(const Behaviour& behaviour, std::ostream* os)
{
    *os << behaviour.name;
}

class CameraRelayTransparency: public ::testing::TestWithParam<Behaviour>
{
};

TEST_P(CameraRelayTransparency, TheCameraReceivesWhatItWouldWithoutTheRelay)
{
    const Behaviour& c = GetParam();
    const EnvironmentKept environment;
    FakeCamera camera;
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceModel", "QVM-F2"}});
    camera.setParams(FakeCamera::kParamCgi, "smokeParam", {{"alarmInterval", "10"}});
    const test::ClosedPort closed;
    const std::string url = urlOf(
        c.refused ? closed.port() : c.https ? camera.httpsPort() : camera.httpPort(), c.https);
    const std::vector<std::string> targets{kDeviceInfo, c.target};

    c.play(camera);
    const auto alone = ask(url, camera, targets);
    const auto receivedAlone = received(camera);
    camera.clearRequests();

    c.play(camera); //< Again: a fault of the next connections only is used up.
    plugin_host::CameraRelay relay;
    ASSERT_TRUE(relay.start(url));
    const auto relayed = ask(relay.relayedUrl(), camera, targets);
    const auto receivedRelayed = received(camera);
    const auto listed = relay.takeRequests();

    EXPECT_EQ(alone, relayed);
    EXPECT_EQ(receivedAlone, receivedRelayed);
    EXPECT_EQ(targetsOf(listed), withoutLogin(receivedRelayed));
    EXPECT_EQ(linesOf(listed, /*sent*/ false), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraRelayTransparency, ::testing::ValuesIn(behaviours()),
    [](const ::testing::TestParamInfo<Behaviour>& info) { return info.param.name; });

/**
 * What another program gets for its bytes from the port of 127.0.0.1: a process of its own
 * connects, sends them and reads until the connection ends.
 */
std::string exchangeOfAnotherProgram(int port, const std::string& bytes)
{
    int output[2] = {-1, -1};
    if (::pipe(output) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(output[0]);
        test::exchangeOnLoopback(port, bytes, output[1]);
        ::_exit(0);
    }
    ::close(output[1]);
    std::string received;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(output[0], buffer, sizeof(buffer))) > 0)
        received.append(buffer, static_cast<size_t>(count));
    ::close(output[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child > 0 ? received : "(no process)";
}

TEST(CameraRelay, AnotherProgramsConnectionGetsNothingFromTheCameraAndIsNotListed)
{
    // A program probing the machine's ports finds the relay's: the camera must neither receive
    // its requests nor answer them, and the list is the library's alone.
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceModel", "QVM-F2"}});
    plugin_host::CameraRelay relay;
    ASSERT_TRUE(relay.start(urlOf(camera.httpPort(), /*https*/ false)));
    std::string host;
    int port = 0;
    bool https = false;
    int channel = 0;
    ASSERT_TRUE(analytics::parseDeviceUrl(
        relay.relayedUrl().c_str(), host, port, https, channel));

    for (const std::string& probe: {"GET " + kDeviceInfo + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Connection: close\r\n\r\n", std::string("garbage\r\n\r\n")})
    {
        SCOPED_TRACE(probe);
        EXPECT_EQ("", exchangeOfAnotherProgram(port, probe));
    }
    EXPECT_EQ(std::vector<std::string>{}, received(camera));
    EXPECT_EQ(0u, relay.takeRequests().size());

    // The library's own, from this process, go through.
    EXPECT_EQ(0, ask(relay.relayedUrl(), camera, {kDeviceInfo}).back().result);
    EXPECT_EQ(std::vector<std::string>{kDeviceInfo}, targetsOf(relay.takeRequests()));
}

TEST(CameraRelay, AConnectionEndedByTheCameraEndsAsTheCameraEndedIt)
{
    // The camera ends each connection after its 401, without a TLS close_notify: the library
    // still reads the 401 before the end, through the relay as from the camera.
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        const EnvironmentKept environment;
        FakeCamera camera;
        camera.setParams(FakeCamera::kParamCgi, "smokeParam", {{"alarmInterval", "10"}});
        camera.setCloseAfterChallenge(true);
        plugin_host::CameraRelay relay;
        ASSERT_TRUE(relay.start(urlOf(https ? camera.httpsPort() : camera.httpPort(), https)));
        const Outcome relayed = ask(relay.relayedUrl(), camera, {kGetRule}).back();
        EXPECT_EQ(0, relayed.result) << relayed;
        EXPECT_EQ("alarmInterval=10\n", relayed.answer);
    }
}

TEST(CameraRelay, WhatTheCameraAnsweredIsListedWithItsStatus)
{
    FakeCamera camera;
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceModel", "QVM-F2"}});
    const std::string dropped = "/cgi-bin/param.cgi?action=get&type=fireParam&cameraID=1";
    camera.setDrop(FakeCamera::kParamCgi, "fireParam", true);
    const std::string missing = "/cgi-bin/param.cgi?action=get&type=noSuchParam&cameraID=1";
    camera.setDelay(FakeCamera::kParamCgi, "smokeParam", 3s);
    plugin_host::CameraRelay relay;
    ASSERT_TRUE(relay.start(urlOf(camera.httpPort(), /*https*/ false)));
    ask(relay.relayedUrl(), camera, {kDeviceInfo, dropped, missing, kGetRule});

    std::vector<std::string> expected;
    for (const auto& request: camera.requests())
    {
        if (!isCameraRequest(request.target))
            continue;
        // The camera answers the rule 3 s late: the library has stopped waiting after its 2 s.
        const bool late = request.target == kGetRule;
        expected.push_back(request.target + " -> "
            + (request.status == 0 || late ? std::string("no answer")
                : std::to_string(request.status)));
    }
    const auto requests = relay.takeRequests();
    const auto listed = linesOf(requests, /*sent*/ true);
    EXPECT_EQ(expected, listed);
    EXPECT_EQ(std::vector<std::string>{}, linesOf(requests, /*sent*/ false));
    for (const char* status: {" -> 401", " -> 200", " -> 404"})
    {
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
            [status](const std::string& line) { return line.find(status) != std::string::npos; }))
            << status;
    }
}

TEST(CameraRelay, ARequestThatNeverReachedTheCameraIsListedAsNotSent)
{
    const test::ClosedPort closed;
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        const EnvironmentKept environment;
        const FakeCamera nobody;
        plugin_host::CameraRelay relay;
        ASSERT_TRUE(relay.start(urlOf(closed.port(), https)));
        const Outcome relayed = ask(relay.relayedUrl(), nobody, {kSetRule}).back();
        EXPECT_EQ(-1, relayed.result);
        EXPECT_EQ(Kind::noAnswer, relayed.failure);
        const auto listed = relay.takeRequests();
        ASSERT_FALSE(listed.empty());
        // Over HTTPS the library's connection is refused before its request is read.
        const std::string request = https ? "a request over HTTPS, its target unknown" : kSetRule;
        for (const auto& line: listed)
        {
            EXPECT_EQ(request + " (the camera at 127.0.0.1:" + std::to_string(closed.port())
                + " took no connection)", plugin_host::requestLine(line));
        }
    }
}

TEST(CameraRelay, KeepsOfEachAnswerItsStatusWhetherItCameWholeAndWhatAQuoteShowsOfItsBody)
{
    // Long enough to be cut when quoted, with a character of two bytes across the cut.
    const std::string longBody =
        std::string(plugin_host::kShownBytes - 1, 'a') + "\xC3\xA9" + std::string(3000, 'b');
    const std::string shortBody = "alarmInterval=10\n";
    struct Case
    {
        std::string name;
        std::function<void(FakeCamera&)> play;
        std::string body; //< The answer's whole body, as the camera sends it.
        int status = 200;
        bool whole = true;
        /** How the list tells it, after "TARGET -> ". */
        std::string line = "200";
    };
    const auto framed =
        [&longBody](test::Framing framing)
        {
            return [&longBody, framing](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kParamCgi, "smokeParam", longBody);
                camera.setFraming(framing);
            };
        };
    const Case cases[] = {
        {"short, its length given", [](FakeCamera&) {}, shortBody},
        {"long, its length given", framed(test::Framing::contentLength), longBody},
        {"long, chunked", framed(test::Framing::chunked), longBody},
        {"long, ended by its connection", framed(test::Framing::untilClose), longBody},
        {"cut short",
            [](FakeCamera& camera) { camera.setHostility(test::Hostility::dropMidAnswer); },
            "deviceName=QVM-F", 200, /*whole*/ false, "200, cut short"},
        {"stalled longer than the library waits",
            [](FakeCamera& camera) { camera.setHostility(test::Hostility::stallMidAnswer, 3s); },
            "deviceName=QVM-F", 200, /*whole*/ false, "200, cut short"},
        {"no HTTP",
            [](FakeCamera& camera) { camera.setHostility(test::Hostility::garbage); },
            "", 0, /*whole*/ false, "no answer"},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        camera.setAuthenticationEnabled(false);
        camera.setParams(FakeCamera::kParamCgi, "smokeParam", {{"alarmInterval", "10"}});
        c.play(camera);
        plugin_host::CameraRelay relay;
        ASSERT_TRUE(relay.start(urlOf(camera.httpPort(), /*https*/ false)));
        ask(relay.relayedUrl(), camera, {kGetRule});

        std::vector<plugin_host::RelayedRequest> reading;
        for (auto& request: relay.takeRequests())
        {
            if (request.target == kGetRule)
                reading.push_back(std::move(request));
        }
        ASSERT_EQ(1u, reading.size());
        EXPECT_TRUE(reading[0].sent);
        EXPECT_EQ(c.status, reading[0].status);
        EXPECT_EQ(c.whole, reading[0].answered);
        EXPECT_EQ(kGetRule + " -> " + c.line, plugin_host::requestLine(reading[0]));
        EXPECT_EQ(plugin_host::quoted(c.body),
            plugin_host::quoted(reading[0].body, reading[0].bodyBytesLeftOut));
        EXPECT_EQ(c.body.size(), reading[0].body.size() + reading[0].bodyBytesLeftOut);
        // No more than the quote shows, a character cut at its end kept whole.
        EXPECT_LE(reading[0].body.size(), plugin_host::kShownBytes + 3);
    }
}

TEST(CameraRelay, KeepsTheFirstBytesOfAnEndlessAnswerAndCountsTheRest)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setHostility(test::Hostility::endlessAnswer);
    plugin_host::CameraRelay relay;
    ASSERT_TRUE(relay.start(urlOf(camera.httpPort(), /*https*/ false)));
    ask(relay.relayedUrl(), camera, {kGetRule});

    size_t readings = 0;
    for (const auto& request: relay.takeRequests())
    {
        if (request.target != kGetRule)
            continue;
        ++readings;
        EXPECT_EQ(200, request.status);
        EXPECT_FALSE(request.answered);
        // Not cut short by the camera: the library stopped reading it.
        EXPECT_EQ(kGetRule + " -> 200", plugin_host::requestLine(request));
        EXPECT_LE(request.body.size(), plugin_host::kShownBytes + 3);
        EXPECT_EQ(std::string(request.body.size(), 'x'), request.body);
        // The library stopped reading past its limit.
        EXPECT_GT(request.body.size() + request.bodyBytesLeftOut,
            analytics::camera_transport::kMaxAnswerBytes);
    }
    EXPECT_EQ(1u, readings);
}

} // namespace
