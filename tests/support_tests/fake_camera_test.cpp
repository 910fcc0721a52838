/*
 * Runs a simulated camera over real HTTP and HTTPS connections and compares what the client got
 * with what the camera recorded. The usual path is to configure a FakeCamera, let validInput read
 * its current nonce and options, turn those into an Authorization value with digestHeader, send it
 * with get, then look at the result and at camera.requests(). Order matters: a header fits the
 * nonce and password in force when it is checked, so it is built after the camera is set up. In
 * the records, status 0 means the camera ended the connection without a full answer, and -1 that
 * the request is still unanswered. Tests that inject a fault usually finish with an ordinary
 * request, to show that the camera has recovered.
 */
#include "support/fake_camera.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

namespace test {
namespace {

using namespace std::chrono_literals;

// This user and the password below must equal the camera's defaults: no test sets them on a fresh
// camera, yet digests built from them are expected to give 200.
constexpr const char* kUser = "admin";
constexpr const char* kPassword = "Cam-pass1";
// Serves both as the request target and as the digest uri. The two must agree, so tests pass this
// one string to both places.
const std::string kInfoTarget = "/cgi-bin/param.cgi?action=get&type=deviceInfo&cameraID=1";

// The parts of one Authorization value. The defaults hold the right credentials, so a test can
// copy a good input and spoil a single field; digestHeader then computes a consistent digest over
// the spoiled value.
struct DigestInput
{
    std::string login = kUser;
    std::string password = kPassword;
    std::string realm;
    std::string nonce;
    std::string uri;
    /** The uri the response digest covers; empty: `uri`. */
    std::string digestUri;
    // Used exactly as given, in the hash as well as in the header, so a whole list such as
    // auth,auth-int counts as one value.
    std::string qop; //< empty: the RFC 2069 form without qop, nc and cnonce
    std::string opaque;
    // The request count, eight hexadecimal digits. It is hashed as text, so the leading zeros
    // matter.
    std::string nc = "00000001";
    // Fixed rather than random, so that the same input gives the same header each time and tests
    // can compare recorded headers with a freshly computed one.
    std::string cnonce = "0A1B2C3D4E5F6071";
};

/** An Authorization value computed independently of the camera. */
std::string digestHeader(const DigestInput& in)
{
    const std::string ha1 = md5Hex(in.login + ":" + in.realm + ":" + in.password);
    // The method is fixed to GET, so these headers fit no other kind of request. The parentheses
    // are needed because + binds tighter than the conditional operator.
    const std::string ha2 = md5Hex("GET:" + (in.digestUri.empty() ? in.uri : in.digestUri));
    // The two forms hash different texts. With qop the middle part is
    // nonce:00000001:0A1B2C3D4E5F6071:auth; without it, the nonce alone stands between the two
    // hashes, and nc and cnonce have no effect.
    const std::string response = in.qop.empty()
        ? md5Hex(ha1 + ":" + in.nonce + ":" + ha2)
        : md5Hex(ha1 + ":" + in.nonce + ":" + in.nc + ":" + in.cnonce + ":" + in.qop + ":" + ha2);
    // The header shows uri while the hash may cover digestUri. When the two differ, the result is
    // a header whose uri no longer matches its own digest.
    std::string header = "Digest username=\"" + in.login + "\", realm=\"" + in.realm
        + "\", nonce=\"" + in.nonce + "\", uri=\"" + in.uri + "\", response=\"" + response + "\"";
    if (!in.opaque.empty())
        header += ", opaque=\"" + in.opaque + "\"";
    // qop and nc go out unquoted and two blanks precede cnonce. The ParseDigestFields test reads a
    // value with this same layout.
    if (!in.qop.empty())
        header += ", qop=" + in.qop + ", nc=" + in.nc + ",  cnonce=\"" + in.cnonce + "\"";
    return header;
}

// Takes a snapshot of the camera's realm, nonce and opaque, so call it after any change to those;
// a later nonce change makes the result useless. Login and password stay at the constants above
// and do not follow setPassword.
DigestInput validInput(const FakeCamera& camera, const std::string& uri, const std::string& qop)
{
    DigestInput in;
    in.realm = camera.challengeOptions().realm;
    in.nonce = camera.nonce();
    in.uri = uri;
    in.qop = qop;
    if (camera.challengeOptions().withOpaque)
        in.opaque = camera.opaque();
    return in;
}

// Makes a new client for each call, so each call opens a connection of its own, which the
// connection counts below rely on. It has no digest credentials set, so a 401 comes back to the
// caller instead of being retried. An empty authorization sends no such header at all.
httplib::Result get(
    const FakeCamera& camera,
    const std::string& target,
    const std::string& authorization = {},
    std::chrono::seconds readTimeout = 5s)
{
    httplib::Client client(camera.host(), camera.httpPort());
    client.set_connection_timeout(2s);
    client.set_read_timeout(readTimeout);
    if (authorization.empty())
        return client.Get(target.c_str());
    return client.Get(target.c_str(), httplib::Headers{{"Authorization", authorization}});
}

// Each case checks the exact challenge text, then a right header, then three wrong ones. The order
// of the fields is part of the expectation, because the challenge is compared as a whole string.
TEST(FakeCamera, ChallengesInEachFormAndChecksTheDigest)
{
    struct Case
    {
        const char* name;
        ChallengeOptions options;
        std::string expectedChallenge; //< with NONCE and OPAQUE standing for the values
        std::string clientQop;
    };
    // Sets the four values that vary between cases and leaves the other options at their defaults.
    // An empty qop means that the challenge offers none.
    const auto options =
        [](std::string qop, bool opaque, AlgorithmStyle algorithm)
        {
            ChallengeOptions result;
            result.realm = "IPC";
            result.qop = std::move(qop);
            result.withOpaque = opaque;
            result.algorithm = algorithm;
            return result;
        };
    const Case cases[] = {
        {"qop, opaque, quoted algorithm", options("auth", true, AlgorithmStyle::quoted),
            R"(Digest realm="IPC", nonce="NONCE", opaque="OPAQUE", algorithm="MD5", qop="auth")",
            "auth"},
        {"unquoted algorithm in the middle", options("auth", true, AlgorithmStyle::unquotedMiddle),
            R"(Digest realm="IPC", nonce="NONCE", opaque="OPAQUE", algorithm=MD5, qop="auth")",
            "auth"},
        {"unquoted algorithm last", options("auth", false, AlgorithmStyle::unquotedLast),
            R"(Digest realm="IPC", nonce="NONCE", qop="auth", algorithm=MD5)", "auth"},
        {"no qop, no opaque, no algorithm", options("", false, AlgorithmStyle::absent),
            R"(Digest realm="IPC", nonce="NONCE")", ""},
        {"no qop, unquoted algorithm in the middle",
            options("", false, AlgorithmStyle::unquotedMiddle),
            R"(Digest realm="IPC", algorithm=MD5, nonce="NONCE")", ""},
        // A client that echoes the whole offered qop text must be checked with that text.
        {"custom qop text", options("auth,auth-int", true, AlgorithmStyle::absent),
            R"(Digest realm="IPC", nonce="NONCE", opaque="OPAQUE", qop="auth,auth-int")",
            "auth,auth-int"},
    };

    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    // One camera serves all the cases, so each round must set its own challenge options before the
    // first request.
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        camera.setChallengeOptions(c.options);

        // Fills the current nonce and opaque into the expected text after the answer has arrived.
        // The lambda returns void because ASSERT_TRUE needs that; a failed assertion leaves the
        // lambda, not the test.
        auto expectChallenged =
            [&](const httplib::Result& result)
            {
                ASSERT_TRUE(result);
                EXPECT_EQ(401, result->status);
                std::string expected = c.expectedChallenge;
                // The search is case-sensitive, so it finds NONCE and passes over the field name
                // nonce; 5 is the length of that placeholder. Each expected text has one, so the
                // result needs no check for npos.
                expected.replace(expected.find("NONCE"), 5, camera.nonce());
                // Cases without opaque have no placeholder, and replacing at npos would throw.
                if (const size_t at = expected.find("OPAQUE"); at != std::string::npos)
                    expected.replace(at, 6, camera.opaque());
                EXPECT_EQ(expected, result->get_header_value("WWW-Authenticate"));
            };

        expectChallenged(get(camera, kInfoTarget));

        // Read after the first challenge, so it carries the nonce that challenge named.
        const DigestInput good = validInput(camera, kInfoTarget, c.clientQop);
        const auto accepted = get(camera, kInfoTarget, digestHeader(good));
        ASSERT_TRUE(accepted);
        EXPECT_EQ(200, accepted->status);
        EXPECT_EQ("deviceName=QVM-F1\n", accepted->body);

        struct Fault { const char* name; DigestInput input; };
        // Three copies of the good input, each then made wrong in one field, so that a refusal can
        // be put down to that field alone.
        std::vector<Fault> faults(3, Fault{"", good});
        faults[0].name = "wrong password";
        faults[0].input.password = "wrong";
        faults[1].name = "wrong nonce";
        faults[1].input.nonce = "0123456789abcdef0123456789abcdef";
        faults[2].name = "wrong user";
        faults[2].input.login = "root";
        for (const Fault& fault: faults)
        {
            SCOPED_TRACE(fault.name);
            // A wrong header must get the same full challenge as a missing one. The nonce is read
            // again inside the check, so this also holds if the refusal brought a new one.
            expectChallenged(get(camera, kInfoTarget, digestHeader(fault.input)));
        }
    }
}

// The camera can announce an algorithm it is not then given. The challenge's body is also
// configurable, and must reach the client unchanged.
TEST(FakeCamera, AChallengeMayNameAnotherAlgorithmAndComeWithAPage)
{
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    ChallengeOptions options;
    options.algorithmName = "SHA-256";
    options.body = "<html><body>401 Unauthorized</body></html>";
    camera.setChallengeOptions(options);

    const auto challenged = get(camera, kInfoTarget);
    ASSERT_TRUE(challenged);
    EXPECT_EQ(401, challenged->status);
    EXPECT_NE(std::string::npos,
        challenged->get_header_value("WWW-Authenticate").find("algorithm=\"SHA-256\""));
    EXPECT_EQ(options.body, challenged->body);
    // An MD5 digest, right in every other way, is no SHA-256 one.
    const auto refused =
        get(camera, kInfoTarget, digestHeader(validInput(camera, kInfoTarget, "auth")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(401, refused->status);
}

// The camera compares the header's uri with the request and checks the digest over the uri given.
// The cases tell apart a mismatch that brings a new challenge (401) from one that is a bad request
// (400).
TEST(FakeCamera, DigestUriMustBeTheRequestTargetAsSent)
{
    // A target that needed percent-encoding: a blank, "&", "=", "#" and "é" in a value.
    const std::string target =
        "/cgi-bin/param.cgi?action=get&type=deviceInfo&name=Boiler%20room%26%3D%23%C3%A9";
    const std::string decoded =
        "/cgi-bin/param.cgi?action=get&type=deviceInfo&name=Boiler room&=#\xC3\xA9";
    struct Case
    {
        const char* name;
        std::string uri;
        // Empty means the digest covers uri itself, as in DigestInput; otherwise the header shows
        // uri while the digest covers this text.
        std::string digestUri;
        int status;
    };
    const Case cases[] = {
        {"the target as sent", target, "", 200},
        // What a relay that passed the header on percent-decoded would send: the uri no
        // longer is what the digest was computed over.
        {"the target percent-decoded, the digest over the target", decoded, target, 401},
        // Apache takes a uri that differs only in its encoding, with its digest.
        {"the target percent-decoded, the digest over it", decoded, "", 200},
        // Apache's "uri mismatch": a bad request, no new challenge.
        {"another request", "/cgi-bin/param.cgi?action=get&type=deviceInfo&cameraID=2", "",
            400},
    };
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    httplib::Client client(camera.host(), camera.httpPort());
    // The target is already percent-encoded. The client must send it as it stands, or the recorded
    // target could differ from the one compared below.
    client.set_url_encode(false);
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared in each round so that the count of one below covers this case's request alone.
        camera.clearRequests();
        DigestInput input = validInput(camera, c.uri, "auth");
        input.digestUri = c.digestUri;
        const auto result =
            client.Get(target, httplib::Headers{{"Authorization", digestHeader(input)}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        // A challenge goes with 401 and with nothing else here: the 200 and the 400 must come
        // without it.
        EXPECT_EQ(result->has_header("WWW-Authenticate"), c.status == 401);
        const auto requests = camera.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, target);
        // Computing the header a second time gives the same text because cnonce is a constant.
        EXPECT_EQ(requests[0].authorization, digestHeader(input));
    }
}

// Follows one camera through a stale nonce, a changed password and a silent refusal. After each
// change the old header must fail or the right one must still work.
TEST(FakeCamera, RefusesOldHeadersAfterNonceOrPasswordChange)
{
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "ok=1\n");
    // Taken before the nonce changes, and kept to be replayed afterwards.
    const DigestInput before = validInput(camera, kInfoTarget, "auth");
    ASSERT_EQ(200, get(camera, kInfoTarget, digestHeader(before))->status);

    camera.makeNonceStale();
    DigestInput reused = before;
    // A client that reuses a nonce raises the count. Doing so here means a repeated count cannot
    // be the reason for the 401, which leaves the old nonce.
    reused.nc = "00000002";
    const auto stale = get(camera, kInfoTarget, digestHeader(reused));
    ASSERT_TRUE(stale);
    EXPECT_EQ(401, stale->status);
    const auto challenge = parseDigestFields(stale->get_header_value("WWW-Authenticate"));
    EXPECT_NE(before.nonce, camera.nonce());
    // The refusal itself must name the new nonce, so that a client can recover from this answer
    // without asking again.
    EXPECT_EQ(camera.nonce(), challenge.at("nonce"));
    EXPECT_EQ(200, get(camera, kInfoTarget,
        digestHeader(validInput(camera, kInfoTarget, "auth")))->status);

    camera.setPassword("changed");
    // validInput still fills in the old password, so this header is right but for that.
    EXPECT_EQ(401, get(camera, kInfoTarget,
        digestHeader(validInput(camera, kInfoTarget, "auth")))->status);
    DigestInput withNewPassword = validInput(camera, kInfoTarget, "auth");
    withNewPassword.password = "changed";
    EXPECT_EQ(200, get(camera, kInfoTarget, digestHeader(withNewPassword))->status);

    // A camera that refuses without saying how still takes a header built on its nonce.
    ChallengeOptions silent;
    // With no challenge sent, a client has nothing to compute a digest from unless it knows the
    // nonce already.
    silent.sendChallenge = false;
    camera.setChallengeOptions(silent);
    const auto refused = get(camera, kInfoTarget);
    ASSERT_TRUE(refused);
    EXPECT_EQ(401, refused->status);
    EXPECT_FALSE(refused->has_header("WWW-Authenticate"));
    // The very header that was accepted before, count included. It passes because neither the new
    // options nor the bare 401 changed the nonce, and a repeated nc is taken.
    EXPECT_EQ(200, get(camera, kInfoTarget, digestHeader(withNewPassword))->status);
}

// Checks the camera against the digest client built into httplib instead of digestHeader, so the
// two sides of the exchange do not both come from this test's own idea of the scheme.
TEST(FakeCamera, HttpLibraryDigestWorksOverHttpsAndHttp)
{
    struct Case
    {
        const char* name;
        bool https;
        AlgorithmStyle algorithm;
        std::string password;
        int expectedStatus;
    };
    const Case cases[] = {
        {"https", true, AlgorithmStyle::quoted, kPassword, 200},
        {"https, algorithm absent", true, AlgorithmStyle::absent, kPassword, 200},
        {"https, wrong password", true, AlgorithmStyle::quoted, "wrong", 401},
        {"http", false, AlgorithmStyle::unquotedLast, kPassword, 200},
    };

    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        ChallengeOptions options;
        options.algorithm = c.algorithm;
        camera.setChallengeOptions(options);
        // The statuses collected below must belong to this case alone.
        camera.clearRequests();

        // Both branches return an httplib::Result by value, so the client may go out of scope
        // here.
        const auto send =
            [&]()
            {
                if (c.https)
                {
                    httplib::SSLClient client(camera.host(), camera.httpsPort());
                    // The camera's own certificate file is given as the CA file, so that
                    // verification, switched on below, can succeed against it.
                    client.set_ca_cert_path(camera.certificatePath().c_str());
                    client.enable_server_certificate_verification(true);
                    client.set_digest_auth(kUser, c.password.c_str());
                    client.set_read_timeout(5s);
                    auto result = client.Get(kInfoTarget.c_str());
                    // Read while the client still exists, and after the request, since the value
                    // comes from the handshake. 0 is OpenSSL's X509_V_OK. It is expected with the
                    // wrong password too, as TLS comes before the digest.
                    EXPECT_EQ(0, client.get_openssl_verify_result());
                    return result;
                }
                httplib::Client client(camera.host(), camera.httpPort());
                client.set_digest_auth(kUser, c.password.c_str());
                return client.Get(kInfoTarget.c_str());
            };
        const auto result = send();
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(c.expectedStatus, result->status);
        if (c.expectedStatus == 200)
        {
            EXPECT_EQ("deviceName=QVM-F1\n", result->body);
        }

        // The library's first request, without credentials, is challenged; with a wrong
        // password, every one is.
        std::vector<int> statuses;
        for (const auto& request: camera.requests())
        {
            EXPECT_EQ(c.https, request.https);
            statuses.push_back(request.status);
        }
        // At least the bare request and one with credentials, so the wrong-password case cannot
        // pass by never having tried its password.
        ASSERT_GE(statuses.size(), 2u);
        if (c.expectedStatus == 200)
        {
            EXPECT_EQ((std::vector<int>{401, 200}), statuses);
        }
        else
        {
            // How often the library retries is left open: the list is compared with one of the
            // same length holding just 401.
            EXPECT_EQ(std::vector<int>(statuses.size(), 401), statuses);
        }
    }
}

// Covers how a set is merged into a stored group, then the ways a request can be refused.
// Authentication is off, so each status seen here comes from the group handling.
TEST(FakeCamera, SetUpdatesTheGroupThatGetAnswers)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    // An ordered list of pairs rather than a map, because the answer keeps this order and a name
    // such as pointX may occur more than once.
    camera.setParams(FakeCamera::kParamCgi, "perimeterParam", {
        {"enableFlag", "0"}, {"alarmInterval", "1"},
        {"regionCount", "1"}, {"regionBegin", "1"}, {"pointCount", "1"}, {"pointBegin", "1"},
        {"pointX", "1.000000"}, {"pointY", "2.000000"}, {"pointEnd", "1"}, {"regionEnd", "1"},
        {"weekDayCount", "0"},
    });
    const std::string getTarget =
        "/cgi-bin/param.cgi?action=get&type=perimeterParam&cameraID=1";

