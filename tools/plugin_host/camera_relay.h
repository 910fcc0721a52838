// What lets plugin-host show the requests a real camera received: a relay on 127.0.0.1 that
// passes each connection of the library on to the camera, its bytes both ways as they come
// (the requests' Host header naming the camera), and notes each request going out and the
// status of the answer coming back. The library reaches the relay as it would the camera, over
// HTTP or HTTPS as the camera's URL says; the relay reaches the camera as the library's own
// client would, its certificate checked as the library checks it, within the library's longest
// time-out for a connection. Then it keeps no time-out and no answer of its own: a connection
// lasts as long as both ends hold it, and when one ends it, the relay ends the other in the
// same way. So the camera receives what it would receive from the library alone, in the same
// number, and the library gets what the camera sends, however slow, large or endless.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plugin_host {

class CameraRelay
{
public:
    /** What became of the library's requests, in the order they came. */
    struct Requests
    {
        /**
         * "TARGET -> STATUS" of each request the camera received; "TARGET -> no answer" when
         * the camera ended the connection, or the library stopped waiting, before its answer.
         */
        std::vector<std::string> received;
        /** "TARGET (WHY)" of each request that never reached the camera. */
        std::vector<std::string> notSent;
    };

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
     * The requests since the last call. Call it once the library's operation is over: a
     * request whose connection is still ending is waited for, briefly.
     */
    Requests takeRequests();

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::string m_relayedUrl;
};

} // namespace plugin_host
