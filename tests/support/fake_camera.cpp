/*
 * Runs a fake camera inside the test process: one HTTP and one HTTPS server on loopback, started
 * by the constructor and joined by stop(). Both servers pass requests to handle(), which records
 * the request, decides under the lock which planned fault applies, checks the Basic or Digest
 * login, and lets answerLocked() read or change the stored parameter groups. Tests set up answers
 * and faults from their own thread while server workers read them, so that state is guarded by
 * m_mutex, and waits use m_stopCondition. Methods ending in "Locked" expect the caller to hold the
 * mutex; slow work such as sleeping and writing to a client is done without it.
 */
#include "support/fake_camera.h"

#include "support/verbatim_http.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <plugin_host/self_signed_certificate.h>

namespace test {

namespace {

// Both servers bind to this address only, so the camera can be reached from the same machine and
// not from the network.
constexpr const char* kLoopback = "127.0.0.1";

// Writes two lowercase digits per byte, high half first: 0x3f becomes "3f". Lowercase matters
// because isAuthorized() compares digests as plain text.
std::string toHex(const unsigned char* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string result;
    result.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        result += kDigits[bytes[i] >> 4];
        result += kDigits[bytes[i] & 0x0f];
    }
    return result;
}

// Returns two characters per byte, so randomHex(16) gives 32. When the random generator fails, the
// bytes come from the clock plus a counter, so two calls within one clock tick still differ; with
// more than 8 bytes the same 8 repeat.
std::string randomHex(size_t byteCount)
{
    std::vector<unsigned char> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    {
        // Uniqueness is all that matters here, not secrecy.
        static std::uint64_t counter = 0;
        const auto seed = static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count()) + ++counter;
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(seed >> ((i % 8) * 8));
    }
    return toHex(bytes.data(), bytes.size());
}

std::string base64(const std::string& text)
{
    // Every started group of 3 input bytes gives 4 characters, and EVP_EncodeBlock also writes a
    // terminating zero, hence the extra byte. For 5 bytes: 4 * ((5 + 2) / 3) + 1 = 9, later cut to
    // the 8 characters reported back.
    std::string result(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(result.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    result.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return result;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// lambda takes unsigned char, since std::tolower is undefined for negative values.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Returns -1 for anything but a hex digit, which percentDecode() uses to tell a real escape from a
// lone percent sign.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** Query-string decoding as a CGI reads it: %XX and, optionally, '+' for a blank. */
std::string percentDecode(const std::string& text, bool plusIsBlank = true)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // An escape needs two hex digits after the sign; otherwise the sign is kept as text.
        // "a%20b" becomes "a b", while "100%" and "%zz" come out unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
            && hexValue(text[i + 2]) >= 0)
        {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        else if (text[i] == '+' && plusIsBlank)
        {
            result += ' ';
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

/** Query parameters in their order of arrival, decoded; repeated keys are kept. */
ParamList parseQuery(const std::string& query)
{
    ParamList result;
    size_t start = 0;
    // The last round sets start to size + 1, which ends the loop, also for an empty query. Empty
    // items are skipped and only the first '=' splits: "a=1&&b&c=x=y" gives (a, 1), (b, ""), (c,
    // "x=y"). Splitting comes before decoding, so an encoded '&' or '=' stays inside its value.
    while (start <= query.size())
    {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string item = query.substr(start, end - start);
        if (!item.empty())
        {
            const size_t equals = item.find('=');
            if (equals == std::string::npos)
                result.emplace_back(percentDecode(item), "");
            else
                result.emplace_back(
                    percentDecode(item.substr(0, equals)), percentDecode(item.substr(equals + 1)));
        }
        start = end + 1;
    }
    return result;
}

// Gives an empty string for a missing key, so callers can't tell it from a key with an empty
// value.
std::string firstValue(const ParamList& params, const std::string& key)
{
    for (const auto& [name, value]: params)
    {
        if (name == key)
            return value;
    }
    return {};
}

/**
 * Applies a set request to a stored group the way a camera overwrites its settings: the n-th
 * value of a key in the request replaces the n-th stored value of that key; further values
 * are inserted right after the entry written before them; stored values of a key the request
 * names but does not reach are removed. So scalar keys keep their place and a nested list
 * (regions, points, schedules) is replaced by the new one in the same position.
 */
void updateGroup(ParamList& group, const ParamList& update)
{
    // Working copy of one stored pair. Entries inserted by this request have original set to
    // false, so they neither count as the n-th stored value nor fall to the clean-up at the end.
    struct Entry
    {
        std::string key;
        std::string value;
        bool original = true;
        bool written = false;
    };
    std::vector<Entry> entries;
    entries.reserve(group.size() + update.size());
    for (const auto& [key, value]: group)
        entries.push_back({key, value});

    // How often each key has come up in the request so far. For stored a=1, p=1, p=2, p=3, b=5 and
    // a request p=8, p=9, the first p takes index 1 and the second index 2; p=3 is then removed,
    // leaving a=1, p=8, p=9, b=5.
    std::map<std::string, int> occurrences;
    std::set<std::string> namedKeys;
    size_t lastWritten = std::string::npos;
    for (const auto& [key, value]: update)
    {
        namedKeys.insert(key);
        int wanted = occurrences[key]++;
        size_t found = std::string::npos;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // The order of the conditions matters: wanted goes down only at a stored entry with
            // the same key, so the loop stops at exactly the n-th one.
            if (entries[i].original && entries[i].key == key && wanted-- == 0)
            {
                found = i;
                break;
            }
        }
        if (found != std::string::npos)
        {
            entries[found].value = value;
            entries[found].written = true;
            lastWritten = found;
        }
        else
        {
            // A value without a stored counterpart goes right behind the last one written, which
            // keeps the items of a nested list together in request order. If nothing has been
            // written yet, it goes to the end of the group.
            const size_t at = lastWritten == std::string::npos ? entries.size() : lastWritten + 1;
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at),
                Entry{key, value, /*original*/ false, /*written*/ true});
            lastWritten = at;
        }
    }

    group.clear();
    for (const Entry& entry: entries)
    {
        // Only keys named in the request lose their unreached values; a key the request leaves out
        // keeps all of its values.
        if (entry.original && !entry.written && namedKeys.count(entry.key) != 0)
            continue;
        group.emplace_back(entry.key, entry.value);
    }
}

// Lets a unique_ptr own the digest context, so md5Hex() frees it on its failure path too.
struct MdCtxFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };

std::string makeTempDir()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    // mkdtemp() replaces the trailing X characters in place and creates the directory, so the same
    // string is afterwards the real path. stop() removes that directory.
    std::string pattern = (base / "fake_camera_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("fake camera: cannot create a temporary directory");
    return pattern;
}

/**
 * Calls `visit(fd, localPort, peerPort)` for every connected IPv4 socket of this process, until
 * it returns true; that socket's descriptor, or -1.
 */
