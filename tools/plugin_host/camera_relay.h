// What lets plugin-host show the requests a real camera received: a relay on 127.0.0.1 that
// passes each connection of the library (made in this process; another program's gets nothing)
// on to the camera, its bytes both ways as they come
// (the requests' Host header naming the camera), and notes each request going out and, of the
// answer coming back, its status, whether it came whole and its body's first bytes. The
// library reaches the relay as it would the camera, over HTTP or HTTPS as the camera's URL
// says; the relay reaches the camera as the library's own client would, its certificate
// checked as the library checks it, within the library's longest time-out for a connection
// (over HTTPS before the library's handshake ends, which the camera's refusal or failed
// handshake then fails).
// Then it keeps no time-out and no answer of its own: a connection lasts as long as both ends
// hold it, and when one ends it, the relay ends the other in the same way. So the camera
// receives what it would receive from the library alone, in the same number, and the library
// gets what the camera sends, however slow, large or endless.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plugin_host {

/** A request of the library's, as the relay passed it on, and what became of it. */
struct RelayedRequest
{
    /** Empty for one the relay never read: over HTTPS, when the camera took no connection. */
    std::string target;
    /** Whether it went to the camera; when not, why it never reached it. */
    bool sent = false;
    std::string whyNotSent;
    /** The status of the camera's answer, as its first line gives it; 0 when none came. */
    int status = 0;
    /** Whether the answer came whole, to the end its headers promised. */
    bool answered = false;
    /**
     * The first bytes of the answer's body (as many as plugin-host shows of a text), and the
     * number of those that followed.
     */
    std::string body;
    size_t bodyBytesLeftOut = 0;
};

/**
 * Whether the camera's answer went beyond what the plugin reads, which then stops reading it:
 * the relay may not have passed all of it on, nor can tell its size.
 */
bool overTheLimit(const RelayedRequest& request);

/**
 * "TARGET -> STATUS" of a request the camera received ("TARGET -> STATUS, cut short" when the
 * answer's head came but not all of its body, and the library did not stop reading it for its
 * size; "TARGET -> no answer" when no answer began before the camera ended the connection, or
 * the library stopped waiting); "TARGET (WHY)" of one that never reached it.
 */
std::string requestLine(const RelayedRequest& request);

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
     * The requests since the last call, in the order they came. Call it once the library's
     * operation is over: a request whose connection is still ending is waited for, briefly.
     */
    std::vector<RelayedRequest> takeRequests();

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::string m_relayedUrl;
};

} // namespace plugin_host
