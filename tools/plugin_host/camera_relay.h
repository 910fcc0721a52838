// What lets plugin-host show the requests a real camera received: a relay on 127.0.0.1 that
// takes the library's requests over HTTP, passes each on to the camera (over HTTP or HTTPS, as
// the camera's URL says) and records it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; }

namespace plugin_host {

class CameraRelay
{
public:
    CameraRelay();
    ~CameraRelay();

    CameraRelay(const CameraRelay&) = delete;
    CameraRelay& operator=(const CameraRelay&) = delete;

    /** Starts relaying to the camera of the URL; false when it names none or no port is free. */
    bool start(const std::string& cameraUrl);

    /** The camera's URL with the relay in place of the camera, without user information. */
    const std::string& relayedUrl() const { return m_relayedUrl; }

    /**
     * "TARGET -> STATUS" of every request since the last call, in arrival order; a request
     * the camera did not answer ends in "no answer", and the library gets none either.
     */
    std::vector<std::string> takeRequests();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_relayedUrl;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace plugin_host