int findSocket(const std::function<bool(int, int, int)>& visit)
{
    std::error_code error;
    for (const auto& entry: std::filesystem::directory_iterator("/proc/self/fd", error))
    {
        // Each entry name is a descriptor number. The list also holds files, and the descriptor
        // that reads the directory itself; getsockname() fails for those, and getpeername() fails
        // for the listening sockets, so only connected ones get through.
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0
            || local.sin_family != AF_INET || peer.sin_family != AF_INET)
        {
            continue;
        }
        if (visit(fd, ntohs(local.sin_port), ntohs(peer.sin_port)))
            return fd;
    }
    return -1;
}

/** The server side of the connection that carried a plain HTTP request. */
int findConnectionSocket(int localPort, int remotePort)
{
    // Both ports have to match. A client in this same process has a socket with the same two ports
    // swapped, and taking that one would act on the client's end instead of the camera's.
    return findSocket(
        [localPort, remotePort](int, int local, int peer)
        {
            return local == localPort && peer == remotePort;
        });
}

/** An answer written by hand: framed by its length, or by the connection's end. */
std::string rawAnswer(const httplib::Response& response, bool withLength = true)
{
    return "HTTP/1.1 " + std::to_string(response.status)
        + (response.status == 200 ? " OK" : " Error") + "\r\nContent-Type: "
        + response.get_header_value("Content-Type") + "\r\n"
        + (withLength ? "Content-Length: " + std::to_string(response.body.size()) + "\r\n" : "")
        + "\r\n" + response.body;
}

/** The server side of the connection that carried the request; -1 once it is gone. */
int connectionSocket(const httplib::Request& request, int serverPort, bool https)
{
    // A TLS session knows its own descriptor. A plain request carries no descriptor here, so its
    // socket is looked up by its port pair, with the server's port standing in when the request
    // has no local port.
    if (https && request.ssl != nullptr)
        return SSL_get_fd(request.ssl);
    return findConnectionSocket(
        request.local_port > 0 ? request.local_port : serverPort, request.remote_port);
}

/**
 * What tells the request's connection from every other: its socket's inode, which no later
 * socket gets. Not the client port: the system gives that again to a later connection once an
 * earlier one has ended, within seconds on a busy machine. 0 when the connection is gone.
 */
std::uint64_t connectionIdentity(const httplib::Request& request, int serverPort, bool https)
{
    struct stat status{};
    const int fd = connectionSocket(request, serverPort, https);
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return 0;
    return status.st_ino;
}

/** Whether a "name=" field starts at `pos`, after blanks. */
bool startsField(const std::string& text, size_t pos)
{
    // Used for bare lists: in "auth,auth-int, nc=1" the text after the first comma is a word
    // followed by a comma, so no field starts there, while " nc=1" does start one. A name must be
    // directly followed by '='.
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    const size_t start = pos;
    while (pos < text.size()
        && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '-'
            || text[pos] == '_'))
    {
        ++pos;
    }
    return pos > start && pos < text.size() && text[pos] == '=';
}

} // namespace

// Returns 32 lowercase hex digits, or an empty string when the library refuses a step, for example
// because MD5 is not available in it.
std::string md5Hex(const std::string& text)
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!context
        || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1
        || EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1
        || EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
    {
        return {};
    }
    return toHex(digest, size);
}

// Splits the part of an Authorization header after the scheme into name and value pairs. Names
// keep their case, and emplace() makes the first of two equal names win. A header that starts
// directly with a field, without a scheme word, is read as well.
std::map<std::string, std::string> parseDigestFields(const std::string& header)
{
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    const auto skipBlanks =
        [&]() { while (pos < header.size() && std::isspace(static_cast<unsigned char>(header[pos]))) ++pos; };

    skipBlanks();
    // The scheme word ("Digest") is the first token when it has no '=' before a blank.
    const size_t tokenEnd = header.find_first_of(" \t=,", pos);
    // In "Digest username=..." the first delimiter is a blank, so the scheme word is skipped. In
    // "username=..." it is '=', and parsing starts at the name itself.
    if (tokenEnd != std::string::npos && header[tokenEnd] != '=' && header[tokenEnd] != ',')
        pos = tokenEnd;

    while (pos < header.size())
    {
        while (pos < header.size()
            && (header[pos] == ',' || std::isspace(static_cast<unsigned char>(header[pos]))))
        {
            ++pos;
        }
        if (pos >= header.size())
            break;
        const size_t equals = header.find_first_of("=,", pos);
        std::string key = header.substr(pos, equals == std::string::npos ? std::string::npos : equals - pos);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())))
            key.pop_back();
        if (equals == std::string::npos || header[equals] == ',')
        {
            // A word without a value is kept with an empty one, so that its presence can still be
            // seen by the caller.
            if (!key.empty())
                fields.emplace(key, "");
            pos = equals == std::string::npos ? header.size() : equals + 1;
            continue;
        }
        pos = equals + 1;
        skipBlanks();
        std::string value;
        if (pos < header.size() && header[pos] == '"')
        {
            ++pos;
            while (pos < header.size() && header[pos] != '"')
            {
                // A backslash makes the next character literal, so \" does not end the value. This
                // undoes the escaping that challengeLocked() applies to a realm.
                if (header[pos] == '\\' && pos + 1 < header.size())
                    ++pos;
                value += header[pos++];
            }
            // If the quote was never closed, this moves one past the end of the header, which the
            // outer loop's condition takes as the end.
            ++pos; //< The closing quote.
        }
        else
        {
            // A bare value runs to the comma before the next "name=", so that a bare list
            // such as qop=auth,auth-int stays whole.
            size_t end = header.find(',', pos);
            // In qop=auth,auth-int,nc=1 the first comma is followed by "auth-int" and is passed
            // over; the second is followed by "nc=", so the value is "auth,auth-int".
            while (end != std::string::npos && !startsField(header, end + 1))
                end = header.find(',', end + 1);
            value = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
                value.pop_back();
            pos = end == std::string::npos ? header.size() : end;
        }
        if (!key.empty())
            fields.emplace(key, value);
    }
    return fields;
}

FakeCamera::FakeCamera(std::string login, std::string password):
    FakeCamera(WebServer{}, std::move(login), std::move(password))
{
}

// The camera is listening on both ports when this returns. If start() throws, the destructor does
// not run for the half-built object, which is why start() cleans up after itself.
FakeCamera::FakeCamera(WebServer webServer, std::string login, std::string password):
    m_login(std::move(login)),
    m_password(std::move(password)),
    m_nonce(randomHex(16)),
    m_opaque(randomHex(16))
{
    start(webServer);
}

FakeCamera::~FakeCamera()
{
    stop();
}

