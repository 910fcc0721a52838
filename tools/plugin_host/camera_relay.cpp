#include "camera_relay.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "self_signed_certificate.h"
#include "shown_text.h"

namespace plugin_host {

namespace {

namespace analytics = nx::vms_server_plugins::analytics;

/** Bytes passed on at a time: all the relay ever holds of an answer. */
constexpr size_t kChunkBytes = 16 * 1024;

/** A request head longer than this is none of the library's: its connection is cut. */
constexpr size_t kMaxHeadBytes = 1024 * 1024;

/**
 * How long takeRequests() waits for the connections the library has just left to end; they
 * end at once, this only guards against waiting for ever.
 */
constexpr std::chrono::seconds kSettleTimeout{1};

/**
 * The target the list gives a request the relay never read: over HTTPS, that of a connection
 * which went no further than the camera's.
 */
const std::string kUnreadRequest;

const std::string kLibraryLeftFirst =
    "the plugin stopped waiting before the camera took the connection";

/** Where the authority of a URL ends: at the first "/", "?" or "#" after the scheme. */
size_t authorityEnd(std::string_view url)
{
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    return end == std::string_view::npos ? url.size() : end;
}

//-------------------------------------------------------------------------------------------------
// Whose connection it is.

bool isAddress(const sockaddr_in& address, socklen_t size, const sockaddr_in& expected)
{
    return size == sizeof(address) && address.sin_family == AF_INET
        && address.sin_port == expected.sin_port
        && address.sin_addr.s_addr == expected.sin_addr.s_addr;
}

/**
 * Whether the connection accepted on `fd` comes from this process, where the library runs:
 * one of the process's sockets is its other end, connected to this very address.
 */
bool isOwnConnection(int fd)
{
    sockaddr_in here{};
    sockaddr_in there{};
    socklen_t hereSize = sizeof(here);
    socklen_t thereSize = sizeof(there);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&here), &hereSize) != 0
        || ::getpeername(fd, reinterpret_cast<sockaddr*>(&there), &thereSize) != 0)
    {
        return false;
    }
    DIR* const descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return false;
    bool own = false;
    while (const dirent* entry = ::readdir(descriptors))
    {
        char* end = nullptr;
        const long other = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || other == fd)
            continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        own = ::getsockname(static_cast<int>(other), reinterpret_cast<sockaddr*>(&local),
                &localSize) == 0
            && isAddress(local, localSize, there)
            && ::getpeername(static_cast<int>(other), reinterpret_cast<sockaddr*>(&peer),
                &peerSize) == 0
            && isAddress(peer, peerSize, here);
        if (own)
            break;
    }
    ::closedir(descriptors);
    return own;
}

//-------------------------------------------------------------------------------------------------
// Both ends of a relayed connection.

/** One end of a relayed connection: its socket, non-blocking, with TLS over it or not. */
struct End
{
    int fd = -1;
    SSL* ssl = nullptr;
    /** The last TLS call waits for the socket to take bytes rather than give some. */
    bool wantsWrite = false;

    short awaited() const { return wantsWrite ? POLLOUT : POLLIN; }
};

enum class Got
{
    bytes,
    nothing, //< Not yet: the socket is to be waited for.
    ended, //< The other side ended the connection, as `Ending` says.
};

/** How a side ended its connection, to be done in the same way on the other. */
enum class Ending
{
    closeNotify, //< TLS close_notify (then the connection's own end).
    fin, //< The connection's end in order, over TLS without a close_notify.
    reset, //< A reset, or a failure the relay cannot pass on as such.
};

