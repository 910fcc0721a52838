// What one call of the camera client sends a camera that is having a bad moment, over HTTP and
// HTTPS, for a set command and for a query: the camera applies the request and closes the
// connection without answering, closes a kept-alive connection under the next request, resets
// the next handshake, calls the cached nonce stale, and every combination of these. A camera
// may act on every sending it received and did not answer 401: of those, a set goes out at most
// twice over HTTP and once over HTTPS, a query once more than that.
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_camera.h"

namespace nx::vms_server_plugins::analytics {
namespace {

using test::FakeCamera;
using test::RecordedRequest;

const std::string kInfoPath = "/cgi-bin/param.cgi?action=get&type=deviceInfo&cameraID=1";
const std::string kOsdQuery = "/cgi-bin/param.cgi?action=get&type=osd&cameraID=1";
const std::string kOsdSet = "/cgi-bin/param.cgi?action=set&type=osd&cameraID=1&text=b";

/** Ample for every call here: only a hang reaches it. */
constexpr int kAmpleTimeoutS = 10;

enum Behaviour
{
    kAppliesThenCloses = 1, //< the next authorized request of the group, once
    kClosesBeforeReading = 2, //< a request on a connection that carried an answer is dropped
    kResetsHandshake = 4, //< the next connection, once
    kStaleNonce = 8, //< the cached challenge is refused
    kAllBehaviours = 16,
};

std::string behaviourText(int behaviours)
{
    static const char* const kNames[] = {
        "applies then closes", "closes before reading", "resets next handshake", "stale nonce"};
    std::string text;
    for (int bit = 0; bit < 4; ++bit)
    {
        if (behaviours & (1 << bit))
            text += (text.empty() ? "" : " + ") + std::string(kNames[bit]);
    }
    return text;
}

/** What the camera received of one call, and what the call gave. */
struct Sent
{
    size_t received = 0;
    /** Received and not answered 401: the camera could have acted on these. */
    size_t couldActOn = 0;
    /** Carried out by the camera: answered past authentication, or applied. */
    size_t carriedOut = 0;
    int result = 0;
};

class CameraSendings: public ::testing::Test
{
protected:
    void TearDown() override
    {
        test_support::resetDigestChallengeCache();
    }

    /** One call of `path` after a query that left a kept-alive connection and the challenge. */
    Sent call(bool https, const std::string& path, int behaviours)
    {
        test_support::resetDigestChallengeCache();
        camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceName", "cam-1"}});
        camera.setParams(FakeCamera::kParamCgi, "osd", {{"text", "a"}});
        const camera_transport::OperationScope operation;
        std::string answer;
        const int port = https ? camera.httpsPort() : camera.httpPort();
        const auto post = https ? &https_post : &http_post;
        EXPECT_EQ(0, post(camera.host(), port, camera.login(), camera.password(), kInfoPath,
            answer, kAmpleTimeoutS));
        camera.clearRequests();

        if (behaviours & kAppliesThenCloses)
            camera.closeAfterApplyingNext(FakeCamera::kParamCgi, "osd", 1);
        camera.setOneAnswerPerConnection((behaviours & kClosesBeforeReading) != 0);
        if (behaviours & kResetsHandshake)
            camera.resetNextHandshakes(https, 1);
        if (behaviours & kStaleNonce)
            camera.makeNonceStale();

        Sent sent;
        sent.result = post(camera.host(), port, camera.login(), camera.password(), path, answer,
            kAmpleTimeoutS);
        camera.setOneAnswerPerConnection(false);
        camera.closeAfterApplyingNext(FakeCamera::kParamCgi, "osd", 0);
        camera.resetNextHandshakes(https, 0);

        for (const RecordedRequest& request: camera.requests())
        {
            if (request.target != path)
                continue;
            ++sent.received;
            sent.couldActOn += request.status != 401 ? 1 : 0;
            sent.carriedOut += request.carriedOut ? 1 : 0;
        }
        return sent;
    }

    FakeCamera camera;
};

TEST_F(CameraSendings, EverySendingTheCameraCouldActOnCounts)
{
    std::cout << "behaviours | scheme | request | received | could act on | carried out | result\n";
    for (int behaviours = 0; behaviours < kAllBehaviours; ++behaviours)
    {
        for (const bool https: {false, true})
        {
            for (const bool query: {false, true})
            {
                const std::string what = (behaviours ? behaviourText(behaviours) : "none")
                    + " | " + (https ? "HTTPS" : "HTTP") + " | " + (query ? "query" : "set");
                SCOPED_TRACE(what);
                const Sent sent = call(https, query ? kOsdQuery : kOsdSet, behaviours);
                std::cout << what << " | " << sent.received << " | " << sent.couldActOn << " | "
                    << sent.carriedOut << " | " << sent.result << "\n";

                const size_t limit = (https ? 1 : 2) + (query ? 1 : 0);
                EXPECT_LE(sent.couldActOn, limit);
                EXPECT_LE(sent.carriedOut, limit);
                // Only a camera that acts on a request and closes without answering can make
                // the call fail: what it acted on is not sent past the limit.
                if (!(behaviours & kAppliesThenCloses))
                {
                    EXPECT_EQ(0, sent.result);
                }
                if (!query && sent.result == 0)
                {
                    EXPECT_EQ("b", camera.param(FakeCamera::kParamCgi, "osd", "text"));
                }
            }
        }
    }
    std::cout << std::flush;
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