    const auto set = get(camera,
        "/cgi-bin/param.cgi?action=set&type=perimeterParam&cameraID=1&enableFlag=1"
        "&sensitivity=3&regionCount=1&regionBegin=1&pointCount=2&pointBegin=1"
        "&pointX=10.000000&pointY=20.000000&next_pointURL=2&pointX=30.500000&pointY=40.000000"
        "&pointEnd=2&regionEnd=1&weekDayCount=0");
    ASSERT_TRUE(set);
    EXPECT_EQ(200, set->status);
    EXPECT_EQ("OK", set->body);

    const auto read = get(camera, getTarget);
    ASSERT_TRUE(read);
    EXPECT_EQ(200, read->status);
    // The merge in detail: enableFlag goes from 0 to 1, sensitivity is new and lands after it, and
    // alarmInterval was not sent and so stays at 1. The region block is replaced as a whole,
    // growing from one point to two. The addressing parameters action, type and cameraID are not
    // stored.
    EXPECT_EQ(
        "enableFlag=1\nsensitivity=3\nalarmInterval=1\n"
        "regionCount=1\nregionBegin=1\npointCount=2\npointBegin=1\n"
        "pointX=10.000000\npointY=20.000000\nnext_pointURL=2\n"
        "pointX=30.500000\npointY=40.000000\npointEnd=2\nregionEnd=1\n"
        "weekDayCount=0\n",
        read->body);