// Creates the certificate and both servers, binds them, and only then starts the threads. The
// ports are therefore fixed before a handler can run, and the handlers read them without a lock.
void FakeCamera::start(const WebServer& webServer)
{
    // A client that hangs up while a TLS answer is written must not kill the test binary.
    static std::once_flag ignoreSigpipe;
    std::call_once(ignoreSigpipe, []() { std::signal(SIGPIPE, SIG_IGN); });

    try
    {
        m_tempDir = makeTempDir();
        m_certPath = m_tempDir + "/camera.crt";
        m_keyPath = m_tempDir + "/camera.key";
        plugin_host::writePemFiles(
            plugin_host::makeLoopbackCertificate(), m_certPath, m_keyPath);

        // A camera reads the Authorization header as sent, not percent-decoded.
        m_httpServer = std::make_unique<VerbatimServer<httplib::Server>>();
        m_httpsServer = std::make_unique<VerbatimServer<httplib::SSLServer>>(
            m_certPath.c_str(), m_keyPath.c_str());
        if (!m_httpServer->is_valid() || !m_httpsServer->is_valid())
            throw std::runtime_error("fake camera: cannot create the servers");

        // Gives both servers the same handler, differing only in the https flag. The handler stays
        // in use after start() returns, so it captures the flag by value and never touches
        // webServer, which is held by reference. It also captures this, so the servers have to be
        // stopped before the camera goes away.
        const auto install =
            [this, &webServer](httplib::Server& server, bool https)
            {
                const auto handler =
                    [this, https](const httplib::Request& request, httplib::Response& response)
                    {
                        handle(request, response, https);
                    };
                server.Get(".*", handler);
                server.Post(".*", handler);
                // Short idle keep-alive by default so that stopping never waits long for a
                // client; as many requests on one connection as a camera allows.
                server.set_keep_alive_timeout(webServer.keepAlive.count());
                server.set_keep_alive_max_count(100);
                server.set_tcp_nodelay(true);
                // Zero leaves the library's own thread pool in place. The number is copied into
                // the lambda because the server calls it later, once it starts listening.
                if (const size_t workers = webServer.workers; workers > 0)
                    server.new_task_queue = [workers]() { return new httplib::ThreadPool(workers); };
            };
        install(*m_httpServer, /*https*/ false);
        install(*m_httpsServer, /*https*/ true);

        m_httpPort = m_httpServer->bind_to_any_port(kLoopback);
        m_httpsPort = m_httpsServer->bind_to_any_port(kLoopback);
        if (m_httpPort <= 0 || m_httpsPort <= 0)
            throw std::runtime_error("fake camera: cannot bind the servers");

        // The camera's threads (its workers start from these) hold SIGPIPE back, so that a
        // test can tell one raised on its own thread, by the client under test.
        const auto serve =
            [](httplib::Server& server)
            {
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
                server.listen_after_bind();
            };
        m_httpThread = std::thread(serve, std::ref(*m_httpServer));
        m_httpsThread = std::thread(serve, std::ref(*m_httpsServer));

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Returning earlier would let a test use servers that are not accepting yet. After ten
        // seconds without success the start counts as failed.
        while (!(m_httpServer->is_running() && m_httpsServer->is_running()))
        {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("fake camera: the servers did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    catch (...)
    {
        // A thread that is still joinable when its std::thread is destroyed ends the process, so
        // whatever was already started has to be stopped and joined before the exception leaves.
        stop();
        throw;
    }
}

// Can be called more than once, and after a start that failed halfway: joined threads and a
// cleared directory name are skipped. Handlers may still run until the joins are done, so the
// servers are destroyed only after that.
void FakeCamera::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex and announced afterwards, so that a handler in sleepFor() or a held
        // answer either sees the flag before waiting or gets the wake-up. Without it the joins
        // below would have to wait out those delays.
        m_stopping = true;
    }
    m_stopCondition.notify_all();

    // stop() is only reliable once the accept loop runs; a thread that has not got there yet
    // would otherwise start listening after it.
    const auto stopServer =
        [](httplib::Server* server, std::thread& thread)
        {
            // A thread exists only after both servers were created, so this check also covers null
            // server pointers.
            if (!thread.joinable())
                return;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server->stop();
            thread.join();
        };
    stopServer(m_httpServer.get(), m_httpThread);
    stopServer(m_httpsServer.get(), m_httpsThread);
    m_httpsServer.reset();
    m_httpServer.reset();

    if (!m_tempDir.empty())
    {
        // Removal errors are ignored through the error code, because this runs from the
        // destructor, where an exception would end the process.
        std::error_code error;
        std::filesystem::remove_all(m_tempDir, error);
        m_tempDir.clear();
    }
}

std::string FakeCamera::certificatePath() const
{
    // Needs no lock, as the path is written only in start(). After stop() the path is still
    // returned, but the file it names has been removed.
    return m_certPath;
}

// Returns a copy made under the lock, since a test may change the login while a worker is checking
// a request. The other getters work the same way.
std::string FakeCamera::login() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_login;
}

std::string FakeCamera::password() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_password;
}

void FakeCamera::setPassword(const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_password = password;
}

// Changes both values under one lock, so no request is checked against the new login with the old
// password.
void FakeCamera::setCredentials(const std::string& login, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_login = login;
    m_password = password;
}

void FakeCamera::setAuthenticationEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_authenticationEnabled = enabled;
}

void FakeCamera::setChallengeOptions(const ChallengeOptions& options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_challenge = options;
}

ChallengeOptions FakeCamera::challengeOptions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_challenge;
}

// A client that goes on using the former nonce gets a 401 with the new one, because isAuthorized()
// accepts only the current value.
void FakeCamera::makeNonceStale()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    rotateNonceLocked();
}

// The caller holds m_mutex. Repeats until the value differs, so a login made with the former nonce
// is sure to fail.
void FakeCamera::rotateNonceLocked()
{
    std::string nonce;
    do
        nonce = randomHex(16);
    while (nonce == m_nonce);
    m_nonce = nonce;
}

// Takes effect from the next request that reads it. The stall time matters only to the mode that
// stops in the middle of an answer.
void FakeCamera::setHostility(Hostility mode, std::chrono::milliseconds stall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hostility = mode;
    m_stall = stall;
}

// Counts distinct connection identities among the recorded requests, so several requests on one
// kept-alive connection count once, and clearRequests() starts the count afresh.
size_t FakeCamera::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::set<std::uint64_t> connections;
    for (const auto& entry: m_requests)
        connections.emplace(entry.second.connection);
    return connections.size();
}

// Relies on the status that handle() stores for each request. Refusals count even when the camera
// is set to leave out the challenge header.
size_t FakeCamera::challengeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const auto& entry: m_requests)
    {
        if (entry.second.status == 401)
            ++count;
    }
    return count;
}

std::string FakeCamera::nonce() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nonce;
}

std::string FakeCamera::opaque() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opaque;
}

std::string FakeCamera::challenge() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return challengeLocked();
}