Got receive(End& end, char* buffer, size_t size, size_t& count, Ending& ending)
{
    count = 0;
    if (end.ssl)
    {
        ERR_clear_error();
        errno = 0;
        const int received = SSL_read(end.ssl, buffer, static_cast<int>(size));
        if (received > 0)
        {
            count = static_cast<size_t>(received);
            return Got::bytes;
        }
        switch (SSL_get_error(end.ssl, received))
        {
            case SSL_ERROR_WANT_READ:
                end.wantsWrite = false;
                return Got::nothing;
            case SSL_ERROR_WANT_WRITE:
                end.wantsWrite = true;
                return Got::nothing;
            case SSL_ERROR_ZERO_RETURN:
                ending = Ending::closeNotify;
                return Got::ended;
            case SSL_ERROR_SSL:
                // OpenSSL 3 tells the connection's end without close_notify so.
                ending = ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING
                    ? Ending::fin : Ending::reset;
                return Got::ended;
            default:
                ending = errno == 0 ? Ending::fin : Ending::reset;
                return Got::ended;
        }
    }
    ssize_t received = 0;
    do
        received = ::recv(end.fd, buffer, size, 0);
    while (received < 0 && errno == EINTR);
    if (received > 0)
    {
        count = static_cast<size_t>(received);
        return Got::bytes;
    }
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Got::nothing;
    ending = received == 0 ? Ending::fin : Ending::reset;
    return Got::ended;
}

/** Waits until the socket is ready for `events`, or fails; false when the relay stops first. */
bool waitFor(int fd, short events, int stopFd)
{
    pollfd entries[] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;)
    {
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || entries[1].revents != 0)
            return false;
        if (entries[0].revents != 0)
            return true;
    }
}

/** Sends every byte, waiting for the socket as long as it takes; false when the end is gone. */
bool sendAll(End& end, std::string_view bytes, int stopFd)
{
    while (!bytes.empty())
    {
        short awaited = POLLOUT;
        if (end.ssl)
        {
            ERR_clear_error();
            const int sent = SSL_write(
                end.ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)));
            if (sent > 0)
            {
                bytes.remove_prefix(static_cast<size_t>(sent));
                continue;
            }
            const int error = SSL_get_error(end.ssl, sent);
            if (error == SSL_ERROR_WANT_READ)
                awaited = POLLIN;
            else if (error != SSL_ERROR_WANT_WRITE)
                return false;
        }
        else
        {
            const ssize_t sent = ::send(end.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent > 0)
            {
                bytes.remove_prefix(static_cast<size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
        }
        if (!waitFor(end.fd, awaited, stopFd))
            return false;
    }
    return true;
}

/**
 * Ends the connection at this end as the other end ended its own. The socket itself is left to
 * its owner to close: after a reset, its closing resets the connection.
 */
