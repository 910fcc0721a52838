#include "digest_exchange.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <random>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "camera_transport.h"
#include "log.h"
#include "utils.h"

namespace nx::vms_server_plugins::analytics {

namespace {

// The client's log lines keep the prefix they have always had.
const std::string kLogPrefix = "[utils] ";
#define CLIENT_PRINT PLUGIN_LOG_WITH_PREFIX(kLogPrefix)

constexpr int kDefaultHttpTimeoutS = 2;
constexpr int kDefaultHttpsTimeoutS = 10;
constexpr int kStatusOk = 200;
constexpr int kStatusUnauthorized = 401;

const std::string kErrorReturn = "Error,return=";

//-------------------------------------------------------------------------------------------------
// Challenge parsing (RFC 7235 section 4.1, RFC 7616 section 3.3).

bool isTchar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("!#$%&'*+-.^_`|~").find((char) c) != std::string_view::npos;
}

bool isToken68Char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("-._~+/").find((char) c) != std::string_view::npos;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](char x, char y)
            {
                const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
                return lower((unsigned char) x) == lower((unsigned char) y);
            });
}

struct AuthParam
{
    std::string name;
    std::string value;
};

struct Challenge
{
    std::string scheme;
    std::vector<AuthParam> params;

    const std::string* find(std::string_view name) const
    {
        for (const auto& param: params)
        {
            if (equalsIgnoringCase(param.name, name))
                return &param.value;
        }
        return nullptr;
    }
};

class ChallengeReader
{
public:
    explicit ChallengeReader(std::string_view text): m_text(text) {}

