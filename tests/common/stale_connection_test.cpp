// The camera client against a camera that closes kept-alive connections under its requests: a
// query the camera's close met on a kept-alive connection, before any answer, goes once more on
// a new connection; a set command goes on a connection of its own, where no close of the
// camera's can meet it; every other failure costs what it did.
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_camera.h"
#include "support/log_capture.h"

namespace nx::vms_server_plugins::analytics {
namespace {

using namespace std::chrono_literals;
using test::FakeCamera;
using test::RecordedRequest;

const std::string kInfoPath = "/cgi-bin/param.cgi?action=get&type=deviceInfo&cameraID=1";
const std::string kOsdPath = "/cgi-bin/param.cgi?action=get&type=osd&cameraID=1";
const std::string kOsdSet = "/cgi-bin/param.cgi?action=set&type=osd&cameraID=1&text=b";
const std::string kLedSet = "/cgi-bin/param.cgi?action=set&type=led&cameraID=1&mode=2";

/** Ample for every call that is not about a time-out: only a hang reaches it. */
constexpr int kAmpleTimeoutS = 10;

struct Outcome
{
    int result = 0;
    std::string answer;
};

class StaleConnectionTest: public ::testing::Test
{
protected:
    void SetUp() override
    {
        test_support::resetDigestChallengeCache();
        camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceName", "cam-1"}});
        camera.setParams(FakeCamera::kParamCgi, "osd", {{"text", "a"}});
        camera.setParams(FakeCamera::kParamCgi, "led", {{"mode", "0"}});
    }

    void TearDown() override
    {
        test_support::resetDigestChallengeCache();
    }

    Outcome call(bool https, const std::string& path, int timeoutS = kAmpleTimeoutS)
    {
        Outcome outcome;
        outcome.answer = "untouched";
        const int port = https ? camera.httpsPort() : camera.httpPort();
        outcome.result = https
            ? https_post(camera.host(), port, camera.login(), camera.password(), path,
                outcome.answer, timeoutS)
            : http_post(camera.host(), port, camera.login(), camera.password(), path,
                outcome.answer, timeoutS);
        return outcome;
    }

    /** The requests of `target` the camera received, in their order. */
    std::vector<RecordedRequest> requestsOf(const std::string& target) const
    {
        std::vector<RecordedRequest> result;
        for (const auto& request: camera.requests())
        {
            if (request.target == target)
                result.push_back(request);
        }
        return result;
    }