void finish(End& end, Ending ending)
{
    if (end.ssl)
    {
        if (ending == Ending::closeNotify)
        {
            ERR_clear_error();
            SSL_shutdown(end.ssl);
        }
        // Whoever frees the session sends nothing more.
        SSL_set_quiet_shutdown(end.ssl, 1);
    }
    if (ending == Ending::reset)
    {
        const linger abortive{1, 0};
        ::setsockopt(end.fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    }
    else
    {
        ::shutdown(end.fd, SHUT_WR);
    }
}

/** Whether the library has left the connection: it sends nothing while it waits for answers. */
bool hasLeft(const End& library)
{
    pollfd entry{library.fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) != 0;
}

bool acceptTls(End& end, int stopFd)
{
    for (;;)
    {
        ERR_clear_error();
        const int result = SSL_accept(end.ssl);
        if (result == 1)
            return true;
        const int error = SSL_get_error(end.ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            return false;
        if (!waitFor(end.fd, error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, stopFd))
            return false;
    }
}

//-------------------------------------------------------------------------------------------------
// What the relay notes of the bytes it passes on.

/**
 * The library's bytes cut into request heads (its GETs carry no body), each passed on with
 * the Host header the library's client would have sent the camera.
 */
class RequestHeads
{
public:
    explicit RequestHeads(std::string cameraHost): m_cameraHost(std::move(cameraHost)) {}

    /**
     * Takes the bytes: what is to go to the camera is appended to `out`, the target of each
     * head completed to `targets`. False when a head grows beyond kMaxHeadBytes.
     */
    bool take(std::string_view bytes, std::string& out, std::vector<std::string>& targets)
    {
        m_head.append(bytes);
        for (;;)
        {
            const size_t end = m_head.find("\r\n\r\n", m_scanned);
            if (end == std::string::npos)
                break;
            const std::string head = m_head.substr(0, end + 4);
            m_head.erase(0, end + 4);
            m_scanned = 0;
            targets.push_back(targetOf(head));
            out += withCameraHost(head);
        }
        m_scanned = m_head.size() < 3 ? 0 : m_head.size() - 3;
        return m_head.size() <= kMaxHeadBytes;
    }

private:
    /** "GET TARGET HTTP/1.1": the TARGET. */
    static std::string targetOf(const std::string& head)
    {
        const std::string line = head.substr(0, head.find("\r\n"));
        const size_t start = line.find(' ');
        const size_t end = line.rfind(' ');
        if (start == std::string::npos || end <= start)
            return line;
        return line.substr(start + 1, end - start - 1);
    }

    std::string withCameraHost(const std::string& head) const
    {
        std::string result;
        size_t start = 0;
        while (start < head.size())
        {
            const size_t end = head.find("\r\n", start);
            const std::string_view line = std::string_view(head).substr(start, end - start);
            const size_t colon = line.find(':');
            if (start > 0 && colon != std::string_view::npos
                && analytics::toLower(std::string(line.substr(0, colon))) == "host")
            {
                result += "Host: " + m_cameraHost;
            }
            else
            {
                result += line;
            }
            result += "\r\n";
            start = end + 2;
        }
        return result;
    }

    const std::string m_cameraHost;
    std::string m_head;
    size_t m_scanned = 0;
};

/** 200 of an answer's first line ("HTTP/1.1 200 OK"); 0 when it is no status line. */
int statusOf(std::string_view line)
{
    const size_t space = line.find(' ');
    if (line.substr(0, 5) != "HTTP/" || space == std::string_view::npos
        || line.size() < space + 4)
    {
        return 0;
    }
    const std::string_view code = line.substr(space + 1, 3);
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(std::string(code));
}

/** Whether the text is `lowerCase` in any letter case. */
bool isNamed(std::string_view text, const std::string& lowerCase)
{
    return analytics::toLower(std::string(text)) == lowerCase;
}

std::string_view trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

/**
 * The camera's answer to one request, read as the library's client reads it: the status line,
 * the header lines up to an empty one, then the body as they frame it (Content-Length, chunked,
 * else up to the connection's end). Of it, only the status, the framing and the body's first
 * bytes are kept: an answer of any size passes with a few KiB held.
 */
class AnswerReader
{
public:
    /** Takes the camera's bytes, in the order they came; those after the answer are left. */
    void take(std::string_view bytes)
    {
        while (!bytes.empty() && !over())
        {
            if (m_part == Part::sizedBody || m_part == Part::chunkData)
            {
                const size_t count = static_cast<size_t>(
                    std::min<unsigned long long>(m_remaining, bytes.size()));
                keep(bytes.substr(0, count));
                bytes.remove_prefix(count);
                m_remaining -= count;
                if (m_remaining == 0)
                    m_part = m_part == Part::sizedBody ? Part::whole : Part::chunkEnd;
                continue;
            }
            if (m_part == Part::bodyToTheEnd)
                return keep(bytes);
            const size_t newline = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, newline);
            m_line.append(piece.substr(0, kMaxLine - std::min(kMaxLine, m_line.size())));
            if (!piece.empty())
                m_lineEndsInCr = piece.back() == '\r';
            if (newline == std::string_view::npos)
                return;
            bytes.remove_prefix(newline + 1);
            if (m_lineEndsInCr && !m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            takeLine(m_line, m_lineEndsInCr);
            m_line.clear();
            m_lineEndsInCr = false;
        }
    }

    /** The camera ended the connection: a body that runs to the end is whole, unless reset. */
    void ended(Ending ending)
    {
        if (m_part == Part::bodyToTheEnd && ending != Ending::reset)
            m_part = Part::whole;
    }

    /** Whether nothing more belongs to the answer: it is whole, or unreadable. */
    bool over() const { return m_part == Part::whole || m_part == Part::unreadable; }

    void fill(RelayedRequest& request) const
    {
        request.status = m_status;
        request.answered = m_part == Part::whole;
        request.body = m_body;
        request.bodyBytesLeftOut = m_bodyBytesLeftOut;
    }

private:
    enum class Part
    {
        statusLine,
        headers,
        sizedBody,
        chunkSize,
        chunkData,
        chunkEnd, //< The line break after a chunk's data.
        trailer,
        bodyToTheEnd,
        whole,
        unreadable,
    };

    /** Of a line longer than this, the rest is left: no line the relay reads needs it. */
    static constexpr size_t kMaxLine = 1024;

    /**
     * As much of a body as plugin-host shows of a text; a character its cut splits (UTF-8
     * takes up to 4 bytes) is kept whole.
     */
    static constexpr size_t kKeptBodyBytes = kShownBytes + 3;

    /** The line without its line break; `crlf`: it ended in "\r\n", as the headers' must. */
    void takeLine(const std::string& line, bool crlf)
    {
        switch (m_part)
        {
            case Part::statusLine:
                m_status = statusOf(line);
                m_part = m_status == 0 ? Part::unreadable : Part::headers;
                return;
            case Part::headers:
                // The client passes over a header line that does not end in "\r\n".
                if (crlf && line.empty())
                    return startBody();
                if (crlf)
                    takeHeader(line);
                return;
            case Part::chunkSize:
            {
                char* end = nullptr;
                m_remaining = std::strtoull(line.c_str(), &end, 16);
                if (end == line.c_str() || m_remaining == ULLONG_MAX)
                    m_part = Part::unreadable;
                else
                    m_part = m_remaining == 0 ? Part::trailer : Part::chunkData;
                return;
            }
            case Part::chunkEnd:
                m_part = crlf && line.empty() ? Part::chunkSize : Part::unreadable;
                return;
            case Part::trailer:
                if (line.empty())
                    m_part = Part::whole;
                return;
            default:
                return;
        }
    }

    void takeHeader(std::string_view line)
    {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        // The first of each counts, as for the client.
        if (!m_length && isNamed(name, "content-length"))
            m_length = std::strtoull(std::string(value).c_str(), nullptr, 10);
        else if (!m_encoding && isNamed(name, "transfer-encoding"))
            m_encoding = std::string(value);
    }

    void startBody()
    {
        if (m_status == 204)
            m_part = Part::whole;
        else if (m_encoding && isNamed(*m_encoding, "chunked"))
            m_part = Part::chunkSize;
        else if (m_length)
        {
            m_remaining = *m_length;
            m_part = m_remaining == 0 ? Part::whole : Part::sizedBody;
        }
        else
            m_part = Part::bodyToTheEnd;
    }

    void keep(std::string_view bytes)
    {
        const size_t kept = std::min(bytes.size(), kKeptBodyBytes - m_body.size());
        m_body.append(bytes.substr(0, kept));
        m_bodyBytesLeftOut += bytes.size() - kept;
    }

    Part m_part = Part::statusLine;
    std::string m_line;
    bool m_lineEndsInCr = false;
    int m_status = 0;
    std::optional<unsigned long long> m_length;
    std::optional<std::string> m_encoding;
    unsigned long long m_remaining = 0;
    std::string m_body;
    size_t m_bodyBytesLeftOut = 0;
};

/** The requests of every connection, in the order they came, until they are taken. */
class RequestLog
{
public:
    /** A request come from the library; the number its fate is told by. */
    size_t add(std::string target)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry entry;
        entry.request.target = std::move(target);
        m_entries.push_back(std::move(entry));
        return m_first + m_entries.size() - 1;
    }

    /** It goes to the camera. */
    void sent(size_t id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (Entry* entry = find(id))
            entry->request.sent = true;
    }

    /** The camera's answer is over, or no more of it will come. */
    void answered(size_t id, const AnswerReader& answer)
    {
        settle(id, [&answer](RelayedRequest& request) { answer.fill(request); });
    }

    /** It never reached the camera. */
    void notSent(size_t id, std::string why)
    {
        settle(id,
            [&why](RelayedRequest& request)
            {
                request.sent = false;
                request.whyNotSent = std::move(why);
            });
    }

    std::vector<RelayedRequest> take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_settled.wait_for(lock, kSettleTimeout,
            [this]()
            {
                return std::all_of(m_entries.begin(), m_entries.end(),
                    [](const Entry& entry) { return entry.settled; });
            });
        std::vector<RelayedRequest> requests;
        for (Entry& entry: m_entries)
        {
            // Still pending: sent with no answer yet, or not sent for want of a connection.
            if (!entry.settled && !entry.request.sent)
                entry.request.whyNotSent = "no connection to the camera yet";
            requests.push_back(std::move(entry.request));
        }
        m_first += m_entries.size();
        m_entries.clear();
        return requests;
    }

private:
    struct Entry
    {
        RelayedRequest request;
        bool settled = false;
    };

    /** Call under m_mutex; null for a request already taken. */
    Entry* find(size_t id)
    {
        return id >= m_first && id - m_first < m_entries.size() ? &m_entries[id - m_first]
            : nullptr;
    }

    template<class Fill>
    void settle(size_t id, const Fill& fill)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            Entry* const entry = find(id);
            if (!entry || entry->settled)
                return;
            fill(entry->request);
            entry->settled = true;
        }
        m_settled.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_settled;
    std::deque<Entry> m_entries;
    /** The number of m_entries.front(). */
    size_t m_first = 0;
};