    // A refused set changes nothing.
    camera.refuseSet(FakeCamera::kParamCgi, "perimeterParam", "Error,return=-3");
    const auto refused =
        get(camera, "/cgi-bin/param.cgi?action=set&type=perimeterParam&cameraID=1&enableFlag=0");
    ASSERT_TRUE(refused);
    // The refusal travels with status 200, so a client has to read the body to notice it.
    EXPECT_EQ(200, refused->status);
    EXPECT_EQ("Error,return=-3", refused->body);
    // Still the 1 written by the first set, not the 0 of the refused one.
    EXPECT_EQ("1", camera.param(FakeCamera::kParamCgi, "perimeterParam", "enableFlag"));

    // Applies to answers built from parameters, each line of which must now end in a carriage
    // return and line feed.
    camera.setLineEnding("\r\n");
    camera.setParams(FakeCamera::kSensorCgi, "RedBlueLamp", {{"RedBlueLampMode", "0"}});
    EXPECT_EQ("RedBlueLampMode=0\r\n",
        get(camera, "/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp")->body);

    struct Case { const char* name; std::string target; int status; std::string body; };
    camera.setAnswer(FakeCamera::kParamCgi, "linecrossParam", "Error,return=404", 200);
    camera.setAnswer(FakeCamera::kParamCgi, "fallAbility", "busy", 503);
    // A group is found by path and type together: perimeterParam exists under param.cgi, and
    // asking for it under another path gives 404. A set does not create a group that is missing.
    const Case cases[] = {
        {"unknown group", "/cgi-bin/param.cgi?action=get&type=nothing&cameraID=1", 404, ""},
        {"unknown path", "/cgi-bin/other.cgi?action=get&type=perimeterParam", 404, ""},
        {"set of an unknown group",
            "/cgi-bin/param.cgi?action=set&type=nothing&cameraID=1&a=1", 404, ""},
        {"refusal with status 200",
            "/cgi-bin/param.cgi?action=get&type=linecrossParam&cameraID=1", 200,
            "Error,return=404"},
        {"chosen status", "/cgi-bin/param.cgi?action=get&type=fallAbility&cameraID=1", 503,
            "busy"},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = get(camera, c.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(c.status, result->status);
        EXPECT_EQ(c.body, result->body);
    }
}

// Each case arranges one fault, sends a request that must fail, then shows that another request
// gets through. Clients see the same read error for a delay and for a drop, so the recorded status
// and the elapsed time tell them apart.
TEST(FakeCamera, DelaysAndDropsOnDemand)
{
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "ok=1\n");
    camera.setAnswer(FakeCamera::kParamCgi, "other", "ok=2\n");
    const std::string otherTarget = "/cgi-bin/param.cgi?action=get&type=other";