// Builds the WWW-Authenticate value from the current options; the caller holds m_mutex. A scheme
// other than Digest gets the realm alone, while Digest collects its fields in a list first, so
// that the algorithm can be placed where the chosen style wants it.
std::string FakeCamera::challengeLocked() const
{
    // A quoted string: quotes and backslashes in the realm are escaped.
    std::string realm;
    for (const char c: m_challenge.realm)
    {
        if (c == '"' || c == '\\')
            realm += '\\';
        realm += c;
    }
    if (m_challenge.scheme != "Digest")
        return m_challenge.scheme + " realm=\"" + realm + "\"";

    std::vector<std::string> fields;
    fields.push_back("realm=\"" + realm + "\"");
    fields.push_back("nonce=\"" + m_nonce + "\"");
    if (m_challenge.withOpaque)
        fields.push_back("opaque=\"" + m_opaque + "\"");
    const bool withQop = !m_challenge.qop.empty();
    if (withQop)
        fields.push_back("qop=\"" + m_challenge.qop + "\"");

    switch (m_challenge.algorithm)
    {
        case AlgorithmStyle::quoted:
            // The quoted form goes just before qop, or last when there is no qop: realm, nonce,
            // algorithm="MD5", qop.
            fields.insert(withQop ? fields.end() - 1 : fields.end(),
                "algorithm=\"" + m_challenge.algorithmName + "\"");
            break;
        case AlgorithmStyle::unquotedMiddle:
            // Goes before whichever field is last: qop if there is one, else opaque, else the
            // nonce. The realm and nonce are in the list by now, so end() - 1 is valid.
            fields.insert(fields.end() - 1, "algorithm=" + m_challenge.algorithmName);
            break;
        case AlgorithmStyle::unquotedLast:
            fields.push_back("algorithm=" + m_challenge.algorithmName);
            break;
        case AlgorithmStyle::absent:
            break;
    }

    std::string result = "Digest ";
    for (size_t i = 0; i < fields.size(); ++i)
        result += (i == 0 ? "" : ", ") + fields[i];
    return result;
}

// A fixed answer comes before everything else answerLocked() knows for this path and type, for a
// get as well as a set, so stored parameters stay untouched while it is there. The login check
// still comes first.
void FakeCamera::setAnswer(
    const std::string& path, const std::string& type, const std::string& body, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[{path, type}] = Answer{body, status};
}

void FakeCamera::removeAnswer(const std::string& path, const std::string& type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.erase({path, type});
}

// A path and type hold either a plain group or a marked one. The marked one is erased here because
// lookups try it first and would hide the new parameters.
void FakeCamera::setParams(const std::string& path, const std::string& type, ParamList params)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_markedGroups.erase({path, type});
    m_groups[{path, type}] = std::move(params);
}

ParamList FakeCamera::params(const std::string& path, const std::string& type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looks in the same order as answerLocked(), so a test sees what a get would return, with
    // marked records joined into one flat list.
    if (const auto marked = m_markedGroups.find({path, type}); marked != m_markedGroups.end())
        return marked->second.all();
    const auto it = m_groups.find({path, type});
    return it == m_groups.end() ? ParamList{} : it->second;
}

// Replaces a plain group of the same path and type. Each record should begin with the marker pair,
// since update() recognises a record by its first entry.
void FakeCamera::setMarkedRecords(const std::string& path, const std::string& type,
    const std::string& markerKey, ParamList header, std::vector<ParamList> records,
    ParamList trailer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups.erase({path, type});
    m_markedGroups[{path, type}] =
        MarkedGroup{markerKey, std::move(header), std::move(records), std::move(trailer)};
}

// The header comes first, then the records in their stored order, then the trailer, which is the
// order a get lists them in.
ParamList FakeCamera::MarkedGroup::all() const
{
    ParamList list = header;
    for (const auto& record: records)
        list.insert(list.end(), record.begin(), record.end());
    list.insert(list.end(), trailer.begin(), trailer.end());
    return list;
}

// Writes one record per set. With marker "id" and trailer key "end", the request id=2, x=5, end=0
// yields the part id=2, x=5. A record starting with id=2 is updated, otherwise the part is added
// as a new record. Header and trailer values are never changed here.
void FakeCamera::MarkedGroup::update(const ParamList& update)
{
    std::set<std::string> outside;
    for (const auto* list: {&header, &trailer})
    {
        for (const auto& [key, value]: *list)
            outside.insert(key);
    }
    const auto begin = std::find_if(update.begin(), update.end(),
        [this](const auto& item) { return item.first == marker; });
    if (begin == update.end())
        return;
    // The record ends at the first key that belongs to the header or trailer. The marker must not
    // be one of those keys, because the part would then be empty and have no front() to compare.
    const auto end = std::find_if(begin, update.end(),
        [&outside](const auto& item) { return outside.count(item.first) != 0; });
    const ParamList written(begin, end);
    for (auto& record: records)
    {
        // Compares key and value together, so id=2 does not match a record that starts with id=3.
        if (!record.empty() && record.front() == written.front())
        {
            updateGroup(record, written);
            return;
        }
    }
    records.push_back(written);
}

// A get and a set may name the record through different query parameters. Without this entry,
// answerLocked() never looks at the records stored for the path and type.
void FakeCamera::setRecordKeys(const std::string& path, const std::string& type,
    const std::string& getKey, const std::string& setKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordKeys[{path, type}] = RecordKeys{getKey, setKey};
}

void FakeCamera::setRecordParams(const std::string& path, const std::string& type,
    const std::string& record, ParamList params)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records[{{path, type}, record}] = std::move(params);
}

ParamList FakeCamera::recordParams(
    const std::string& path, const std::string& type, const std::string& record) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown record gives an empty list, the same as a record stored without parameters.
    const auto it = m_records.find({{path, type}, record});
    return it == m_records.end() ? ParamList{} : it->second;
}

std::string FakeCamera::param(
    const std::string& path, const std::string& type, const std::string& key) const
{
    // Takes no lock itself: params() locks the mutex, and locking a std::mutex twice on one thread
    // is not allowed. For a repeated key this is the first value.
    return firstValue(params(path, type), key);
}

// Sets are answered with this body and leave the parameters as they are, while gets go on as
// before. A fixed answer for the same path and type still comes first.
void FakeCamera::refuseSet(
    const std::string& path, const std::string& type, const std::string& body, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setRefusals[{path, type}] = Answer{body, status};
}

void FakeCamera::setLineEnding(const std::string& lineEnding)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Put after every name=value line of a get, the last one included.
    m_lineEnding = lineEnding;
}

void FakeCamera::setDefaultAnswer(int status, const std::string& body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultAnswer = Answer{body, status};
}

void FakeCamera::delayNext(int count, std::chrono::milliseconds delay, RequestFilter filter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is one slot for this fault, so a new call replaces what was left of the previous one
    // instead of adding to it.
    m_nextDelay = Fault{count, delay, filter};
}

void FakeCamera::setDelay(
    const std::string& path, const std::string& type, std::chrono::milliseconds delay)
{
    setGroupDelay(m_delays, {path, type}, delay);
}

// Shared by the three per-group tables of times; a zero or negative time removes the entry. It
// locks the mutex itself, so its callers must not hold it.
void FakeCamera::setGroupDelay(std::map<GroupKey, std::chrono::milliseconds>& delays,
    const GroupKey& key, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (delay.count() > 0)
        delays[key] = delay;
    else
        delays.erase(key);
}