/** The requests of one connection, and the answer the camera is sending. */
class Exchanges
{
public:
    explicit Exchanges(RequestLog& log): m_log(log) {}

    ~Exchanges()
    {
        settleAnswer();
        for (const size_t id: m_unsent)
            m_log.notSent(id, "the connection ended first");
    }

    Exchanges(const Exchanges&) = delete;
    Exchanges& operator=(const Exchanges&) = delete;

    void read(const std::vector<std::string>& targets)
    {
        for (const auto& target: targets)
            m_unsent.push_back(m_log.add(target));
    }

    bool anyRead() const { return !m_unsent.empty(); }

    /** The requests read go to the camera; the answer looked for is the last one's. */
    void sending()
    {
        for (const size_t id: m_unsent)
        {
            m_log.sent(id);
            // The library sends a request once it has read the answer before.
            settleAnswer();
            m_awaited = id;
            m_answer = AnswerReader();
        }
        m_unsent.clear();
    }

    void notSent(const std::string& why)
    {
        for (const size_t id: m_unsent)
            m_log.notSent(id, why);
        m_unsent.clear();
    }

    /** Bytes from the camera. */
    void answer(std::string_view bytes)
    {
        if (!m_awaited)
            return;
        m_answer.take(bytes);
        if (m_answer.over())
            settleAnswer();
    }

