// Camera HTTP transport: one GET over HTTP or HTTPS, on a connection kept alive for the other
// requests of the same operation. Authentication is the Digest exchange's business
// (digest_exchange.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <signal.h>

namespace nx::vms_server_plugins::analytics::camera_transport {

/** Largest answer body taken from a camera; its CGI answers are a few kilobytes. */
constexpr size_t kMaxAnswerBytes = 1024 * 1024;

/** An idle connection older than this is closed instead of reused. */
constexpr int kIdleConnectionLifetimeMs = 3000;

/**
 * How long one sending may run, from its connection to the last byte of its answer, in time-outs
 * of the request: a camera that trickles its answer must not hold the host's thread for longer.
 */
constexpr int kSendingTimeouts = 2;

/** Where a request goes; requests to equal endpoints share their connections. */
struct Endpoint
{
    bool https = false;
    std::string host;
    int port = 0;
    bool verifyCertificate = false;
    std::string caFile;
};

struct Reply
{
    /**
     * The camera answered: its status line and headers arrived, and its body whole unless
     * `tooLarge`. The fields below but `error` are valid only then.
     */
    bool received = false;
    int status = 0;
    std::string body;
    /** Every WWW-Authenticate header value, in the order received. */
    std::vector<std::string> challenges;
    /** The body went beyond kMaxAnswerBytes: it was not read to its end, `body` is empty. */
    bool tooLarge = false;

    /** No response: the library's error text, for the log. */
    std::string error;
    /** No response: the request may have reached the camera (it was, at least in part, sent). */
    bool mayHaveReachedCamera = false;
    /** No response: the camera neither answered nor closed the connection within the time-out. */
    bool stalled = false;
    /**
     * No response: the camera closed or reset a kept-alive connection under the request, before
     * any answer. Whether it read the request first cannot be told: it may have acted on it.
     */
    bool closedUnderRequest = false;
    /** HTTPS: the certificate check's result (0: none failed). */
    long verifyResult = 0;
};

/**
 * Whether a request that got no response, `waited` since it began, stalled: it waited out its
 * whole time-out (seconds), the camera neither answering nor closing the connection.
 */
inline bool stalled(std::chrono::steady_clock::duration waited, int timeoutS)
{
    return waited >= std::chrono::seconds(timeoutS);
}

/**
 * Sends `GET target` once, with the Authorization header when `authorization` is not empty; the
 * time-out (seconds) serves for the connection and for every wait to read or write, and the
 * whole sending ends after kSendingTimeouts of them (a stall). The request goes on a new
 * connection when `newConnection` is set, else on the kept-alive one when there is one (a
 * kept-alive connection the camera is seen to have closed, or to have sent something unasked,
 * is replaced by a new one before sending); the thread keeps at most one connection to a
 * camera, and closes it before it opens another. Whether a request that got no answer goes
 * again is the caller's to decide. No signal is raised on the calling thread (SIGPIPE from a
 * write to a connection the camera reset), whatever the host does with SIGPIPE.
 */
Reply get(const Endpoint& endpoint, const std::string& target, const std::string& authorization,
    int timeoutS, bool newConnection);

/**
 * One operation on cameras (an agent's creation pass, one settings delivery): while one lives
 * on a thread, that thread's requests to a camera share kept-alive connections; when the
 * outermost one ends, the connections it used are closed, so that no idle connection outlives
 * the operation on the camera's side. Outside of one, every request has a connection of its
 * own.
 */
class OperationScope
{
public:
    OperationScope();
    ~OperationScope();

    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;
};

/**
 * Holds SIGPIPE back on this thread while it lives, and drops one raised meanwhile: a write to a
 * connection the camera reset raises it, and a host that keeps its default would end. Nothing
 * changes for the process or for the other threads.
 */
class SigpipeHeldBack
{
public:
    SigpipeHeldBack();
    ~SigpipeHeldBack();

    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

namespace test_support {

/** Closes every idle connection, as if the library had just been loaded. */
void closeIdleConnections();

} // namespace test_support

} // namespace nx::vms_server_plugins::analytics::camera_transport