void FakeCamera::dropNext(int count, RequestFilter filter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextDrop = Fault{count, std::chrono::milliseconds(0), filter};
}

void FakeCamera::setDrop(const std::string& path, const std::string& type, bool drop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (drop)
        m_drops[{path, type}] = true;
    else
        m_drops.erase({path, type});
}

void FakeCamera::setAnswerPlainHttpOnHttpsPort(bool answer)
{
    // The cast is valid because start() creates exactly this type. It needs a live server, so it
    // must not be called after stop(), which resets the pointer.
    static_cast<VerbatimServer<httplib::SSLServer>&>(*m_httpsServer).setAnswerPlainHttp(answer);
}

void FakeCamera::setCloseAfterChallenge(bool close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeAfterChallenge = close;
}

void FakeCamera::setOneAnswerPerConnection(bool oneAnswer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_oneAnswerPerConnection = oneAnswer;
}

void FakeCamera::setFraming(Framing framing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_framing = framing;
}

void FakeCamera::setDelaySets(
    const std::string& path, const std::string& type, std::chrono::milliseconds delay)
{
    setGroupDelay(m_setDelays, {path, type}, delay);
}

void FakeCamera::closeAfterApplyingNext(
    const std::string& path, const std::string& type, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // These requests change the stored parameters and then lose their answer, whereas those of
    // resetNext() are cut off before anything is applied. A client can't see the difference; a
    // test can, through carriedOut.
    m_closesAfterApplying[{path, type}] = count;
}

void FakeCamera::resetNext(const std::string& path, const std::string& type, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resets[{path, type}] = count;
}

void FakeCamera::answerTwiceNext(const std::string& path, const std::string& type, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_doubledAnswers[{path, type}] = count;
}

void FakeCamera::setTrickle(
    const std::string& path, const std::string& type, std::chrono::milliseconds interval)
{
    setGroupDelay(m_trickles, {path, type}, interval);
}

void FakeCamera::resetNextHandshakes(bool https, int count)
{
    if (https)
        static_cast<VerbatimServer<httplib::SSLServer>&>(*m_httpsServer).resetNext(count);
    else
        static_cast<VerbatimServer<httplib::Server>&>(*m_httpServer).resetNext(count);
}

void FakeCamera::setDropSets(const std::string& path, const std::string& type, bool drop)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (drop)
        m_droppedSets.insert({path, type});
    else
        m_droppedSets.erase({path, type});
}

// Copies the list, so a test can go through it while more requests arrive. The order is that in
// which handle() took the lock.
std::vector<RecordedRequest> FakeCamera::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RecordedRequest> result;
    result.reserve(m_requests.size());
    for (const auto& entry: m_requests)
        result.push_back(entry.second);
    return result;
}

std::vector<std::string> FakeCamera::requestTargets(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> result;
    for (const auto& entry: m_requests)
    {
        // Searching backwards from position 0 can match only at the start, so this is a plain
        // prefix test; an empty prefix matches every target.
        if (entry.second.target.rfind(prefix, 0) == 0)
            result.push_back(entry.second.target);
    }
    return result;
}

// Returns the one set the camera received, or an empty string when there was none. A set that was
// challenged and sent again with a login is recorded twice and therefore throws. Only targets with
// action as the first of several parameters are seen as sets.
std::string FakeCamera::setCommand() const
{
    std::vector<std::string> sets;
    for (auto& target: requestTargets())
    {
        if (target.find("?action=set&") != std::string::npos)
            sets.push_back(std::move(target));
    }
    if (sets.size() > 1)
        throw std::logic_error("the camera received " + std::to_string(sets.size()) + " sets");
    return sets.empty() ? std::string() : sets.front();
}

void FakeCamera::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
    // The set of connections already seen is left alone, so a kept-alive connection does not count
    // as new after clearing.
    m_openAtOnce = 0;
}

size_t FakeCamera::connectionsOpenAtOnce() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openAtOnce;
}

size_t FakeCamera::countOpenConnections() const
{
    // The camera's side of every connection to its ports, in this process; a client that has
    // closed its side has sent its end, which has arrived before any later request of its.
    size_t count = 0;
    findSocket(
        [this, &count](int fd, int local, int)
        {
            pollfd state{};
            state.fd = fd;
            state.events = POLLRDHUP;
            // Poll returns 0 at once when nothing has happened to the connection, which means the
            // client has not closed its side. Comparing the local port picks the camera's end, as
            // a client's own socket has that port as its peer.
            if ((local == m_httpPort || local == m_httpsPort) && ::poll(&state, 1, 0) == 0)
                ++count;
            // Never satisfied, so that findSocket() goes through all the sockets.
            return false;
        });
    return count;
}

// Uses up one planned fault if it fits this request; the caller holds m_mutex. When the filter
// asks for a login, requests without one pass by and leave the count as it is, so the fault hits
// the login and not the first, unauthenticated try.
bool FakeCamera::takeFault(Fault& fault, bool hasAuthorization)
{
    if (fault.count <= 0)
        return false;
    if (fault.filter == RequestFilter::withAuthorization && !hasAuthorization)
        return false;
    --fault.count;
    return true;
}

// The caller holds m_mutex. Searches from the newest entry, where a request still being handled is
// most likely to be. If clearRequests() has removed the entry meanwhile, nothing happens.
void FakeCamera::setStatus(std::uint64_t id, int status)
{
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
    {
        if (it->first == id)
        {
            it->second.status = status;
            return;
        }
    }
}

void FakeCamera::markCarriedOut(std::uint64_t id)
{
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
    {
        if (it->first == id)
        {
            it->second.carriedOut = true;
            return;
        }
    }
}

// Returns true when the whole delay has passed and false when stop() cut it short. It locks
// m_mutex for the wait, so it must be called without it; other requests go on meanwhile, because
// waiting releases the mutex.
bool FakeCamera::sleepFor(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_stopCondition.wait_for(lock, delay, [this]() { return m_stopping; });
}