    /** The camera ended the connection so. */
    void cameraEnded(Ending ending)
    {
        m_answer.ended(ending);
        settleAnswer();
    }

private:
    void settleAnswer()
    {
        if (m_awaited)
            m_log.answered(*m_awaited, m_answer);
        m_awaited.reset();
    }

    RequestLog& m_log;
    std::vector<size_t> m_unsent;
    std::optional<size_t> m_awaited;
    AnswerReader m_answer;
};

//-------------------------------------------------------------------------------------------------
// Reaching the camera.

struct Camera
{
    std::string host;
    int port = 0;
    bool https = false;
    /** The Host header the library's client sends the camera. */
    std::string hostHeader;
    analytics::CameraCertificateCheck certificateCheck;
    /** The longest the library waits for a connection. */
    int connectionTimeoutS = 0;

    std::string where() const { return host + ":" + std::to_string(port); }
};

/**
 * An HTTP client of the library's own kind: its connection, once made (and for HTTPS its
 * handshake and certificate check passed), goes to `onConnected` instead of carrying a request.
 */
template<class Base>
class CameraConnector: public Base
{
public:
    using Base::Base;

    std::function<void(int fd, SSL* ssl)> onConnected;

private:
    bool process_socket(const typename Base::Socket& socket,
        std::function<bool(httplib::Stream&)> /*request*/) override
    {
        onConnected(socket.sock, socket.ssl);
        return true;
    }
};

