/*
 * Works out why a plugin refuses a camera by repeating, outside the plugin, the URL parsing and
 * the parameter requests its acceptance rests on, and puts the first obstacle into words for the
 * user. An entry point looks the plugin up in a table, fills a Camera from the URL, login and
 * certificate settings, and then sends requests through ask, askOnce and send. Most stages hand
 * back a problem text in which empty means "go on", so a later stage relies on the earlier ones
 * having succeeded. A request that got no answer is explained only after the retry, because
 * explaining it may open more connections.
 */
#include "refusal_cause.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/x509.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/digest_exchange.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace plugin_host {

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kHttpsScheme = "https://";
// Matched as a whole, so only a channel that opens the query is checked by this file:
// "/?channel=2" matches and "/?x=1&channel=2" does not.
constexpr std::string_view kChannelMarker = "?channel=";
const std::string kUrlForm = "http://HOST[:PORT]/[?channel=N]";
const std::string kVerifyVariable = "VELTRIX_VERIFY_CAMERA_CERTIFICATE";
const std::string kCaFileVariable = "VELTRIX_CAMERA_CA_FILE";

//-------------------------------------------------------------------------------------------------
// The plugins as they accept a camera.

enum class Plugin { intelligent, fireAndSmoke, thermal, objectDetection, licencePlate, lamps };

// Ties the name a caller passes in to the enum value that selects the acceptance check and to the
// time-out its requests run with.
struct PluginEntry
{
    const char* name;
    Plugin plugin;
    /** The time-out of the plugin's acceptance requests (seconds): a slower camera is refused. */
    int timeoutS;
};

// Names are compared exactly and the first match wins. The "intelligent" entry has to stay:
// readDeviceInformation dereferences its lookup without a null check.
const PluginEntry kPlugins[] = {
    {"intelligent", Plugin::intelligent, 2},
    {"advanced_intelligent", Plugin::fireAndSmoke, 2},
    {"thermal", Plugin::thermal, 1},
    {"object_detection", Plugin::objectDetection, 2},
    {"lpr", Plugin::licencePlate, 1},
    {"event", Plugin::lamps, 1},
};

// Null for an unknown name, which the entry points taking a plugin name turn into an empty result.
// Otherwise the pointer leads into the static table, so it stays valid and nobody frees it.
const PluginEntry* findPlugin(const std::string& name)
{
    for (const auto& entry: kPlugins)
    {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

//-------------------------------------------------------------------------------------------------
// Text.

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

/** Outside text fit for one line: printable ASCII only, cut after `limit` characters. */
std::string shown(std::string_view text, size_t limit = 40)
{
    std::string result;
    for (const char c: text.substr(0, limit))
        result += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > limit)
        result += "...";
    return result;
}

std::string inQuotes(std::string_view text, size_t limit = 40)
{
    return "\"" + shown(text, limit) + "\"";
}

char lowerCase(char c)
{
    // Touches ASCII letters only, so the result depends neither on the locale nor on whether char
    // is signed, as std::tolower would.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (lowerCase(a[i]) != lowerCase(b[i]))
            return false;
    }
    return true;
}

