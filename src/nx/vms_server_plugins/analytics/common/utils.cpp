#include "utils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <locale>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <nx/kit/debug.h>

namespace nx::vms_server_plugins::analytics {

namespace {

constexpr int kDefaultHttpTimeoutS = 2;
constexpr int kDefaultHttpsTimeoutS = 10;
constexpr int kStatusOk = 200;
constexpr int kStatusUnauthorized = 401;
constexpr int kNoResponse = -1;

const std::string kErrorReturn = "Error,return=";
const std::string kAuthorizationHeader = "Authorization";
const std::string kWwwAuthenticateHeader = "WWW-Authenticate";

const std::string base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "0123456789+/";

//-------------------------------------------------------------------------------------------------
// Client settings.

bool envSwitchedOn(const char* name)
{
    const char* value = std::getenv(name);
    return value && toBool(value);
}

std::string envText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::atomic<bool>& verifyCertificateFlag()
{
    static std::atomic<bool> flag(envSwitchedOn("VELTRIX_VERIFY_CAMERA_CERTIFICATE"));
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

//-------------------------------------------------------------------------------------------------
// Digest challenge cache: one record for the whole process.

struct _AuthInfo
{
    bool authenticated = false;
    std::string host;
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
        NX_PRINT << client << " refused: the host or the login holds a line break";
        return false;
    }
    if (!isValidPort(port))
    {
        NX_PRINT << client << " refused: no such port: " << port;
        return false;
    }
    return true;
}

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

void setTimeouts(httplib::ClientImpl& client, int timeoutS)
{
    client.set_connection_timeout(timeoutS, 0);
    client.set_read_timeout(timeoutS, 0);
}

void setTimeouts(httplib::Client& client, int timeoutS)
{
    client.set_connection_timeout(timeoutS, 0);
    client.set_read_timeout(timeoutS, 0);
}

//-------------------------------------------------------------------------------------------------

/**
 * The challenge step of one attempt: 401 with `out` the Authorization value to send; 200 with
 * `out` the body of an answer that needed no authentication; another status with `out`
 * "Error,return=<status>"; -1 when the challenge request got no response.
 */
int get_digest_auth(
    httplib::Client& client,
    const std::string& host,
    const std::string& path,
    const std::string& login,
    const std::string& password,
    std::string& out,
    bool& fromCache)
{
    fromCache = false;
    std::optional<ChallengeCopy> copy;
    {
        const std::lock_guard<std::mutex> lock(s_authInfoMutex);
        if (s_authInfo.authenticated && s_authInfo.host != host)
            s_authInfo.authenticated = false;
        if (s_authInfo.authenticated)
            copy = takeNextNonceCountLocked();
    }

    if (copy)
    {
        fromCache = true;
    }
    else
    {
        const httplib::Result res = client.Get(path);
        if (!res)
            return kNoResponse;

        const int status = res->status;
        NX_PRINT << 398 << "status :" << status;
        if (status == kStatusOk)
        {
            out = res->body;
            return kStatusOk;
        }
        if (status != kStatusUnauthorized)
        {
            out = kErrorReturn + std::to_string(status);
            return status;
        }

        const std::string wwwAuthenticate = res->get_header_value(kWwwAuthenticateHeader);
        NX_PRINT << 407 << "www_authenticate:" << wwwAuthenticate;
        if (!wwwAuthenticate.empty())
        {
            std::cout << ("WWW-Authenticate: " + wwwAuthenticate + "\n") << std::flush;

            detail::DigestChallenge stored;
            stored.realm = detail::extractFieldValue(wwwAuthenticate, "realm");
            stored.nonce = detail::extractFieldValue(wwwAuthenticate, "nonce");
            stored.opaque = detail::extractFieldValue(wwwAuthenticate, "opaque");
            stored.algorithm = detail::extractFieldValue(wwwAuthenticate, "algorithm");
            stored.qop = detail::extractFieldValue(wwwAuthenticate, "qop");
            {
                const std::lock_guard<std::mutex> lock(s_authInfoMutex);
                s_authInfo.realm = stored.realm;
                s_authInfo.nonce = stored.nonce;
                s_authInfo.opaque = stored.opaque;
                s_authInfo.algorithm = stored.algorithm;
                s_authInfo.qop = stored.qop;
                s_authInfo.host = host;
                s_authInfo.nonceCount = 0;
                copy = takeNextNonceCountLocked();
            }
            NX_PRINT << 418 << "realm:" << stored.realm;
            NX_PRINT << 420 << "nonce:" << stored.nonce;
            NX_PRINT << 421 << "opaque:" << stored.opaque;
            NX_PRINT << 422 << "algorithm:" << stored.algorithm;
            NX_PRINT << 423 << "qop:" << stored.qop;
        }
        else
        {
            // Nothing to store: the header is built from the cache as it stands, and the
            // camera is expected to refuse it.
            const std::lock_guard<std::mutex> lock(s_authInfoMutex);
            copy = takeNextNonceCountLocked();
        }
    }

    const std::string cnonce =
        copy->challenge.qop.empty() ? std::string() : detail::generate_cnonce();
    out = detail::buildDigestAuthorization(
        login, password, path, copy->challenge, copy->nonceCount, cnonce);
    return kStatusUnauthorized;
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

/** ASCII-only case folding: the comparison must not depend on the host's locale. */
int foldCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

const char* localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return 63; //< '/'
}

} // namespace

//-------------------------------------------------------------------------------------------------
// Client settings.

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

//-------------------------------------------------------------------------------------------------
// Digest pieces.

namespace detail {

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
    const std::string quotedKey = key + "=\"";
    size_t pos = text.find(quotedKey);
    if (pos != std::string::npos)
    {
        const size_t begin = pos + quotedKey.size();
        const size_t end = text.find('"', begin);
        if (end == std::string::npos)
            return {};
        return text.substr(begin, end - begin);
    }