    FakeCamera camera;
};

/** The requests the camera answered (it dropped those of status 0, and answers those of -1). */
size_t countAnswered(const std::vector<RecordedRequest>& requests)
{
    return (size_t) std::count_if(requests.begin(), requests.end(),
        [](const RecordedRequest& request) { return request.status > 0; });
}

size_t countDropped(const std::vector<RecordedRequest>& requests)
{
    return (size_t) std::count_if(requests.begin(), requests.end(),
        [](const RecordedRequest& request) { return request.status == 0; });
}

TEST_F(StaleConnectionTest, EveryRequestGoesThroughWhenTheCameraClosesAfterEachAnswer)
{
    struct Step
    {
        std::string path;
        std::string answer;
    };
    const Step steps[] = {
        {kInfoPath, "deviceName=cam-1\n"},
        {kOsdSet, "OK"},
        {kOsdPath, "text=b\n"},
        {kLedSet, "OK"},
        {kInfoPath, "deviceName=cam-1\n"},
    };
    for (const bool https: {false, true})
    {
        for (const bool authentication: {true, false})
        {
            SCOPED_TRACE(std::string(https ? "https" : "http")
                + (authentication ? ", Digest" : ", no authentication"));
            test_support::resetDigestChallengeCache();
            camera.setParams(FakeCamera::kParamCgi, "osd", {{"text", "a"}});
            camera.setParams(FakeCamera::kParamCgi, "led", {{"mode", "0"}});
            camera.setAuthenticationEnabled(authentication);
            camera.setOneAnswerPerConnection(true);
            camera.clearRequests();
            test::LogCapture log;
            {
                // The requests of one operation share a kept-alive connection.
                const camera_transport::OperationScope operation;
                for (const auto& step: steps)
                {
                    SCOPED_TRACE(step.path);
                    const Outcome outcome = call(https, step.path);
                    EXPECT_EQ(0, outcome.result);
                    EXPECT_EQ(step.answer, outcome.answer);
                }
            }
            camera.setOneAnswerPerConnection(false);

            // Each set command sent once, on a new connection, and taken.
            for (const std::string& set: {kOsdSet, kLedSet})
            {
                SCOPED_TRACE(set);
                const auto sent = requestsOf(set);
                ASSERT_EQ(1u, sent.size());
                EXPECT_EQ(200, sent.front().status);
            }
            EXPECT_EQ("b", camera.param(FakeCamera::kParamCgi, "osd", "text"));
            EXPECT_EQ("2", camera.param(FakeCamera::kParamCgi, "led", "mode"));

            // Every connection carried one answer; every query that found a kept-alive
            // connection (all but the first one without authentication, which opened the
            // operation's first) met its close once, and went again on a new one. The
            // challenge stayed good all along.
            const auto requests = camera.requests();
            const size_t refused = countDropped(requests);
            const size_t answered = countAnswered(requests);
            const size_t queries = 3;
            EXPECT_EQ(requests.size(), answered + refused);
            EXPECT_EQ(std::size(steps) + (authentication ? 1 : 0), answered);
            EXPECT_EQ(queries - (authentication ? 0 : 1), refused);
            EXPECT_EQ(answered, camera.connectionCount());
            EXPECT_EQ(authentication ? 1u : 0u, camera.challengeCount());
            EXPECT_FALSE(log.contains("http_post fail"));
        }
    }
}

TEST_F(StaleConnectionTest, ASetGoesOnANewConnectionAndAgainOnlyOverHttpAfterNoAnswer)
{
    const std::string huge(2 * 1024 * 1024, 'x');
    struct Expected
    {
        int result;
        /** Sendings of the set with credentials the camera received, and those it answered. */
        size_t sent;
        size_t answered;
    };
    struct Case
    {
        const char* name;
        std::function<void(FakeCamera&)> fault;
        int timeoutS;
        Expected http;
        Expected https;
    };
    const Case cases[] = {
        {"the camera closes kept-alive connections under requests",
            [](FakeCamera& c) { c.setOneAnswerPerConnection(true); }, kAmpleTimeoutS,
            {0, 1, 1}, {0, 1, 1}},
        {"closed under the request",
            [](FakeCamera& c) { c.dropNext(1, test::RequestFilter::withAuthorization); },
            kAmpleTimeoutS, {0, 2, 1}, {-1, 1, 0}},
        {"stalled",
            [](FakeCamera& c) { c.delayNext(1, 60s, test::RequestFilter::withAuthorization); },
            3, {-1, 1, 0}, {-1, 1, 0}},
        // A byte every 100 ms, each well within the time-out of 1 s, for some 10 s in all: the
        // sending ends at twice its time-out, a stall.
        {"answer trickled past twice the time-out",
            [](FakeCamera& c) { c.setTrickle(FakeCamera::kParamCgi, "osd", 100ms); },
            1, {-1, 1, 0}, {-1, 1, 0}},
        {"answer cut short after its head",
            [](FakeCamera& c) { c.setHostility(test::Hostility::dropMidAnswer); },
            kAmpleTimeoutS, {-1, 1, 0}, {-1, 1, 0}},
        {"answer over 1 MiB",
            [&huge](FakeCamera& c) { c.setAnswer(FakeCamera::kParamCgi, "osd", huge); },
            kAmpleTimeoutS, {-1, 1, 1}, {-1, 1, 1}},
    };
    for (const bool https: {false, true})
    {
        for (const auto& c: cases)
        {
            SCOPED_TRACE(std::string(c.name) + (https ? ", https" : ", http"));
            test_support::resetDigestChallengeCache();
            std::vector<RecordedRequest> sent;
            int keptAlivePort = -1;
            Outcome outcome;
            {
                const camera_transport::OperationScope operation;
                ASSERT_EQ(0, call(https, kInfoPath).result);
                for (const auto& request: requestsOf(kInfoPath))
                {
                    if (request.status == 200)
                        keptAlivePort = request.remotePort;
                }
                camera.clearRequests();

                c.fault(camera);
                outcome = call(https, kOsdSet, c.timeoutS);
                camera.setOneAnswerPerConnection(false);
                camera.setHostility(test::Hostility::none);
                camera.removeAnswer(FakeCamera::kParamCgi, "osd");
                camera.setTrickle(FakeCamera::kParamCgi, "osd", 0ms);
                for (const auto& request: requestsOf(kOsdSet))
                {
                    if (!request.authorization.empty())
                        sent.push_back(request);
                }
            }

            const Expected& expected = https ? c.https : c.http;
            EXPECT_EQ(expected.result, outcome.result);
            EXPECT_EQ(expected.sent, sent.size());
            EXPECT_EQ(expected.answered, countAnswered(sent));
            for (const auto& request: sent)
                EXPECT_NE(keptAlivePort, request.remotePort);
        }
    }
}

TEST_F(StaleConnectionTest, BytesPastAnAnswerAreNeverTakenForTheNextAnswer)
{
    // The camera sends the device information twice in one go (and once more as its server
    // answers): the bytes past the first answer, in the socket or already read by the TLS
    // layer, belong to no later request, so the connection carries none.
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        test_support::resetDigestChallengeCache();
        camera.clearRequests();
        camera.answerTwiceNext(FakeCamera::kParamCgi, "deviceInfo", 1);
        const camera_transport::OperationScope operation;
        const Outcome info = call(https, kInfoPath);
        EXPECT_EQ(0, info.result);
        EXPECT_EQ("deviceName=cam-1\n", info.answer);

        const Outcome osd = call(https, kOsdPath);
        EXPECT_EQ(0, osd.result);
        EXPECT_EQ("text=a\n", osd.answer);
        const auto infos = requestsOf(kInfoPath);
        const auto osds = requestsOf(kOsdPath);
        ASSERT_FALSE(infos.empty());
        ASSERT_EQ(1u, osds.size());
        EXPECT_NE(infos.back().remotePort, osds.front().remotePort);
    }
}

/** Counts the SIGPIPEs raised on threads that do not hold it back, while it lives. */
class SigpipeCounter
{
public:
    SigpipeCounter()
    {
        s_count = 0;
        struct sigaction action{};
        action.sa_handler = [](int) { ++s_count; };
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, &m_previous);
    }
    ~SigpipeCounter() { sigaction(SIGPIPE, &m_previous, nullptr); }