    // A delay of a minute outlasts the client's second: the request is still unanswered
    // (status -1) when the client gives up. A drop ends the request at once, well before the
    // client's half minute.
    struct Case
    {
        const char* name;
        // Run inside the loop, not when the table is built; otherwise the faults of all cases
        // would be in force at once.
        std::function<void()> arrange;
        std::string authorization;
        // True if the camera ends the connection, false if it just lets the client wait. It
        // decides the client's time-out and the recorded status expected.
        bool dropped;
    };
    const Case cases[] = {
        {"delay past the read time-out", [&]() { camera.delayNext(1, 60s); }, "", false},
        {"next request dropped", [&]() { camera.dropNext(1); }, "", true},
        {"(path, type) dropped",
            [&]() { camera.setDrop(FakeCamera::kParamCgi, "deviceInfo", true); }, "", true},
        {"(path, type) delayed",
            [&]() { camera.setDelay(FakeCamera::kParamCgi, "deviceInfo", 60s); }, "", false},
        {"only a request with Authorization dropped",
            [&]() { camera.dropNext(1, RequestFilter::withAuthorization); },
            "Digest username=\"admin\"", true},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        camera.setAuthenticationEnabled(false);
        c.arrange();

        // The filtered drop covers one request. Sending one without the header first shows that
        // such a request is neither dropped nor counted against that one.
        if (!c.authorization.empty())
        {
            // A request without the header passes untouched.
            const auto plain = get(camera, kInfoTarget);
            ASSERT_TRUE(plain);
            EXPECT_EQ(200, plain->status);
        }
        // Removes the plain request above from the records, so that exactly one remains to be
        // checked.
        camera.clearRequests();
        const auto start = std::chrono::steady_clock::now();
        // A drop gets a long time-out, so that giving up cannot be mistaken for it; a delay gets a
        // short one, to keep the test quick.
        const auto faulty =
            get(camera, kInfoTarget, c.authorization, c.dropped ? 30s : 1s);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(faulty);
        EXPECT_EQ(httplib::Error::Read, faulty.error());
        const auto requests = camera.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(c.dropped ? 0 : -1, requests[0].status);
        if (c.dropped)
        {
            // Half of the 30 s time-out: far more than a drop needs, yet well short of a client
            // that merely ran out of time.
            EXPECT_LT(elapsed, 15s);
        }

        // The fault is spent, or limited to its (path, type).
        const auto after = get(camera, otherTarget, c.authorization);
        ASSERT_TRUE(after);
        EXPECT_EQ("ok=2\n", after->body);

        // The faults set for a path and type last until they are taken back, and would otherwise
        // spoil the next case. The counted ones have been used up by now.
        camera.setDrop(FakeCamera::kParamCgi, "deviceInfo", false);
        camera.setDelay(FakeCamera::kParamCgi, "deviceInfo", 0ms);
    }
}