    /** Appends the challenges of the text; stops at the first malformed element. */
    void read(std::vector<Challenge>& challenges)
    {
        Challenge* current = nullptr;
        for (;;)
        {
            skipListSeparators();
            if (atEnd())
                return;
            const std::string_view name = readToken();
            if (name.empty())
                return;
            skipBlanks();
            if (peek() != '=')
            {
                challenges.push_back(Challenge{std::string(name), {}});
                current = &challenges.back();
                skipBlanks();
                if (skipToken68())
                    current = nullptr; //< A token68 takes the place of every parameter.
                continue;
            }
            ++m_pos; //< '='
            if (!current)
                return;
            skipBlanks();
            std::string value;
            if (peek() == '"')
            {
                if (!readQuotedString(value))
                    return;
            }
            else
            {
                value = std::string(readToken());
                if (value.empty())
                    return;
            }
            // A parameter named twice: the first one holds.
            if (!current->find(name))
                current->params.push_back(AuthParam{std::string(name), std::move(value)});
            skipBlanks();
            if (!atEnd() && peek() != ',')
                return;
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    int peek() const { return atEnd() ? -1 : (unsigned char) m_text[m_pos]; }

    void skipBlanks()
    {
        while (peek() == ' ' || peek() == '\t')
            ++m_pos;
    }

    void skipListSeparators()
    {
        while (peek() == ' ' || peek() == '\t' || peek() == ',')
            ++m_pos;
    }

    std::string_view readToken()
    {
        const size_t start = m_pos;
        while (!atEnd() && isTchar((unsigned char) m_text[m_pos]))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    /** Consumes a token68 ("abc/d==") when one stands here, alone up to a ',' or the end. */
    bool skipToken68()
    {
        size_t pos = m_pos;
        while (pos < m_text.size() && isToken68Char((unsigned char) m_text[pos]))
            ++pos;
        if (pos == m_pos)
            return false;
        while (pos < m_text.size() && m_text[pos] == '=')
            ++pos;
        size_t end = pos;
        while (end < m_text.size() && (m_text[end] == ' ' || m_text[end] == '\t'))
            ++end;
        if (end < m_text.size() && m_text[end] != ',')
            return false; //< "name=value" or something else: parameters follow.
        m_pos = end;
        return true;
    }

    /** RFC 7230 quoted-string; no control character but a tab inside. */
    bool readQuotedString(std::string& value)
    {
        ++m_pos; //< Opening quote.
        for (;;)
        {
            const int c = peek();
            if (c < 0)
                return false;
            ++m_pos;
            if (c == '"')
                return true;
            int ch = c;
            if (c == '\\')
            {
                ch = peek();
                if (ch < 0)
                    return false;
                ++m_pos;
            }
            if ((ch < 0x20 && ch != '\t') || ch == 0x7F)
                return false;
            value += (char) ch;
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

std::string quotedStringContent(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c: text)
    {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result;
}

std::string quoted(const std::string& text)
{
    return "\"" + quotedStringContent(text) + "\"";
}

bool isToken(const std::string& text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return isTchar((unsigned char) c); });
}

std::string hexDigits(const unsigned char* bytes, size_t size, bool upperCase)
{
    const char* const digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string result;
    result.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        result += digits[bytes[i] >> 4];
        result += digits[bytes[i] & 0x0F];
    }
    return result;
}

//-------------------------------------------------------------------------------------------------
// Digest challenge cache: one record for the whole process, keyed by the camera it came from:
// scheme, host text and port. Two cameras behind one address (an encoder, a router forwarding
// ports) have challenges of their own, and a header built on the one would be refused by the
// other.

/** The camera a challenge belongs to. */
struct ChallengeOwner
{
    bool https = false;
    std::string host;
    int port = 0;

    static ChallengeOwner of(const camera_transport::Endpoint& endpoint)
    {
        return {endpoint.https, endpoint.host, endpoint.port};
    }

    bool operator==(const ChallengeOwner& other) const
    {
        return https == other.https && host == other.host && port == other.port;
    }
    bool operator!=(const ChallengeOwner& other) const { return !(*this == other); }
};

struct _AuthInfo
{
    bool authenticated = false;
    ChallengeOwner owner;
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm;
    std::string qop;
    // Unsigned: wrapping after 2^32 headers is harmless, overflowing an int is not.
    unsigned int nonceCount = 0;
};

_AuthInfo s_authInfo;
std::mutex s_authInfoMutex;

/** The fields one header is built from; taken from the cache in one locked step. */
struct ChallengeCopy
{
    detail::DigestChallenge challenge;
    unsigned int nonceCount = 0;
};

/** Call under s_authInfoMutex. */
ChallengeCopy takeNextNonceCountLocked()
{
    ++s_authInfo.nonceCount;
    ChallengeCopy copy;
    copy.challenge.realm = s_authInfo.realm;
    copy.challenge.nonce = s_authInfo.nonce;
    copy.challenge.opaque = s_authInfo.opaque;
    copy.challenge.algorithm = s_authInfo.algorithm;
    copy.challenge.qop = s_authInfo.qop;
    copy.nonceCount = s_authInfo.nonceCount;
    return copy;
}

void setAuthenticated(bool authenticated)
{
    const std::lock_guard<std::mutex> lock(s_authInfoMutex);
    s_authInfo.authenticated = authenticated;
}

//-------------------------------------------------------------------------------------------------
// Request target and header safety.

/**
 * The request target as it goes on the wire. The HTTP library would percent-encode a few
 * characters itself; doing it here (and turning the library's encoding off) makes the Digest
 * "uri" the very text the camera receives. Beyond the library's set, control characters, '"'
 * and '\' are encoded too, so nothing in a path can end the request line or the quoted uri.
 */
std::string wireTarget(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(path.size());
    for (const char ch: path)
    {
        const auto c = static_cast<unsigned char>(ch);
        const bool encode = c < 0x20 || c >= 0x7F || c == ' ' || c == '+' || c == '\''
            || c == ',' || c == ';' || c == '"' || c == '\\';
        if (encode)
        {
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 0x0F];
        }
        else
        {
            result += ch;
        }
    }
    return result;
}

/** A text that would break a header line (the host goes into "Host:", the login into the
 * Authorization value). */
bool breaksHeaderLine(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

/** The system would take a port beyond 65535 modulo 65536 and reach another service. */
bool isValidPort(int port)
{
    return port > 0 && port <= 65535;
}

/** Whether a request may go out at all; `client` names the function in the refusal logged. */
bool isSendable(const char* client, const std::string& host, const std::string& login, int port)
{
    if (breaksHeaderLine(host) || breaksHeaderLine(login))
    {
        CLIENT_PRINT << client << " refused: the host or the login holds a line break";
        return false;
    }
    if (!isValidPort(port))
    {
        CLIENT_PRINT << client << " refused: no such port: " << port;
        return false;
    }
    return true;
}

/** Whether sending the request twice cannot change the camera: a parameter query ("action=get"). */
bool isReadOnly(const std::string& path)
{
    const size_t question = path.find('?');
    if (question == std::string::npos)
        return false;
    std::string_view query(path);
    query.remove_prefix(question + 1);
    while (!query.empty())
    {
        const size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        if (item == "action=get")
            return true;
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return false;
}

//-------------------------------------------------------------------------------------------------
// The exchange.

struct Request
{
    bool https = false;
    const char* clientName = "http_post";
    camera_transport::Endpoint endpoint;
    std::string target;
    std::string login;
    std::string password;
    int timeoutS = 0;
    bool readOnly = false;
};

void logNoResponse(const Request& request, const camera_transport::Reply& reply)
{
    if (request.https && reply.verifyResult != 0)
        CLIENT_PRINT << "verify error: " << X509_verify_cert_error_string(reply.verifyResult);
}

/** Stores the challenge of a 401 (if any) and copies the fields of the next header. */
ChallengeCopy takeChallenge(const Request& request, const camera_transport::Reply& reply)
{
    std::string joined;
    for (const auto& value: reply.challenges)
        joined += (joined.empty() ? "" : ", ") + value;
    CLIENT_PRINT << 407 << "www_authenticate:" << joined;

    const std::optional<detail::DigestChallenge> parsed =
        detail::parseDigestChallenge(reply.challenges);
    if (!parsed)
    {
        // Nothing to store: the header is built from the cache as it stands, and the camera
        // is expected to refuse it.
        const std::lock_guard<std::mutex> lock(s_authInfoMutex);
        return takeNextNonceCountLocked();
    }

    for (const auto& value: reply.challenges)
        std::cout << ("WWW-Authenticate: " + value + "\n") << std::flush;

    ChallengeCopy copy;
    {
        const std::lock_guard<std::mutex> lock(s_authInfoMutex);
        s_authInfo.realm = parsed->realm;
        s_authInfo.nonce = parsed->nonce;
        s_authInfo.opaque = parsed->opaque;
        s_authInfo.algorithm = parsed->algorithm;
        s_authInfo.qop = parsed->qop;
        s_authInfo.owner = ChallengeOwner::of(request.endpoint);
        s_authInfo.nonceCount = 0;
        copy = takeNextNonceCountLocked();
    }
    CLIENT_PRINT << 418 << "realm:" << parsed->realm;
    CLIENT_PRINT << 420 << "nonce:" << parsed->nonce;
    CLIENT_PRINT << 421 << "opaque:" << parsed->opaque;
    CLIENT_PRINT << 422 << "algorithm:" << parsed->algorithm;
    CLIENT_PRINT << 423 << "qop:" << parsed->qop;
    return copy;
}

/** The answer the caller gets for a response that needs no further step. */
int finish(const Request& request, const camera_transport::Reply& reply, std::string& answer,
    CameraRequestFailure& failure)
{
    if (reply.status == kStatusOk)
    {
        if (reply.tooLarge)
        {
            CLIENT_PRINT << request.clientName << " fail, answer too large";
            failure = {CameraRequestFailure::Kind::tooLarge, reply.status};
            return -1;
        }
        answer = reply.body;
        return 0;
    }
    // The body of another status is not read: an answer of any size tells its status.
    failure = {CameraRequestFailure::Kind::status, reply.status};
    if (request.https)
    {
        CLIENT_PRINT << "res->status:" << reply.status << " http_post err:Success";
        return -1;
    }
    answer = kErrorReturn + std::to_string(reply.status);
    return 0;
}

/**
 * The sendings of one call, and the one rule on whether the request goes once more after a
 * sending that got no answer. A camera may act on every sending that reached it and that it
 * did not answer 401, one it then closed the connection on without answering included: of
 * those, a command (anything but a parameter query) goes out at most twice over HTTP, the
 * second time only after the first got no answer, and once over HTTPS; a query once more than
 * that. Sendings that got no answer are counted too, so that a camera that is gone costs the
 * call little: one more than the count above at most. A command goes on a connection of its
 * own, as does every sending after one that got no answer: a kept-alive connection the camera
 * closes under a command cannot be told from a command the camera took before it closed.
 */
class Sendings
{
public:
    enum class Next
    {
        stop,
        /** The same request, with the same header, on a new connection. */
        sameRequest,
        /** A new attempt: the challenge step again, then the authenticated request. */
        newAttempt,
    };

    explicit Sendings(const Request& request):
        m_limit((request.https ? 1 : 2) + (request.readOnly ? 1 : 0)),
        m_readOnly(request.readOnly)
    {
    }

    bool newConnection() const { return !m_readOnly || m_unanswered > 0; }

    /** Sendings that got no answer so far. */
    int unanswered() const { return m_unanswered; }

    /** Whether one of those reached the camera, which may have acted on it. */
    bool mayHaveReachedCamera() const { return m_mayHaveActed > 0; }

    /** After a sending that got no answer; `challengeStep`: the call's plain request. */
    Next afterNoAnswer(const camera_transport::Reply& reply, bool challengeStep)
    {
        ++m_unanswered;
        if (reply.mayHaveReachedCamera)
            ++m_mayHaveActed;
        // A camera that stalled gets no second wait.
        if (reply.stalled || m_mayHaveActed >= m_limit || m_unanswered > m_limit)
            return Next::stop;
        // A query whose kept-alive connection the camera closed under it (some cameras close
        // every connection after an answer without saying so): the camera refused nothing.
        if (reply.closedUnderRequest && m_readOnly)
            return Next::sameRequest;
        return challengeStep ? Next::stop : Next::newAttempt;
    }

private:
    const int m_limit;
    const bool m_readOnly;
    int m_unanswered = 0;
    /** Of those, the sendings that reached the camera, in part at least. */
    int m_mayHaveActed = 0;
};

/** The fields of the next header from the cache, when it holds this camera's challenge. */
std::optional<ChallengeCopy> cachedChallenge(const Request& request)
{
    const std::lock_guard<std::mutex> lock(s_authInfoMutex);
    if (s_authInfo.authenticated && s_authInfo.owner != ChallengeOwner::of(request.endpoint))
        s_authInfo.authenticated = false;
    if (!s_authInfo.authenticated)
        return std::nullopt;
    return takeNextNonceCountLocked();
}

/**
 * One call: the challenge step unless the cache serves this camera, then the authenticated
 * request; a cached header the camera refuses is followed by one new challenge; a sending that
 * got no answer goes again as Sendings allows.
 */
int runExchange(const Request& request, std::string& answer, CameraRequestFailure& failure)
{
    failure = {CameraRequestFailure::Kind::noAnswer, 0};
    Sendings sendings(request);
    bool rechallenged = false;
    for (;;)
    {
        std::optional<ChallengeCopy> copy = cachedChallenge(request);
        const bool fromCache = copy.has_value();

        if (!copy)
        {
            camera_transport::Reply reply;
            for (;;)
            {
                reply = camera_transport::get(request.endpoint, request.target, {},
                    request.timeoutS, sendings.newConnection());
                if (reply.received)
                    break;
                logNoResponse(request, reply);
                if (sendings.afterNoAnswer(reply, /*challengeStep*/ true)
                    == Sendings::Next::stop)
                {
                    if (!request.https)
                        answer.clear();
                    failure.mayHaveReachedCamera = sendings.mayHaveReachedCamera();
                    return -1;
                }
            }
            CLIENT_PRINT << 398 << "status :" << reply.status;
            if (reply.status != kStatusUnauthorized)
                return finish(request, reply, answer, failure);
            copy = takeChallenge(request, reply);
        }

        const std::string cnonce =
            copy->challenge.qop.empty() ? std::string() : detail::generate_cnonce();
        const std::string authorization = detail::buildDigestAuthorization(request.login,
            request.password, request.target, copy->challenge, copy->nonceCount, cnonce);

        camera_transport::Reply reply;
        Sendings::Next next = Sendings::Next::sameRequest;
        while (next == Sendings::Next::sameRequest)
        {
            reply = camera_transport::get(request.endpoint, request.target, authorization,
                request.timeoutS, sendings.newConnection());
            if (reply.received)
                break;
            next = sendings.afterNoAnswer(reply, /*challengeStep*/ false);
            if (next == Sendings::Next::sameRequest)
                continue;
            setAuthenticated(false);
            logNoResponse(request, reply);
            CLIENT_PRINT << "http_post fail, error:" << sendings.unanswered() - 1;
        }
        if (next == Sendings::Next::stop)
        {
            failure.mayHaveReachedCamera = sendings.mayHaveReachedCamera();
            return -1;
        }
        if (next == Sendings::Next::newAttempt)
            continue;

        if (reply.status == kStatusUnauthorized)
        {
            setAuthenticated(false);
            CLIENT_PRINT << "res->status:" << reply.status << " http_post err:Success";
            if (fromCache && !rechallenged)
            {
                rechallenged = true;
                continue;
            }
            failure = {CameraRequestFailure::Kind::loginRefused, reply.status};
            return -1;
        }

        // The login was taken, whatever the answer's size: the challenge stays good.
        setAuthenticated(true);
        return finish(request, reply, answer, failure);
    }
}

int post(bool https, const std::string& host, int port, const std::string& login,
    const std::string& password, const std::string& path, std::string& answer, int timeout,
    CameraRequestFailure& failure)
{
    failure = {CameraRequestFailure::Kind::noAnswer, 0};
    Request request;
    request.https = https;
    request.clientName = https ? "https_post" : "http_post";
    request.timeoutS = cameraRequestTimeoutS(https, timeout);
    if (!isSendable(request.clientName, host, login, port))
        return -1;

    request.endpoint.https = https;
    request.endpoint.host = host;
    request.endpoint.port = port;
    if (https)
    {
        const CameraCertificateCheck check = cameraCertificateCheck();
        request.endpoint.verifyCertificate = check.verify;
        request.endpoint.caFile = check.caFile;
    }
    request.target = wireTarget(path);
    request.login = login;
    request.password = password;
    request.readOnly = isReadOnly(path);

    try
    {
        const int result = runExchange(request, answer, failure);
        if (result == 0 && failure.kind != CameraRequestFailure::Kind::status)
            failure = {};
        return result;
    }
    catch (const std::exception& e)
    {
        CLIENT_PRINT << "Exception: " << e.what();
        failure = {CameraRequestFailure::Kind::noAnswer, 0};
        return -1;
    }
    catch (...)
    {
        CLIENT_PRINT << "Exception: unknown";
        failure = {CameraRequestFailure::Kind::noAnswer, 0};
        return -1;
    }
}

} // namespace

//-------------------------------------------------------------------------------------------------
// Digest pieces.

namespace detail {

std::optional<DigestChallenge> parseDigestChallenge(const std::vector<std::string>& headerValues)
{
    std::vector<Challenge> challenges;
    for (const auto& value: headerValues)
        ChallengeReader(value).read(challenges);

    const Challenge* chosen = nullptr;
    for (const auto& challenge: challenges)
    {
        if (!equalsIgnoringCase(challenge.scheme, "Digest"))
            continue;
        const std::string* algorithm = challenge.find("algorithm");
        if (!algorithm || equalsIgnoringCase(*algorithm, "MD5"))
        {
            chosen = &challenge;
            break;
        }
        if (!chosen)
            chosen = &challenge;
    }
    if (!chosen)
        return std::nullopt;

    const auto field =
        [chosen](const char* name)
        {
            const std::string* value = chosen->find(name);
            return value ? *value : std::string();
        };
    DigestChallenge result;
    result.realm = field("realm");
    result.nonce = field("nonce");
    result.opaque = field("opaque");
    result.algorithm = field("algorithm");
    result.qop = field("qop");
    return result;
}

std::string md5(const std::string& text)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        return {};

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    const bool ok = EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1
        && EVP_DigestUpdate(context, text.data(), text.size()) == 1
        && EVP_DigestFinal_ex(context, digest.data(), &size) == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
        return {};
    return hexDigits(digest.data(), size, /*upperCase*/ false);
}

std::string extractFieldValue(const std::string& text, const std::string& key)
{
    std::vector<Challenge> challenges;
    ChallengeReader(text).read(challenges);
    for (const auto& challenge: challenges)
    {
        if (!equalsIgnoringCase(challenge.scheme, "Digest"))
            continue;
        const std::string* value = challenge.find(key);
        return value ? *value : std::string();
    }
    return {};
}

std::string generate_cnonce()
{
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), (int) bytes.size()) != 1)
    {
        // Practically never happens; a client nonce needs to be unpredictable, not secret.
        std::random_device device;
        for (auto& byte: bytes)
            byte = static_cast<unsigned char>(device());
    }
    return hexDigits(bytes.data(), bytes.size(), /*upperCase*/ true);
}

