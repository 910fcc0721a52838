// The camera HTTP client against the fake camera: Digest exchange, challenge cache, answers,
// failures, log lines and concurrent use.
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>


#include "support/fake_camera.h"
#include "support/log_capture.h"

namespace nx::vms_server_plugins::analytics {
namespace {

using namespace std::chrono_literals;
using test::AlgorithmStyle;
using test::ChallengeOptions;
using test::FakeCamera;
using test::LogCapture;
using test::RecordedRequest;

const std::string kLogin = "admin";
// Besides logging in, this text is searched for in the captured log lines, so it must not be a
// word that could turn up there by chance.
const std::string kPassword = "Cam-pass1";
// A second text for the loopback address. It reaches the same cameras as their host() but counts
// as another host in the challenge cache.
const std::string kLocalhost = "localhost";
const std::string kInfoType = "deviceInfo";
// The type in the query has to equal kInfoType, under which SetUp() stores the camera's
// parameters.
const std::string kInfoPath = "/cgi-bin/param.cgi?action=get&type=deviceInfo&cameraID=1";
// Put into the answer before each call, so that a test can tell an answer the client left alone
// from one it emptied.
const std::string kUntouched = "untouched";

/**
 * The time-out of a call that is not about time-outs, so that no busy machine reaches it: there
 * a TLS handshake in the sanitizer build took more than a second, and a dropped request that
 * took the whole time-out would be taken for a stalled one and not retried.
 */
constexpr int kAmpleTimeoutS = 10;

// What one call gave back: the client's return code, 0 or -1 in these tests, and the answer text,
// which still holds kUntouched when the client wrote nothing.
struct Outcome
{
    int result = 0;
    std::string answer;
};

// In spite of the name http_post, the request goes out as a GET, which the digests computed below
// rely on. When the first, bare request gets no response the answer comes back empty; when a
// request with a header fails it stays kUntouched.
Outcome httpGet(
    const std::string& host, int port, const std::string& path = kInfoPath,
    const std::string& login = kLogin, const std::string& password = kPassword,
    int timeout = kAmpleTimeoutS)
{
    Outcome outcome;
    outcome.answer = kUntouched;
    outcome.result = http_post(host, port, login, password, path, outcome.answer, timeout);
    return outcome;
}

// The HTTPS twin of httpGet(). It differs on failure: an unreachable camera leaves the answer at
// kUntouched, and a status such as 404 gives -1 rather than an error text.
Outcome httpsGet(
    const std::string& host, int port, const std::string& path = kInfoPath,
    const std::string& login = kLogin, const std::string& password = kPassword,
    int timeout = kAmpleTimeoutS)
{
    Outcome outcome;
    outcome.answer = kUntouched;
    outcome.result = https_post(host, port, login, password, path, outcome.answer, timeout);
    return outcome;
}

// The map is returned by value, so callers may index it with []. A missing field then reads as an
// empty string and fails the comparison, where at() would throw.
std::map<std::string, std::string> fields(const RecordedRequest& request)
{
    return test::parseDigestFields(request.authorization);
}

/** The one request that carried an Authorization header; a failure when there is not one. */
RecordedRequest authorized(const std::vector<RecordedRequest>& requests)
{
    std::vector<RecordedRequest> found;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(found),
        [](const RecordedRequest& request) { return !request.authorization.empty(); });
    // A non-fatal check, as a function that returns a value cannot use ASSERT_EQ. With no match
    // the empty record returned next keeps front() from being called on an empty vector, and the
    // caller's own comparisons fail in turn.
    EXPECT_EQ(1u, found.size());
    return found.empty() ? RecordedRequest() : found.front();
}

/** What a builder takes for a failed request: no answer, or the camera's refusal. */
bool cameraFailed(const Outcome& outcome)
{
    // Both forms are needed because the transports report differently: a 404 gives result 0 with
    // "Error,return=404" over HTTP, but result -1 over HTTPS.
    return outcome.result != 0 || outcome.answer.find("Error,return=") != std::string::npos;
}

/** A port on 127.0.0.1 that nothing listens on. */
int closedPort()
{
    // The socket is bound but never put into the listening state, so the system picks a port that
    // is free at this moment and connecting to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname() then tells which one it chose.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    // The value returned when bind() or getsockname() fails.
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Gives each test its own fake camera with one known parameter group. The challenge cache and the
// certificate settings belong to the process, not to the fixture, so they are put back on both
// sides of every test.
class HttpClientTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this a challenge left by an earlier test could save the first call its 401, and
        // the request counts below would be off by one.
        test_support::resetDigestChallengeCache();
        setVerifyCameraCertificate(false);
        setCameraCertificateAuthorityFile("");
        camera.setParams(FakeCamera::kParamCgi, kInfoType, {{"deviceName", "cam-1"}});
    }

    void TearDown() override
    {
        // Repeated after the test so that later tests, including those without this fixture, do
        // not inherit a changed setting, even when an ASSERT ended this test early.
        test_support::resetDigestChallengeCache();
        setVerifyCameraCertificate(false);
        setCameraCertificateAuthorityFile("");
    }

    // GoogleTest builds a new fixture object for each test, so the nonce, the recorded requests
    // and the answers start afresh.
    FakeCamera camera;
    // The camera's text for the single parameter set in SetUp(): name, equals sign, value and a
    // line feed. The two have to be changed together.
    const std::string infoBody = "deviceName=cam-1\n";
};

//-------------------------------------------------------------------------------------------------
// The exchange and the cache.

TEST_F(HttpClientTest, FirstCallIsChallengedLaterCallsSendOneRequestWithCountingNc)
{
    // With an empty cache one call makes two requests: a bare one that is refused with 401 and
    // brings the challenge, then the same one with a header.
    const Outcome first = httpGet(camera.host(), camera.httpPort());
    EXPECT_EQ(0, first.result);
    EXPECT_EQ(infoBody, first.answer);

    auto requests = camera.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_TRUE(requests[0].authorization.empty());
    EXPECT_EQ(401, requests[0].status);
    EXPECT_EQ(200, requests[1].status);
    EXPECT_EQ("00000001", fields(requests[1])["nc"]);
    EXPECT_EQ(camera.nonce(), fields(requests[1])["nonce"]);

    // The nonce stays the same while the count goes up by one per request, as Digest demands. The
    // 401 round is not repeated, so each of these calls sends exactly one request.
    for (const char* expectedNc: {"00000002", "00000003"})
    {
        SCOPED_TRACE(expectedNc);
        camera.clearRequests();
        const Outcome next = httpGet(camera.host(), camera.httpPort());
        EXPECT_EQ(0, next.result);
        EXPECT_EQ(infoBody, next.answer);
        requests = camera.requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ(200, requests[0].status);
        EXPECT_EQ(expectedNc, fields(requests[0])["nc"]);
        EXPECT_EQ(camera.nonce(), fields(requests[0])["nonce"]);
    }
}

// The bare request is answered at once, so no challenge arrives and nothing can be cached. Two
// calls therefore make two requests, both without a header.
TEST_F(HttpClientTest, CameraWithoutAuthenticationAnswersThePlainRequestEveryTime)
{
    camera.setAuthenticationEnabled(false);
    for (int i = 0; i < 2; ++i)
    {
        const Outcome outcome = httpGet(camera.host(), camera.httpPort());
        EXPECT_EQ(0, outcome.result);
        EXPECT_EQ(infoBody, outcome.answer);
    }
    const auto requests = camera.requests();
    ASSERT_EQ(2u, requests.size());
    for (const auto& request: requests)
        EXPECT_TRUE(request.authorization.empty());
}

// The cache has room for one challenge only. Going to another host replaces it, and coming back to
// the first host starts again with a bare request.
TEST_F(HttpClientTest, AnotherHostInBetweenDropsTheMark)
{
    // One camera reached under two host texts: the cache is keyed by the text.
    struct Step
    {
        std::string host;
        size_t requestCount;
    };
    // Step 0 finds an empty cache and step 1 uses what step 0 stored. Step 2 has another host
    // text, so it is challenged and takes over the cache, which is why step 3 is challenged again
    // although its host was seen before.
    const std::vector<Step> steps{
        {camera.host(), 2},
        {camera.host(), 1},
        {kLocalhost, 2},
        {camera.host(), 2},
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i) + " to " + steps[i].host);
        camera.clearRequests();
        const Outcome outcome = httpGet(steps[i].host, camera.httpPort());
        EXPECT_EQ(0, outcome.result);
        EXPECT_EQ(infoBody, outcome.answer);
        const auto requests = camera.requests();
        ASSERT_EQ(steps[i].requestCount, requests.size());
        // Two requests mean a new challenge, whose count starts at 1. The only step with one
        // request is the second use of the same challenge, hence 2.
        EXPECT_EQ(steps[i].requestCount == 2 ? "00000001" : "00000002",
            fields(authorized(requests))["nc"]);
    }
}