    const std::string bareKey = key + "=";
    pos = text.find(bareKey);
    if (pos == std::string::npos)
        return {};
    const size_t begin = pos + bareKey.size();
    const size_t end = text.find(',', begin);
    if (end == std::string::npos)
        return {};
    return text.substr(begin, end - begin);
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
    std::istringstream stream(qop);
    std::string token;
    while (std::getline(stream, token, ','))
    {
        const size_t begin = token.find_first_not_of(" \t");
        const size_t end = token.find_last_not_of(" \t");
        token = (begin == std::string::npos) ? std::string() : token.substr(begin, end - begin + 1);
        if (token == "auth")
            return token;
        if (first.empty())
            first = token;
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

    std::string header = "Digest username=\"" + quotedStringContent(login) + "\""
        + ", realm=\"" + challenge.realm + "\""
        + ", nonce=\"" + challenge.nonce + "\""
        + ", uri=\"" + path + "\""
        + ", response=\"" + response + "\"";
    if (!challenge.opaque.empty())
        header += ", opaque=\"" + challenge.opaque + "\"";
    if (!challenge.algorithm.empty())
        header += ", algorithm=\"" + challenge.algorithm + "\"";
    if (!qop.empty())
    {
        header += ", qop=" + qop;
        header += ", nc=" + std::string(nc);
        header += ",  cnonce=\"" + cnonce + "\"";
    }
    return header;
}

} // namespace detail

namespace test_support {

void resetDigestChallengeCache()
{
    const std::lock_guard<std::mutex> lock(s_authInfoMutex);
    s_authInfo = _AuthInfo();
}

} // namespace test_support

//-------------------------------------------------------------------------------------------------
// Requests.

int http_post(
    const std::string& host,
    int port,
    const std::string& login,
    const std::string& password,
    const std::string& path,
    std::string& answer,
    int timeout)
{
    const int timeoutS = timeout > 0 ? timeout : kDefaultHttpTimeoutS;
    if (!isSendable("http_post", host, login, port))
        return -1;
    const std::string target = wireTarget(path);

    try
    {
        // A header built from the cache that the camera refuses means the cached nonce has
        // gone stale: the challenge is run once more within the same call.
        bool rechallenged = false;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            httplib::Client client(host, port);
            setTimeouts(client, timeoutS);
            client.set_url_encode(false);

            for (;;)
            {
                std::string out;
                bool fromCache = false;
                const int digestResult =
                    get_digest_auth(client, host, target, login, password, out, fromCache);
                if (digestResult != kStatusUnauthorized)
                {
                    answer = out;
                    return digestResult == kNoResponse ? -1 : 0;
                }

                const httplib::Headers headers{{kAuthorizationHeader, out}};
                const httplib::Result res = client.Get(target, headers);
                if (!res)
                {
                    setAuthenticated(false);
                    NX_PRINT << "http_post fail, error:" << attempt;
                    break; //< Next attempt, if any.
                }

                if (res->status == kStatusUnauthorized)
                {
                    setAuthenticated(false);
                    NX_PRINT << "res->status:" << res->status << " http_post err:" << res.error();
                    if (fromCache && !rechallenged)
                    {
                        rechallenged = true;
                        continue;
                    }
                    return -1;
                }

                answer = (res->status == kStatusOk)
                    ? res->body
                    : kErrorReturn + std::to_string(res->status);
                setAuthenticated(true);
                return 0;
            }
        }
        return -1;
    }
    catch (const std::exception& e)
    {
        NX_PRINT << "Exception: " << e.what();
        return -1;
    }
    catch (...)
    {
        NX_PRINT << "Exception: unknown";
        return -1;
    }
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
    const int timeoutS = timeout > 0 ? timeout : kDefaultHttpsTimeoutS;
    if (!isSendable("https_post", host, login, port))
        return -1;
    const std::string target = wireTarget(path);

