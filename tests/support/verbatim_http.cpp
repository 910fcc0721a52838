/*
 * Moves HTTP bytes over a plain socket or a TLS session while keeping a copy of the message head,
 * so that header values can be taken from the wire text instead of the library's decoded form. On
 * the server side, resetConnection or answeredPlainHttp may end a connection before acceptTls
 * creates its session. After that, waitForRequest precedes each request, RecordingStream::read
 * collects the head, and restoreHeaders puts the parsed lines back into the request before its
 * handler runs. A client uses the same stream and passes the recorded head to headersOfHead. The
 * socket and the SSL session are only borrowed by the stream, so the calling code has to close
 * both.
 */
#include "support/verbatim_http.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

namespace test {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Text made up only of blanks gives an empty string: start runs up to end, and the second loop
// then has nothing to do.
std::string trimmed(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

/** 1 when the socket has something to read within the time-out, 0 when not, -1 on error. */
int pollFor(socket_t sock, short events, int timeoutMs)
{
    pollfd entry{};
    entry.fd = sock;
    entry.events = events;
    int ready = 0;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // Only the count is returned, not revents, so a closed or broken socket also counts as ready
    // and the following read reports its state.
    return ready;
}

void addressOf(socket_t sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t size = sizeof(address);
    const int result = peer
        ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &size)
        : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
    // On failure ip and port keep what the caller put in them.
    if (result != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
    {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
        port = ntohs(v4->sin_port);
    }
    else if (address.ss_family == AF_INET6)
    {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// Rounds down to whole milliseconds for poll: 1 s and 500000 us give 1500, while 0 s and 999 us
// give 0, a poll that doesn't wait.
int milliseconds(time_t seconds, time_t microseconds)
{
    return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

} // namespace

// Starts at the first line feed, which skips the request or status line, and stops at the blank
// line, so body bytes recorded behind the head are not parsed. For "GET / HTTP/1.1\r\nA:
// 1\r\n\r\nxyz" the result is the single pair ("A", "1"). Lines may end in CRLF or a bare LF;
// repeated names stay separate entries.
VerbatimHeaders headersOfHead(const std::string& head)
{
    VerbatimHeaders headers;
    size_t start = head.find('\n');
    while (start != std::string::npos && start + 1 < head.size())
    {
        ++start;
        size_t end = head.find('\n', start);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        // Splits at the first colon only, so "Host: a:80" keeps "a:80" as its value. A line
        // without a colon is dropped.
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
        start = end;
    }
    return headers;
}

namespace verbatim_detail {

RecordingStream::RecordingStream(socket_t sock, SSL* ssl, time_t readTimeoutS,
    time_t readTimeoutUs, time_t writeTimeoutS, time_t writeTimeoutUs):
    m_socket(sock),
    m_ssl(ssl),
    m_readTimeoutMs(milliseconds(readTimeoutS, readTimeoutUs)),
    m_writeTimeoutMs(milliseconds(writeTimeoutS, writeTimeoutUs))
{
}

bool RecordingStream::is_readable() const
{
    // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll alone could
    // time out with data waiting.
    if (m_ssl && SSL_pending(m_ssl) > 0)
        return true;
    return pollFor(m_socket, POLLIN, m_readTimeoutMs) > 0;
}

bool RecordingStream::is_writable() const
{
    return pollFor(m_socket, POLLOUT, m_writeTimeoutMs) > 0;
}

ssize_t RecordingStream::read(char* ptr, size_t size)
{
    if (!is_readable())
        return -1;
    ssize_t count = 0;
    if (m_ssl)
    {
        // SSL_read takes an int length; the cap of 1 MiB keeps the cast in range, and the caller
        // gets a shorter read.
        count = SSL_read(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 20)));
        if (count <= 0)
            return -1;
    }
    else
    {
        do
            count = ::recv(m_socket, ptr, size, 0);
        while (count < 0 && errno == EINTR);
    }
    // Recording stops with the read that completes the head, which may also bring the first body
    // bytes into m_head. The search covers the whole text gathered so far, so a blank line split
    // across two reads is still found.
    if (count > 0 && !m_headDone)
    {
        m_head.append(ptr, static_cast<size_t>(count));
        m_headDone = m_head.find("\r\n\r\n") != std::string::npos
            || m_head.find("\n\n") != std::string::npos;
    }
    return count;
}

ssize_t RecordingStream::write(const char* ptr, size_t size)
{
    if (!is_writable())
        return -1;
    if (m_ssl)
    {
        const int count = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 20)));
        return count > 0 ? count : -1;
    }
    ssize_t count = 0;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process. The count may be less than size.
    do
        count = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
    while (count < 0 && errno == EINTR);
    return count;
}

void RecordingStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    addressOf(m_socket, /*peer*/ true, ip, port);
}

void RecordingStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    addressOf(m_socket, /*peer*/ false, ip, port);
}

void restoreHeaders(httplib::Request& request, const std::string& head)
{
    const VerbatimHeaders sent = headersOfHead(head);
    // Erasing and adding need separate passes: request.headers may hold several values under one
    // name, and a single loop would erase the first of two equal names when it reached the second.
    // Entries whose names are not in the head stay as they are.
    for (const auto& [name, value]: sent)
        request.headers.erase(name);
    for (const auto& [name, value]: sent)
        request.headers.emplace(name, value);
}

bool waitForRequest(socket_t sock, SSL* ssl, time_t timeoutS,
    const std::function<bool()>& serverRunning)
{
    // In short steps, so that a server being stopped lets its connections go at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutS);
    while (serverRunning())
    {
        if (ssl && SSL_pending(ssl) > 0)
            return true;
        // Each step waits at most 10 ms before serverRunning is asked again. The deadline is
        // checked after the poll, so even a time-out of 0 looks at the socket once.
        const int ready = pollFor(sock, POLLIN, 10);
        if (ready != 0)
            return ready > 0;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return false;
}

bool answeredPlainHttp(socket_t sock, time_t timeoutS)
{
    // Every TLS connection begins with a handshake record.
    constexpr unsigned char kTlsHandshake = 0x16;
    // MSG_PEEK leaves the byte in the socket's queue, so a handshake that starts here is still
    // complete for acceptTls. The socket stays open whatever the result.
    unsigned char first = 0;
    if (pollFor(sock, POLLIN, static_cast<int>(timeoutS * 1000)) <= 0
        || ::recv(sock, &first, 1, MSG_PEEK) != 1 || first == kTlsHandshake)
    {
        return false;
    }
    // The request is read whole first: closing on unread bytes would reset the connection
    // under the answer.
    std::string head;
    char buffer[4096];
    // Ends at the blank line, at the size limit, or when the client pauses or closes. The limit is
    // tested before each read, so head can reach 65535 + 4096 = 69631 bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536
        && pollFor(sock, POLLIN, static_cast<int>(timeoutS * 1000)) > 0)
    {
        const ssize_t count = ::recv(sock, buffer, sizeof(buffer), 0);
        if (count <= 0)
            break;
        head.append(buffer, static_cast<size_t>(count));
    }
    const std::string body = "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n"
        "<html><head><title>400 Bad Request</title></head><body><h1>Bad Request</h1>\n"
        "<p>Your browser sent a request that this server could not understand.<br />\n"
        "Reason: You're speaking plain HTTP to an SSL-enabled server port.<br />\n"
        "Instead use the HTTPS scheme to access this URL, please.<br />\n</p></body></html>\n";
    const std::string answer = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; "
        "charset=iso-8859-1\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    (void) !::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL);
    return true;
}

void resetConnection(socket_t sock)
{
    // Lingering switched on with a time of zero makes close discard unsent data and send RST.
    linger reset{};
    reset.l_onoff = 1;
    reset.l_linger = 0;
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(sock);
}

SSL* acceptTls(SSL_CTX* context, socket_t sock, time_t timeoutS)
{
    // The handshake may not wait for ever on a client that sends nothing.
    timeval timeout{};
    timeout.tv_sec = timeoutS;
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    SSL* ssl = context ? SSL_new(context) : nullptr;
    if (!ssl)
        return nullptr;
    // SSL_set_fd doesn't hand over ownership of the descriptor, so SSL_free leaves the socket open
    // and the caller closes it after a null result.
    if (SSL_set_fd(ssl, sock) != 1 || SSL_accept(ssl) != 1)
    {
        SSL_free(ssl);
        return nullptr;
    }
    return ssl;
}

void closeTls(SSL* ssl, bool gracefully)
{
    // SSL_shutdown sends the close notification and must not be called after a fatal error on the
    // session, hence the flag; the session is freed either way.
    if (gracefully)
        SSL_shutdown(ssl);
    SSL_free(ssl);
}

} // namespace verbatim_detail

} // namespace test