TEST_F(HttpClientTest, CamerasBehindOneAddressKeepTheirOwnChallenges)
{
    // Two cameras on one address and two ports (an encoder, a router forwarding ports): the
    // cache is the camera's whose challenge it holds, so the other never gets a header built
    // on a challenge it did not send.
    FakeCamera other;
    other.setParams(FakeCamera::kParamCgi, kInfoType, {{"deviceName", "cam-2"}});
    struct Step
    {
        // Points at one of the two cameras of this test, which both outlive the list of steps.
        FakeCamera* camera;
        size_t requestCount;
        const char* nc;
    };
    // The first two steps are each challenged, since the ports differ. The third reuses the
    // challenge of the second and carries count 2. The fourth finds the other camera's challenge
    // in the cache and must not use it, so it starts over at 1.
    const std::vector<Step> steps{
        {&camera, 2, "00000001"},
        {&other, 2, "00000001"},
        {&other, 1, "00000002"},
        {&camera, 2, "00000001"},
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i));
        FakeCamera& target = *steps[i].camera;
        target.clearRequests();
        const Outcome outcome = httpGet(target.host(), target.httpPort());
        EXPECT_EQ(0, outcome.result);
        const auto requests = target.requests();
        ASSERT_EQ(steps[i].requestCount, requests.size());
        if (steps[i].requestCount == 2)
        {
            EXPECT_TRUE(requests[0].authorization.empty());
        }
        // The nonce is compared with that of the camera addressed; a header built on the
        // neighbour's challenge would fail here.
        EXPECT_EQ(target.nonce(), fields(authorized(requests))["nonce"]);
        EXPECT_EQ(steps[i].nc, fields(authorized(requests))["nc"]);
        // Status 200 and a header must go together: a bare request is refused and a request with a
        // header is accepted at the first attempt. Hence the two conditions have to differ for
        // each request.
        for (const auto& request: requests)
            EXPECT_NE(200 == request.status, request.authorization.empty());
    }
    // The other camera still answers with its own name, so the two bodies were not mixed up
    // either.
    EXPECT_EQ("deviceName=cam-2\n", httpGet(other.host(), other.httpPort()).answer);
}

TEST_F(HttpClientTest, StaleNonceIsRecoveredInOneCall)
{
    // Fills the cache, so that the next call starts with a header built on the nonce about to
    // expire.
    ASSERT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
    // Read before makeNonceStale(), because nonce() gives the camera's current value and the first
    // request is still expected to carry the old one.
    const std::string oldNonce = camera.nonce();
    camera.makeNonceStale();
    camera.clearRequests();

    const Outcome outcome = httpGet(camera.host(), camera.httpPort());
    EXPECT_EQ(0, outcome.result);
    EXPECT_EQ(infoBody, outcome.answer);

    const auto requests = camera.requests();
    // The order is the cached header, refused with 401, then a bare request for a new challenge,
    // then a header built on that. The caller sees only the success of the last one.
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(oldNonce, fields(requests[0])["nonce"]);
    EXPECT_EQ(401, requests[0].status);
    EXPECT_TRUE(requests[1].authorization.empty());
    EXPECT_EQ(camera.nonce(), fields(requests[2])["nonce"]);
    // The count belongs to the nonce, so it starts again at 1 with the new one.
    EXPECT_EQ("00000001", fields(requests[2])["nc"]);
    EXPECT_EQ(200, requests[2].status);

    // And the next call uses the renewed cache directly.
    camera.clearRequests();
    EXPECT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
    ASSERT_EQ(1u, camera.requests().size());
    EXPECT_EQ("00000002", fields(camera.requests()[0])["nc"]);
}

TEST_F(HttpClientTest, WrongPasswordFailsAfterOneChallenge)
{
    struct Case
    {
        const char* name;
        bool authenticatedBefore;
        size_t requestCount; //< Fresh: challenge + header; cached: header, challenge, header.
    };
    const Case cases[] = {
        {"fresh cache", false, 2},
        {"password changed after authentication", true, 3},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // The second case must not depend on what the first one left, and the first needs the
        // cache empty.
        test_support::resetDigestChallengeCache();
        if (c.authenticatedBefore)
        {
            // Logs in with the right password first. The cached challenge is not tied to a
            // password, so the call below reuses it with the wrong one and sends one request more.
            ASSERT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
        }
        camera.clearRequests();

        const Outcome outcome =
            httpGet(camera.host(), camera.httpPort(), kInfoPath, kLogin, "wrong");
        // Refusal is an error, not an answer text: unlike a 404 over HTTP, a final 401 gives -1
        // and leaves the answer alone.
        EXPECT_EQ(-1, outcome.result);
        EXPECT_EQ(kUntouched, outcome.answer);
        const auto requests = camera.requests();
        ASSERT_EQ(c.requestCount, requests.size());
        // Exactly one bare request in both cases: the client asks for a new challenge once and
        // then gives up, so a wrong password cannot make it go round for ever.
        EXPECT_EQ(1, std::count_if(requests.begin(), requests.end(),
            [](const RecordedRequest& r) { return r.authorization.empty(); }));
        for (const auto& request: requests)
            EXPECT_EQ(401, request.status) << request.authorization;

        // The next call starts with a new challenge.
        camera.clearRequests();
        // Two requests show that the refused challenge was dropped from the cache. Had it been
        // kept, the right password would have needed only one.
        EXPECT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
        EXPECT_EQ(2u, camera.requests().size());
    }
}

TEST_F(HttpClientTest, OtherStatusesOverHttpAreAnswerTexts)
{
    const std::string unknownPath = "/cgi-bin/param.cgi?action=get&type=noSuchGroup";

    // Authenticated request answered 404: result 0 and the cache is marked.
    const Outcome authenticated = httpGet(camera.host(), camera.httpPort(), unknownPath);
    // Over HTTP a status other than 200 and 401 still counts as an answered call, so the caller
    // has to look into the text to notice the error.
    EXPECT_EQ(0, authenticated.result);
    EXPECT_EQ("Error,return=404", authenticated.answer);
    camera.clearRequests();
    // A single request proves that the challenge survived the 404: the camera accepted the login
    // and only the path was unknown.
    EXPECT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
    EXPECT_EQ(1u, camera.requests().size());

    // Challenge request answered with another status: result 0, nothing stored.
    test_support::resetDigestChallengeCache();
    camera.setAuthenticationEnabled(false);
    // The answer for paths the camera has no entry for. With authentication off it now comes on
    // the very first, bare request.
    camera.setDefaultAnswer(500, "oops");
    const Outcome plain = httpGet(camera.host(), camera.httpPort(), unknownPath);
    EXPECT_EQ(0, plain.result);
    EXPECT_EQ("Error,return=500", plain.answer);
}

// The same 404 as in the HTTP test, but HTTPS reports it as a failed call and leaves the answer
// alone, so the status does not reach the caller through the answer.
TEST_F(HttpClientTest, OtherStatusesOverHttpsFail)
{
    const Outcome outcome = httpsGet(
        camera.host(), camera.httpsPort(), "/cgi-bin/param.cgi?action=get&type=noSuchGroup");
    EXPECT_EQ(-1, outcome.result);
    EXPECT_EQ(kUntouched, outcome.answer);
}

