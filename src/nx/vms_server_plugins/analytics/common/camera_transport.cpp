#include "camera_transport.h"

#include <algorithm>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <atomic>
#include <cstdlib>

#include <poll.h>

#include <httplib.h>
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

namespace {

using Clock = std::chrono::steady_clock;

/** Idle connections kept per endpoint; one operation of an agent uses one at a time. */
constexpr size_t kMaxIdlePerEndpoint = 4;

std::string endpointKey(const Endpoint& endpoint)
{
    return std::string(endpoint.https ? "https" : "http") + '\n' + endpoint.host + '\n'
        + std::to_string(endpoint.port) + '\n' + (endpoint.verifyCertificate ? "1" : "0") + '\n'
        + endpoint.caFile;
}

/**
 * Whether an idle connection can carry no further request: the camera has closed it, or sent
 * something unasked (over TLS a closing alert, which the library would take for data).
 */
bool isClosedByCamera(const httplib::ClientImpl& client)
{
    const auto fd = client.socket();
    if (fd == INVALID_SOCKET)
        return false; //< Not connected: the library connects when sending.
    pollfd entry{};
    entry.fd = fd;
    entry.events = POLLIN;
    return ::poll(&entry, 1, 0) != 0;
}

struct IdleClient
{
    std::unique_ptr<httplib::ClientImpl> client;
    Clock::time_point since;
};

/**
 * Idle kept-alive clients by endpoint. A client is checked out for one request and given back
 * after a whole answer, so no client is ever used by two threads.
 */
class ConnectionPool
{
public:
    ConnectionPool()
    {
        // OpenSSL's own clean-up at exit must come after this pool has closed its clients.
        OPENSSL_init_ssl(0, nullptr);
    }

    std::unique_ptr<httplib::ClientImpl> take(const std::string& key)
    {
        std::vector<IdleClient> expired;
        std::unique_ptr<httplib::ClientImpl> result;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            collectExpiredLocked(expired);
            const auto it = m_idle.find(key);
            while (!result && it != m_idle.end() && !it->second.empty())
            {
                result = std::move(it->second.back().client);
                it->second.pop_back();
                if (isClosedByCamera(*result))
                    expired.push_back(IdleClient{std::move(result), {}});
            }
        }
        return result; //< The expired ones are closed here, outside the lock.
    }

    void giveBack(const std::string& key, std::unique_ptr<httplib::ClientImpl> client)
    {
        std::vector<IdleClient> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            collectExpiredLocked(dropped);
            auto& idle = m_idle[key];
            if (idle.size() >= kMaxIdlePerEndpoint)
            {
                dropped.push_back(std::move(idle.front()));
                idle.erase(idle.begin());
            }
            idle.push_back(IdleClient{std::move(client), Clock::now()});
        }
    }

    /** Closes the idle connections of these endpoints. */
    void close(const std::vector<std::string>& keys)
    {
        std::vector<std::vector<IdleClient>> dropped;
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
        std::map<std::string, std::vector<IdleClient>> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_idle);
        }
    }

private:
    void collectExpiredLocked(std::vector<IdleClient>& expired)
    {
        const auto now = Clock::now();
        for (auto it = m_idle.begin(); it != m_idle.end();)
        {
            auto& idle = it->second;
            for (auto client = idle.begin(); client != idle.end();)
            {
                if (now - client->since >= std::chrono::milliseconds(kIdleConnectionLifetimeMs))
                {
                    expired.push_back(std::move(*client));
                    client = idle.erase(client);
                }
                else
                {
                    ++client;
                }
            }
            it = idle.empty() ? m_idle.erase(it) : std::next(it);
        }
    }

    std::mutex m_mutex;
    std::map<std::string, std::vector<IdleClient>> m_idle;
};

ConnectionPool& pool()
{
    static ConnectionPool instance;
    return instance;
}

/**
 * The operation running on this thread: how deep its scopes nest, the endpoints it used (held
 * only while an operation runs). Trivially destructible on purpose: a thread-local with a
 * destructor would keep the library loaded after the host unloads it, for as long as any host
 * thread that ever asked a camera lives.
 */
struct ThreadOperation
{
    int depth = 0;
    std::vector<std::string>* keys = nullptr;
};

ThreadOperation& threadOperation()
{
    thread_local ThreadOperation operation;
    return operation;
}

/**
 * Connections this thread has opened to cameras: a request during which it did not grow went
 * out on a kept-alive connection. The library opens a connection on the sending thread.
 */
unsigned& connectionsOpenedByThisThread()
{
    thread_local unsigned count = 0;
    return count;
}

std::unique_ptr<httplib::ClientImpl> newClient(const Endpoint& endpoint)
{
    std::unique_ptr<httplib::ClientImpl> client;
    if (endpoint.https)
    {
        auto ssl = std::make_unique<httplib::SSLClient>(endpoint.host, endpoint.port);
        ssl->enable_server_certificate_verification(endpoint.verifyCertificate);
        if (endpoint.verifyCertificate && !endpoint.caFile.empty())
            ssl->set_ca_cert_path(endpoint.caFile);
        client = std::move(ssl);
    }
    else
    {
        client = std::make_unique<httplib::ClientImpl>(endpoint.host, endpoint.port);
    }
    client->set_keep_alive(true);
    // The target comes percent-encoded already: the Digest uri must be the text on the wire.
    client->set_url_encode(false);
    client->set_socket_options([](socket_t) { ++connectionsOpenedByThisThread(); });
    return client;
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

Attempt send(const Endpoint& endpoint, httplib::ClientImpl& client, const std::string& target,
    const std::string& authorization, int timeoutS)
{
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
    const unsigned connectionsBefore = connectionsOpenedByThisThread();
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

    attempt.reused = connectionsOpenedByThisThread() == connectionsBefore;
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
    const std::string key = endpointKey(endpoint);
    std::unique_ptr<httplib::ClientImpl> client;
    if (!newConnection)
        client = pool().take(key);
    if (!client)
        client = newClient(endpoint);

    // The library checks a kept-alive connection before it sends and opens a new one when the
    // camera has closed it, but the camera's close may come after that check, and a camera may
    // also read a request, act on it and close without answering: the two look the same here.
    Attempt attempt = send(endpoint, *client, target, authorization, timeoutS);
    const Reply& reply = attempt.reply;

    // A failed client, or one whose answer was left unread past the limit, may hold a
    // half-read answer: it is closed, never reused. Outside an operation the connection closes
    // with the request.
    ThreadOperation& operation = threadOperation();
    if (reply.received && !reply.tooLarge && operation.depth > 0)
    {
        if (!operation.keys)
            operation.keys = new std::vector<std::string>();
        pool().giveBack(key, std::move(client));
        if (std::find(operation.keys->begin(), operation.keys->end(), key)
            == operation.keys->end())
        {
            operation.keys->push_back(key);
        }
    }
    return std::move(attempt.reply);
}

OperationScope::OperationScope()
{
    ++threadOperation().depth;
}

OperationScope::~OperationScope()
{
    ThreadOperation& operation = threadOperation();
    if (--operation.depth > 0)
        return;
    const std::unique_ptr<std::vector<std::string>> keys(operation.keys);
    operation.keys = nullptr;
    if (keys)
        pool().close(*keys);
}

namespace test_support {

void closeIdleConnections()
{
    pool().clear();
}

} // namespace test_support

} // namespace camera_transport

} // namespace nx::vms_server_plugins::analytics