void FakeCamera::dropConnection(const httplib::Request& request, int serverPort, bool https)
{
    const int fd = connectionSocket(request, serverPort, https);
    // The server still owns the descriptor and closes it; shutting the connection down makes
    // the client see it end without an answer, and the server's own write then fails.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

bool FakeCamera::writeRaw(
    const httplib::Request& request, int serverPort, bool https, const std::string& bytes)
{
    // On HTTPS the bytes have to go through the session to be encrypted; writing to the bare
    // descriptor would break the TLS stream. The result is true only if everything was written.
    if (https && request.ssl != nullptr)
    {
        return SSL_write(const_cast<SSL*>(request.ssl), bytes.data(),
            static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    }
    const int fd = connectionSocket(request, serverPort, https);
    return fd >= 0
        && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
            == static_cast<ssize_t>(bytes.size());
}

void FakeCamera::resetConnection(const httplib::Request& request, int serverPort, bool https)
{
    const int fd = connectionSocket(request, serverPort, https);
    // Disconnecting a TCP socket resets its connection; the server still owns the descriptor
    // and closes it.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    if (fd >= 0)
        (void) !::connect(fd, &unspecified, sizeof(unspecified));
}

// Waits before each byte but the first, so an answer of 80 bytes at 10 ms takes about 790 ms. The
// caller must not hold m_mutex, as sleepFor() takes it.
bool FakeCamera::trickle(const httplib::Request& request, bool https, const std::string& answer,
    std::chrono::milliseconds interval)
{
    const int serverPort = https ? m_httpsPort : m_httpPort;
    for (size_t i = 0; i < answer.size(); ++i)
    {
        // A client that has left fails a write soon after; a camera being stopped ends it too.
        if ((i > 0 && !sleepFor(interval)) || !writeRaw(request, serverPort, https, answer.substr(i, 1)))
            return false;
    }
    return true;
}

// Plays the modes that bypass the server's own answer, and returns true if it did; handle() must
// then stop. For other modes it returns false and the request goes on. The mode is copied first,
// so that no write or stall happens under the lock.
bool FakeCamera::playRawHostility(const httplib::Request& request, bool https, std::uint64_t id)
{
    Hostility mode = Hostility::none;
    std::chrono::milliseconds stall{0};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mode = m_hostility;
        stall = m_stall;
    }
    const int serverPort = https ? m_httpsPort : m_httpPort;
    // An answer that promises more than it gives.
    const std::string partial = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
        "Content-Length: 1000\r\n\r\ndeviceName=QVM-F";
    switch (mode)
    {
        case Hostility::dropMidAnswer:
            writeRaw(request, serverPort, https, partial);
            break;
        case Hostility::stallMidAnswer:
            writeRaw(request, serverPort, https, partial);
            sleepFor(stall);
            break;
        case Hostility::garbage:
            // The length is passed explicitly because the text starts with a zero byte, at which
            // an ordinary C string would end.
            writeRaw(request, serverPort, https, std::string("\x00\xff\xfe\x01garbage\x80\r\n\r\n", 16));
            break;
        default:
            return false;
    }
    // Recorded before the client can see the connection end, so that a test reading the
    // requests right after its failed request finds the drop.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setStatus(id, 0);
    }
    dropConnection(request, serverPort, https);
    return true;
}

namespace {

/**
 * Whether a Digest login names another request than the one it comes with, as Apache's Digest
 * module tells it: its uri must be the request target as sent; one that differs only in its
 * percent-encoding passes this check (and then fails the digest, which covers the uri as
 * written).
 */
bool digestUriMismatch(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    if (header.size() < 7 || !equalsIgnoringCase(header.substr(0, 7), "Digest "))
        return false;
    const auto fields = parseDigestFields(header);
    const auto uri = fields.find("uri");
    if (uri == fields.end())
        return false;
    // A '+' stays a '+' on both sides here, so it does not match an encoded blank. "/a%2Db"
    // against "/a-b" does match, and is left to the digest check.
    return uri->second != request.target
        && percentDecode(uri->second, /*plusIsBlank*/ false)
            != percentDecode(request.target, /*plusIsBlank*/ false);
}

} // namespace

// Reads the login, password, nonce and challenge options together, so the caller holds m_mutex.
// For Digest it computes the response the client should have sent and compares it with the one
// received.
bool FakeCamera::isAuthorized(const httplib::Request& request) const
{
    const std::string header = request.get_header_value("Authorization");
    if (m_challenge.scheme == "Basic")
        return header == "Basic " + base64(m_login + ":" + m_password);
    if (m_challenge.scheme != "Digest")
        return false;
    if (header.size() < 7 || !equalsIgnoringCase(header.substr(0, 7), "Digest "))
        return false;

    auto fields = parseDigestFields(header);
    // Looking up a missing name adds it with an empty value. The checks for algorithm and opaque
    // therefore ask count() before they call this, or an absent field would look present.
    const auto field = [&fields](const char* name) { return fields[name]; };

    if (field("username") != m_login || field("realm") != m_challenge.realm
        || field("nonce") != m_nonce)
    {
        return false;
    }
    if (fields.count("algorithm") != 0 && !equalsIgnoringCase(field("algorithm"), "MD5"))
        return false;
    // Its digests are of another algorithm than MD5, which is all this camera computes.
    if (m_challenge.algorithm != AlgorithmStyle::absent
        && !equalsIgnoringCase(m_challenge.algorithmName, "MD5"))
    {
        return false;
    }
    if (m_challenge.withOpaque && fields.count("opaque") != 0 && field("opaque") != m_opaque)
        return false;

    const std::string ha1 = md5Hex(m_login + ":" + m_challenge.realm + ":" + m_password);
    const std::string qop = field("qop");
    // The digest covers the uri as the client wrote it (uriMismatch() has held it against the
    // request target).
    std::string a2 = request.method + ":" + field("uri");
    // With auth-int the digest also covers the request body, so a changed body makes the login
    // fail.
    if (qop == "auth-int")
        a2 += ":" + md5Hex(request.body);
    const std::string ha2 = md5Hex(a2);
    // Without qop the older form applies, which joins only the hashed credentials, the nonce and
    // the hashed request. With it, the client's nc, cnonce and qop go in exactly as sent.
    const std::string expected = qop.empty()
        ? md5Hex(ha1 + ":" + m_nonce + ":" + ha2)
        : md5Hex(ha1 + ":" + m_nonce + ":" + field("nc") + ":" + field("cnonce") + ":" + qop
            + ":" + ha2);
    return field("response") == expected;
}

// The first match decides: a fixed answer, a refusal of sets, the default for other actions,
// marked records, a single record, the plain group, and last the default again. The caller holds
// m_mutex, so a set is applied as a whole before another request can read the group.
void FakeCamera::answerLocked(
    const httplib::Request& request, const std::string& query, httplib::Response& response)
{
    const ParamList queryParams = parseQuery(query);
    const GroupKey key{request.path, firstValue(queryParams, "type")};
    const std::string action = firstValue(queryParams, "action");

    const auto reply =
        [&response](const Answer& answer)
        {
            response.status = answer.status;
            response.set_content(answer.body, "text/plain");
        };
    const auto lines =
        [this](const ParamList& params)
        {
            std::string body;
            for (const auto& [name, value]: params)
                body += name + "=" + value + m_lineEnding;
            return body;
        };

    if (const auto it = m_answers.find(key); it != m_answers.end())
        return reply(it->second);

    if (action == "set")
    {
        if (const auto it = m_setRefusals.find(key); it != m_setRefusals.end())
            return reply(it->second);
    }
    if (action != "get" && action != "set")
        return reply(m_defaultAnswer);

    ParamList update;
    for (const auto& item: queryParams)
    {
        // These three address the request and are not settings; left in, they would be stored as
        // new parameters of the group.
        if (item.first != "action" && item.first != "type" && item.first != "cameraID")
            update.push_back(item);
    }

    if (const auto marked = m_markedGroups.find(key); marked != m_markedGroups.end())
    {
        if (action == "get")
            return reply(Answer{lines(marked->second.all()), 200});
        marked->second.update(update);
        return reply(Answer{"OK", 200});
    }

    ParamList* group = nullptr;
    // The record is named by a different parameter for get and set. If no such record is stored,
    // the plain group of the same path and type answers instead.
    if (const auto keys = m_recordKeys.find(key); keys != m_recordKeys.end())
    {
        const std::string record =
            firstValue(queryParams, action == "set" ? keys->second.set : keys->second.get);
        if (const auto it = m_records.find({key, record}); it != m_records.end())
            group = &it->second;
    }
    if (!group)
    {
        if (const auto it = m_groups.find(key); it != m_groups.end())
            group = &it->second;
    }
    if (!group)
        return reply(m_defaultAnswer);

    if (action == "get")
        return reply(Answer{lines(*group), 200});
    updateGroup(*group, update);
    reply(Answer{"OK", 200});
}