    try
    {
        httplib::SSLClient client(host, port);
        client.set_digest_auth(login, password);
        const bool verify = verifyCameraCertificate();
        client.enable_server_certificate_verification(verify);
        if (verify)
        {
            const std::string caFile = cameraCertificateAuthorityFile();
            if (!caFile.empty())
                client.set_ca_cert_path(caFile);
        }
        setTimeouts(client, timeoutS);
        client.set_url_encode(false);

        const httplib::Result res = client.Get(target);
        if (res)
        {
            if (res->status == kStatusOk)
            {
                answer = res->body;
                return 0;
            }
            NX_PRINT << "res->status:" << res->status << " http_post err:" << res.error();
            return -1;
        }

        const long verifyResult = client.get_openssl_verify_result();
        if (verifyResult != 0)
            NX_PRINT << "verify error: " << X509_verify_cert_error_string(verifyResult);
        return -1;
    }
    catch (const std::exception& e)
    {
        NX_PRINT << "Exception: " << e.what();
        return -1;
    }
    catch (...)
    {
        NX_PRINT << "Exception: unknown";
        return -1;
    }
}

//-------------------------------------------------------------------------------------------------
// XML lookups.

int check_str_equal(const char* first, const char* second)
{
    if (!first || !second)
        return -1;

    const auto* a = reinterpret_cast<const unsigned char*>(localName(first));
    const auto* b = reinterpret_cast<const unsigned char*>(localName(second));
    for (;; ++a, ++b)
    {
        const int difference = foldCase(*a) - foldCase(*b);
        if (difference != 0 || *a == '\0')
            return difference;
    }
}

tinyxml2::XMLElement* xml_sub_element(tinyxml2::XMLNode* node, const char* name)
{
    if (!node || !name)
        return nullptr;
    for (tinyxml2::XMLElement* child = node->FirstChildElement(); child;
        child = child->NextSiblingElement())
    {
        if (check_str_equal(child->Name(), name) == 0)
            return child;
    }
    return nullptr;
}

const tinyxml2::XMLElement* xml_sub_element(const tinyxml2::XMLNode* node, const char* name)
{
    return xml_sub_element(const_cast<tinyxml2::XMLNode*>(node), name);
}

const tinyxml2::XMLAttribute* xml_attribute(const tinyxml2::XMLElement* element, const char* name)
{
    if (!element || !name)
        return nullptr;
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute;
        attribute = attribute->Next())
    {
        if (check_str_equal(attribute->Name(), name) == 0)
            return attribute;
    }
    return nullptr;
}

const char* xml_attribute_value(const tinyxml2::XMLElement* element, const char* name)
{
    const tinyxml2::XMLAttribute* attribute = xml_attribute(element, name);
    return attribute ? attribute->Value() : nullptr;
}