TEST_F(HttpClientTest, HttpsUsesTheChallengeCacheAsHttpDoes)
{
    // First call challenged, later ones one request each with the next count.
    for (const std::string expectedNc: {"00000001", "00000002", "00000003"})
    {
        SCOPED_TRACE(expectedNc);
        camera.clearRequests();
        const Outcome outcome = httpsGet(camera.host(), camera.httpsPort());
        EXPECT_EQ(0, outcome.result);
        EXPECT_EQ(infoBody, outcome.answer);
        const auto requests = camera.requests();
        // Only the first pass pays for the challenge; the cache is kept across the passes, as
        // nothing resets it inside the loop.
        ASSERT_EQ(expectedNc == "00000001" ? 2u : 1u, requests.size());
        for (const auto& request: requests)
            EXPECT_TRUE(request.https);
        EXPECT_EQ(expectedNc, fields(authorized(requests))["nc"]);
    }

    // A wrong password: the cached header and one new challenge are refused, -1.
    camera.clearRequests();
    // Three requests as over HTTP: the cached challenge with the wrong password, a bare request,
    // and a header on the new challenge.
    const Outcome wrong =
        httpsGet(camera.host(), camera.httpsPort(), kInfoPath, kLogin, "wrong");
    EXPECT_EQ(-1, wrong.result);
    EXPECT_EQ(kUntouched, wrong.answer);
    EXPECT_EQ(3u, camera.requests().size());
}

// Both transports return -1 when the connection is refused. They differ in the answer: HTTP
// empties it, HTTPS does not touch it. Callers may rely on either, so both are pinned.
TEST_F(HttpClientTest, UnreachableCameraFails)
{
    const int port = closedPort();
    const Outcome http = httpGet(camera.host(), port);
    EXPECT_EQ(-1, http.result);
    EXPECT_EQ("", http.answer);

    const Outcome https = httpsGet(camera.host(), port);
    EXPECT_EQ(-1, https.result);
    EXPECT_EQ(kUntouched, https.answer);
}

TEST_F(HttpClientTest, HostileHostsAndPortsFailWithoutSending)
{
    struct Case
    {
        std::string host;
        int port;
    };
    // Each of these has to be rejected rather than bent into something that works. A port of 65536
    // plus the real one would reach the camera if it were cut to 16 bits: 73616 becomes 8080. The
    // last host already carries the camera's port, so dropping the surplus would reach it as well.
    const Case cases[] = {
        {"", closedPort()},
        {"127.0.0.1", -1},
        {"127.0.0.1", 0},
        {"127.0.0.1", 65536 + camera.httpPort()},
        {"[::1", closedPort()},
        {"127.0.0.1:" + std::to_string(camera.httpPort()), camera.httpPort()},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
        EXPECT_EQ(-1, httpGet(c.host, c.port).result);
        EXPECT_EQ(-1, httpsGet(c.host, c.port).result);
    }
    // The result -1 alone could also come from a failed exchange; the camera having seen no
    // request shows that nothing got there.
    EXPECT_TRUE(camera.requests().empty());
}

TEST_F(HttpClientTest, ChallengeRequestWithoutResponseEndsTheCall)
{
    // The dropped request is the bare one, as the cache is empty. It is not sent a second time,
    // unlike requests with a header, which may be repeated.
    camera.dropNext(1);
    const Outcome outcome = httpGet(camera.host(), camera.httpPort());
    EXPECT_EQ(-1, outcome.result);
    EXPECT_EQ("", outcome.answer);
    EXPECT_EQ(1u, camera.requests().size());
}

TEST_F(HttpClientTest, TimeOuts)
{
    struct Case
    {
        const char* name;
        bool https;
        // In seconds. Zero and negative values select the default of the transport, 2 s for HTTP
        // and 10 s for HTTPS.
        int timeout;
        // How long the camera holds back its answer. It lies well above or well below the time-out
        // in force, never near it.
        std::chrono::seconds delay;
        int expectedResult;
    };
    // The camera's delay is the only clock, and each case has seconds to spare on its side of
    // the time-out: a client or camera held up by a busy machine for less does not change it.
    const Case cases[] = {
        {"http, given 1 s, camera needs 30 s", false, 1, 30s, -1},
        {"http, given 6 s rather than the default, camera needs 3 s", false, 6, 3s, 0},
        {"http, default 2 s rather than HTTPS's 10 s, camera needs 8 s", false, 0, 8s, -1},
        {"http, negative is the default, camera needs 8 s", false, -5, 8s, -1},
        {"https, default 10 s rather than HTTP's 2 s, camera needs 4 s", true, 0, 4s, 0},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Makes each case begin with a bare request, so that the one delayed request is the first
        // of the call whatever the case before it did.
        test_support::resetDigestChallengeCache();
        // Only one request is delayed. In the cases that succeed, the request with the header that
        // follows is answered without delay.
        camera.delayNext(1, c.delay);
        const Outcome outcome = c.https
            ? httpsGet(camera.host(), camera.httpsPort(), kInfoPath, kLogin, kPassword, c.timeout)
            : httpGet(camera.host(), camera.httpPort(), kInfoPath, kLogin, kPassword, c.timeout);
        EXPECT_EQ(c.expectedResult, outcome.result);
    }
}

//-------------------------------------------------------------------------------------------------
// The Authorization header.

TEST_F(HttpClientTest, ExactHeaderForEachFormOfChallenge)
{
    // One form of challenge and what the header must make of it. An empty expectedQop means that
    // qop, nc and cnonce are all left out; expectAlgorithm says whether the algorithm is echoed.
    struct Case
    {
        const char* name;
        std::string qop;
        bool withOpaque;
        AlgorithmStyle algorithm;
        std::string expectedQop;
        bool expectAlgorithm;
    };
    const Case cases[] = {
        {"qop, opaque, quoted algorithm", "auth", true, AlgorithmStyle::quoted, "auth", true},
        {"no qop, no opaque, no algorithm", "", false, AlgorithmStyle::absent, "", false},
        {"no qop, opaque", "", true, AlgorithmStyle::absent, "", false},
        {"no qop, quoted algorithm", "", false, AlgorithmStyle::quoted, "", true},
        {"qop, unquoted algorithm in the middle", "auth", false, AlgorithmStyle::unquotedMiddle,
            "auth", true},
        // A token value is a value wherever it stands.
        {"qop, unquoted algorithm last", "auth", true, AlgorithmStyle::unquotedLast, "auth",
            true},
        {"no qop, unquoted algorithm last", "", true, AlgorithmStyle::unquotedLast, "", true},
        {"several qop values", "auth,auth-int", true, AlgorithmStyle::quoted, "auth", true},
    };
    // The two blanks before cnonce and its place at the very end are part of the expected form.
    // The pattern would not match if either changed.
    const std::regex cnoncePattern(",  cnonce=\"([0-9A-F]{16})\"$");

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // The next challenge has another form. With the old one still cached the client would not
        // ask for it, and there would be one request rather than two.
        test_support::resetDigestChallengeCache();
        ChallengeOptions options;
        options.qop = c.qop;
        options.withOpaque = c.withOpaque;
        options.algorithm = c.algorithm;
        camera.setChallengeOptions(options);
        camera.clearRequests();

        const Outcome outcome = httpGet(camera.host(), camera.httpPort());
        EXPECT_EQ(0, outcome.result);
        const auto requests = camera.requests();
        ASSERT_EQ(2u, requests.size());
        const std::string& header = requests[1].authorization;
        EXPECT_EQ(200, requests[1].status);

        std::string cnonce;
        std::smatch match;
        // The client nonce differs from call to call, so it is taken from the header and put into
        // the expected text. Everything else can be computed beforehand.
        if (std::regex_search(header, match, cnoncePattern))
            cnonce = match[1];
        // A client nonce may appear only together with qop, so either both are empty or neither
        // is.
        EXPECT_EQ(c.expectedQop.empty(), cnonce.empty()) << header;

        // Computed with the test's own MD5 helper from the realm the camera was given,
        // independently of the client's digest code.
        const std::string ha1 = test::md5Hex(kLogin + ":" + options.realm + ":" + kPassword);
        const std::string ha2 = test::md5Hex("GET:" + kInfoPath);
        // Without qop the digest covers only HA1, the nonce and HA2. With qop the count, the
        // client nonce and the chosen qop go in between, and the count is the same eight-digit
        // text as in the header.
        const std::string response = c.expectedQop.empty()
            ? test::md5Hex(ha1 + ":" + camera.nonce() + ":" + ha2)
            : test::md5Hex(ha1 + ":" + camera.nonce() + ":00000001:" + cnonce + ":"
                + c.expectedQop + ":" + ha2);
        std::string expected = "Digest username=\"admin\", realm=\"Veltrix Camera\", nonce=\""
            + camera.nonce() + "\", uri=\"" + kInfoPath + "\", response=\"" + response + "\"";
        // The optional parts are added in the order opaque, algorithm, qop. The comparison is of
        // the whole text, so a changed order or blank fails too. The algorithm is expected in
        // quotes even where the challenge gave it without.
        if (c.withOpaque)
            expected += ", opaque=\"" + camera.opaque() + "\"";
        if (c.expectAlgorithm)
            expected += ", algorithm=\"MD5\"";
        if (!c.expectedQop.empty())
            expected += ", qop=" + c.expectedQop + ", nc=00000001,  cnonce=\"" + cnonce + "\"";
        EXPECT_EQ(expected, header);
    }
}