void FakeCamera::handle(const httplib::Request& request, httplib::Response& response, bool https)
{
    // A request outside the camera's CGI comes from another program probing the machine's
    // ports: answered as unknown, it is neither recorded nor counted, and takes no fault meant
    // for the client under test.
    if (request.path.rfind(kCgiBin, 0) != 0)
    {
        response.status = 404;
        return;
    }

    const std::string& target = request.target;
    const size_t questionMark = target.find('?');
    // Taken from the raw target and parsed here, since updateGroup() depends on the order and
    // repetition of keys, which the library's own parameter map does not keep across different
    // keys.
    const std::string query =
        questionMark == std::string::npos ? std::string() : target.substr(questionMark + 1);
    const GroupKey key{request.path, firstValue(parseQuery(query), "type")};
    const std::string authorization = request.get_header_value("Authorization");
    const bool hasAuthorization = request.has_header("Authorization");

    const std::uint64_t connection =
        connectionIdentity(request, https ? m_httpsPort : m_httpPort, https);
    std::uint64_t id = 0;
    bool countNewConnection = false;
    bool drop = false;
    std::chrono::milliseconds delay{0};
    bool endless = false;
    {
        // Recording the request and taking its faults happen under one lock, so two requests
        // arriving together can't both use up the same planned fault.
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_nextRequestId++;
        RecordedRequest record;
        record.method = request.method;
        record.target = target;
        record.path = request.path;
        record.authorization = authorization;
        record.https = https;
        record.time = std::chrono::steady_clock::now();
        record.remotePort = request.remote_port;
        record.connection = connection;
        m_requests.emplace_back(id, std::move(record));
        // Done before the login is checked, so a login made with the nonce of the previous
        // challenge is out of date on arrival and is challenged again.
        if (m_hostility == Hostility::newNonceEveryRequest)
            rotateNonceLocked();
        endless = m_hostility == Hostility::endlessAnswer;

        const bool isSet = firstValue(parseQuery(query), "action") == "set";
        drop = m_drops.count(key) != 0 || (m_droppedSets.count(key) != 0 && isSet);
        // emplace() fails when this connection has carried a request before. Identity 0 means the
        // socket was not found, and then the connection counts neither as used nor as new.
        const bool usedConnection =
            connection != 0 && !m_usedConnections.emplace(connection).second;
        if (connection != 0 && !usedConnection)
            countNewConnection = true;
        if (m_oneAnswerPerConnection && usedConnection)
            drop = true;
        // Asked only if the request is not already being dropped, so that a standing drop does not
        // use up a planned one.
        if (!drop)
            drop = takeFault(m_nextDrop, hasAuthorization);
        if (!drop)
        {
            if (const auto it = m_delays.find(key); it != m_delays.end())
                delay = it->second;
            // The longest delay wins and they are not added: 200 ms for the group and 500 ms for
            // its sets make a set wait 500 ms.
            if (const auto it = m_setDelays.find(key); it != m_setDelays.end() && isSet)
                delay = std::max(delay, it->second);
            if (takeFault(m_nextDelay, hasAuthorization))
                delay = std::max(delay, m_nextDelay.delay);
        }
    }

    if (countNewConnection)
    {
        // Counted without the lock, because it goes through all of the process's descriptors.
        // Doing it only for a new connection is enough, as the number can't grow without one.
        const size_t open = countOpenConnections();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openAtOnce = std::max(m_openAtOnce, open);
    }

    // Comes before drops, delays and the login check, so in these modes even a request without a
    // login gets the broken answer.
    if (playRawHostility(request, https, id))
        return;
    if (endless)
        return playEndlessAnswer(response, id);

    if (drop)
    {
        // Recorded first, as above.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Status 0 marks a request whose connection ended without a complete answer.
            setStatus(id, 0);
        }
        dropConnection(request, https ? m_httpsPort : m_httpPort, https);
        return;
    }

    if (delay.count() > 0 && !sleepFor(delay))
    {
        response.status = 503; //< The camera is being stopped.
        std::lock_guard<std::mutex> lock(m_mutex);
        setStatus(id, response.status);
        return;
    }

    std::string lastAnswer; //< Written by hand when the connection ends with it.
    bool closeUnanswered = false;
    bool reset = false;
    std::string doubledAnswer; //< Written by hand before the server's own answer.
    std::string trickledAnswer;
    std::chrono::milliseconds trickleInterval{0};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked ahead of the login, so a digest for another target gets 400 even if its
        // credentials are right.
        if (m_authenticationEnabled && m_challenge.scheme == "Digest"
            && digestUriMismatch(request))
        {
            // Apache's answer: a bad request, with no new challenge.
            response.status = 400;
        }
        else if ((m_authenticationEnabled && !isAuthorized(request))
            || m_hostility == Hostility::unauthorizedForever)
        {
            response.status = 401;
            if (m_challenge.sendChallenge)
                response.set_header("WWW-Authenticate", challengeLocked());
            if (!m_challenge.body.empty())
                response.set_content(m_challenge.body, "text/html");
            // The text is built here, where the challenge can be read under the lock, and is
            // written and followed by the disconnect after the lock is gone. It carries no body,
            // whatever the options say.
            if (m_closeAfterChallenge)
            {
                lastAnswer = "HTTP/1.1 401 Unauthorized\r\n";
                if (m_challenge.sendChallenge)
                    lastAnswer += "WWW-Authenticate: " + challengeLocked() + "\r\n";
                lastAnswer += "Content-Length: 0\r\n\r\n";
            }
        }
        else if (const auto it = m_resets.find(key); it != m_resets.end() && it->second > 0)
        {
            // Counted only for requests that passed the login check, and decided before
            // answerLocked(), so a set cut off here leaves the parameters unchanged.
            --it->second;
            reset = true;
        }
        else
        {
            answerLocked(request, query, response);
            // From here only the way of answering is chosen; a set has already been applied.
            // Closing comes first, then trickling, then holding; doubling and framing apply only
            // if none of these does.
            if (const auto it = m_closesAfterApplying.find(key);
                it != m_closesAfterApplying.end() && it->second > 0)
            {
                --it->second;
                closeUnanswered = true;
            }
            else if (const auto trickle = m_trickles.find(key); trickle != m_trickles.end())
            {
                trickleInterval = trickle->second;
                trickledAnswer = rawAnswer(response);
            }
            else if (response.status == 200 && m_heldGroups.count(key) != 0)
            {
                holdAnswerLocked(response);
            }
            else
            {
                if (const auto it = m_doubledAnswers.find(key);
                    it != m_doubledAnswers.end() && it->second > 0)
                {
                    --it->second;
                    // Has to be built before frameLocked(), which in chunked mode moves the body
                    // out of the response. It ends up holding two whole answers: the first serves
                    // this request, and the second lies unread when the client sends its next one.
                    doubledAnswer = rawAnswer(response);
                    doubledAnswer += doubledAnswer;
                }
                lastAnswer = frameLocked(response);
            }
            // Marks every request that got as far as answerLocked(), including those whose answer
            // was then lost, held or a refusal.
            markCarriedOut(id);
        }
        // Recorded before the client can see the connection end, as for a drop; a trickled
        // answer once it has ended.
        if (trickledAnswer.empty())
            setStatus(id, closeUnanswered || reset ? 0 : response.status);
    }
    // All writing and disconnecting below is done without the lock, so a slow client can't block
    // the other requests or the test's own calls.
    if (reset)
    {
        resetConnection(request, https ? m_httpsPort : m_httpPort, https);
        return;
    }
    if (closeUnanswered)
    {
        dropConnection(request, https ? m_httpsPort : m_httpPort, https);
        return;
    }
    if (!trickledAnswer.empty())
    {
        const bool whole = trickle(request, https, trickledAnswer, trickleInterval);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The status is known only now: the full one if every byte went out, else 0 because
            // the client left or the camera is stopping.
            setStatus(id, whole ? response.status : 0);
        }
        dropConnection(request, https ? m_httpsPort : m_httpPort, https);
        return;
    }
    if (!doubledAnswer.empty())
    {
        // The server's own answer follows once the client has sent its next request (or
        // left): until then the copy is all the client has to read.
        const int serverPort = https ? m_httpsPort : m_httpPort;
        writeRaw(request, serverPort, https, doubledAnswer);
        pollfd next{};
        next.fd = connectionSocket(request, serverPort, https);
        next.events = POLLIN;
        // Waits at most one second for the client's next request, so a client that stays silent
        // can't hold this worker for long.
        if (next.fd >= 0)
            ::poll(&next, 1, 1000);
    }
    if (!lastAnswer.empty())
    {
        const int serverPort = https ? m_httpsPort : m_httpPort;
        writeRaw(request, serverPort, https, lastAnswer);
        // The hand-written answer may have no length, so the end of the connection is what tells
        // the client it is complete. It also keeps the server's own copy of the answer from
        // reaching the client.
        dropConnection(request, serverPort, https);
    }
}