std::string chooseQop(const std::string& qop)
{
    if (qop.find(',') == std::string::npos)
        return qop;

    std::string first;
    size_t start = 0;
    while (start <= qop.size())
    {
        size_t end = qop.find(',', start);
        if (end == std::string::npos)
            end = qop.size();
        std::string token = qop.substr(start, end - start);
        const size_t begin = token.find_first_not_of(" \t");
        const size_t last = token.find_last_not_of(" \t");
        token = (begin == std::string::npos) ? std::string() : token.substr(begin, last - begin + 1);
        if (token == "auth")
            return token;
        if (first.empty())
            first = token;
        start = end + 1;
    }
    return first;
}

std::string buildDigestAuthorization(
    const std::string& login,
    const std::string& password,
    const std::string& path,
    const DigestChallenge& challenge,
    unsigned int nonceCount,
    const std::string& cnonce)
{
    char nc[16] = {};
    std::snprintf(nc, sizeof(nc), "%08x", nonceCount);

    const std::string qop = chooseQop(challenge.qop);
    const std::string ha1 = md5(login + ":" + challenge.realm + ":" + password);
    const std::string ha2 = md5("GET:" + path);
    const std::string response = qop.empty()
        ? md5(ha1 + ":" + challenge.nonce + ":" + ha2)
        : md5(ha1 + ":" + challenge.nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);

    std::string header = "Digest username=" + quoted(login)
        + ", realm=" + quoted(challenge.realm)
        + ", nonce=" + quoted(challenge.nonce)
        + ", uri=" + quoted(path)
        + ", response=\"" + response + "\"";
    if (!challenge.opaque.empty())
        header += ", opaque=" + quoted(challenge.opaque);
    if (!challenge.algorithm.empty())
        header += ", algorithm=" + quoted(challenge.algorithm);
    if (!qop.empty())
    {
        // A token as the grammar wants it; anything else quoted, so it cannot break the header.
        header += ", qop=" + (isToken(qop) ? qop : quoted(qop));
        header += ", nc=" + std::string(nc);
        header += ",  cnonce=" + quoted(cnonce);
    }
    return header;
}

} // namespace detail

