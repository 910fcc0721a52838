// plugin-host's own requests to a camera: the Digest answer on a connection of its own, a
// dropped connection tried once more before the camera is blamed for it, and what is told of
// URLs and answers that are no camera's. Each refusal told is first asked of the built library.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <plugin_host/refusal_cause.h>
#include <support/fake_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;

std::string urlOf(int port, bool https = false)
{
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + "/";
}

/** Whether the intelligent analysis plugin of the built library takes the camera. */
bool takenByThePlugin(const std::string& url, const FakeCamera& camera)
{
    std::string errorText;
    const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
    EXPECT_TRUE(library) << errorText;
    const auto plugin = library ? library->createPlugin(0) : nullptr;
    const auto engine = plugin ? plugin->createEngine(&errorText) : nullptr;
    EXPECT_TRUE(engine) << errorText;
    test::DeviceSpec device;
    device.url = url;
    device.login = camera.login();
    device.password = camera.password();
    return engine && engine->isCompatible(device);
}

TEST(ProbeRequests, TheDigestAnswerGoesOnAConnectionOfItsOwn)
{
    // A camera that closes each connection after its 401, without a header that says so: a
    // Digest answer sent on that connection would be lost with it.
    FakeCamera camera;
    camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceModel", "QVM-F2000"}});
    camera.setCloseAfterChallenge(true);
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        const std::string url = urlOf(https ? camera.httpsPort() : camera.httpPort(), https);
        EXPECT_TRUE(takenByThePlugin(url, camera));
        camera.clearRequests();
        for (int run = 0; run < 16; ++run)
        {
            const plugin_host::DeviceInformation information =
                plugin_host::readDeviceInformation(url, camera.login(), camera.password());
            EXPECT_EQ("", information.problem);
            EXPECT_TRUE(information.answered);
            EXPECT_EQ("", plugin_host::explainRefusal("intelligent", url, camera.login(),
                camera.password()));
        }
        const auto requests = camera.requests();
        ASSERT_EQ(requests.size(), 64u);
        for (size_t i = 0; i + 1 < requests.size(); i += 2)
        {
            EXPECT_EQ(requests[i].status, 401);
            EXPECT_EQ(requests[i + 1].status, 200);
            EXPECT_NE(requests[i].connection, requests[i + 1].connection);
        }
    }
}

TEST(ProbeRequests, ADroppedConnectionIsTriedOnceMore)
{
    struct Case
    {
        const char* name;
        int drops;
        test::RequestFilter filter;
        bool answered;
    };
    const Case cases[] = {
        {"the first request dropped once", 1, test::RequestFilter::any, true},
        {"the Digest answer dropped once", 1, test::RequestFilter::withAuthorization, true},
        {"the first request dropped twice", 2, test::RequestFilter::any, false},
        {"the Digest answer dropped twice", 2, test::RequestFilter::withAuthorization, false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceModel", "QVM-F2000"}});
        const std::string url = urlOf(camera.httpPort());
        camera.dropNext(c.drops, c.filter);
        const plugin_host::DeviceInformation information =
            plugin_host::readDeviceInformation(url, camera.login(), camera.password());
        EXPECT_EQ(c.answered, information.answered);
        if (c.answered)
        {
            EXPECT_EQ("", information.problem);
        }
        else
        {
            EXPECT_EQ("127.0.0.1:" + std::to_string(camera.httpPort()) + " dropped or reset the "
                "connection without answering the deviceInfo request; check that it is the "
                "camera's web port, then retry.", information.problem);
        }
    }
}

TEST(ProbeRequests, UrlsAndAnswersThatAreNoCamerasAreToldForWhatTheyAre)
{
    struct Case
    {
        const char* name;
        /** Makes the camera behave; the URL to check. */
        std::function<std::string(FakeCamera&)> prepare;
        std::function<std::string(const FakeCamera&)> expected;
        /** Texts the line must not hold. */
        std::vector<std::string> absent = {};
    };
    const Case cases[] = {
        {"an IPv6 address",
            [](FakeCamera&) { return std::string("http://[::1]:28580/"); },
            [](const FakeCamera&)
            {
                return std::string("URL refused: the host \"[::1]\" is an IPv6 address, which "
                    "the plugins do not take; give the camera's IPv4 address or a host name.");
            },
            {"port"}},
        {"an IPv6 address without a port",
            [](FakeCamera&) { return std::string("https://[fe80::1%25eth0]/?channel=2"); },
            [](const FakeCamera&)
            {
                return std::string("URL refused: the host \"[fe80::1%25eth0]\" is an IPv6 "
                    "address, which the plugins do not take; give the camera's IPv4 address or "
                    "a host name.");
            }},
        {"http:// to a TLS port that answers 400",
            [](FakeCamera& camera)
            {
                camera.setAnswerPlainHttpOnHttpsPort(true);
                return urlOf(camera.httpsPort());
            },
            [](const FakeCamera& camera)
            {
                return "127.0.0.1:" + std::to_string(camera.httpsPort()) + " speaks HTTPS, but "
                    "the URL says http://; write the URL with https://.";
            }},
        {"HTTP 500",
            [](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "", 500);
                return urlOf(camera.httpPort());
            },
            [](const FakeCamera&)
            {
                return std::string("The camera answered the deviceInfo request with HTTP 500, "
                    "not 200; the camera failed on it; retry the check, and restart the camera "
                    "if it stays so.");
            },
            {"lacks this function"}},
        {"HTTP 403",
            [](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "", 403);
                return urlOf(camera.httpPort());
            },
            [](const FakeCamera& camera)
            {
                return "The camera answered the deviceInfo request with HTTP 403, not 200; "
                    "check that 127.0.0.1:" + std::to_string(camera.httpPort()) + " is the "
                    "camera's web port.";
            },
            {"lacks this function"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceModel", "QVM-F2000"}});
        const std::string url = c.prepare(camera);
        EXPECT_FALSE(takenByThePlugin(url, camera));
        const std::string line =
            plugin_host::explainRefusal("intelligent", url, camera.login(), camera.password());
        EXPECT_EQ(c.expected(camera), line);
        for (const auto& text: c.absent)
            EXPECT_EQ(std::string::npos, line.find(text)) << text;
    }
}

} // namespace
