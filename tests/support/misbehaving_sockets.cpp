/*
 * Makes loopback TCP sockets that fail in chosen ways, and a plain client that sends bytes and
 * drains the reply. Both server-side types start from the same kind of bound socket: one stops
 * there, the other listens and leaves its connections to a thread of its own. That thread sleeps
 * in poll() on the listening socket and a pipe, and the destructor writes to the pipe to end it
 * before closing the descriptors.
 */
#include "support/misbehaving_sockets.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

/** A TCP socket bound to 127.0.0.1 on a port of the system's choice; its port in `port`. */
int boundLoopbackSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("misbehaving socket: no socket");
    // The port stays 0 from this initialisation, which lets the system pick a free one;
    // getsockname() then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        ::close(fd);
        throw std::runtime_error("misbehaving socket: cannot bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

ClosedPort::ClosedPort()
{
    m_socket = boundLoopbackSocket(m_port);
}

ClosedPort::~ClosedPort()
{
    ::close(m_socket);
}

MisbehavingListener::MisbehavingListener(Behaviour behaviour): m_behaviour(behaviour)
{
    m_socket = boundLoopbackSocket(m_port);
    if (::listen(m_socket, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
    {
        ::close(m_socket);
        throw std::runtime_error("misbehaving socket: cannot listen");
    }
    // Started last, as serve() uses the socket and the pipe as soon as it runs.
    m_thread = std::thread([this]() { serve(); });
}

MisbehavingListener::~MisbehavingListener()
{
    (void) !::write(m_wake[1], "x", 1);
    // m_held has no lock: only the thread touches it before this join, and only the loop below
    // afterwards.
    m_thread.join();
    for (const int fd: m_held)
        ::close(fd);
    ::close(m_socket);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void MisbehavingListener::serve()
{
    for (;;)
    {
        pollfd entries[2]{};
        entries[0].fd = m_socket;
        entries[0].events = POLLIN;
        entries[1].fd = m_wake[0];
        entries[1].events = POLLIN;
        // There is no timeout, so a connection, the wake pipe or an error ends the wait. The pipe
        // is never read, so its byte stays visible to each later poll.
        if (::poll(entries, 2, -1) < 0 || entries[1].revents != 0)
            return;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        if (m_behaviour == Behaviour::silent)
        {
            m_held.push_back(connection);
            continue;
        }
        // What the client sends first, so that the reset comes while it waits for an answer.
        pollfd incoming{};
        incoming.fd = connection;
        incoming.events = POLLIN;
        pollfd wait[2] = {incoming, entries[1]};
        wait[1].revents = 0;
        // Waits at most 10 seconds for the client's first bytes, or less if the destructor wakes
        // it. The connection is then reset even when nothing was read.
        if (::poll(wait, 2, 10000) > 0 && wait[0].revents != 0)
        {
            char buffer[4096];
            (void) !::recv(connection, buffer, sizeof(buffer), 0);
        }
        // Closing with a zero linger time sends a reset instead of an orderly end.
        linger reset{};
        reset.l_onoff = 1;
        reset.l_linger = 0;
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        ::close(connection);
        if (wait[1].revents != 0)
            return;
    }
}

void exchangeOnLoopback(int port, std::string_view bytes, int out)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
            == static_cast<ssize_t>(bytes.size()))
    {
        char buffer[4096];
        ssize_t count = 0;
        // Ends at 0, the peer's orderly close, or at -1, an error such as a reset.
        while ((count = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        {
            if (out >= 0)
                (void) !::write(out, buffer, static_cast<size_t>(count));
        }
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace test