namespace test_support {

void resetDigestChallengeCache()
{
    {
        const std::lock_guard<std::mutex> lock(s_authInfoMutex);
        s_authInfo = _AuthInfo();
    }
    camera_transport::test_support::closeIdleConnections();
}

} // namespace test_support

//-------------------------------------------------------------------------------------------------
// Requests.

int cameraRequestTimeoutS(bool https, int timeout)
{
    if (timeout > 0)
        return timeout;
    return https ? kDefaultHttpsTimeoutS : kDefaultHttpTimeoutS;
}

CameraCertificateCheck cameraCertificateCheck()
{
    CameraCertificateCheck check;
    check.verify = verifyCameraCertificate();
    // The file matters only to a check that is made.
    if (check.verify)
        check.caFile = cameraCertificateAuthorityFile();
    return check;
}

int http_post(
    const std::string& host,
    int port,
    const std::string& login,
    const std::string& password,
    const std::string& path,
    std::string& answer,
    int timeout)
{
    CameraRequestFailure failure;
    return post(/*https*/ false, host, port, login, password, path, answer, timeout, failure);
}

int https_post(
    const std::string& host,
    int port,
    const std::string& login,
    const std::string& password,
    const std::string& path,
    std::string& answer,
    int timeout)
{
    CameraRequestFailure failure;
    return post(/*https*/ true, host, port, login, password, path, answer, timeout, failure);
}

int cameraPost(bool https, const std::string& host, int port, const std::string& login,
    const std::string& password, const std::string& path, std::string& answer, int timeout,
    CameraRequestFailure& failure)
{
    return post(https, host, port, login, password, path, answer, timeout, failure);
}

bool isTransientStatus(int status)
{
    return (status >= 500 && status <= 599) || status == 408 || status == 429;
}

std::string CameraRequestFailure::detail() const
{
    switch (kind)
    {
        case Kind::tooLarge:
            return "the camera's answer is larger than "
                + std::to_string(camera_transport::kMaxAnswerBytes / (1024 * 1024)) + " MiB";
        case Kind::status:
            return "the camera answered with HTTP status " + std::to_string(status);
        case Kind::loginRefused:
            return "the camera refused the login";
        default:
            return {};
    }
}

} // namespace nx::vms_server_plugins::analytics