// Sends 64 KiB pieces for as long as the client reads them. The provider never calls done(), so
// the answer ends only when a write fails or the camera stops; it checks m_stopping before each
// piece, or stop() could never join the worker.
void FakeCamera::playEndlessAnswer(httplib::Response& response, std::uint64_t id)
{
    response.status = 200;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setStatus(id, response.status);
    }
    response.set_chunked_content_provider("text/plain",
        [this](size_t /*offset*/, httplib::DataSink& sink)
        {
            static const std::string piece(64 * 1024, 'x');
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping)
                    return false;
            }
            // False once the client has left: the answer ends with its connection.
            return sink.write(piece.data(), piece.size());
        });
}

// Returns text to be written by hand for an answer that ends with its connection. Otherwise it
// returns an empty string and the server writes the response itself, with a length or, in chunked
// mode, in pieces.
std::string FakeCamera::frameLocked(httplib::Response& response)
{
    if (m_framing == Framing::untilClose)
        return rawAnswer(response, /*withLength*/ false);
    if (m_framing == Framing::chunked)
    {
        // The body is moved out and copied into the provider, because that runs after the handler
        // has returned. The headers set with the earlier content are erased: the type would be
        // there twice, and a chunked answer must not state a length.
        const std::string body = std::move(response.body);
        response.body.clear();
        response.headers.erase("Content-Type");
        response.headers.erase("Content-Length");
        response.set_chunked_content_provider("text/plain",
            [body](size_t offset, httplib::DataSink& sink)
            {
                // A body of 1500 bytes goes out as 700, 700 and 100, and the call that reaches the
                // end reports the answer as done. An empty body is done on the first call without
                // a write.
                const size_t size = std::min<size_t>(700, body.size() - offset);
                if (size > 0 && !sink.write(body.data() + offset, size))
                    return false;
                if (offset + size == body.size())
                    sink.done();
                return true;
            });
    }
    return {};
}

void FakeCamera::holdAnswerLocked(httplib::Response& response)
{
    // Counts held answers over the camera's whole life and is not lowered by a release. After two
    // held answers, waiting for one more means waiting for a count of 3.
    ++m_heldAnswers;
    m_stopCondition.notify_all();
    // The number of the release that will let this answer go. Answers held before the same release
    // share it and leave together; one held after the first release waits for the second.
    const size_t release = m_releases + 1;
    std::string body = std::move(response.body);
    response.body.clear();
    response.headers.erase("Content-Type");
    response.headers.erase("Content-Length");
    response.set_chunked_content_provider("text/plain",
        [this, release, body](size_t /*offset*/, httplib::DataSink& sink)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const bool released = m_stopCondition.wait_for(lock, std::chrono::milliseconds(200),
                [this, release]() { return m_releases >= release || m_stopping; });
            // Unlocked before writing, since a write can block on a slow client while others need
            // the mutex.
            lock.unlock();
            if (!released)
                return sink.write("\n", 1); //< Called again for the next piece.
            if (!body.empty())
                sink.write(body.data(), body.size());
            sink.done();
            return true;
        });
}

// Holds only answers with status 200 for this path and type, from the next request until
// releaseAnswers() is called.
void FakeCamera::holdAnswers(const std::string& path, const std::string& type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_heldGroups.insert({path, type});
}

bool FakeCamera::waitForHeldAnswers(size_t count)
{
    // Only a guard against a test that would wait for ever; no test relies on the time.
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is shared with stop() and the releases, so a wake-up alone proves nothing and
    // the count is checked each time. The result is false on a timeout and also when the camera is
    // stopping.
    return m_stopCondition.wait_for(lock, std::chrono::minutes(1),
        [this, count]() { return m_heldAnswers >= count || m_stopping; })
        && !m_stopping;
}

void FakeCamera::releaseAnswers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Clearing the groups along with the release lets later answers through at once; to hold
        // them again, a test has to call holdAnswers() again.
        m_heldGroups.clear();
        ++m_releases;
    }
    m_stopCondition.notify_all();
}

} // namespace test
