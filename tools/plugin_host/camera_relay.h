// What lets plugin-host show the requests a real camera received: a relay on 127.0.0.1 that
// takes the library's requests, passes each on to the camera and records it. The library
// reaches the relay as it would the camera, over HTTP or HTTPS as the camera's URL says, so
// that it waits as long and reads the answers as it would the camera's; the relay checks the
// camera's certificate as the library would.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; }

namespace plugin_host {

/** A request the relay passed on, and whether and how the camera answered it. */
struct RelayedRequest
{
    std::string target;
    bool answered = false;
    int status = 0;
    /** The camera's answer, when it gave one. */
    std::string body;
};

class CameraRelay
{
public:
    CameraRelay();
    ~CameraRelay();

    CameraRelay(const CameraRelay&) = delete;
    CameraRelay& operator=(const CameraRelay&) = delete;

    /**
     * Starts relaying to the camera of the URL; false when it names none or no port is free.
     * For an HTTPS camera the relay serves HTTPS with a certificate of its own, which the
     * library is told not to check (VELTRIX_VERIFY_CAMERA_CERTIFICATE=0 in this process's
     * environment, read by the library at its first HTTPS request): the relay checks the
     * camera's, with the settings the environment gave before.
     */
    bool start(const std::string& cameraUrl);

    /** The camera's URL with the relay in place of the camera, without user information. */
    const std::string& relayedUrl() const { return m_relayedUrl; }

    /**
     * "TARGET -> STATUS" of every request since the last call, in arrival order; a request
     * the camera did not answer ends in "no answer", and the library gets none either.
     */
    std::vector<std::string> takeRequests();

    /**
     * The same requests since the last call of this one, with the camera's answers; the two
     * calls keep their own lists.
     */
    std::vector<RelayedRequest> takeExchanges();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_relayedUrl;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::vector<RelayedRequest> m_exchanges;
};

} // namespace plugin_host