TEST_F(HttpClientTest, ChallengeWithoutHeaderSendsOneHeaderBuiltFromTheCache)
{
    // Fresh cache: empty fields, no qop.
    ChallengeOptions silent;
    // The camera still answers 401, but without the WWW-Authenticate header, so the client learns
    // neither realm nor nonce.
    silent.sendChallenge = false;
    camera.setChallengeOptions(silent);
    const Outcome fresh = httpGet(camera.host(), camera.httpPort());
    EXPECT_EQ(-1, fresh.result);
    auto requests = camera.requests();
    ASSERT_EQ(2u, requests.size());
    // With realm and nonce empty the separators remain: HA1 is the MD5 of "admin::" plus the
    // password, and two colons stand between HA1 and HA2 where the nonce would be.
    const std::string response = test::md5Hex(test::md5Hex(kLogin + "::" + kPassword) + "::"
        + test::md5Hex("GET:" + kInfoPath));
    EXPECT_EQ("Digest username=\"admin\", realm=\"\", nonce=\"\", uri=\"" + kInfoPath
        + "\", response=\"" + response + "\"", requests[1].authorization);

    // Another host's challenge stays in the cache and is used with the next count.
    FakeCamera other;
    // Puts the other camera's challenge into the cache, using its count 1.
    ASSERT_EQ(0, httpGet(other.host(), other.httpPort()).result);
    camera.clearRequests();
    // The host text and the port are not those of the cached challenge, so the first request is
    // bare. The 401 brings nothing to replace the cache with, and the second request is built from
    // what is there.
    const Outcome stale = httpGet(kLocalhost, camera.httpPort());
    EXPECT_EQ(-1, stale.result);
    requests = camera.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(other.nonce(), fields(requests[1])["nonce"]);
    // Count 2 follows the one the other camera's own call used, so the count goes on even when the
    // header goes elsewhere.
    EXPECT_EQ("00000002", fields(requests[1])["nc"]);
}

TEST_F(HttpClientTest, LoginIsEscapedInTheQuotedString)
{
    // Seven characters: a quote after "ad", and a backslash followed by the letter n, not a line
    // feed.
    const std::string login = "ad\"mi\\n";
    camera.setCredentials(login, kPassword);
    // The login is passed in its plain form. The digest has to be computed from that form, while
    // the quoted string in the header carries a backslash before the quote and before the
    // backslash.
    const Outcome outcome = httpGet(camera.host(), camera.httpPort(), kInfoPath, login);
    EXPECT_EQ(0, outcome.result);
    // Position 0 makes this a prefix check. The closing quote and comma in the pattern show that
    // the escaped login ends where it should.
    EXPECT_EQ(0u, authorized(camera.requests()).authorization.find(
        "Digest username=\"ad\\\"mi\\\\n\", "));
}

TEST_F(HttpClientTest, LineBreakInLoginOrHostSendsNothing)
{
    struct Case
    {
        std::string host;
        std::string login;
    };
    // A line break would end the header line and start a new one of the text's choosing. The NUL
    // case needs the explicit length 7, as the literal would otherwise be cut after "admin".
    const Case cases[] = {
        {camera.host(), "admin\r\nX-Injected: 1"},
        {camera.host(), std::string("admin\0x", 7)},
        {camera.host() + "\r\nX-Injected: 1", kLogin},
    };
    for (const auto& c: cases)
    {
        for (const bool https: {false, true})
        {
            SCOPED_TRACE(c.login + " " + (https ? "https" : "http"));
            const Outcome outcome = https
                ? httpsGet(c.host, camera.httpsPort(), kInfoPath, c.login)
                : httpGet(c.host, camera.httpPort(), kInfoPath, c.login);
            EXPECT_EQ(-1, outcome.result);
            // The call is refused before anything is written to the answer. An unreachable camera
            // over HTTP, by contrast, leaves it empty.
            EXPECT_EQ(kUntouched, outcome.answer);
        }
    }
    EXPECT_TRUE(camera.requests().empty());
}

/**
 * Records the raw bytes of the requests it gets and answers each with the next canned answer.
 * The fake camera's HTTP library decodes percent escapes in header values before a test can
 * see them; this shows the Authorization line exactly as sent.
 */
class WireRecorder
{
public:
    // When the constructor returns the socket is already listening, so a client may connect to
    // port() at once; the system queues the connection until the thread accepts it.
    explicit WireRecorder(std::vector<std::string> answers): m_answers(std::move(answers))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        // The port came back from the system in network byte order, since port 0 was bound.
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 8);
        // Started last and in the body, not in the initializer list: the thread uses the socket as
        // well as m_mutex and m_requests, which are declared after m_thread.
        m_thread = std::thread([this]() { serve(); });
    }

    // The thread may still wait in accept() when a test used fewer answers than it gave. Shutting
    // the socket down wakes it, so this has to come before join(), which would otherwise never
    // return.
    ~WireRecorder()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }

    int port() const { return m_port; }

    // Returns a copy made under the lock, as the serving thread may be adding a request at the
    // same time.
    std::vector<std::string> requests()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // Serves one request per connection and closes it afterwards, which suits the "Connection:
    // close" of the canned answers. The loop ends when the answers are used up or when the
    // destructor shuts the socket down.
    void serve()
    {
        size_t next = 0;
        while (next < m_answers.size())
        {
            const int connection = ::accept(m_socket, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads up to the blank line that ends the headers, however many pieces it arrives in.
            // No body is read, which is enough for GET requests.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                // Zero means the peer closed the connection and a negative value an error. What
                // came so far is then judged by the check below.
                const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, (size_t) n);
            }
            // Another program probing the port takes no answer of the client's.
            if (request.rfind("GET /cgi-bin/", 0) == 0)
            {
                {
                    // Recorded before the answer is sent, so a client that has its answer can
                    // count on finding its request in requests().
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(request);
                }
                // The index moves on only for a request that was recorded, so a stray connection
                // does not use up an answer meant for the client.
                const std::string& answer = m_answers[next++];
                ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            ::close(connection);
        }
    }

    // Not guarded by the mutex: it is filled before the thread starts and not changed afterwards.
    std::vector<std::string> m_answers;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    // Guards m_requests, the one member that the thread writes while a test may read it.
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// The digest covers the uri, so the camera computes it from the target it received. If the header
// named the unencoded path while the request line carried the encoded one, the two sides would
// disagree.
TEST_F(HttpClientTest, DigestUriIsTheTargetOnTheWire)
{
    // Characters the HTTP library would percent-encode on the wire, and two it would not
    // that cannot stand in a request target or a quoted uri.
    const std::string path = "/cgi-bin/param.cgi?action=set&type=osd&text=a b,c;d'e+f\"g\\h\xC3\xA9";
    // In the query value the blank becomes %20, the comma %2C and so on, and the two bytes of the
    // last letter are encoded singly as %C3%A9. The ?, = and & that structure the query stay as
    // they are.
    const std::string wire =
        "/cgi-bin/param.cgi?action=set&type=osd&text=a%20b%2Cc%3Bd%27e%2Bf%22g%5Ch%C3%A9";

    // The fake camera receives the encoded target and answers it.
    camera.setAuthenticationEnabled(false);
    // Gives the camera a group of this name, so that the set request is answered with "OK".
    camera.setParams(FakeCamera::kParamCgi, "osd", {{"text", "x"}});
    const Outcome outcome = httpGet(camera.host(), camera.httpPort(), path);
    EXPECT_EQ(0, outcome.result);
    EXPECT_EQ("OK", outcome.answer.substr(0, 2));
    ASSERT_EQ(1u, camera.requests().size());
    // The recorded target is compared in its encoded form. An already encoded text encoded again
    // would show %2520 instead of %20.
    EXPECT_EQ(wire, camera.requests()[0].target);

    // The Authorization line carries the same text as its uri.
    WireRecorder recorder({
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n"
            "Content-Length: 0\r\nConnection: close\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK",
    });
    // The recorder's first answer is a challenge without qop, the second an acceptance, so the
    // call makes exactly two connections and the header takes the short form.
    const Outcome recorded = httpGet("127.0.0.1", recorder.port(), path);
    EXPECT_EQ(0, recorded.result);
    EXPECT_EQ("OK", recorded.answer);
    const auto requests = recorder.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[1].find("GET " + wire + " HTTP/1.1\r\n"));
    // HA2 is taken over the encoded target, not over the path as the caller wrote it. Realm "r"
    // and nonce "n" come from the canned challenge.
    const std::string response = test::md5Hex(test::md5Hex("admin:r:" + kPassword) + ":n:"
        + test::md5Hex("GET:" + wire));
    EXPECT_NE(std::string::npos, requests[1].find("\r\nAuthorization: Digest username=\"admin\", "
        "realm=\"r\", nonce=\"n\", uri=\"" + wire + "\", response=\"" + response + "\"\r\n"))
        << requests[1];
}