std::string whyNotConnected(const Camera& camera, httplib::Error error, long verifyResult)
{
    switch (error)
    {
        case httplib::Error::ConnectionTimeout:
            return "the camera at " + camera.where() + " took no connection within "
                + std::to_string(camera.connectionTimeoutS) + " s";
        case httplib::Error::SSLConnection:
            return "the TLS handshake with " + camera.where() + " failed";
        case httplib::Error::SSLLoadingCerts:
            return "the certificate authorities to check the camera with could not be loaded";
        case httplib::Error::SSLServerVerification:
            if (verifyResult != X509_V_OK)
            {
                return std::string("the camera's certificate failed the check: ")
                    + X509_verify_cert_error_string(verifyResult);
            }
            return "the camera's certificate does not name " + camera.host;
        default:
            return "the camera at " + camera.where() + " took no connection";
    }
}

} // namespace

//-------------------------------------------------------------------------------------------------

struct CameraRelay::State
{
    Camera camera;
    SSL_CTX* tls = nullptr;
    int listener = -1;
    /** Written to once, when the relay stops; every wait of every connection watches it. */
    int stopPipe[2] = {-1, -1};
    RequestLog log;

    std::thread acceptor;
    struct Connection
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Connection> connections; //< Touched by the acceptor alone, then by ~State().

    ~State()
    {
        if (stopPipe[1] >= 0)
            (void) !::write(stopPipe[1], "x", 1);
        if (acceptor.joinable())
            acceptor.join();
        for (auto& connection: connections)
            connection.thread.join();
        for (const int fd: {listener, stopPipe[0], stopPipe[1]})
        {
            if (fd >= 0)
                ::close(fd);
        }
        SSL_CTX_free(tls);
    }

    int stopFd() const { return stopPipe[0]; }

    void acceptConnections()
    {
        // A write to a connection the other end has left must not end plugin-host; the
        // connections' threads inherit this.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        while (waitFor(listener, POLLIN, stopFd()))
        {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // A program probing the machine's ports finds the relay's too: only the library's
            // connections go on to the camera, and into the list.
            if (!isOwnConnection(fd))
            {
                ::close(fd);
                continue;
            }
            connections.remove_if(
                [](Connection& connection)
                {
                    if (!*connection.done)
                        return false;
                    connection.thread.join();
                    return true;
                });
            auto done = std::make_shared<std::atomic<bool>>(false);
            try
            {
                connections.push_back(Connection{std::thread(
                    [this, fd, done]()
                    {
                        serve(fd);
                        *done = true;
                    }), done});
            }
            catch (const std::exception&)
            {
                ::close(fd);
            }
        }
    }

    void serve(int fd)
    {
        End library{fd};
        SSL* session = tls ? SSL_new(tls) : nullptr;
        if (!tls || (session && SSL_set_fd(session, fd) == 1))
        {
            library.ssl = session;
            relay(library);
        }
        SSL_free(session);
        ::close(fd);
    }

    /** Passes the library's connection on to the camera, from its first request to its end. */
    void relay(End& library)
    {
        try
        {
            Exchanges exchanges(log);
            RequestHeads heads(camera.hostHeader);
            std::string toCamera;
            Ending ending = Ending::reset;
            // Over HTTPS, the library's handshake ends only once the camera's has, so that the
            // library meets what the camera does to a connection (a refusal, a reset handshake)
            // before it sends anything. Over HTTP the system has taken the library's connection
            // already: the relay connects, as the library's client does, when it sends.
            if (camera.https)
                connect<httplib::SSLClient>(library, heads, exchanges, toCamera);
            else if (readFirstRequest(library, heads, exchanges, toCamera, ending))
                connect<httplib::ClientImpl>(library, heads, exchanges, toCamera);
            else
                finish(library, ending);
        }
        catch (const std::exception&)
        {
            finish(library, Ending::reset);
        }
    }