int xml_attribute_float_value(const tinyxml2::XMLElement* element, const char* name, float& value)
{
    const char* text = xml_attribute_value(element, name);
    if (!text)
        return -1;

    // Formatted stream input: leading blanks skipped, the leading number taken, 0 for a text
    // without a number, the output kept for a blank text. The classic locale keeps the
    // decimal point a point whatever locale the host process runs with.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream >> value;
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Small conversions.

bool toBool(std::string text)
{
    for (char& c: text)
        c = (char) foldCase(static_cast<unsigned char>(c));
    return text == "true" || text == "1";
}

std::map<std::string, std::string> toStdMap(nx::sdk::Ptr<const nx::sdk::IStringMap> map)
{
    std::map<std::string, std::string> result;
    if (!map)
        return result;

    const int count = map->count();
    for (int i = 0; i < count; ++i)
    {
        const char* key = map->key(i);
        if (!key)
            continue;
        const char* value = map->value(i);
        result[key] = value ? value : "";
    }
    return result;
}

bool is_base64(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '+' || c == '/';
}

std::vector<char> base64_decode(const char* encoded)
{
    std::vector<char> result;
    if (!encoded)
        return result;

    std::array<int, 4> group{};
    int groupSize = 0;
    for (const char* p = encoded; *p && *p != '=' && is_base64((unsigned char) *p); ++p)
    {
        group[groupSize++] = base64Value((unsigned char) *p);
        if (groupSize == 4)
        {
            const uint32_t bits = ((uint32_t) group[0] << 18) | ((uint32_t) group[1] << 12)
                | ((uint32_t) group[2] << 6) | (uint32_t) group[3];
            result.push_back((char) ((bits >> 16) & 0xFF));
            result.push_back((char) ((bits >> 8) & 0xFF));
            result.push_back((char) (bits & 0xFF));
            groupSize = 0;
        }
    }

    if (groupSize >= 2)
    {
        for (int i = groupSize; i < 4; ++i)
            group[i] = 0;
        const uint32_t bits = ((uint32_t) group[0] << 18) | ((uint32_t) group[1] << 12)
            | ((uint32_t) group[2] << 6) | (uint32_t) group[3];
        result.push_back((char) ((bits >> 16) & 0xFF));
        if (groupSize == 3)
            result.push_back((char) ((bits >> 8) & 0xFF));
    }
    return result;
}

nx::sdk::Uuid getEventUuidByTrack(int alarmType, const char* areaId)
{
    std::array<uint8_t, nx::sdk::Uuid::kSize> bytes{};
    if (areaId)
    {
        for (int i = 0; i < nx::sdk::Uuid::kSize && areaId[i] != '\0'; ++i)
            bytes[i] = static_cast<uint8_t>(areaId[i]);
    }
    bytes[6] = (uint8_t) ((bytes[6] & 0x0F) | 0x40);
    bytes[8] = (uint8_t) ((bytes[8] & 0x3F) | 0x80);

    // The alarm type tells apart alarms of one area; area ids are short, so the last byte is
    // practically always free.
    bytes[15] ^= static_cast<uint8_t>(static_cast<unsigned int>(alarmType) & 0xFF);
    return nx::sdk::Uuid(bytes);
}

//-------------------------------------------------------------------------------------------------
// UUIdMapper.

UUIdMapper::UUIdMapper() = default;

UUIdMapper::~UUIdMapper() = default;

nx::sdk::Uuid UUIdMapper::get(std::string key, std::string& text)
{
    const auto it = entries.find(key);
    if (it == entries.end())
    {
        const nx::sdk::Uuid uuid = nx::sdk::UuidHelper::randomUuid();
        entries.emplace(std::move(key), MapEntry{uuid, std::string()});
        return uuid;
    }
    text = it->second.text;
    return it->second.uuid;
}

void UUIdMapper::set(std::string key, std::string text)
{
    const auto it = entries.find(key);
    if (it != entries.end())
        it->second.text = std::move(text);
}

void UUIdMapper::remove(std::string key)
{
    entries.erase(key);
}

void UUIdMapper::clean_all()
{
    entries.clear();
}

} // namespace nx::vms_server_plugins::analytics
