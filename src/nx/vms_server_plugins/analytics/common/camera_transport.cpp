#include "camera_transport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>

#include "analytics_plugin_common.h"
#include "log.h"
#include "utils.h"

namespace nx::vms_server_plugins::analytics {

//-------------------------------------------------------------------------------------------------
// Certificate settings.

namespace {

std::string envText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

constexpr const char* kVerifyVariable = "VELTRIX_VERIFY_CAMERA_CERTIFICATE";

bool certificateCheckOfEnvironment()
{
    const char* text = std::getenv(kVerifyVariable);
    if (!text)
        return false;
    bool understood = true;
    const bool verify = certificateCheckSwitch(text, &understood);
    if (!understood)
    {
        std::string shown = text;
        for (char& c: shown)
        {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '?'; //< One log line.
        }
        PLUGIN_LOG << kVerifyVariable << "=\"" << shown << "\" is none of 1, true, yes, on, "
            "0, false, no, off: camera certificates are verified";
    }
    return verify;
}

std::atomic<bool>& verifyCertificateFlag()
{
    static std::atomic<bool> flag(certificateCheckOfEnvironment());
    return flag;
}

struct CaFileSetting
{
    std::mutex mutex;
    std::string path = envText("VELTRIX_CAMERA_CA_FILE");
};

CaFileSetting& caFileSetting()
{
    static CaFileSetting setting;
    return setting;
}

} // namespace

bool certificateCheckSwitch(const std::string& text, bool* understood)
{
    const std::string word = toLower(text);
    const bool off = word == "0" || word == "false" || word == "no" || word == "off";
    const bool on = word == "1" || word == "true" || word == "yes" || word == "on";
    if (understood)
        *understood = on || off;
    return !off;
}

bool verifyCameraCertificate()
{
    return verifyCertificateFlag().load();
}

void setVerifyCameraCertificate(bool verify)
{
    verifyCertificateFlag().store(verify);
}

std::string cameraCertificateAuthorityFile()
{
    CaFileSetting& setting = caFileSetting();
    const std::lock_guard<std::mutex> lock(setting.mutex);
    return setting.path;
}

void setCameraCertificateAuthorityFile(const std::string& path)
{
    CaFileSetting& setting = caFileSetting();
    const std::lock_guard<std::mutex> lock(setting.mutex);
    setting.path = path;
}

namespace camera_transport {

SigpipeHeldBack::SigpipeHeldBack()
{
    sigemptyset(&m_pipe);
    sigaddset(&m_pipe, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
}

SigpipeHeldBack::~SigpipeHeldBack()
{
    // One that was pending before is not ours to drop.
    if (!m_wasPending)
    {
        const timespec now{};
        while (sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE)
        {
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

namespace {

using Clock = std::chrono::steady_clock;

std::string endpointKey(const Endpoint& endpoint)
{
    return std::string(endpoint.https ? "https" : "http") + '\n' + endpoint.host + '\n'
        + std::to_string(endpoint.port) + '\n' + (endpoint.verifyCertificate ? "1" : "0") + '\n'
        + endpoint.caFile;
}

/** Whether the socket has something to read, or has ended, right now. */
bool readableNow(int fd)
{
    pollfd entry{};
    entry.fd = fd;
    entry.events = POLLIN;
    return ::poll(&entry, 1, 0) != 0;
}

/**
 * The time one sending may take: each wait to read or write ends after the request's time-out,
 * and every wait ends at the sending's deadline, however much the camera trickles.
 */
struct SendingClock
{
    Clock::time_point deadline;
    std::chrono::milliseconds perWait{0};

    void start(int timeoutS)
    {
        perWait = std::chrono::seconds(timeoutS);
        deadline = Clock::now() + kSendingTimeouts * perWait;
    }

    /** Waits until `fd` is ready for `events` (or has ended); false on the time-out. */
    bool wait(int fd, short events) const
    {
        const auto until = std::min(deadline, Clock::now() + perWait);
        for (;;)
        {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd entry{};
            entry.fd = fd;
            entry.events = events;
            const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }
};

void ipAndPort(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t size = sizeof(address);
    const int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (result != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
    {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
        port = ntohs(v4.sin_port);
    }
    else if (address.ss_family == AF_INET6)
    {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

/**
 * The stream a request and its answer go through: every wait bounded by the sending's clock,
 * no write that raises SIGPIPE, and a record of bytes read past the answer. The socket is
 * non-blocking while it lives, so that no read or write waits but through the clock.
 */
class CameraStream: public httplib::Stream
{
public:
    CameraStream(int fd, SSL* ssl, const SendingClock& clock):
        m_fd(fd), m_ssl(ssl), m_clock(clock), m_flags(::fcntl(fd, F_GETFL))
    {
        if (m_flags >= 0)
            ::fcntl(fd, F_SETFL, m_flags | O_NONBLOCK);
    }

    ~CameraStream() override
    {
        if (m_flags >= 0)
            ::fcntl(m_fd, F_SETFL, m_flags);
    }

    CameraStream(const CameraStream&) = delete;
    CameraStream& operator=(const CameraStream&) = delete;

    bool is_readable() const override
    {
        return m_begin < m_end || (m_ssl && SSL_pending(m_ssl) > 0) || m_clock.wait(m_fd, POLLIN);
    }

    bool is_writable() const override { return m_clock.wait(m_fd, POLLOUT); }

    ssize_t read(char* data, size_t size) override
    {
        if (m_begin == m_end)
        {
            // A large read goes straight to the caller; small ones (the head, byte by byte)
            // through the buffer.
            if (size >= sizeof(m_buffer))
                return receive(data, size);
            const ssize_t received = receive(m_buffer, sizeof(m_buffer));
            if (received <= 0)
                return received;
            m_begin = 0;
            m_end = static_cast<size_t>(received);
        }
        const size_t taken = std::min(size, m_end - m_begin);
        std::memcpy(data, m_buffer + m_begin, taken);
        m_begin += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* data, size_t size) override
    {
        if (m_ssl)
            return tls(&SSL_write, data, size);
        return plain([&]() { return ::send(m_fd, data, size, MSG_NOSIGNAL); }, POLLOUT);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ipAndPort(m_fd, /*peer*/ true, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ipAndPort(m_fd, /*peer*/ false, ip, port);
    }

    socket_t socket() const override { return m_fd; }

    /** Whether bytes are left past what was read: in the buffer, the TLS layer or the socket. */
    bool holdsUnreadBytes() const
    {
        return m_begin < m_end || (m_ssl && SSL_has_pending(m_ssl) == 1) || readableNow(m_fd);
    }

private:
    ssize_t receive(char* data, size_t size)
    {
        if (m_ssl)
            return tls(&SSL_read, data, size);
        return plain([&]() { return ::recv(m_fd, data, size, 0); }, POLLIN);
    }

    /** A socket call, repeated as the socket gets ready for `events`; -1 once it gives up. */
    template<typename Call>
    ssize_t plain(const Call& call, short events) const
    {
        for (;;)
        {
            const ssize_t done = call();
            if (done >= 0)
                return done;
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !m_clock.wait(m_fd, events))
                return -1;
        }
    }

    /** SSL_read or SSL_write, repeated as the TLS layer asks; 0: the camera's closing alert. */
    template<typename Buffer>
    ssize_t tls(int (*call)(SSL*, Buffer, int), std::common_type_t<Buffer> data, size_t size) const
    {
        const int bounded = static_cast<int>(std::min<size_t>(size, std::numeric_limits<int>::max()));
        for (;;)
        {
            const int done = call(m_ssl, data, bounded);
            if (done > 0)
                return done;
            const int error = SSL_get_error(m_ssl, done);
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;
            const bool ready = (error == SSL_ERROR_WANT_READ && m_clock.wait(m_fd, POLLIN))
                || (error == SSL_ERROR_WANT_WRITE && m_clock.wait(m_fd, POLLOUT));
            if (!ready)
                return -1;
        }
    }

    const int m_fd;
    SSL* const m_ssl;
    const SendingClock& m_clock;
    const int m_flags;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
};

/** Where a TLS handshake finds the clock of its sending. */
int clockIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

/**
 * The socket's reads and writes during a TLS handshake, which the HTTP library runs itself:
 * one that would block waits through the sending's clock, so that a camera that trickles its
 * handshake cannot hold the sending past its deadline either.
 */
long boundHandshakeIo(BIO* bio, int operation, const char* /*data*/, size_t /*size*/,
    int /*argi*/, long /*argl*/, int result, size_t* /*processed*/)
{
    const int done = operation & ~BIO_CB_RETURN;
    if (!(operation & BIO_CB_RETURN) || (done != BIO_CB_READ && done != BIO_CB_WRITE)
        || result > 0 || !BIO_should_retry(bio))
    {
        return result;
    }
    const auto* clock = reinterpret_cast<const SendingClock*>(BIO_get_callback_arg(bio));
    int fd = -1;
    if (clock && BIO_get_fd(bio, &fd) >= 0
        && clock->wait(fd, done == BIO_CB_READ ? POLLIN : POLLOUT))
    {
        return result; //< Ready: the library's own wait returns at once.
    }
    BIO_clear_retry_flags(bio);
    return -1;
}

void watchHandshake(const SSL* ssl, int where, int /*value*/)
{
    BIO* bio = SSL_get_rbio(ssl);
    if (!bio)
        return;
    if (where & SSL_CB_HANDSHAKE_START)
    {
        const auto* clock = static_cast<const SendingClock*>(
            SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), clockIndex()));
        BIO_set_callback_arg(bio, reinterpret_cast<char*>(const_cast<SendingClock*>(clock)));
        BIO_set_callback_ex(bio, &boundHandshakeIo);
    }
    else if (where & SSL_CB_HANDSHAKE_DONE)
    {
        BIO_set_callback_ex(bio, nullptr);
    }
}

/** One connection to a camera: the HTTP library's client, with its sendings bounded. */
class Connection
{
public:
    virtual ~Connection() = default;

    virtual httplib::ClientImpl& http() = 0;

    /**
     * Whether the camera sent something unasked since the last answer, or has closed the
     * connection: it can carry no further request. Over TLS a closing alert counts, which
     * the library would take for data.
     */
    virtual bool holdsUnreadBytes() const = 0;

    /** Before each sending: the sending's clock starts. */
    void startSending(int timeoutS)
    {
        m_clock.start(timeoutS);
        m_unreadAfterAnswer = false;
    }

    /** After a sending: bytes came past its answer, which no later request may take. */
    bool unreadAfterAnswer() const { return m_unreadAfterAnswer; }

    /**
     * The connections the client has opened: a sending during which the count did not grow
     * went out on a kept-alive one.
     */
    unsigned opened() const { return m_opened; }
    void countOpened() { ++m_opened; }

protected:
    SendingClock m_clock;
    bool m_unreadAfterAnswer = false;
    unsigned m_opened = 0;
};

template<typename Client>
class BoundedClient final: public Client, public Connection
{
    static constexpr bool kTls = std::is_same_v<Client, httplib::SSLClient>;

public:
    BoundedClient(const std::string& host, int port): Client(host, port)
    {
        if constexpr (kTls)
        {
            SSL_CTX* context = this->ssl_context();
            SSL_CTX_set_ex_data(context, clockIndex(), &m_clock);
            SSL_CTX_set_info_callback(context, &watchHandshake);
        }
    }

    httplib::ClientImpl& http() override { return *this; }

    bool holdsUnreadBytes() const override
    {
        if (!this->socket_.is_open())
            return false; //< Not connected: the library connects when sending.
        if constexpr (kTls)
        {
            if (this->socket_.ssl && SSL_has_pending(this->socket_.ssl) == 1)
                return true;
        }
        return readableNow(this->socket_.sock);
    }

private:
    bool process_socket(const typename Client::Socket& socket,
        std::function<bool(httplib::Stream&)> callback) override
    {
        SSL* ssl = nullptr;
        if constexpr (kTls)
        {
            ssl = socket.ssl;
            if (!ssl)
                return false;
        }
        CameraStream stream(socket.sock, ssl, m_clock);
        const bool answered = callback(stream);
        m_unreadAfterAnswer = answered && stream.holdsUnreadBytes();
        return answered;
    }
};

/** Closes a connection with SIGPIPE held back: a TLS close writes its alert. */
struct CloseQuietly
{
    void operator()(Connection* connection) const
    {
        const SigpipeHeldBack held;
        delete connection;
    }
};

using ConnectionPtr = std::unique_ptr<Connection, CloseQuietly>;

struct IdleConnection
{
    ConnectionPtr connection;
    Clock::time_point since;
};

/**
 * Idle kept-alive connections by endpoint. A connection is checked out for one request and
 * given back after a whole answer, so no connection is ever used by two threads; an endpoint
 * keeps one: a camera's web server may serve one connection at a time.
 */
class ConnectionPool
{
public:
    ConnectionPool()
    {
        // OpenSSL's own clean-up at exit must come after this pool has closed its connections.
        OPENSSL_init_ssl(0, nullptr);
    }

    ConnectionPtr take(const std::string& key)
    {
        std::vector<IdleConnection> expired;
        ConnectionPtr result;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            collectExpiredLocked(expired);
            if (const auto it = m_idle.find(key); it != m_idle.end())
            {
                result = std::move(it->second.connection);
                m_idle.erase(it);
                if (result->holdsUnreadBytes())
                    expired.push_back(IdleConnection{std::move(result), {}});
            }
        }
        return result; //< The expired ones are closed here, outside the lock.
    }

    void giveBack(const std::string& key, ConnectionPtr connection)
    {
        std::vector<IdleConnection> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            collectExpiredLocked(dropped);
            IdleConnection& idle = m_idle[key];
            if (idle.connection)
                dropped.push_back(std::move(idle));
            idle = IdleConnection{std::move(connection), Clock::now()};
        }
    }

    /** Closes the idle connections of these endpoints. */
    void close(const std::vector<std::string>& keys)
    {
        std::vector<IdleConnection> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& key: keys)
            {
                if (const auto it = m_idle.find(key); it != m_idle.end())
                {
                    dropped.push_back(std::move(it->second));
                    m_idle.erase(it);
                }
            }
        }
    }

    void clear()
    {
        std::map<std::string, IdleConnection> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_idle);
        }
    }

private:
    void collectExpiredLocked(std::vector<IdleConnection>& expired)
    {
        const auto now = Clock::now();
        for (auto it = m_idle.begin(); it != m_idle.end();)
        {
            if (now - it->second.since >= std::chrono::milliseconds(kIdleConnectionLifetimeMs))
            {
                expired.push_back(std::move(it->second));
                it = m_idle.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::map<std::string, IdleConnection> m_idle;
};

ConnectionPool& pool()
{
    static ConnectionPool instance;
    return instance;
}

/**
 * The operations running, by thread: how deep each one's scopes nest, the endpoints it used.
 * Kept here rather than in thread-local storage: a library the host loads with dlopen gets its
 * thread-locals in dynamic TLS blocks, which leak checkers do not always read right, and a
 * thread-local with a destructor would keep the library loaded after the host unloads it.
 */
class Operations
{
public:
    void enter()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running[std::this_thread::get_id()].depth;
    }

    /** The endpoints the thread's operation used, once its outermost scope ends. */
    std::vector<std::string> leave()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_running.find(std::this_thread::get_id());
        if (it == m_running.end() || --it->second.depth > 0)
            return {};
        std::vector<std::string> keys = std::move(it->second.keys);
        m_running.erase(it);
        return keys;
    }

    /** Notes that the thread's operation used the endpoint; false when none runs. */
    bool use(const std::string& key)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_running.find(std::this_thread::get_id());
        if (it == m_running.end())
            return false;
        std::vector<std::string>& keys = it->second.keys;
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
        return true;
    }

private:
    struct Operation
    {
        int depth = 0;
        std::vector<std::string> keys;
    };

    std::mutex m_mutex;
    std::map<std::thread::id, Operation> m_running;
};

Operations& operations()
{
    static Operations instance;
    return instance;
}

ConnectionPtr openConnection(const Endpoint& endpoint)
{
    ConnectionPtr connection;
    if (endpoint.https)
    {
        auto ssl = std::make_unique<BoundedClient<httplib::SSLClient>>(
            endpoint.host, endpoint.port);
        ssl->enable_server_certificate_verification(endpoint.verifyCertificate);
        if (endpoint.verifyCertificate && !endpoint.caFile.empty())
            ssl->set_ca_cert_path(endpoint.caFile);
        connection.reset(ssl.release());
    }
    else
    {
        connection.reset(new BoundedClient<httplib::ClientImpl>(endpoint.host, endpoint.port));
    }
    httplib::ClientImpl& client = connection->http();
    client.set_keep_alive(true);
    // The target comes percent-encoded already: the Digest uri must be the text on the wire.
    client.set_url_encode(false);
    client.set_socket_options([counted = connection.get()](socket_t) { counted->countOpened(); });
    return connection;
}

/** Whether the library gave up before any byte of the request could leave. */
bool failedBeforeSending(httplib::Error error)
{
    switch (error)
    {
        case httplib::Error::Connection:
        case httplib::Error::BindIPAddress:
        case httplib::Error::SSLConnection:
        case httplib::Error::SSLLoadingCerts:
        case httplib::Error::SSLServerVerification:
        case httplib::Error::ConnectionTimeout:
            return true;
        default:
            return false;
    }
}

long verifyResultOf(const Endpoint& endpoint, const httplib::ClientImpl& client)
{
    if (!endpoint.https)
        return 0;
    return static_cast<const httplib::SSLClient&>(client).get_openssl_verify_result();
}

/** One sending of a request and what the transport needs to know of it. */
struct Attempt
{
    Reply reply;
    /** The request went out on a connection kept alive from an earlier one. */
    bool reused = false;
    /** The status line and headers of an answer arrived, whole. */
    bool answerBegan = false;
    httplib::Error error = httplib::Error::Success;

    /**
     * Whether the camera closed or reset the kept-alive connection under the request, before
     * answering: the request failed at once, on reading or writing, with no answer begun.
     */
    bool closedUnderRequest() const
    {
        return reused && !reply.received && !answerBegan && !reply.stalled
            && (error == httplib::Error::Read || error == httplib::Error::Write);
    }
};

Attempt send(const Endpoint& endpoint, Connection& connection, const std::string& target,
    const std::string& authorization, int timeoutS)
{
    httplib::ClientImpl& client = connection.http();
    connection.startSending(timeoutS);
    client.set_connection_timeout(timeoutS, 0);
    client.set_read_timeout(timeoutS, 0);
    client.set_write_timeout(timeoutS, 0);

    httplib::Headers headers;
    if (!authorization.empty())
        headers.emplace("Authorization", authorization);

    Attempt attempt;
    Reply& reply = attempt.reply;
    std::string body;
    const auto takeHead =
        [&reply](const httplib::Response& response)
        {
            reply.status = response.status;
            const size_t count = response.get_header_value_count("WWW-Authenticate");
            for (size_t i = 0; i < count; ++i)
                reply.challenges.push_back(response.get_header_value("WWW-Authenticate", i));
        };
    const unsigned connectionsBefore = connection.opened();
    const auto start = Clock::now();
    const httplib::Result result = client.Get(target, headers,
        [&takeHead, &attempt](const httplib::Response& response)
        {
            attempt.answerBegan = true;
            takeHead(response);
            return true;
        },
        [&body, &reply](const char* data, size_t size)
        {
            if (size > kMaxAnswerBytes - body.size())
            {
                reply.tooLarge = true;
                return false;
            }
            body.append(data, size);
            return true;
        });

    attempt.reused = connection.opened() == connectionsBefore;
    attempt.error = result.error();

    // An answer over the limit is an answer all the same: the camera is there, and its status
    // and headers came whole.
    if (!result && reply.tooLarge)
    {
        reply.received = true;
        return attempt;
    }
    reply.status = 0;
    reply.challenges.clear();
    if (!result)
    {
        reply.error = httplib::to_string(result.error());
        reply.mayHaveReachedCamera = !failedBeforeSending(result.error());
        reply.stalled = stalled(Clock::now() - start, timeoutS);
        reply.closedUnderRequest = attempt.closedUnderRequest();
        reply.verifyResult = verifyResultOf(endpoint, client);
        return attempt;
    }
    reply.received = true;
    takeHead(*result);
    reply.body = std::move(body);
    return attempt;
}

} // namespace

Reply get(const Endpoint& endpoint, const std::string& target, const std::string& authorization,
    int timeoutS, bool newConnection)
{
    const SigpipeHeldBack sigpipeHeldBack;
    const std::string key = endpointKey(endpoint);
    // The kept connection is taken, or closed before a new one opens: a camera's web server
    // may serve one connection at a time, and would serve the kept one alone until it idles out.
    ConnectionPtr connection = pool().take(key);
    if (newConnection || !connection)
    {
        connection.reset();
        connection = openConnection(endpoint);
    }

    // The library checks a kept-alive connection before it sends and opens a new one when the
    // camera has closed it, but the camera's close may come after that check, and a camera may
    // also read a request, act on it and close without answering: the two look the same here.
    Attempt attempt = send(endpoint, *connection, target, authorization, timeoutS);
    const Reply& reply = attempt.reply;

    // A failed connection, one whose answer was left unread past the limit, or one that holds
    // bytes past its answer (another answer, which the next request would take for its own) is
    // closed, never reused. Outside an operation the connection closes with the request.
    if (reply.received && !reply.tooLarge && !connection->unreadAfterAnswer()
        && operations().use(key))
    {
        pool().giveBack(key, std::move(connection));
    }
    return std::move(attempt.reply);
}

OperationScope::OperationScope()
{
    operations().enter();
}

OperationScope::~OperationScope()
{
    if (const std::vector<std::string> keys = operations().leave(); !keys.empty())
        pool().close(keys);
}

namespace test_support {

void closeIdleConnections()
{
    pool().clear();
}

} // namespace test_support

} // namespace camera_transport

} // namespace nx::vms_server_plugins::analytics