bool breaksHeaderLine(const std::string& text)
{
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it and only CR and LF would be found.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

//-------------------------------------------------------------------------------------------------
// The URL, checked by the rules the plugins read it with, in their order.

std::string brokenUrlRule(const std::string& url)
{
    // Called once parseDeviceUrl has turned the URL down. The rules are tried one by one and the
    // first broken one is reported; the last return catches whatever is left, so a refused URL
    // never yields the empty text that callers read as accepted.
    const std::string_view text(url);
    // Parts of a URL that may hold a password are never quoted.
    const bool mayHoldUserInfo = contains(text, "@");

    if (const size_t marker = text.find(kChannelMarker); marker != std::string_view::npos)
    {
        std::string_view channelText = text.substr(marker + kChannelMarker.size());
        int channel = 0;
        if (!analytics::readLeadingInt(analytics::skipLeadingBlanks(channelText), channel))
        {
            // The cut serves the message only: for "?channel=x&y=1" it quotes "x", not the rest of
            // the query.
            channelText = channelText.substr(0, channelText.find_first_of("&#"));
            return "URL refused: \"?channel=\" must be followed by a whole number"
                + (mayHoldUserInfo ? std::string() : ", not " + inQuotes(channelText))
                + "; write e.g. ?channel=1.";
        }
    }

    std::string_view rest;
    if (startsWith(text, kHttpScheme))
        rest = text.substr(kHttpScheme.size());
    else if (startsWith(text, kHttpsScheme))
        rest = text.substr(kHttpsScheme.size());
    else
        return "URL refused: it must begin with \"http://\" or \"https://\", in lower case; "
            "write it as " + kUrlForm + ".";

    // An "@" here is user information, whichever authority rule it breaks first.
    if (contains(rest, "@"))
    {
        return "URL refused: a user name or password before the host is not understood; "
            "remove it from the URL and give --login and --password.";
    }

    const size_t end = rest.find_first_of("/?#");
    if (end == std::string_view::npos || rest[end] != '/')
    {
        const UrlFix fix = addMissingPath(url);
        return "URL refused: no \"/\" after the host and port; write it as "
            + (fix.note.empty() ? kUrlForm : analytics::urlWithoutUserInfo(fix.url)) + ".";
    }

    const std::string_view authority = rest.substr(0, end);
    if (startsWith(authority, "["))
    {
        // Without a closing bracket find returns npos, npos + 1 wraps to 0, and the message quotes
        // an empty host instead of failing.
        const std::string_view literal = authority.substr(0, authority.find(']') + 1);
        return "URL refused: the host " + inQuotes(literal) + " is an IPv6 address, which the "
            "plugins do not take; give the camera's IPv4 address or a host name.";
    }
    // Without a colon this is npos, which makes the whole authority the host and skips the port
    // rule below.
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    const bool unusableHost = host.empty()
        || std::any_of(host.begin(), host.end(),
            [](char c)
            {
                // With a signed char, bytes from 0x80 up are negative and would pass as "<= 0x20";
                // the cast keeps non-ASCII host names from being reported as holding control
                // characters.
                const auto byte = static_cast<unsigned char>(c);
                return byte <= 0x20 || byte == 0x7F;
            });
    if (unusableHost)
    {
        return "URL refused: the host is empty or holds a blank or control character; "
            "write it as " + kUrlForm + ".";
    }

    if (colon != std::string_view::npos)
    {
        const std::string_view portText = authority.substr(colon + 1);
        int port = 0;
        if (!analytics::readLeadingInt(analytics::skipLeadingBlanks(portText), port)
            || port < 1 || port > 65535)
        {
            return "URL refused: the port " + inQuotes(portText)
                + " is not a number from 1 to 65535; write it as http://HOST:PORT/.";
        }
    }
    return "URL refused: the plugins cannot read it; write it as " + kUrlForm + ".";
}

// All that a request needs to know about its destination. readUrl fills the first four fields and
// reachCamera the rest; until reachCamera has returned an empty problem, timeoutS is still 0 and
// the object must not be given to send.
struct Camera
{
    std::string host;
    int port = 0;
    bool https = false;
    int channel = 0;
    std::string login;
    std::string password;
    bool verifyCertificate = false;
    /** The trusted authorities when verifying; empty: the system's trust store. */
    std::string caFile;
    int timeoutS = 0;

    // The name of the camera in messages: host and port only, so neither login nor password can
    // slip into one.
    std::string where() const { return host + ":" + std::to_string(port); }
};

/** The URL's problem for the plugin, or empty with the camera's place filled in. */
std::string readUrl(const std::string& url, Plugin plugin, Camera& camera)
{
    // The parser writes straight into the Camera, so its fields mean something only when this
    // function returns an empty text.
    if (!analytics::parseDeviceUrl(
        url.c_str(), camera.host, camera.port, camera.https, camera.channel))
    {
        return brokenUrlRule(url);
    }
    // The parser itself lets channel 0 through, so this plugin's own rule is tested separately. It
    // needs no request, which is why urlProblem can report it too.
    if (plugin == Plugin::fireAndSmoke && camera.channel == 0)
    {
        return "URL refused: \"?channel=0\" names no camera channel, and the fire and smoke "
            "plugin refuses it unasked; give ?channel=1 or higher.";
    }
    return {};
}

//-------------------------------------------------------------------------------------------------
// Asking the camera.

/** The certificate check as the library makes it. */
void readCertificateSettings(Camera& camera)
{
    // Read once for each reachCamera call, so all requests of one check run under the same
    // certificate settings.
    const analytics::CameraCertificateCheck check = analytics::cameraCertificateCheck();
    camera.verifyCertificate = check.verify;
    camera.caFile = check.caFile;
}

struct Request
{
    /** The parameter group asked for, as the camera names it. */
    std::string name;
    // Path and query exactly as sent. The Digest answer is computed over this same string, so it
    // must not be altered between the two.
    std::string target;
};

/** One GET as the client library ended it. */
struct Attempt
{
    // True once a status and headers came, whatever they say. When false, status is 0, challenges
    // and body are empty, and error, stalled and verifyResult describe the failure.
    bool received = false;
    int status = 0;
    std::string body;
    std::vector<std::string> challenges;

    // Stays Success whenever received is true, even for an answer cut off at the size limit, so it
    // is worth reading only when no answer came.
    httplib::Error error = httplib::Error::Success;
    /** No answer: the request waited out its whole time-out, as the library tells a stall. */
    bool stalled = false;
    /** The body went beyond the library's limit: it was not read to its end. */
    bool tooLarge = false;
    // Filled only for a TLS request that failed. The default 0 equals X509_V_OK, which
    // certificateProblem takes to mean that the certificate chain itself was fine.
    long verifyResult = 0;
};

/** Every WWW-Authenticate value of the answer, in the order received. */
std::vector<std::string> challengesOf(const httplib::Response& response)
{
    // A camera may offer several schemes in separate headers, for example Basic first and Digest
    // second. Taking only the first would make such a camera look as if it had no Digest.
    std::vector<std::string> values;
    for (size_t i = 0; i < response.get_header_value_count("WWW-Authenticate"); ++i)
        values.push_back(response.get_header_value("WWW-Authenticate", i));
    return values;
}

/**
 * One GET on a connection of its own, with the Authorization header when `authorization` is
 * not empty.
 */
Attempt send(const Camera& camera, bool https, bool verifyCertificate, const std::string& target,
    const std::string& authorization = {})
{
    // Owns whichever client is built below. sslClient is a second, non-owning pointer to the same
    // object, needed because the verify result can be asked only of the TLS type.
    std::unique_ptr<httplib::ClientImpl> client;
    httplib::SSLClient* sslClient = nullptr;
    if (https)
    {
        // Chosen by the https argument and not by camera.https, so that the probes can try the
        // other protocol on the same host and port.
        auto ssl = std::make_unique<httplib::SSLClient>(camera.host, camera.port);
        ssl->enable_server_certificate_verification(verifyCertificate);
        // An empty caFile leaves the library's default in place, the system's trust store.
        if (verifyCertificate && !camera.caFile.empty())
            ssl->set_ca_cert_path(camera.caFile);
        // Taken before the move, after which ssl is null.
        sslClient = ssl.get();
        client = std::move(ssl);
    }
    else
    {
        client = std::make_unique<httplib::ClientImpl>(camera.host, camera.port);
    }
    // As the library sends it: one time-out for the connection and every read and write.
    client->set_connection_timeout(camera.timeoutS, 0);
    // The time-out applies to each wait separately, so an answer that trickles in piece by piece
    // may take longer in total than timeoutS.
    client->set_read_timeout(camera.timeoutS, 0);
    client->set_write_timeout(camera.timeoutS, 0);
    client->set_keep_alive(false);
    // The target has to go out as written: if the client encoded it again, it would differ from
    // the string the Digest answer was computed over, and the camera would refuse a correct login.
    client->set_url_encode(false);
    httplib::Headers headers;
    if (!authorization.empty())
        headers.emplace("Authorization", authorization);

    Attempt attempt;
    std::string body;
    const auto start = Clock::now();
    // With a content receiver the library does not keep the body itself, hence the local one. The
    // first callback runs when the headers are in, before any of the body.
    const httplib::Result result = client->Get(target, headers,
        [&attempt](const httplib::Response& response)
        {
            // Saved here because a transfer that the receiver stops ends with an error and no
            // response object, and then this is the only record of the status and the challenges.
            attempt.status = response.status;
            attempt.challenges = challengesOf(response);
            return true;
        },
        [&](const char* data, size_t size)
        {
            // Subtracting, instead of adding the sizes, cannot overflow, and body never grows past
            // the limit, so it cannot wrap either. With a limit of 10 and 8 bytes held, a piece of
            // 2 still fits and a piece of 3 ends the transfer.
            if (size > analytics::camera_transport::kMaxAnswerBytes - body.size())
            {
                // Returning false makes Get fail as if the request had been cancelled. This flag
                // tells that stop from a network failure.
                attempt.tooLarge = true;
                return false;
            }
            body.append(data, size);
            return true;
        });

    // An answer over the limit is an answer all the same, as the library reads it: its status
    // and headers came whole.
    if (!result && attempt.tooLarge)
    {
        attempt.received = true;
        return attempt;
    }
    if (!result)
    {
        // The headers may have arrived before the connection broke in the body. Clearing them
        // keeps half an answer from being taken for a status or a login challenge.
        attempt.status = 0;
        attempt.challenges.clear();
        attempt.error = result.error();
        // Judged by the time since just before the request, so this has to come before any further
        // work that takes time.
        attempt.stalled = analytics::camera_transport::stalled(Clock::now() - start,
            camera.timeoutS);
        if (sslClient)
            attempt.verifyResult = sslClient->get_openssl_verify_result();
        return attempt;
    }
    attempt.received = true;
    attempt.status = result->status;
    attempt.challenges = challengesOf(*result);
    attempt.body = std::move(body);
    return attempt;
}

/** 0 when a TCP connection to the address opens within the time-out, else the error. */
int connectError(const addrinfo& address, int timeoutS)
{
    // Non-blocking, so that connect returns at once and poll can bound the wait; a blocking
    // connect would last as long as the system likes. Close-on-exec keeps the descriptor out of
    // child processes.
    const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0)
    {
        // EINPROGRESS is the normal course for a non-blocking socket. Any other error, such as an
        // immediate refusal, is already the result.
        error = errno;
        if (error == EINPROGRESS)
        {
            pollfd entry{};
            entry.fd = fd;
            entry.events = POLLOUT;
            // POLLOUT reports the end of the attempt, good or bad, so SO_ERROR has to be read to
            // tell which. getsockopt overwrites the EINPROGRESS in error, with 0 when the
            // connection opened. A time-out of 2 s is passed as 2000 ms.
            const int ready = ::poll(&entry, 1, timeoutS * 1000);
            socklen_t size = sizeof(error);
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    ::close(fd);
    return error;
}

/** Why the client library could not connect: asked again of the system, which tells. */
std::string connectProblem(const Camera& camera)
{
    // Opens plain TCP connections of its own and sends nothing over them. AF_UNSPEC takes IPv4 and
    // IPv6 addresses of the name alike.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const int resolved = ::getaddrinfo(
        camera.host.c_str(), std::to_string(camera.port).c_str(), &hints, &addresses);
    // The resolver returns its own codes, which gai_strerror translates, not strerror. On failure
    // there is no address list to free, so returning early leaks nothing.
    if (resolved != 0)
    {
        return "The host " + inQuotes(camera.host) + " cannot be resolved ("
            + ::gai_strerror(resolved) + "); check the host name in the URL.";
    }
    int error = 0;
    // Stops at the first address that opens; if none does, error keeps the result of the last one
    // tried. Each address has the full time-out, so two silent ones at 2 s take 4 s.
    for (const addrinfo* address = addresses; address; address = address->ai_next)
    {
        error = connectError(*address, camera.timeoutS);
        if (error == 0)
            break;
    }
    ::freeaddrinfo(addresses);

    const std::string where = camera.where();
    switch (error)
    {
        // The client library could not connect but this try could, so the cause has passed and no
        // setting is blamed.
        case 0:
            return "The connection to " + where + " failed once, then opened; retry the check.";
        case ECONNREFUSED:
            return "Nothing listens on " + where + " (connection refused); check the host and "
                "port in the URL, and that the camera is on.";
        case ETIMEDOUT:
            return where + " did not take the connection within "
                + std::to_string(camera.timeoutS) + " s; check the host and port in the URL, "
                "and any firewall on the way.";
        case EHOSTUNREACH:
        case ENETUNREACH:
            return where + " cannot be reached (" + std::strerror(error)
                + "); check the network path to the camera.";
        default:
            return "Cannot connect to " + where + " (" + std::strerror(error)
                + "); check the host and port in the URL.";
    }
}

/** The certificate check is on, and the authorities it trusts cannot be loaded. */
std::string caFileProblem(const Camera& camera)
{
    const std::string lead = "No TLS connection: the certificate check is on";
    if (camera.caFile.empty())
    {
        return lead + " and the system's trust store cannot be loaded; name the cameras' CA "
            "file in " + kCaFileVariable + ".";
    }
    // A limit of 120 instead of the usual 40, since a path cut short would not show the user which
    // file is meant.
    const std::string file = "the CA file " + inQuotes(camera.caFile, 120) + " ("
        + kCaFileVariable + ")";
    std::error_code error;
    // The overload with an error_code returns false where the other would throw, so a path that
    // cannot be examined still ends in a message.
    if (!std::filesystem::exists(camera.caFile, error))
        return lead + " but " + file + " does not exist; fix the path, or unset the variable.";
    return lead + " but " + file + " holds no readable PEM certificate; fix the file, or unset "
        "the variable.";
}

std::string certificateProblem(const Camera& camera, long verifyResult)
{
    const std::string lead = "TLS handshake failed: the certificate check is on and ";
    const std::string next = "unset " + kVerifyVariable + ".";
    // Verification failed although the chain was found good, which leaves the host name as the
    // part that did not match. The advice therefore concerns the URL and not the CA.
    if (verifyResult == X509_V_OK)
    {
        return lead + "the camera's certificate does not name the host "
            + inQuotes(camera.host) + "; put the name it names in the URL, or " + next;
    }
    const std::string trust = camera.caFile.empty()
        ? std::string("the system's trust store")
        : "the CA file " + inQuotes(camera.caFile, 120);
    return lead + trust + " does not trust the camera's certificate ("
        + X509_verify_cert_error_string(verifyResult) + "); put its CA in " + kCaFileVariable
        + ", or " + next;
}

/** Whether a camera reached over http:// takes a TLS handshake on its port. */
bool speaksHttps(const Camera& camera, const Request& request)
{
    return !camera.https && send(camera, /*https*/ true, /*verify*/ false, request.target).received;
}

std::string speaksHttpsProblem(const Camera& camera)
{
    return camera.where() + " speaks HTTPS, but the URL says http://; write the URL with "
        "https://.";
}

/** Why no answer came, from what the client library saw and what the port does. */
std::string failureProblem(const Camera& camera, const Request& request, const Attempt& attempt)
{
    // Expects an attempt that got no answer. Some branches send a further request or connect
    // again, so this call can itself last for one or more time-outs.
    const std::string where = camera.where();
    const std::string timeout = std::to_string(camera.timeoutS) + " s";
    switch (attempt.error)
    {
        case httplib::Error::Connection:
        case httplib::Error::ConnectionTimeout:
        case httplib::Error::BindIPAddress:
            return connectProblem(camera);
        case httplib::Error::SSLLoadingCerts:
            return caFileProblem(camera);
        case httplib::Error::SSLServerVerification:
            return certificateProblem(camera, attempt.verifyResult);
        // The plain request goes first because a port without TLS can show up either as a stall or
        // as a closed connection; asking it directly gives the exact cause before the two general
        // messages are considered.
        case httplib::Error::SSLConnection:
            // The same request without TLS tells a plain HTTP port.
            if (send(camera, /*https*/ false, false, request.target).received)
            {
                return where + " answers plain HTTP, not TLS, but the URL says https://; write "
                    "the URL with http://, or give the camera's HTTPS port.";
            }
            if (attempt.stalled)
            {
                return where + " did not finish the TLS handshake within " + timeout
                    + "; check that the port serves HTTPS.";
            }
            return "The TLS handshake with " + where + " failed: the connection was closed or "
                "reset during it; check that the port serves HTTPS.";
        case httplib::Error::Read:
        case httplib::Error::Write:
            // Tested before the HTTPS probe, so a camera that has just used up a whole time-out is
            // not asked again.
            if (attempt.stalled)
            {
                return where + " did not answer the " + request.name + " request within the "
                    "plugin's " + timeout + " time-out; check that it is the camera's web port "
                    "and that the camera is not overloaded.";
            }
            // A TLS port drops a plain request at once; a TLS handshake tells it.
            if (speaksHttps(camera, request))
                return speaksHttpsProblem(camera);
            return where + " dropped or reset the connection without answering the "
                + request.name + " request; check that it is the camera's web port, then retry.";
        // Errors without a case of their own leave the switch and are reported in the library's
        // words.
        default:
            break;
    }
    return "The " + request.name + " request to " + where + " failed ("
        + httplib::to_string(attempt.error) + "); retry the check, then check the URL.";
}

/** The answer to one request as the plugin would get it; `problem` says why there is none. */
struct Reading
{
    // askOnce builds this struct by position (problem, body, answered, status), so the order of
    // the fields matters. A usable answer has an empty problem and answered set; an HTTP error has
    // a problem, answered and the status; after a failed login only the problem is set.
    std::string problem;
    std::string body;
    /** The camera answered the request itself (not with a login challenge), whatever it said. */
    bool answered = false;
    /** The answer's HTTP status, when it answered. */
    int status = 0;
    /** No answer came: how the request ended (`problem` is told from it at the end). */
    std::optional<Attempt> unanswered = std::nullopt;
};

Reading unanswered(Attempt attempt)
{
    Reading reading;
    // The problem stays empty here, so a Reading made this way must pass through ask, which writes
    // the text, before anyone takes an empty problem for success.
    reading.unanswered = std::move(attempt);
    return reading;
}

/** Whether the camera ended the connection at once, without an answer. */
bool dropped(const Attempt& attempt)
{
    // A stall is left out on purpose: ask repeats dropped requests, and repeating a stalled one
    // would double the wait.
    return !attempt.stalled && !attempt.tooLarge
        && (attempt.error == httplib::Error::Read || attempt.error == httplib::Error::Write);
}

/** Why the camera's answer with status 200 is no answer: it is over the library's limit. */
std::string tooLargeProblem(const Camera& camera, const Request& request)
{
    return "The camera's answer to the " + request.name + " request is larger than "
        + std::to_string(analytics::camera_transport::kMaxAnswerBytes / (1024 * 1024))
        + " MiB, more than the plugin reads; check that " + camera.where()
        + " is the camera's web port.";
}

/** Whether the plugins' client answers a Digest challenge of this algorithm. */
bool speaksAlgorithm(const std::string& algorithm)
{
    // A challenge that names no algorithm means MD5. Variants such as "MD5-sess" do not compare
    // equal and count as not spoken.
    return algorithm.empty() || equalsIgnoringCase(algorithm, "MD5");
}

/** Why the camera's answer with `status`, not 200, is no answer. */
std::string statusProblem(const Camera& camera, const Request& request, int status)
{
    const std::string where = camera.where();
    const std::string head = "The camera answered the " + request.name + " request with HTTP "
        + std::to_string(status) + ", not 200; ";
    // Has to come before the test for 500 and up, or 501 would be explained as a fault of the
    // camera instead of a function it lacks.
    if (status == 404 || status == 405 || status == 501)
    {
        return head + "check that " + where + " is the camera's web port, else the camera lacks "
            "this function.";
    }
    if (status >= 500)
        return head + "the camera failed on it; retry the check, and restart the camera if it "
            "stays so.";
    return head + "check that " + where + " is the camera's web port.";
}

/**
 * The request, and when the camera asks for a login, the Digest answer the plugins' client
 * would send, on a connection of its own: a camera may close the connection after its 401.
 */
Reading askOnce(const Camera& camera, const Request& request)
{
    // The first request goes without a login because the Digest answer needs the nonce that only
    // the camera's 401 supplies.
    Attempt attempt = send(camera, camera.https, camera.verifyCertificate, request.target);
    if (!attempt.received)
        return unanswered(std::move(attempt));

    if (attempt.status == 401)
    {
        if (attempt.challenges.empty())
        {
            return {"The camera answered HTTP 401 without a challenge, so no login can be sent; "
                "turn on Digest authentication on the camera.", {}};
        }
        // Gets all the challenges, so a Digest one is found wherever it stands in the list.
        const auto challenge = analytics::detail::parseDigestChallenge(attempt.challenges);
        if (!challenge)
        {
            const std::string& first = attempt.challenges.front();
            // The scheme is the word before the first blank: 'Basic realm="x"' gives "Basic". A
            // challenge without a blank is used whole.
            const std::string scheme = first.substr(0, first.find(' '));
            return {"The camera asks for " + inQuotes(scheme) + " authentication only, and the "
                "plugins answer Digest only; turn on Digest authentication on the camera.", {}};
        }
        // A client nonce belongs only to a challenge with qop; for the older form it stays empty.
        const std::string cnonce =
            challenge->qop.empty() ? std::string() : analytics::detail::generate_cnonce();
        // The count is 1 since each nonce is used for a single request. The target signed here is
        // the one passed to send just below.
        const std::string authorization = analytics::detail::buildDigestAuthorization(
            camera.login, camera.password, request.target, *challenge, /*nonceCount*/ 1, cnonce);
        attempt = send(camera, camera.https, camera.verifyCertificate, request.target,
            authorization);
        if (!attempt.received)
            return unanswered(std::move(attempt));
        // Asked only after the answer was refused, so a camera that accepts it despite the
        // algorithm it named is not blamed. It has to precede the plain 401 test, which would send
        // the user after a password that may be right.
        if (attempt.status == 401 && !speaksAlgorithm(challenge->algorithm))
        {
            return {"The camera asks for Digest authentication with the algorithm "
                + inQuotes(challenge->algorithm) + " only, and the plugins answer Digest with "
                "MD5 only; set the camera's Digest algorithm to MD5.", {}};
        }
        if (attempt.status == 401)
        {
            return {"The camera refused the login " + inQuotes(camera.login)
                + " (HTTP 401 after the Digest answer); check --login and --password.", {}};
        }
    }

    // A TLS port may answer a plain request with a 400 of its own.
    if (attempt.status == 400 && speaksHttps(camera, request))
        return {speaksHttpsProblem(camera), {}};
    // As the library reads it: the status of any answer, whatever its size.
    if (attempt.status != 200)
        return {statusProblem(camera, request, attempt.status), {}, true, attempt.status};
    // Reached only with status 200, so an oversized error page is explained by its status instead.
    // answered stays false, because there is no body that a caller could use.
    if (attempt.tooLarge)
        return {tooLargeProblem(camera, request), {}};
    return {{}, std::move(attempt.body), true, attempt.status};
}

Reading ask(const Camera& camera, const Request& request)
{
    // A dropped connection is tried once more, as the plugins' client tries a read again,
    // before the camera is said to have dropped it.
    Reading reading = askOnce(camera, request);
    // The repeat is the whole exchange, including the 401 and a fresh nonce. A second drop is
    // final.
    if (reading.unanswered && dropped(*reading.unanswered))
        reading = askOnce(camera, request);
    // Explained once, for the last attempt only, as failureProblem may contact the camera again.
    if (reading.unanswered)
        reading.problem = failureProblem(camera, request, *reading.unanswered);
    return reading;
}

bool isRefusal(const std::string& body)
{
    return analytics::isCameraRefusal(body);
}

std::string refusalProblem(const Request& request, const std::string& body)
{
    // The line that holds the refusal, as the plugins tell one.
    std::string_view refusal;
    // Ends at the first line recognised as a refusal. With neither CR nor LF left, find_first_of
    // gives npos and min turns it into the body's size, so the last line needs no line end.
    for (size_t start = 0; start < body.size() && refusal.empty();)
    {
        const size_t end = std::min(body.find_first_of("\r\n", start), body.size());
        // isRefusal gets a temporary copy, while refusal is a view into body itself; a view of the
        // copy would dangle after this statement.
        if (isRefusal(body.substr(start, end - start)))
            refusal = std::string_view(body).substr(start, end - start);
        start = end + 1;
    }
    return "The camera refused the " + request.name + " request: it answered "
        + inQuotes(refusal) + "; the camera lacks this function, or the login lacks the right to "
        "it.";
}

/**
 * What the answer holds for `key`: "KEY=VALUE" for each of its lines (the key's letter case
 * as the camera wrote it), or "no KEY".
 */
std::string given(const std::string& body, const std::string& key)
{
    std::vector<std::string> found;
    size_t start = 0;
    // Stops after three matches, so a camera that repeats the key many times cannot make the
    // message grow without end.
    while (start < body.size() && found.size() < 3)
    {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        std::string_view line = std::string_view(body).substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t equals = line.find('=');
        // The whole text before the first "=" must be the key, so a longer key that merely
        // contains it is not picked up. The value keeps later signs: "k=a=b" gives the value
        // "a=b".
        if (equals != std::string_view::npos && equalsIgnoringCase(line.substr(0, equals), key))
            found.push_back(shown(line.substr(0, equals)) + "=" + shown(line.substr(equals + 1)));
        start = end + 1;
    }
    if (found.empty())
        return "no " + key;
    std::string text;
    for (const auto& item: found)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

//-------------------------------------------------------------------------------------------------
// Each plugin's acceptance, asked again.

/** The parameter group `type` of the URL's channel. */
Request channelRequest(const std::string& type, const Camera& camera)
{
    // For the type thermalAbility on channel 2 this gives
    // "/cgi-bin/param.cgi?action=get&type=thermalAbility&cameraID=2".
    return {type, "/cgi-bin/param.cgi?action=get&type=" + type + "&cameraID="
        + std::to_string(camera.channel)};
}

/** The answer to the request; an exchange that failed, or a refusal, is the problem. */
Reading askAccepted(const Camera& camera, const Request& request)
{
    Reading reading = ask(camera, request);
    // A refusal comes as an ordinary answer with status 200, so it shows only in the body.
    // answered stays true beside the problem, which lets a caller tell "refused" from
    // "unreachable".
    if (reading.problem.empty() && isRefusal(reading.body))
        reading.problem = refusalProblem(request, reading.body);
    return reading;
}

// Carries no cameraID, so the URL's channel plays no part in it. readDeviceInformation sends the
// same request.
const Request kDeviceInfoRequest{"deviceInfo", "/cgi-bin/param.cgi?action=get&type=deviceInfo"};

std::string explainIntelligent(const Camera& camera)
{
    // Any answer that is not a refusal is accepted.
    return askAccepted(camera, kDeviceInfoRequest).problem;
}

std::string explainFireAndSmoke(const Camera& camera)
{
    const Request request = channelRequest("getSupportIntelligences", camera);
    const Reading reading = askAccepted(camera, request);
    if (!reading.problem.empty())
        return reading.problem;
    // One of the three values anywhere in the body is enough. The search minds letter case, unlike
    // given, which only builds the message.
    for (const char* analysis:
        {"intelligenceAnalyse=28", "intelligenceAnalyse=29", "intelligenceAnalyse=30"})
    {
        if (contains(reading.body, analysis))
            return {};
    }
    return "No fire and smoke analysis: getSupportIntelligences gave "
        + given(reading.body, "intelligenceAnalyse") + ", the plugin needs intelligenceAnalyse="
        "28, 29 or 30; use a camera or firmware that has it.";
}

std::string explainThermal(const Camera& camera)
{
    const Request request = channelRequest("thermalAbility", camera);
    const Reading reading = ask(camera, request);
    if (!reading.problem.empty())
        return reading.problem;
    // The thermal plugin looks for its key alone, even in a refusal.
    if (contains(reading.body, "IsThermal=true"))
        return {};
    // Looked at only after the key, so an answer that holds both passes as thermal.
    if (isRefusal(reading.body))
        return refusalProblem(request, reading.body);
    return "Not a thermal camera: thermalAbility gave "
        + given(reading.body, "IsThermal") + ", the plugin needs IsThermal=true; use the "
        "thermal plugin on thermal cameras only.";
}

std::string explainObjectDetection(const Camera& camera)
{
    const Request request = channelRequest("AIMultiObjectDetectAbility", camera);
    const Reading reading = askAccepted(camera, request);
    if (!reading.problem.empty())
        return reading.problem;
    const char* const keys[] = {"faceEnable", "fullBodyEnable", "vehicleEnable"};
    std::string values;
    for (const char* key: keys)
    {
        if (contains(reading.body, std::string(key) + "=1"))
            return {};
        // Reached only for keys that are not on, so when the loop ends the text covers all of
        // them, for example "no faceEnable, fullBodyEnable=0, vehicleEnable=0".
        values += (values.empty() ? "" : ", ") + given(reading.body, key);
    }
    return "No object detection on: AIMultiObjectDetectAbility gave " + values
        + ", the plugin needs one of them =1; turn on face, body or vehicle detection on the "
        "camera.";
}

std::string explainLicencePlate(const Camera& camera)
{
    // Sent without a cameraID: whatever channel the URL names, the same setting is read.
    const Request request{"LprLinkParam", "/cgi-bin/param.cgi?action=get&type=LprLinkParam"};
    const Reading reading = askAccepted(camera, request);
    if (!reading.problem.empty())
        return reading.problem;
    if (contains(reading.body, "WhiteListOpen=1"))
        return {};
    return "Plate white list off: LprLinkParam gave "
        + given(reading.body, "WhiteListOpen") + ", the plugin needs WhiteListOpen=1; turn the "
        "white list on in the camera's plate settings.";
}

std::string explainLamps(const Camera& camera)
{
    // The lamps are asked for in turn. A first request that fails or is refused ends the check
    // with its own problem; the second is sent only when the first answer came and lacks its key.
    const Reading white = askAccepted(camera, channelRequest("WhiteLedManualControl", camera));
    if (!white.problem.empty())
        return white.problem;
    // The name of the key alone counts, whatever its value: a lamp that is switched off is still a
    // lamp.
    if (contains(white.body, "WhiteLedManualMode"))
        return {};

    const Reading lamps =
        askAccepted(camera, {"RedBlueLamp", "/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp"});
    if (!lamps.problem.empty())
        return lamps.problem;
    if (contains(lamps.body, "RedBlueLampMode"))
        return {};
    return "No switchable lamp: WhiteLedManualControl gave no WhiteLedManualMode "
        "and RedBlueLamp no RedBlueLampMode, the plugin needs one of them; use the lamp "
        "control plugin on cameras with lamps.";
}

/**
 * The camera of the URL as the plugin reaches it, with the plugin's time-out; the problem of
 * the URL or the login when there is one.
 */
std::string reachCamera(const PluginEntry& plugin, const std::string& url,
    const std::string& login, const std::string& password, Camera& camera)
{
    if (const std::string problem = readUrl(url, plugin.plugin, camera); !problem.empty())
        return problem;
    // In Digest the user name travels as text in the Authorization header, where a line break
    // would end the header early. The password enters only a hash, so it is not tested.
    if (breaksHeaderLine(login))
    {
        return "The login holds a line break, which no request can carry, so the plugin sends "
            "nothing; check --login.";
    }
    // Set only once the URL and the login have passed. After a returned problem the Camera is half
    // filled and the caller has to stop.
    camera.login = login;
    camera.password = password;
    camera.timeoutS = plugin.timeoutS;
    readCertificateSettings(camera);
    return {};
}

} // namespace

// Checks the URL without contacting the camera. An unknown plugin name gives the same empty text
// as a good URL, so the name has to be checked elsewhere.
std::string urlProblem(const std::string& pluginName, const std::string& url)
{
    const PluginEntry* const plugin = findPlugin(pluginName);
    Camera camera;
    return plugin ? readUrl(url, plugin->plugin, camera) : std::string();
}

// Splits the deviceInfo answer into name and value pairs, in the camera's order and with repeated
// names kept. When problem is not empty there are no fields.
DeviceInformation readDeviceInformation(
    const std::string& url, const std::string& login, const std::string& password)
{
    DeviceInformation information;
    Camera camera;
    // Asked as the intelligent analysis plugin asks it when it accepts a camera.
    information.problem = reachCamera(*findPlugin("intelligent"), url, login, password, camera);
    if (!information.problem.empty())
        return information;
    // Writing to a connection the camera has closed raises SIGPIPE, which by default ends the
    // process. The object must have a name to last until the function returns; an unnamed one
    // would be gone before the first request.
    const analytics::camera_transport::SigpipeHeldBack sigpipeHeldBack;
    const Reading reading = askAccepted(camera, kDeviceInfoRequest);
    information.problem = reading.problem;
    // Copied even beside a problem, so the caller can see that the camera was there and refused.
    information.answered = reading.answered;
    size_t start = 0;
    while (information.problem.empty() && start < reading.body.size())
    {
        size_t end = reading.body.find('\n', start);
        if (end == std::string::npos)
            end = reading.body.size();
        std::string line = reading.body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Splits at the first "=": "Name=Gate=2" gives "Name" and "Gate=2", and "Name=" gives an
        // empty value. Lines without a "=" or with nothing before it are skipped.
        if (const size_t equals = line.find('='); equals != std::string::npos && equals > 0)
            information.fields.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return information;
}

// Repeats the named plugin's acceptance and returns the first thing that stands in its way. Empty
// means that nothing did this time, or that the plugin name is unknown.
std::string explainRefusal(const std::string& pluginName, const std::string& url,
    const std::string& login, const std::string& password)
{
    const PluginEntry* const plugin = findPlugin(pluginName);
    if (!plugin)
        return {};

    Camera camera;
    if (const std::string problem = reachCamera(*plugin, url, login, password, camera);
        !problem.empty())
    {
        return problem;
    }

    const analytics::camera_transport::SigpipeHeldBack sigpipeHeldBack;
    // Without a default case, compilers can warn when a new Plugin value has no branch here.
    switch (plugin->plugin)
    {
        case Plugin::intelligent: return explainIntelligent(camera);
        case Plugin::fireAndSmoke: return explainFireAndSmoke(camera);
        case Plugin::thermal: return explainThermal(camera);
        case Plugin::objectDetection: return explainObjectDetection(camera);
        case Plugin::licencePlate: return explainLicencePlate(camera);
        case Plugin::lamps: return explainLamps(camera);
    }
    return {};
}

// Fetches one parameter group by the caller's own target. An HTTP status other than 200 is not a
// problem here: problem stays empty, status tells it and body is empty. A refusal in a 200 answer
// is handed over as body, because ask does not look for one.
GroupReading readGroup(const std::string& pluginName, const std::string& url,
    const std::string& login, const std::string& password, const std::string& name,
    const std::string& target)
{
    GroupReading result;
    const PluginEntry* const plugin = findPlugin(pluginName);
    if (!plugin)
        return result;
    Camera camera;
    result.problem = reachCamera(*plugin, url, login, password, camera);
    if (!result.problem.empty())
        return result;
    // With the time-out of the rules' own requests, not the acceptance's.
    camera.timeoutS = analytics::cameraRequestTimeoutS(camera.https, 0);
    const analytics::camera_transport::SigpipeHeldBack sigpipeHeldBack;
    const Reading reading = ask(camera, {name, target});
    result.answered = reading.answered;
    result.status = reading.status;
    // Covers a failed exchange, a failed login and an oversized answer, which all leave answered
    // false.
    if (!reading.answered)
        result.problem = reading.problem;
    else if (reading.status == 200)
        result.body = reading.body;
    return result;
}

// Puts the missing "/" after the host and port. The URL comes back unchanged with an empty note
// when its scheme is not one of the two, when no host precedes the first delimiter, or when the
// slash is already there; callers test the note to see whether anything changed.
UrlFix addMissingPath(const std::string& url)
{
    const std::string_view text(url);
    size_t schemeSize = 0;
    if (startsWith(text, kHttpScheme))
        schemeSize = kHttpScheme.size();
    else if (startsWith(text, kHttpsScheme))
        schemeSize = kHttpsScheme.size();
    else
        return {url, {}};

    const size_t end = text.find_first_of("/?#", schemeSize);
    if (end == schemeSize || (end != std::string_view::npos && text[end] == '/'))
        return {url, {}};

    UrlFix fix;
    fix.url = end == std::string_view::npos
        ? url + "/"
        : url.substr(0, end) + "/" + url.substr(end);
    // The note is meant to be shown, so user information is taken out of it; fix.url keeps the URL
    // whole.
    fix.note = "Note: the URL has no \"/\" after the host; checking "
        + analytics::urlWithoutUserInfo(fix.url) + " instead. The plugins refuse the URL "
        "without it: give the camera this URL in the server too.";
    return fix;
}

} // namespace plugin_host