// Drop and delay can be limited to sets, so a client can go on reading a group while its writes
// fail. The group is the same for both, which shows that the action makes the difference.
TEST(FakeCamera, DroppedOrHeldWritesLeaveReadingsAnswered)
{
    const std::string getTarget = "/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp";
    const std::string setTarget =
        "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=1";
    for (const bool drop: {true, false})
    {
        SCOPED_TRACE(drop ? "dropped" : "held");
        // A new camera for each round, so the held write of one cannot touch the parameters or
        // records of another.
        FakeCamera camera;
        camera.setAuthenticationEnabled(false);
        camera.setParams(FakeCamera::kSensorCgi, "RedBlueLamp", {{"RedBlueLampMode", "0"}});
        // Exactly one of the two faults is active: either the drop, with a delay of zero, or the
        // delay of a minute.
        camera.setDropSets(FakeCamera::kSensorCgi, "RedBlueLamp", drop);
        camera.setDelaySets(FakeCamera::kSensorCgi, "RedBlueLamp", drop ? 0s : 60s);

        const auto reading = get(camera, getTarget);
        ASSERT_TRUE(reading);
        EXPECT_EQ("RedBlueLampMode=0\n", reading->body);
        // A minute outlasts the client's second: a held write is still unanswered (-1).
        EXPECT_FALSE(get(camera, setTarget, {}, 1s));
        // A dropped write must leave the old value. For a held one the value is not checked at
        // this point.
        if (drop)
        {
            EXPECT_EQ("0", camera.param(FakeCamera::kSensorCgi, "RedBlueLamp", "RedBlueLampMode"));
        }
        for (const auto& request: camera.requests())
        {
            SCOPED_TRACE(request.target);
            if (request.target == getTarget)
            {
                EXPECT_EQ(200, request.status);
            }
            else if (request.target == setTarget)
            {
                EXPECT_EQ(drop ? 0 : -1, request.status);
            }
        }

        camera.setDropSets(FakeCamera::kSensorCgi, "RedBlueLamp", false);
        camera.setDelaySets(FakeCamera::kSensorCgi, "RedBlueLamp", 0s);
        // With the faults lifted the same write goes through, so the failure before was not due to
        // the target itself.
        const auto written = get(camera, setTarget);
        ASSERT_TRUE(written);
        EXPECT_EQ("OK", written->body);
        EXPECT_EQ("1", camera.param(FakeCamera::kSensorCgi, "RedBlueLamp", "RedBlueLampMode"));
    }
}