    /** False when the library's connection ends first, as `ending` says, or is to be cut. */
    bool readFirstRequest(End& library, RequestHeads& heads, Exchanges& exchanges,
        std::string& toCamera, Ending& ending)
    {
        char buffer[kChunkBytes];
        while (!exchanges.anyRead())
        {
            size_t count = 0;
            ending = Ending::reset;
            const Got got = receive(library, buffer, sizeof(buffer), count, ending);
            if (got == Got::nothing && waitFor(library.fd, library.awaited(), stopFd()))
                continue;
            std::vector<std::string> targets;
            if (got != Got::bytes || !heads.take({buffer, count}, toCamera, targets))
            {
                if (got != Got::ended)
                    ending = Ending::reset;
                return false;
            }
            exchanges.read(targets);
        }
        return true;
    }

    /** Over HTTPS, the library's handshake and its first request come once it connected. */
    template<class Client>
    void connect(End& library, RequestHeads& heads, Exchanges& exchanges, std::string& firstBytes)
    {
        CameraConnector<Client> client(camera.host, camera.port);
        if constexpr (std::is_base_of_v<httplib::SSLClient, Client>)
        {
            // As the library's own client checks it.
            client.enable_server_certificate_verification(camera.certificateCheck.verify);
            if (camera.certificateCheck.verify && !camera.certificateCheck.caFile.empty())
                client.set_ca_cert_path(camera.certificateCheck.caFile);
        }
        client.set_connection_timeout(camera.connectionTimeoutS, 0);
        client.set_keep_alive(false);
        bool connected = false;
        client.onConnected =
            [&](int fd, SSL* ssl)
            {
                connected = true;
                End cameraEnd{fd, ssl};
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                if (library.ssl)
                {
                    if (!acceptTls(library, stopFd()))
                    {
                        exchanges.read({kUnreadRequest});
                        exchanges.notSent(kLibraryLeftFirst);
                        return finish(cameraEnd, Ending::fin);
                    }
                    Ending ending = Ending::reset;
                    if (!readFirstRequest(library, heads, exchanges, firstBytes, ending))
                    {
                        finish(library, ending);
                        return finish(cameraEnd, ending);
                    }
                }
                else if (hasLeft(library))
                {
                    exchanges.notSent(kLibraryLeftFirst);
                    finish(cameraEnd, Ending::fin);
                    return;
                }
                exchanges.sending();
                if (!sendAll(cameraEnd, firstBytes, stopFd()))
                    return finish(library, Ending::fin);
                relayBothWays(library, cameraEnd, heads, exchanges);
            };
        const httplib::Result result = client.Get("/");
        if (connected)
            return;
        long verifyResult = X509_V_OK;
        if constexpr (std::is_base_of_v<httplib::SSLClient, Client>)
            verifyResult = client.get_openssl_verify_result();
        // Over HTTPS the library's connection goes no further than the camera's did.
        if (library.ssl)
            exchanges.read({kUnreadRequest});
        exchanges.notSent(whyNotConnected(camera, result.error(), verifyResult));
        finish(library, library.ssl ? Ending::reset : Ending::fin);
    }

    /** Until either end leaves. */
    void relayBothWays(End& library, End& cameraEnd, RequestHeads& heads, Exchanges& exchanges)
    {
        const auto requests =
            [&heads, &exchanges](std::string_view bytes, std::string& toCamera)
            {
                std::vector<std::string> targets;
                if (!heads.take(bytes, toCamera, targets))
                    return false;
                exchanges.read(targets);
                exchanges.sending();
                return true;
            };
        const auto answers =
            [&exchanges](std::string_view bytes, std::string& toLibrary)
            {
                exchanges.answer(bytes);
                toLibrary.assign(bytes);
                return true;
            };
        // Before the library sees the camera's end, which may be the end of the answer.
        const auto cameraEnded = [&exchanges](Ending ending) { exchanges.cameraEnded(ending); };
        while (passOn(library, cameraEnd, requests, [](Ending) {})
            && passOn(cameraEnd, library, answers, cameraEnded))
        {
            pollfd entries[] = {{library.fd, library.awaited(), 0},
                {cameraEnd.fd, cameraEnd.awaited(), 0}, {stopFd(), POLLIN, 0}};
            int ready = 0;
            do
                ready = ::poll(entries, 3, -1);
            while (ready < 0 && errno == EINTR);
            if (ready < 0 || entries[2].revents != 0)
            {
                finish(library, Ending::reset);
                return finish(cameraEnd, Ending::reset);
            }
        }
    }

