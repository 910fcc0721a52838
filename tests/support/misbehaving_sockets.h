// Sockets on 127.0.0.1 that behave as broken cameras do below HTTP: a port nothing listens
// on, a listener that resets every connection, one that never answers; and a client that
// probes a port as any program on the machine may.
#pragma once

#include <string_view>
#include <thread>
#include <vector>

namespace test {

/** A port of 127.0.0.1 that nothing listens on while this lives: a connection is refused. */
class ClosedPort
{
public:
    ClosedPort();
    ~ClosedPort();

    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1; //< Bound, not listening: it keeps the port from anyone else.
    int m_port = 0;
};

/**
 * Accepts connections on 127.0.0.1 and treats each one as its behaviour says, until it is
 * destroyed.
 */
class MisbehavingListener
{
public:
    enum class Behaviour
    {
        /** Reads what the client sends first (a request, a TLS hello), then resets (RST). */
        reset,
        /** Holds every connection open and never sends a byte. */
        silent,
    };

    explicit MisbehavingListener(Behaviour behaviour);
    ~MisbehavingListener();

    MisbehavingListener(const MisbehavingListener&) = delete;
    MisbehavingListener& operator=(const MisbehavingListener&) = delete;

    int port() const { return m_port; }

private:
    void serve();

    const Behaviour m_behaviour;
    int m_socket = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1}; //< Written on destruction to end serve().
    std::vector<int> m_held;
    std::thread m_thread;
};

/**
 * Connects to the port of 127.0.0.1, sends the bytes and copies what comes back to the file
 * descriptor `out` (none when -1) until the connection ends. It allocates nothing, so that the
 * child of a process with threads may call it.
 */
void exchangeOnLoopback(int port, std::string_view bytes, int out);

} // namespace test