// Covers the case where a client cannot know whether its write took effect: the value changes, but
// no answer comes.
TEST(FakeCamera, AppliesASetThenClosesWithoutAnswering)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setParams(FakeCamera::kSensorCgi, "RedBlueLamp", {{"RedBlueLampMode", "0"}});
    // The count of 1 makes the first set below fail and lets the second one be answered.
    camera.closeAfterApplyingNext(FakeCamera::kSensorCgi, "RedBlueLamp", 1);
    const std::string setTarget =
        "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=1";

    EXPECT_FALSE(get(camera, setTarget));
    EXPECT_EQ("1", camera.param(FakeCamera::kSensorCgi, "RedBlueLamp", "RedBlueLampMode"));
    const auto written = get(camera, setTarget);
    ASSERT_TRUE(written);
    EXPECT_EQ("OK", written->body);

    const auto requests = camera.requests();
    ASSERT_EQ(2u, requests.size());
    // Status 0 says no answer was given, and carriedOut says the write was done all the same;
    // neither field alone tells the whole story.
    EXPECT_EQ(0, requests[0].status);
    EXPECT_TRUE(requests[0].carriedOut);
    EXPECT_EQ(200, requests[1].status);
    EXPECT_TRUE(requests[1].carriedOut);
}

// A connection reset before any request is read must leave no record, and must use up its count so
// that the next attempt works. Both ports are tried in turn on one camera.
TEST(FakeCamera, ResetsTheNextHandshakes)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "ok=1\n");
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        camera.clearRequests();
        camera.resetNextHandshakes(https, 1);
        const auto send =
            [&camera, https]()
            {
                // SSLClient derives from ClientImpl, so one pointer can hold either kind and the
                // settings below are written once.
                std::unique_ptr<httplib::ClientImpl> client;
                if (https)
                {
                    auto ssl = std::make_unique<httplib::SSLClient>(
                        camera.host(), camera.httpsPort());
                    // Without this, a rejected certificate could fail the request too, and the
                    // failure would say nothing about the reset.
                    ssl->enable_server_certificate_verification(false);
                    client = std::move(ssl);
                }
                else
                {
                    client = std::make_unique<httplib::ClientImpl>(
                        camera.host(), camera.httpPort());
                }
                client->set_connection_timeout(5s);
                client->set_read_timeout(5s);
                return client->Get(kInfoTarget.c_str());
            };
        // The reset reaches the client while it still checks its connect (Connection) or
        // during the TLS handshake (SSLConnection), whichever a busy machine makes it: either
        // way no TLS session is made, the request never reaches the camera, nothing answers.
        const auto reset = send();
        EXPECT_FALSE(reset);
        // The kind of error is checked for HTTPS alone; over plain HTTP any failure will do.
        if (https)
        {
            EXPECT_TRUE(reset.error() == httplib::Error::Connection
                || reset.error() == httplib::Error::SSLConnection)
                << httplib::to_string(reset.error());
        }
        EXPECT_TRUE(camera.requests().empty());
        const auto answered = send();
        ASSERT_TRUE(answered);
        EXPECT_EQ("ok=1\n", answered->body);
        // One record, from the second attempt: the reset connection added nothing.
        EXPECT_EQ(1u, camera.requests().size());
    }
}

// One thread waits on a held answer while the main thread goes on using the camera. The promise
// carries the result across, and lets the main thread ask whether it has arrived yet.
TEST(FakeCamera, HeldAnswersGoOutOnceReleased)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "ok=1\n");
    camera.setAnswer(FakeCamera::kParamCgi, "other", "ok=2\n");
    camera.holdAnswers(FakeCamera::kParamCgi, "deviceInfo");

    std::promise<httplib::Result> held;
    // The line feeds go out every fifth of a second; the client's time-out leaves a busy
    // machine seconds to send the next.
    std::thread client([&]() { held.set_value(get(camera, kInfoTarget, {}, 10s)); });
    // Returns once the camera holds one answer. Without this wait, the checks below could run
    // before the client's request had even arrived.
    ASSERT_TRUE(camera.waitForHeldAnswers(1));

    // Another group is answered meanwhile; the held answer is not.
    const auto other = get(camera, "/cgi-bin/param.cgi?action=get&type=other");
    ASSERT_TRUE(other);
    EXPECT_EQ("ok=2\n", other->body);
    auto answer = held.get_future();
    // A wait of zero polls without blocking: the result must not be there yet, although the other
    // group's answer is.
    EXPECT_NE(answer.wait_for(0s), std::future_status::ready);

    camera.releaseAnswers();
    const auto result = answer.get();
    client.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(200, result->status);
    // Line feeds kept the client reading; what follows them is the answer.
    const std::string body = result->body;
    // The number of line feeds depends on how long the answer was held, so they are skipped, not
    // counted: a body of two line feeds and ok=1 starts at index 2. The line feed that ends the
    // answer is kept.
    EXPECT_EQ("ok=1\n", body.substr(body.find_first_not_of('\n')));

    // Released: the group is answered at once again.
    const auto after = get(camera, kInfoTarget);
    ASSERT_TRUE(after);
    EXPECT_EQ("ok=1\n", after->body);
}

