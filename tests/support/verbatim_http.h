// HTTP servers and a client that hand over header values exactly as they came on the wire. The
// HTTP library percent-decodes every header value it reads, so a Digest "uri" field of
// "/a?name=A%26B" reaches a handler as "/a?name=A&B": a camera compares it with the request
// target as sent, and a relay that passed the decoded text on would break every login whose
// request needed percent-encoding.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <httplib.h>

namespace test {

/** Header lines as sent: (name, value) in their order, the value without surrounding blanks. */
using VerbatimHeaders = std::vector<std::pair<std::string, std::string>>;

/** The header lines of a request or response head (its first line left out). */
VerbatimHeaders headersOfHead(const std::string& head);

namespace verbatim_detail {

/**
 * A connection's stream as the HTTP library reads and writes it, over a plain socket or a TLS
 * session, keeping the bytes of the head being read.
 */
class RecordingStream: public httplib::Stream
{
public:
    RecordingStream(socket_t sock, SSL* ssl, time_t readTimeoutS, time_t readTimeoutUs,
        time_t writeTimeoutS, time_t writeTimeoutUs);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

    /** Starts keeping the head of the next message. */
    void startHead() { m_head.clear(); m_headDone = false; }
    /** The head read since startHead(), up to its blank line. */
    const std::string& head() const { return m_head; }

private:
    socket_t m_socket;
    SSL* m_ssl;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    std::string m_head;
    bool m_headDone = false;
};

/** Replaces the request's decoded header values by the ones of the head as sent. */
void restoreHeaders(httplib::Request& request, const std::string& head);

/** Whether another request may come on the connection within the time-out. */
bool waitForRequest(socket_t sock, SSL* ssl, time_t timeoutS,
    const std::function<bool()>& serverRunning);

/**
 * Whether the client began without TLS, and got the 400 Apache answers to plain HTTP on a TLS
 * port; false, with nothing read, when it began a TLS handshake (or sent nothing in time).
 */
bool answeredPlainHttp(socket_t sock, time_t timeoutS);

/** Closes the socket with a reset (RST) instead of an orderly end. */
void resetConnection(socket_t sock);

/** A TLS session accepted on the socket; null when the handshake failed. */
SSL* acceptTls(SSL_CTX* context, socket_t sock, time_t timeoutS);
void closeTls(SSL* ssl, bool gracefully);

} // namespace verbatim_detail

/**
 * An HTTP server (httplib::Server or httplib::SSLServer) whose handlers see every request header
 * value as the client sent it; the rest is the library's own serving.
 */
template<class Base>
class VerbatimServer: public Base
{
public:
    using Base::Base;

    /**
     * An HTTPS server: true answers a request without TLS with 400, as Apache does; false
     * (the default) drops its connection, as most servers do.
     */
    void setAnswerPlainHttp(bool answer) { m_answerPlainHttp = answer; }

    /** The next `count` connections are reset as they are accepted, before any TLS or HTTP. */
    void resetNext(int count) { m_resetsLeft = count; }

private:
    bool takeReset()
    {
        int left = m_resetsLeft.load();
        while (left > 0 && !m_resetsLeft.compare_exchange_weak(left, left - 1))
        {
        }
        return left > 0;
    }

    bool process_and_close_socket(socket_t sock) override
    {
        if (takeReset())
        {
            verbatim_detail::resetConnection(sock);
            return false;
        }
        SSL* ssl = nullptr;
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>)
        {
            if (m_answerPlainHttp
                && verbatim_detail::answeredPlainHttp(sock, this->read_timeout_sec_))
            {
                ::shutdown(sock, SHUT_RDWR);
                ::close(sock);
                return false;
            }
            ssl = verbatim_detail::acceptTls(this->ssl_context(), sock, this->read_timeout_sec_);
            if (!ssl)
            {
                ::shutdown(sock, SHUT_RDWR);
                ::close(sock);
                return false;
            }
        }
        verbatim_detail::RecordingStream stream(sock, ssl, this->read_timeout_sec_,
            this->read_timeout_usec_, this->write_timeout_sec_, this->write_timeout_usec_);
        bool result = false;
        const auto running = [this]() { return this->svr_sock_ != INVALID_SOCKET; };
        // Keep-alive as the library serves it: up to its count of requests, each within its
        // time-out of the one before.
        for (size_t left = this->keep_alive_max_count_; left > 0
            && verbatim_detail::waitForRequest(sock, ssl, this->keep_alive_timeout_sec_, running);
            --left)
        {
            bool closed = false;
            stream.startHead();
            result = this->process_request(stream, /*close_connection*/ left == 1, closed,
                [&stream, ssl](httplib::Request& request)
                {
                    verbatim_detail::restoreHeaders(request, stream.head());
                    if (ssl)
                        request.ssl = ssl;
                });
            if (!result || closed)
                break;
        }
        if (ssl)
            verbatim_detail::closeTls(ssl, /*gracefully*/ result);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return result;
    }

    std::atomic<bool> m_answerPlainHttp{false};
    std::atomic<int> m_resetsLeft{0};
};

/**
 * An HTTP client (httplib::ClientImpl or httplib::SSLClient) that keeps the head of the last
 * response as the server sent it.
 */
template<class Base>
class VerbatimClient: public Base
{
public:
    using Base::Base;

    /** The header lines of the last response, as sent. */
    VerbatimHeaders lastResponseHeaders() const { return headersOfHead(m_lastHead); }

private:
    bool process_socket(const typename Base::Socket& socket,
        std::function<bool(httplib::Stream& strm)> callback) override
    {
        SSL* ssl = nullptr;
        if constexpr (std::is_base_of_v<httplib::SSLClient, Base>)
            ssl = socket.ssl;
        verbatim_detail::RecordingStream stream(socket.sock, ssl, this->read_timeout_sec_,
            this->read_timeout_usec_, this->write_timeout_sec_, this->write_timeout_usec_);
        stream.startHead();
        const bool result = callback(stream);
        m_lastHead = stream.head();
        return result;
    }

    std::string m_lastHead;
};

} // namespace test