    SigpipeCounter(const SigpipeCounter&) = delete;
    SigpipeCounter& operator=(const SigpipeCounter&) = delete;

    int count() const { return s_count; }

private:
    static inline volatile sig_atomic_t s_count = 0;
    struct sigaction m_previous{};
};

TEST_F(StaleConnectionTest, AConnectionResetUnderARequestRaisesNoSignal)
{
    // A host that keeps SIGPIPE at its default would end on one; the fake camera's own threads
    // hold theirs back.
    const SigpipeCounter sigpipes;
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        test_support::resetDigestChallengeCache();
        camera.clearRequests();
        {
            const camera_transport::OperationScope operation;
            ASSERT_EQ(0, call(https, kInfoPath).result);
            camera.resetNext(FakeCamera::kParamCgi, "osd", 1);
            // The reset met the query on its kept-alive connection: it goes once more, on a
            // new one.
            const Outcome osd = call(https, kOsdPath);
            EXPECT_EQ(0, osd.result);
            EXPECT_EQ("text=a\n", osd.answer);
        }
        const auto osds = requestsOf(kOsdPath);
        ASSERT_EQ(2u, osds.size());
        EXPECT_EQ(0, osds[0].status);
        EXPECT_EQ(200, osds[1].status);
    }
    EXPECT_EQ(0, sigpipes.count());
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