// Records must hold what came over the wire: the raw target, the header text, the port used, the
// order and the time. Refused requests are recorded like the others.
TEST(FakeCamera, RecordsRequestsAsTheyArrived)
{
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "a", "ok\n");
    const auto before = std::chrono::steady_clock::now();

    // Holds an encoded comma, blank and number sign. Had the camera stored a decoded target, the
    // comparison below would fail.
    const std::string rawTarget =
        "/cgi-bin/param.cgi?action=set&type=a&cameraID=1&name=x%2Cy%20z&color=%23ff0000";
    // Just an answer is asked for here; with no credentials it is a 401, which the record confirms
    // further down.
    ASSERT_TRUE(get(camera, rawTarget));
    const std::string authorization =
        digestHeader(validInput(camera, "/cgi-bin/param.cgi?action=get&type=a", "auth"));
    ASSERT_TRUE(get(camera, "/cgi-bin/param.cgi?action=get&type=a", authorization));
    {
        httplib::SSLClient client(camera.host(), camera.httpsPort());
        client.enable_server_certificate_verification(false);
        ASSERT_TRUE(client.Get("/cgi-bin/param.cgi?action=get&type=b"));
    }

    const auto requests = camera.requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ(rawTarget, requests[0].target);
    EXPECT_EQ("/cgi-bin/param.cgi", requests[0].path);
    EXPECT_EQ("", requests[0].authorization);
    EXPECT_EQ(401, requests[0].status);
    EXPECT_FALSE(requests[0].https);
    // Both times come from the steady clock, so they can be compared and a change of the system
    // time does no harm.
    EXPECT_LE(before, requests[0].time);
    EXPECT_EQ(authorization, requests[1].authorization);
    EXPECT_EQ(200, requests[1].status);
    EXPECT_LE(requests[0].time, requests[1].time);
    EXPECT_TRUE(requests[2].https);
    EXPECT_EQ(401, requests[2].status);

    // Requests from several threads at once are all recorded.
    camera.clearRequests();
    camera.setAuthenticationEnabled(false);
    std::vector<std::string> sent;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        sent.push_back("/cgi-bin/param.cgi?action=get&type=a&cameraID=" + std::to_string(i));
        // The target is copied into the lambda. A reference to the element would dangle once a
        // later push_back made the vector reallocate.
        threads.emplace_back([&camera, target = sent.back()]() { get(camera, target); });
    }
    for (auto& thread: threads)
        thread.join();
    auto received = camera.requestTargets();
    // Threads may arrive in any order, so the received targets are sorted. The sent ones are in
    // order already, because their numbers 0 to 7 are single digits; with ten or more, 10 would
    // sort before 2.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(sent, received);
}

TEST(ParseDigestFields, ReadsAuthorizationAndChallengeValues)
{
    // Has the awkward spots of a real header: a comma and equals signs inside the quoted uri,
    // quoted and bare values side by side, and two blanks before cnonce.
    const auto fields = parseDigestFields(
        R"(Digest username="admin", realm="IPC", nonce="abc", )"
        R"(uri="/cgi-bin/param.cgi?action=get&type=a,b", response="0f", opaque="op", )"
        R"(algorithm="MD5", qop=auth, nc=000000ff,  cnonce="0123456789ABCDEF")");
    const std::map<std::string, std::string> expected = {
        {"username", "admin"}, {"realm", "IPC"}, {"nonce", "abc"},
        {"uri", "/cgi-bin/param.cgi?action=get&type=a,b"}, {"response", "0f"},
        {"opaque", "op"}, {"algorithm", "MD5"}, {"qop", "auth"}, {"nc", "000000ff"},
        {"cnonce", "0123456789ABCDEF"},
    };
    // Comparing whole maps also rules out extra entries, for example one made from the word Digest
    // or from the part of the uri after its comma.
    EXPECT_EQ(expected, fields);

    const auto challenge =
        parseDigestFields(R"(Digest realm="IPC", nonce="n", algorithm=MD5)");
    EXPECT_EQ("MD5", challenge.at("algorithm"));
    EXPECT_EQ("n", challenge.at("nonce"));

    // A bare qop list written back as offered stays whole.
    const auto list = parseDigestFields(R"(Digest nonce="n", qop=auth,auth-int, nc=00000001)");
    EXPECT_EQ("auth,auth-int", list.at("qop"));
    EXPECT_EQ("00000001", list.at("nc"));
}

// Connections, requests and challenges are counted apart. Keep-alive makes the first two differ,
// and accepted headers make the last two differ.
TEST(FakeCamera, CountsConnectionsAndChallenges)
{
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");

    // Three requests on one kept-alive connection, then one on a connection of its own.
    httplib::Client client(camera.host(), camera.httpPort());
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get(kInfoTarget.c_str()));
    // Built once and sent twice with the same nc, as the camera does not insist on a rising count.
    const std::string header = digestHeader(validInput(camera, kInfoTarget, "auth"));
    for (int i = 0; i < 2; ++i)
    {
        const auto result =
            client.Get(kInfoTarget.c_str(), httplib::Headers{{"Authorization", header}});
        ASSERT_TRUE(result);
        EXPECT_EQ(200, result->status);
    }
    // The 401 and both answers after it must leave the connection open; a close after any of the
    // first two would make this at least 2.
    EXPECT_EQ(1u, camera.connectionCount());
    ASSERT_TRUE(get(camera, kInfoTarget));

    // Four requests: one bare, two with the header and one more bare. They used two connections,
    // the shared one and that of get, and the two bare ones were challenged.
    EXPECT_EQ(4u, camera.requests().size());
    EXPECT_EQ(2u, camera.connectionCount());
    EXPECT_EQ(2u, camera.challengeCount());
    camera.clearRequests();
    EXPECT_EQ(0u, camera.connectionCount());
    EXPECT_EQ(0u, camera.challengeCount());
}