//-------------------------------------------------------------------------------------------------
// Digest pieces.

TEST(DigestComputation, Rfc2617WorkedExample)
{
    // The algorithm stays empty, and accordingly the expected header has no algorithm field.
    detail::DigestChallenge challenge;
    challenge.realm = "testrealm@host.com";
    challenge.nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    challenge.opaque = "5ccc069c403ebaf9f0171e9517f40e41";
    challenge.qop = "auth";
    // Count and client nonce are parameters here, which makes the result repeatable and lets the
    // example of the standard be checked to the last digit.
    const std::string header = detail::buildDigestAuthorization(
        "Mufasa", "Circle Of Life", "/dir/index.html", challenge, 1, "0a4f113b");
    EXPECT_EQ(
        "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
        "response=\"6629fae49393a05397450978507c4ef1\", "
        "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", qop=auth, nc=00000001,  "
        "cnonce=\"0a4f113b\"",
        header);
}

TEST(DigestComputation, NonceCountIsEightLowerCaseHexDigits)
{
    // The values 10 and 255 show the padding and the lower-case digits, and the last one fills all
    // eight places so that nothing is cut or added.
    const std::pair<unsigned int, const char*> cases[] = {
        {1, "00000001"}, {10, "0000000a"}, {255, "000000ff"}, {0xABCDEF12u, "abcdef12"}};
    detail::DigestChallenge challenge;
    challenge.qop = "auth";
    for (const auto& [count, text]: cases)
    {
        SCOPED_TRACE(text);
        const std::string header =
            detail::buildDigestAuthorization("a", "b", "/", challenge, count, "C");
        // The blanks and cnonce after the digits are part of the search, so a count with more than
        // eight digits would not match.
        EXPECT_NE(std::string::npos, header.find(std::string(", nc=") + text + ",  cnonce="));
    }
}

TEST(DigestComputation, Md5)
{
    // Known digests for the empty text and for "abc". The third input holds a NUL in the middle
    // and has to be hashed over its three bytes; stopping at the NUL would give the digest of "a".
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& [text, digest]: cases)
        EXPECT_EQ(digest, detail::md5(text));
}

TEST(DigestComputation, ExtractFieldValue)
{
    const std::string quoted =
        "Digest realm=\"R 1\", nonce=\"abc\", algorithm=MD5, qop=\"auth\"";
    const std::string unquotedLast = "Digest realm=\"R\", nonce=\"n\", algorithm=MD5";
    struct Case
    {
        std::string text;
        std::string key;
        std::string expected;
    };
    // A key has to match a whole name, so "nonce" is not found inside "cnonce". Blanks around an
    // unquoted value are cut off. A missing field, a quote that never closes and an empty key all
    // yield an empty text rather than an error.
    const Case cases[] = {
        {quoted, "realm", "R 1"},
        {quoted, "nonce", "abc"},
        {quoted, "algorithm", "MD5"},
        {quoted, "qop", "auth"},
        {quoted, "opaque", ""},
        {unquotedLast, "algorithm", "MD5"},
        {"Digest realm=\"unterminated", "realm", ""},
        {"Digest cnonce=\"x\"", "nonce", ""},
        {"Digest nonce= spaced ,", "nonce", "spaced"},
        {"", "realm", ""},
        {"=\"\"=,", "", ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text + " / " + c.key);
        EXPECT_EQ(c.expected, detail::extractFieldValue(c.text, c.key));
    }
}

TEST(DigestComputation, ChooseQop)
{
    // "auth" wins wherever it stands in the list, also after a comma and a blank. When it is not
    // offered the first entry is taken, and an empty list stays empty, which leads to a header
    // without qop.
    const std::pair<std::string, std::string> cases[] = {
        {"auth", "auth"},
        {"auth-int", "auth-int"},
        {"auth,auth-int", "auth"},
        {"auth-int, auth", "auth"},
        {"auth-int,token", "auth-int"},
        {"", ""},
    };
    for (const auto& [offered, chosen]: cases)
        EXPECT_EQ(chosen, detail::chooseQop(offered)) << offered;
}

TEST(DigestComputation, ClientNoncesAreSixteenUpperCaseHexDigitsAndDiffer)
{
    const std::regex pattern("[0-9A-F]{16}");
    std::set<std::string> seen;
    // Sixteen hexadecimal digits allow 2^64 values, so among 100 evenly drawn ones a repeat is
    // practically excluded; one would point to a generator that starts over.
    for (int i = 0; i < 100; ++i)
    {
        const std::string cnonce = detail::generate_cnonce();
        EXPECT_TRUE(std::regex_match(cnonce, pattern)) << cnonce;
        seen.insert(cnonce);
    }
    // The set drops duplicates, so its size falls below 100 as soon as one value comes twice.
    EXPECT_EQ(100u, seen.size());
}

//-------------------------------------------------------------------------------------------------
// Log lines and certificate verification.

TEST_F(HttpClientTest, ChallengeLogLinesAndNoSecrets)
{
    LogCapture log;
    ::testing::internal::CaptureStdout();
    // Only this first call runs while the standard output is captured. It is the one that receives
    // the challenge.
    ASSERT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
    const std::string out = ::testing::internal::GetCapturedStdout();

    const std::string challenge = camera.challenge();
    // The whole output is compared, so a further line printed to the standard output during the
    // call fails the test.
    EXPECT_EQ("WWW-Authenticate: " + challenge + "\n", out);
    // The log texts are matched word for word, including the numbers inside them, so rewording a
    // message in the client means changing it here too.
    const std::string expectedLines[] = {
        "[utils] 398status :401",
        "[utils] 407www_authenticate:" + challenge,
        "[utils] 418realm:Veltrix Camera",
        "[utils] 420nonce:" + camera.nonce(),
        "[utils] 421opaque:" + camera.opaque(),
        "[utils] 422algorithm:MD5",
        "[utils] 423qop:auth",
    };
    for (const auto& line: expectedLines)
        EXPECT_TRUE(log.has(line)) << line;

    // The second call fails on purpose, so that the messages of the error path are searched for
    // secrets as well.
    EXPECT_EQ(-1, httpGet(camera.host(), camera.httpPort(), kInfoPath, kLogin, "wrong").result);
    EXPECT_TRUE(log.hasPrefix("[utils] res->status:401 http_post err:"));

    for (const auto& line: log.lines())
    {
        EXPECT_EQ(std::string::npos, line.find(kPassword)) << line;
        EXPECT_EQ(std::string::npos, line.find("wrong")) << line;
        // Request 1 is the one with the header from the first call, as the requests were not
        // cleared in between. Should its response be missing, find() with an empty text gives 0
        // and the check fails instead of passing unnoticed.
        EXPECT_EQ(std::string::npos, line.find(fields(camera.requests()[1])["response"]))
            << line;
        EXPECT_EQ(std::string::npos, line.find("Digest username")) << line;
    }
}