    /**
     * Passes on what `from` has sent, as `convert` makes it, until it has sent nothing more
     * for now; false once either side is gone, the other then ended as that one ended (after
     * `ended` is told how `from` ended, when it did).
     */
    template<class Convert, class Ended>
    bool passOn(End& from, End& to, const Convert& convert, const Ended& ended)
    {
        char buffer[kChunkBytes];
        for (;;)
        {
            size_t count = 0;
            Ending ending = Ending::reset;
            const Got got = receive(from, buffer, sizeof(buffer), count, ending);
            if (got == Got::nothing)
                return true;
            if (got == Got::ended)
            {
                ended(ending);
                finish(to, ending);
                return false;
            }
            std::string converted;
            if (!convert(std::string_view(buffer, count), converted))
            {
                finish(from, Ending::reset);
                finish(to, Ending::reset);
                return false;
            }
            if (!sendAll(to, converted, stopFd()))
            {
                finish(from, Ending::fin);
                return false;
            }
        }
    }
};

CameraRelay::CameraRelay() = default;

CameraRelay::~CameraRelay() = default;

bool CameraRelay::start(const std::string& cameraUrl)
{
    auto state = std::make_unique<State>();
    Camera& camera = state->camera;
    int channel = 0;
    if (!analytics::parseDeviceUrl(
        cameraUrl.c_str(), camera.host, camera.port, camera.https, channel))
    {
        return false;
    }
    camera.hostHeader = camera.port == (camera.https ? 443 : 80)
        ? camera.host : camera.where();
    // The library's own time-out for the requests of its rules and pages, its longest.
    camera.connectionTimeoutS = analytics::cameraRequestTimeoutS(camera.https, 0);

    if (camera.https)
    {
        camera.certificateCheck = analytics::cameraCertificateCheck();
        setenv("VELTRIX_VERIFY_CAMERA_CERTIFICATE", "0", /*overwrite*/ 1);
        state->tls = SSL_CTX_new(TLS_server_method());
        if (!state->tls)
            return false;
        try
        {
            const SelfSignedCertificate own = makeLoopbackCertificate();
            if (SSL_CTX_use_certificate(state->tls, own.certificate.get()) != 1
                || SSL_CTX_use_PrivateKey(state->tls, own.key.get()) != 1)
            {
                return false;
            }
        }
        catch (const std::runtime_error&)
        {
            return false;
        }
    }

    if (::pipe2(state->stopPipe, O_CLOEXEC) != 0)
        return false;
    state->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (state->listener < 0
        || ::bind(state->listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(state->listener, SOMAXCONN) != 0
        || ::getsockname(state->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        return false;
    }
    // The port already listens: connections wait in its queue until the acceptor takes them.
    State* const relay = state.get();
    state->acceptor = std::thread([relay]() { relay->acceptConnections(); });
    m_state = std::move(state);

    m_relayedUrl = std::string(camera.https ? "https" : "http") + "://127.0.0.1:"
        + std::to_string(ntohs(address.sin_port)) + cameraUrl.substr(authorityEnd(cameraUrl));
    return true;
}

std::vector<RelayedRequest> CameraRelay::takeRequests()
{
    return m_state ? m_state->log.take() : std::vector<RelayedRequest>();
}

bool overTheLimit(const RelayedRequest& request)
{
    return request.status != 0 && request.body.size() + request.bodyBytesLeftOut
        > analytics::camera_transport::kMaxAnswerBytes;
}

std::string requestLine(const RelayedRequest& request)
{
    const std::string target =
        request.target.empty() ? "a request over HTTPS, its target unknown" : request.target;
    if (!request.sent)
        return target + " (" + request.whyNotSent + ")";
    if (request.status == 0)
        return target + " -> no answer";
    // The library stops reading an answer past its limit: the camera did not cut that one.
    return target + " -> " + std::to_string(request.status)
        + (request.answered || overTheLimit(request) ? "" : ", cut short");
}

} // namespace plugin_host