// A stray request must not upset a test that counts requests or waits for a fault. It gets a 404,
// leaves the counters at zero and does not use up an armed fault.
TEST(FakeCamera, RequestOutsideItsCgiIsAnsweredAsUnknownAndLeftOut)
{
    // Another program probing the machine's ports meets the camera between a test's requests.
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    // Armed before the probes on purpose: if one of them took the drop, it would get no answer and
    // the assertion on it would fail.
    camera.dropNext(1);
    const auto probe = get(camera, "/probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(404, probe->status);
    {
        httplib::SSLClient client(camera.host(), camera.httpsPort());
        client.enable_server_certificate_verification(false);
        const auto secure = client.Get("/");
        ASSERT_TRUE(secure);
        EXPECT_EQ(404, secure->status);
    }
    EXPECT_TRUE(camera.requests().empty());
    EXPECT_EQ(0u, camera.connectionCount());
    EXPECT_EQ(0u, camera.challengeCount());

    // The fault waited for the client under test.
    EXPECT_FALSE(get(camera, kInfoTarget));
    const auto requests = camera.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(kInfoTarget, requests[0].target);
    EXPECT_EQ(0, requests[0].status);
}

// Each mode is switched on, met with a header that would otherwise be accepted, and switched off
// again. The closing request shows that a mode leaves nothing behind.
TEST(FakeCamera, HostileModes)
{
    struct Case
    {
        const char* name;
        Hostility mode;
        bool answered; //< An HTTP answer arrives at all.
        /**
         * The status answered and recorded; unanswered, the one recorded when the client is
         * done: 0 for a connection the camera ended, -1 for one it still holds. None where the
         * client may be done before the camera records it.
         */
        std::optional<int> status;
    };
    // The last two modes give 401 although the header is right, so the refusal comes from the mode
    // and not from the credentials.
    const Case cases[] = {
        {"dropped in mid-answer", Hostility::dropMidAnswer, false, 0},
        {"stalls in mid-answer", Hostility::stallMidAnswer, false, -1},
        {"binary garbage", Hostility::garbage, false, std::nullopt},
        {"401 for ever", Hostility::unauthorizedForever, true, 401},
        {"new nonce at every request", Hostility::newNonceEveryRequest, true, 401},
    };
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        camera.clearRequests();
        // A stall of a minute is still going on when the client gives up after its second.
        camera.setHostility(c.mode, 60s);
        const std::string nonceBefore = camera.nonce();
        // A header that is right for the camera as it stands.
        const std::string header = digestHeader(validInput(camera, kInfoTarget, "auth"));
        const auto result = get(camera, kInfoTarget, header, 1s);
        ASSERT_EQ(c.answered, (bool) result);
        if (result)
        {
            // Compares an optional with a plain number, which holds only if the optional has a
            // value; the answered cases all give one.
            EXPECT_EQ(c.status, result->status);
        }
        if (c.mode == Hostility::newNonceEveryRequest)
        {
            // The nonce moved on while the request was handled, so a header built on the one
            // before can never catch up.
            EXPECT_NE(nonceBefore, camera.nonce());
        }
        const auto requests = camera.requests();
        ASSERT_EQ(requests.size(), 1u);
        if (c.status)
        {
            EXPECT_EQ(*c.status, requests[0].status);
        }

        camera.setHostility(Hostility::none);
        // A new header is needed here, because the mode may have replaced the nonce that the first
        // one was built on.
        const auto healthy = get(camera, kInfoTarget,
            digestHeader(validInput(camera, kInfoTarget, "auth")));
        ASSERT_TRUE(healthy);
        EXPECT_EQ(200, healthy->status);
    }
}

// The same body is sent with each of the three ways of marking its end, and must arrive complete
// in each.
TEST(FakeCamera, FramesTheAnswersBodyAsSet)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    std::string body;
    // Each line ends in the body's length so far: the first is 18 characters with F0, so the
    // second has F18. Lines that differ make a lost, doubled or swapped piece show up in the
    // comparison.
    while (body.size() < 2000)
        body += "deviceName=QVM-F" + std::to_string(body.size()) + "\n";
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", body);
    for (const Framing framing: {Framing::contentLength, Framing::chunked, Framing::untilClose})
    {
        SCOPED_TRACE(static_cast<int>(framing));
        camera.setFraming(framing);
        const auto answer = get(camera, kInfoTarget);
        ASSERT_TRUE(answer);
        EXPECT_EQ(200, answer->status);
        EXPECT_EQ(body, answer->body);
        // Together with the next check this covers all three framings: when the body runs until
        // the close, neither header may be present.
        EXPECT_EQ(framing == Framing::contentLength, answer->has_header("Content-Length"));
        EXPECT_EQ(framing == Framing::chunked,
            answer->get_header_value("Transfer-Encoding") == "chunked");
    }
}

// The body has no end, so the client has to stop it. The request carries no credentials and still
// gets a 200, which shows that this mode goes before the digest check.
TEST(FakeCamera, AnEndlessAnswerGoesOnUntilTheClientLeaves)
{
    // 8 MiB, or 8388608 bytes. The receiver stops the transfer when this is reached, so the test
    // neither runs on nor gathers the body in memory.
    constexpr size_t kEnough = 8 * 1024 * 1024;
    FakeCamera camera;
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "deviceName=QVM-F1\n");
    camera.setHostility(Hostility::endlessAnswer);
    httplib::Client client(camera.host(), camera.httpPort());
    client.set_read_timeout(5s);
    int status = 0;
    size_t received = 0;
    const auto result = client.Get(kInfoTarget,
        [&status](const httplib::Response& response)
        {
            status = response.status;
            return true;
        },
        [&received](const char*, size_t size)
        {
            received += size;
            // False makes the library abandon the transfer and report Canceled. Blocks come in
            // sizes of the library's choosing, so the total may pass the limit, hence the check
            // for at least that much.
            return received < kEnough;
        });
    EXPECT_FALSE(result);
    EXPECT_EQ(httplib::Error::Canceled, result.error());
    EXPECT_EQ(200, status);
    EXPECT_GE(received, kEnough);
    const auto requests = camera.requests();
    // Looks the request up by its target, so the check does not depend on its place in the list or
    // on how many there are.
    const auto asked = std::find_if(requests.begin(), requests.end(),
        [](const RecordedRequest& request) { return request.target == kInfoTarget; });
    ASSERT_NE(requests.end(), asked);
    EXPECT_EQ(200, asked->status);

    // Ends the mode before the closing request; otherwise get, which gathers the whole body, would
    // have no end to wait for.
    camera.setHostility(Hostility::none);
    const auto healthy = get(camera, kInfoTarget,
        digestHeader(validInput(camera, kInfoTarget, "auth")));
    ASSERT_TRUE(healthy);
    EXPECT_EQ(200, healthy->status);
}

} // namespace
} // namespace test
