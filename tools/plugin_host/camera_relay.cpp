#include "camera_relay.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include <httplib.h>

#include <support/self_signed_certificate.h>
#include <support/verbatim_http.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace plugin_host {

namespace {

namespace analytics = nx::vms_server_plugins::analytics;

/**
 * How much sooner than the library the relay gives up on the camera: the library then gets
 * the relay's "no answer" rather than a time-out of its own.
 */
constexpr std::chrono::milliseconds kRelayMargin{200};

/** Where the authority of a URL ends: at the first "/", "?" or "#" after the scheme. */
size_t authorityEnd(std::string_view url)
{
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    return end == std::string_view::npos ? url.size() : end;
}

/** Where the relay passes a request on to, and how. */
struct CameraLink
{
    std::string host;
    int port = 0;
    analytics::CameraCertificateCheck certificateCheck;
    std::chrono::milliseconds timeout{0};
};

/**
 * The camera's answer to the request, sent as it is; the header lines of the answer as the
 * camera sent them go to `answerHeaders`.
 */
template<class Client>
httplib::Result askCamera(const CameraLink& camera, const std::string& target,
    const httplib::Headers& headers, test::VerbatimHeaders& answerHeaders)
{
    test::VerbatimClient<Client> client(camera.host, camera.port);
    if constexpr (std::is_base_of_v<httplib::SSLClient, Client>)
    {
        // As the library's own client checks it.
        client.enable_server_certificate_verification(camera.certificateCheck.verify);
        if (camera.certificateCheck.verify && !camera.certificateCheck.caFile.empty())
            client.set_ca_cert_path(camera.certificateCheck.caFile);
    }
    client.set_connection_timeout(camera.timeout);
    client.set_read_timeout(camera.timeout);
    client.set_write_timeout(camera.timeout);
    client.set_url_encode(false);
    auto answer = client.Get(target, headers);
    answerHeaders = client.lastResponseHeaders();
    return answer;
}

} // namespace

CameraRelay::CameraRelay() = default;

CameraRelay::~CameraRelay()
{
    if (m_server && m_thread.joinable())
    {
        // stop() holds only once the accept loop runs: a loop that had not begun would start
        // after it, and run on. A relay no request reached may not have got there yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool CameraRelay::start(const std::string& cameraUrl)
{
    CameraLink camera;
    bool https = false;
    int channel = 0;
    if (!analytics::parseDeviceUrl(cameraUrl.c_str(), camera.host, camera.port, https, channel))
        return false;
    // The library's own time-out for the requests of its rules and pages.
    camera.timeout = std::chrono::seconds(analytics::cameraRequestTimeoutS(https, 0))
        - kRelayMargin;

    // The request and its Authorization header go on byte for byte: the Digest uri must stay
    // the request target as the library wrote it, or the camera refuses the login.
    if (https)
    {
        camera.certificateCheck = analytics::cameraCertificateCheck();
        setenv("VELTRIX_VERIFY_CAMERA_CERTIFICATE", "0", /*overwrite*/ 1);
        try
        {
            const test::SelfSignedCertificate own = test::makeLoopbackCertificate();
            m_server = std::make_unique<test::VerbatimServer<httplib::SSLServer>>(
                own.certificate.get(), own.key.get());
        }
        catch (const std::exception&)
        {
            return false;
        }
    }
    else
    {
        m_server = std::make_unique<test::VerbatimServer<httplib::Server>>();
    }
    if (!m_server->is_valid())
        return false;
    m_server->Get(".*",
        [this, camera, https](const httplib::Request& request, httplib::Response& response)
        {
            httplib::Headers headers;
            if (request.has_header("Authorization"))
                headers.emplace("Authorization", request.get_header_value("Authorization"));
            test::VerbatimHeaders answerHeaders;
            const auto answer = https
                ? askCamera<httplib::SSLClient>(camera, request.target, headers, answerHeaders)
                : askCamera<httplib::ClientImpl>(camera, request.target, headers,
                    answerHeaders);

            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!answer)
            {
                m_requests.push_back(request.target + " -> no answer");
                m_exchanges.push_back({request.target, false, 0, {}});
                // A body promised and never given: the library sees no answer, as from the
                // camera itself.
                response.set_content_provider(1, "text/plain",
                    [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            }
            m_requests.push_back(request.target + " -> " + std::to_string(answer->status));
            m_exchanges.push_back({request.target, true, answer->status, answer->body});
            response.status = answer->status;
            for (const auto& [name, value]: answerHeaders)
            {
                if (name == "WWW-Authenticate")
                    response.headers.emplace(name, value);
            }
            const std::string type = answer->has_header("Content-Type")
                ? answer->get_header_value("Content-Type")
                : "text/plain";
            response.set_content(answer->body, type.c_str());
        });
    const int relayPort = m_server->bind_to_any_port("127.0.0.1");
    if (relayPort <= 0)
        return false;
    // The port already listens: requests wait in its queue until the loop takes them.
    m_thread = std::thread([this]() { m_server->listen_after_bind(); });

    m_relayedUrl = std::string(https ? "https" : "http") + "://127.0.0.1:"
        + std::to_string(relayPort) + cameraUrl.substr(authorityEnd(cameraUrl));
    return true;
}

std::vector<std::string> CameraRelay::takeRequests()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> requests;
    requests.swap(m_requests);
    return requests;
}

std::vector<RelayedRequest> CameraRelay::takeExchanges()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RelayedRequest> exchanges;
    exchanges.swap(m_exchanges);
    return exchanges;
}

} // namespace plugin_host