TEST_F(HttpClientTest, CertificateVerificationIsOffByDefaultAndCanBeSwitchedOn)
{
    // The camera's certificate is accepted without a check while the switch is off, the state
    // SetUp() establishes.
    EXPECT_EQ(0, httpsGet(camera.host(), camera.httpsPort()).result);

    // No authority file is set yet, so nothing vouches for the fake camera's certificate and the
    // handshake has to fail.
    setVerifyCameraCertificate(true);
    {
        LogCapture log;
        const Outcome refused = httpsGet(camera.host(), camera.httpsPort());
        EXPECT_EQ(-1, refused.result);
        // The call ends with the handshake, so nothing is written to the answer.
        EXPECT_EQ(kUntouched, refused.answer);
        EXPECT_TRUE(log.hasPrefix("[utils] verify error: ")) << "no verification error logged";
    }

    // Naming the camera's own certificate as the authority makes the same connection pass with the
    // check still switched on. This tells a working check from one that refuses everything.
    setCameraCertificateAuthorityFile(camera.certificatePath());
    const Outcome trusted = httpsGet(camera.host(), camera.httpsPort());
    EXPECT_EQ(0, trusted.result);
    EXPECT_EQ(infoBody, trusted.answer);
}

TEST(CertificateCheckSwitch, OnAndOffWordsInAnyCaseAndEveryOtherTextOn)
{
    struct Case
    {
        const char* text;
        bool verify;
        // Whether the text was one of the known words. For an unknown text the check is on and
        // this is false, so a caller can tell a deliberate "on" from a typing error.
        bool understood;
    };
    const Case cases[] = {
        {"1", true, true}, {"true", true, true}, {"TRUE", true, true}, {"yes", true, true},
        {"Yes", true, true}, {"on", true, true}, {"ON", true, true},
        {"0", false, true}, {"false", false, true}, {"False", false, true}, {"no", false, true},
        {"NO", false, true}, {"off", false, true}, {"Off", false, true},
        // A typo, a blank or nothing at all never switches the check off.
        {"ture", true, false}, {"of", true, false}, {" off", true, false}, {"", true, false},
        {"2", true, false}, {"disabled", true, false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Starts as the opposite of the expected value, so the test fails if the function does not
        // set it.
        bool understood = !c.understood;
        EXPECT_EQ(certificateCheckSwitch(c.text, &understood), c.verify);
        EXPECT_EQ(understood, c.understood);
    }
}

//-------------------------------------------------------------------------------------------------
// Concurrency.

// The fake camera's listen queue is short: a connection attempt beyond it is retried by the
// system after one second, then three, then seven, more often on a busy machine; this only
// catches a call that hangs.
constexpr int kConcurrentTimeoutS = 30;

// Runs body(0) to body(threadCount - 1) at the same time and returns when all have ended. Because
// of the joins a body may refer to the caller's local variables.
void runThreads(int threadCount, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back(body, i);
    for (auto& thread: threads)
        thread.join();
}

TEST_F(HttpClientTest, ConcurrentCallsToOneHostNeverRepeatANonceCount)
{
    // Stores the challenge before the threads start. Otherwise several of them could find the
    // cache empty and each fetch a challenge of its own.
    ASSERT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
    camera.clearRequests();

    constexpr int kThreads = 8;
    constexpr int kCalls = 25;
    // The threads only count failures; the check itself is made once, after all of them have been
    // joined.
    std::atomic<int> failures{0};
    runThreads(kThreads,
        [&](int)
        {
            for (int i = 0; i < kCalls; ++i)
            {
                const Outcome outcome = httpGet(camera.host(), camera.httpPort(), kInfoPath,
                    kLogin, kPassword, kConcurrentTimeoutS);
                if (outcome.result != 0 || outcome.answer != infoBody)
                    ++failures;
            }
        });
    EXPECT_EQ(0, failures.load());

    // No call needed a new challenge, so every header carries another count.
    std::set<std::string> counts;
    for (const auto& request: camera.requests())
    {
        // A bare request here would mean that a call did not find the cached challenge, and the
        // reasoning about unique counts would no longer hold.
        ASSERT_FALSE(request.authorization.empty());
        EXPECT_EQ(200, request.status);
        const auto f = test::parseDigestFields(request.authorization);
        EXPECT_EQ(camera.nonce(), f.at("nonce"));
        // insert() reports false for a value already in the set, so two calls that drew the same
        // count are caught here with the count named.
        EXPECT_TRUE(counts.insert(f.at("nc")).second) << "repeated nc " << f.at("nc");
    }
    // 8 threads with 25 calls make 200 requests and therefore 200 different counts; a smaller
    // number means that a request is missing or a count came twice.
    EXPECT_EQ((size_t) kThreads * kCalls, counts.size());
}

TEST_F(HttpClientTest, ConcurrentCallsToTwoHostsBuildEveryHeaderFromOneChallenge)
{
    // Two cameras with different realms, nonces and opaques: a header mixing two challenges
    // would carry fields of both.
    FakeCamera second;
    ChallengeOptions secondOptions;
    // The realm has to differ from the first camera's, or a header with the wrong realm would not
    // be noticed.
    secondOptions.realm = "Second Camera";
    second.setChallengeOptions(secondOptions);
    second.setParams(FakeCamera::kParamCgi, kInfoType, {{"deviceName", "cam-2"}});
    struct Target
    {
        FakeCamera* camera;
        // The second camera is addressed as localhost, so the host text differs between the two as
        // well as the port.
        std::string host;
        std::string body;
    };
    const Target targets[] = {
        {&camera, camera.host(), infoBody},
        {&second, kLocalhost, "deviceName=cam-2\n"},
    };

    constexpr int kThreads = 8;
    constexpr int kCalls = 20;
    std::atomic<int> failures{0};
    runThreads(kThreads,
        [&](int thread)
        {
            for (int i = 0; i < kCalls; ++i)
            {
                // Neighbouring threads begin with different cameras and each thread changes camera
                // at every call, so the single cache entry is replaced all the time. Of the 160
                // calls, each camera gets 80.
                const Target& target = targets[(thread + i) % 2];
                const Outcome outcome = httpGet(target.host, target.camera->httpPort(),
                    kInfoPath, kLogin, kPassword, kConcurrentTimeoutS);
                if (outcome.result != 0 || outcome.answer != target.body)
                    ++failures;
            }
        });
    EXPECT_EQ(0, failures.load());

    for (const auto& target: targets)
    {
        SCOPED_TRACE(target.host);
        const ChallengeOptions options = target.camera->challengeOptions();
        // Bare requests seen by this camera. Each was answered with a challenge, so this is the
        // largest number of times its counting can have begun at 1.
        size_t challenges = 0;
        std::map<std::string, size_t> headersPerCount;
        for (const auto& request: target.camera->requests())
        {
            if (request.authorization.empty())
            {
                ++challenges;
                continue;
            }
            const auto f = test::parseDigestFields(request.authorization);
            // No header may be refused, although another thread can replace the cached challenge
            // between this call's 401 and its second request.
            EXPECT_EQ(200, request.status) << request.authorization;
            // Realm, nonce and opaque are checked one by one, since a header put together while
            // the cache was being replaced could have one of them right and another wrong.
            EXPECT_EQ(options.realm, f.at("realm"));
            EXPECT_EQ(target.camera->nonce(), f.at("nonce"));
            EXPECT_EQ(target.camera->opaque(), f.at("opaque"));
            // With 5 bare requests, for example, 00000001 may appear up to 5 times, once for each
            // time the challenge was stored, but a sixth would mean that one stored challenge gave
            // out the same count twice.
            ++headersPerCount[f.at("nc")];
        }
        // Each stored challenge hands out every count once; the camera keeps its nonce, so a
        // count can come back only with a new challenge.
        for (const auto& [nc, count]: headersPerCount)
            EXPECT_LE(count, challenges) << "nc " << nc;
    }
}

//-------------------------------------------------------------------------------------------------
// The challenge read as auth-params.

TEST(DigestChallengeParsing, AuthParams)
{
    struct Case
    {
        const char* name;
        // The WWW-Authenticate values in the order received. There may be several, and one value
        // may itself list several schemes.
        std::vector<std::string> headers;
        // False when no Digest challenge is present at all. One that is there but lacks a nonce
        // still counts as found.
        bool found;
        detail::DigestChallenge expected;
    };
    // The expected values stand in the order realm, nonce, opaque, algorithm, qop. Reading stops
    // at damaged text but keeps the parameters before it: for an unclosed realm after nonce="n"
    // the nonce remains and the realm is empty. The text with \x01 is split in two because the
    // following b would be read as another digit of the escape.
    const Case cases[] = {
        {"names ignore case", {R"(dIgEsT REALM="r", Nonce="n", QOP="auth")"}, true,
            {"r", "n", "", "", "auth"}},
        {"cnonce is not nonce", {R"(Digest cnonce="c", realm="r", nonce="n")"}, true,
            {"r", "n", "", "", ""}},
        {"no nonce but a cnonce", {R"(Digest realm="r", cnonce="c")"}, true,
            {"r", "", "", "", ""}},
        {"myrealm is not realm", {R"(Digest myrealm="m", nonce="n")"}, true,
            {"", "n", "", "", ""}},
        {"Basic before Digest in one header",
            {R"(Basic realm="basic", Digest realm="digest", nonce="n")"}, true,
            {"digest", "n", "", "", ""}},
        {"Basic and Digest in two headers",
            {R"(Basic realm="basic")", R"(Digest realm="digest", nonce="n")"}, true,
            {"digest", "n", "", "", ""}},
        {"escaped quote and backslash", {R"(Digest realm="a\"b", nonce="n\\m\x")"}, true,
            {"a\"b", "n\\mx", "", "", ""}},
        {"tokens and blanks around =", {"Digest realm = r ,nonce=n,algorithm=MD5"}, true,
            {"r", "n", "", "MD5", ""}},
        {"qop list kept whole", {R"(Digest realm="r", nonce="n", qop="auth,auth-int")"}, true,
            {"r", "n", "", "", "auth,auth-int"}},
        {"MD5 preferred to SHA-256",
            {R"(Digest realm="s", nonce="1", algorithm=SHA-256, Digest realm="m", nonce="2")"},
            true, {"m", "2", "", "", ""}},
        {"only SHA-256", {R"(Digest realm="s", nonce="1", algorithm=SHA-256)"}, true,
            {"s", "1", "", "SHA-256", ""}},
        {"token68 scheme before", {R"(Negotiate YII/+w==, Digest realm="r", nonce="n")"}, true,
            {"r", "n", "", "", ""}},
        {"first of a repeated parameter", {R"(Digest realm="r1", realm="r2", nonce="n")"}, true,
            {"r1", "n", "", "", ""}},
        {"unterminated quote stops", {R"(Digest nonce="n", realm="open)"}, true,
            {"", "n", "", "", ""}},
        {"control character stops", {std::string("Digest nonce=\"n\", realm=\"a\x01") + "b\""},
            true, {"", "n", "", "", ""}},
        {"Basic alone", {R"(Basic realm="b")"}, false, {}},
        {"nothing", {}, false, {}},
        {"empty header", {""}, false, {}},
        {"garbage", {std::string("\x89\x00=\"\\", 5)}, false, {}},
        {"parameter without scheme", {R"(realm="r", nonce="n")"}, false, {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto parsed = detail::parseDigestChallenge(c.headers);
        // Fatal, because the lines below read the parsed value and must not do so when there is
        // none.
        ASSERT_EQ(c.found, parsed.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(c.expected.realm, parsed->realm);
        EXPECT_EQ(c.expected.nonce, parsed->nonce);
        EXPECT_EQ(c.expected.opaque, parsed->opaque);
        EXPECT_EQ(c.expected.algorithm, parsed->algorithm);
        EXPECT_EQ(c.expected.qop, parsed->qop);
    }
}

TEST(DigestChallengeParsing, CameraValuesAreEscapedInTheHeader)
{
    detail::DigestChallenge challenge;
    challenge.realm = "r\"1";
    challenge.nonce = "n\"2\\3";
    challenge.opaque = "o\"";
    challenge.algorithm = "MD5";
    // Not a plain token because of the quote inside it, so qop is expected in quotes here, whereas
    // an ordinary auth goes without.
    challenge.qop = "auth\"x";
    const std::string header =
        detail::buildDigestAuthorization("admin", "pw", "/p", challenge, 1, "C");
    // In the raw literals the backslashes are those of the header itself: the nonce n"2\3 becomes
    // n\"2\\3 between its quotes.
    EXPECT_NE(std::string::npos, header.find(R"(realm="r\"1", nonce="n\"2\\3", uri="/p")"));
    EXPECT_NE(std::string::npos, header.find(R"(opaque="o\"", algorithm="MD5")"));
    EXPECT_NE(std::string::npos, header.find(R"(, qop="auth\"x", nc=00000001)"));
    // The header parses back to the camera's own values.
    const auto fields = test::parseDigestFields(header);
    // Removing the escapes gives the original values back, so nothing was lost or escaped twice.
    EXPECT_EQ(challenge.realm, fields.at("realm"));
    EXPECT_EQ(challenge.nonce, fields.at("nonce"));
}

TEST_F(HttpClientTest, EscapedChallengeAnsweredWithTheCameraValues)
{
    // On the wire: a Basic challenge first, then a Digest one whose values hold escapes.
    WireRecorder recorder({
        "HTTP/1.1 401 Unauthorized\r\n"
            "WWW-Authenticate: Basic realm=\"basic\", Digest realm=\"r\\\"1\", "
            "nonce=\"n\\\"2\\\\3\", qop=\"auth\"\r\n"
            "Content-Length: 0\r\nConnection: close\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK",
    });
    // The Basic challenge comes first and has a realm of its own; taking that realm would give a
    // wrong digest below.
    const Outcome outcome = httpGet("127.0.0.1", recorder.port(), kInfoPath);
    EXPECT_EQ(0, outcome.result);
    const auto requests = recorder.requests();
    ASSERT_EQ(2u, requests.size());
    const size_t start = requests[1].find("Authorization: ");
    ASSERT_NE(std::string::npos, start);
    // 15 is the length of "Authorization: ", so the text runs from behind the blank to the end of
    // that header line.
    const std::string header =
        requests[1].substr(start + 15, requests[1].find("\r\n", start) - start - 15);
    EXPECT_NE(std::string::npos, header.find(R"(realm="r\"1", nonce="n\"2\\3")")) << header;
    const auto f = test::parseDigestFields(header);
    // The digest uses the realm without its escapes, r"1, while the header shows it escaped. The
    // same goes for the nonce below.
    const std::string ha1 = test::md5Hex(kLogin + ":r\"1:" + kPassword);
    const std::string ha2 = test::md5Hex("GET:" + kInfoPath);
    // Count and client nonce are taken from the header, since the second is chosen by the client
    // and cannot be foreseen.
    EXPECT_EQ(test::md5Hex(ha1 + ":n\"2\\3:" + f.at("nc") + ":" + f.at("cnonce") + ":auth:" + ha2),
        f.at("response"));

    // And through the fake camera, which checks the digest itself.
    ChallengeOptions options;
    // Contains both quotes and a backslash, so the camera has to escape the realm in its challenge
    // and the client again in its header.
    options.realm = "Cam \"1\" \\ x";
    camera.setChallengeOptions(options);
    camera.clearRequests();
    EXPECT_EQ(0, httpGet(camera.host(), camera.httpPort()).result);
    EXPECT_EQ(200, authorized(camera.requests()).status);
}

//-------------------------------------------------------------------------------------------------
// Hostile cameras.

TEST_F(HttpClientTest, HostileCamerasEndInAClearErrorWithinTheTimeOut)
{
    // A body of 10485760 bytes with status 200. The client is expected to refuse it, so a size
    // limit and not the status makes this call fail.
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    // A group of its own, so that the canned answers can be set and removed without touching the
    // one from SetUp().
    const std::string hugeType = "huge";
    struct Case
    {
        const char* name;
        test::Hostility hostility;
        int status; //< 0: no fixed answer
        std::string body;
    };
    const Case cases[] = {
        {"dropped in mid-answer", test::Hostility::dropMidAnswer, 0, ""},
        {"stalls past the time-out", test::Hostility::stallMidAnswer, 0, ""},
        {"binary garbage", test::Hostility::garbage, 0, ""},
        {"401 for ever", test::Hostility::unauthorizedForever, 0, ""},
        {"new nonce at every challenge", test::Hostility::newNonceEveryRequest, 0, ""},
        {"404", test::Hostility::none, 404, "not here"},
        {"500", test::Hostility::none, 500, "oops"},
        {"10 MB body", test::Hostility::none, 200, tenMegabytes},
    };
    camera.setParams(FakeCamera::kParamCgi, hugeType, {{"deviceName", "cam-1"}});
    const std::string path = "/cgi-bin/param.cgi?action=get&type=" + hugeType + "&cameraID=1";
    const std::string body = "deviceName=cam-1\n";
    constexpr int kTimeoutS = 1;

    // Two transports, eight kinds of misbehaviour and two states of the cache give 32 runs, each
    // starting from a reset cache.
    for (const bool https: {false, true})
    {
        for (const auto& c: cases)
        {
            for (const bool cached: {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + (https ? ", https" : ", http")
                    + (cached ? ", cached challenge" : ", fresh cache"));
                test_support::resetDigestChallengeCache();
                // Used for the call that fills the cache, for the one that must fail and for the
                // one after it, so that all three ask for the same thing in the same way.
                const auto get =
                    [&]()
                    {
                        return https
                            ? httpsGet(camera.host(), camera.httpsPort(), path, kLogin,
                                kPassword, kTimeoutS)
                            : httpGet(camera.host(), camera.httpPort(), path, kLogin,
                                kPassword, kTimeoutS);
                    };
                if (cached)
                {
                    // Runs while the camera still behaves, so the failing call starts with a
                    // cached header and not with a bare request.
                    ASSERT_EQ(0, get().result);
                }
                camera.clearRequests();
                // A stall of a minute: a client that waits it out, rather than giving up at its
                // time-out, is caught with half a minute to spare.
                camera.setHostility(c.hostility, 60s);
                // Status 0 leaves the normal answer in place, and the misbehaviour comes from the
                // hostility set above.
                if (c.status != 0)
                    camera.setAnswer(FakeCamera::kParamCgi, hugeType, c.body, c.status);

                const auto start = std::chrono::steady_clock::now();
                const Outcome outcome = get();
                const auto elapsed = std::chrono::steady_clock::now() - start;
                EXPECT_TRUE(cameraFailed(outcome)) << outcome.result << " " << outcome.answer;
                // The limit is far above the time-out of 1 s and far below the stall of 60 s, so
                // it separates giving up from waiting without depending on a fast machine.
                EXPECT_LT(elapsed, 30s);
                // Three is the longest regular exchange: the cached header, a bare request and a
                // header on the new challenge. More would mean that the client keeps trying, for
                // instance against a camera that refuses for ever.
                EXPECT_LE(camera.requests().size(), 3u);

                // Puts the camera back in order but leaves the client's cache as the failure left
                // it. The call below then shows that no failure spoils the next one.
                camera.setHostility(test::Hostility::none);
                camera.removeAnswer(FakeCamera::kParamCgi, hugeType);
                const Outcome next = get();
                EXPECT_EQ(0, next.result);
                EXPECT_EQ(body, next.answer);
            }
        }
    }
}

//-------------------------------------------------------------------------------------------------
// Kept-alive connections.

TEST_F(HttpClientTest, RequestsToOneCameraShareOneConnection)
{
    for (const bool https: {false, true})
    {
        // The requests of one operation share their connection.
        const nx::vms_server_plugins::analytics::camera_transport::OperationScope operation;
        SCOPED_TRACE(https ? "https" : "http");
        // Without the reset the second pass might find a challenge from the first and count one
        // request too few.
        test_support::resetDigestChallengeCache();
        camera.clearRequests();
        constexpr int kCalls = 6;
        for (int i = 0; i < kCalls; ++i)
        {
            const Outcome outcome = https
                ? httpsGet(camera.host(), camera.httpsPort())
                : httpGet(camera.host(), camera.httpPort());
            EXPECT_EQ(0, outcome.result);
        }
        // Six calls make seven requests: one bare request for the challenge and six with a header.
        EXPECT_EQ(kCalls + 1u, camera.requests().size());
        EXPECT_EQ(1u, camera.challengeCount());
        // The 401 must not cost a connection either: the request with the header goes over the one
        // that brought the challenge.
        EXPECT_EQ(1u, camera.connectionCount());
    }
}

TEST_F(HttpClientTest, ConnectionTheCameraClosedIsReopenedUnnoticed)
{
    camera.setParams(FakeCamera::kParamCgi, "osd", {{"text", "a"}});
    // A command and not a query, because sending it a second time could have an effect.
    const std::string set = "/cgi-bin/param.cgi?action=set&type=osd&text=b";
    for (const bool https: {false, true})
    {
        // The requests of one operation share their connection.
        const nx::vms_server_plugins::analytics::camera_transport::OperationScope operation;
        SCOPED_TRACE(https ? "https" : "http");
        test_support::resetDigestChallengeCache();
        const auto get =
            [&](const std::string& path)
            {
                return https ? httpsGet(camera.host(), camera.httpsPort(), path)
                             : httpGet(camera.host(), camera.httpPort(), path);
            };
        // Opens the connection and stores the challenge, so the set below needs a single request.
        ASSERT_EQ(0, get(kInfoPath).result);
        // The fake camera closes a connection idle for a second; the client would close it
        // itself after three. Half-way between, either side has a second to spare.
        std::this_thread::sleep_for(2s);
        camera.clearRequests();

        // By now the camera has closed its end. The client has to notice and connect again, and
        // the caller must see neither an error nor a second sending.
        const Outcome outcome = get(set);
        EXPECT_EQ(0, outcome.result);
        EXPECT_EQ("OK", outcome.answer);
        ASSERT_EQ(1u, camera.requests().size()) << "the set went out once";
        EXPECT_EQ(200, camera.requests()[0].status);
    }
}

TEST_F(HttpClientTest, ARequestWithoutAnswerGoesAgainAsFarAsItsKindAllows)
{
    // Each sending dropped may have reached the camera, which may have acted on it: a command
    // goes out at most twice over HTTP and once over HTTPS, a query once more than that.
    camera.setParams(FakeCamera::kParamCgi, "osd", {{"text", "a"}});
    struct Kind
    {
        std::string path;
        // True for action=get, which changes nothing on the camera and may therefore be sent once
        // more than a command.
        bool query;
    };
    const Kind kinds[] = {
        {kInfoPath, true},
        {"/cgi-bin/param.cgi?action=set&type=osd&text=b", false},
        {"/cgi-bin/sensor.cgi?action=lamp&status=1", false},
    };
    for (const bool https: {false, true})
    {
        // Outside an operation each request has a new connection (see stale_connection_test).
        for (const auto& kind: kinds)
        {
            // The number of sendings allowed: over HTTP 3 for a query and 2 for a command, over
            // HTTPS 2 and 1.
            const int limit = (https ? 1 : 2) + (kind.query ? 1 : 0);
            // Runs up to the limit itself, so the last pass loses every permitted sending and the
            // call has to fail.
            for (int drops = 1; drops <= limit; ++drops)
            {
                SCOPED_TRACE(kind.path + (https ? ", https, " : ", http, ")
                    + std::to_string(drops) + " dropped");
                test_support::resetDigestChallengeCache();
                // With the challenge cached the call under test begins with a header, so the
                // sendings counted below are all of the same kind.
                ASSERT_EQ(0, (https ? httpsGet(camera.host(), camera.httpsPort())
                                    : httpGet(camera.host(), camera.httpPort())).result);
                camera.clearRequests();
                // Only requests with a header are dropped. A bare one would not be repeated and
                // would end the call at once.
                camera.dropNext(drops, test::RequestFilter::withAuthorization);
                LogCapture log;
                const Outcome outcome = https
                    ? httpsGet(camera.host(), camera.httpsPort(), kind.path)
                    : httpGet(camera.host(), camera.httpPort(), kind.path);
                // Clears what is left of the drop counter, so that it cannot reach the login of
                // the next pass.
                camera.dropNext(0);

                // For an HTTP query with limit 3, two drops leave the third sending to be
                // answered, while three drops use up all of them and give -1.
                const bool answered = drops < limit;
                EXPECT_EQ(answered ? 0 : -1, outcome.result);
                EXPECT_EQ(answered, outcome.answer != kUntouched);
                const auto requests = camera.requests();
                const auto authorized = std::count_if(requests.begin(), requests.end(),
                    [](const RecordedRequest& r) { return !r.authorization.empty(); });
                // An answered call sent the dropped requests and one more. A failed one stopped at
                // the limit and did not go on.
                EXPECT_EQ(answered ? drops + 1 : limit, authorized);
                // Each lost sending logs one line with its number, counted from 0. After two drops
                // the lines for 0 and 1 must be there and the one for 2 must not. HTTPS uses the
                // same wording.
                for (int sending = 0; sending < limit; ++sending)
                {
                    EXPECT_EQ(sending < drops, log.has("[utils] http_post fail, error:"
                        + std::to_string(sending))) << sending;
                }
            }
        }
    }
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
