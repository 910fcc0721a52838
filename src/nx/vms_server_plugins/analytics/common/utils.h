// Camera HTTP client, XML lookups by local name, small conversions and the object track id
// mapper shared by every sub-plugin.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/ptr.h>
#include <nx/sdk/string_map.h>
#include <nx/sdk/uuid.h>

namespace nx::vms_server_plugins::analytics {

static const std::string kIntelligentAnalyticsEventGroup = "IntelligentAnalysis";

//-------------------------------------------------------------------------------------------------
// Camera HTTP client. Both functions send a GET of `path` (a CGI path with its query string).
// Result 0 when `answer` carries the camera's answer (the body on status 200; over HTTP
// "Error,return=<status>" for any other status but 401), -1 otherwise. A time-out of 0 or less
// selects the default: 2 s over HTTP, 10 s over HTTPS.

int http_post(
    const std::string& host,
    int port,
    const std::string& login,
    const std::string& password,
    const std::string& path,
    std::string& answer,
    int timeout);

int https_post(
    const std::string& host,
    int port,
    const std::string& login,
    const std::string& password,
    const std::string& path,
    std::string& answer,
    int timeout);

/**
 * Whether https_post has the camera's server certificate verified. Off by default: cameras
 * carry their own (mostly self-signed) certificates. Read once from the environment variable
 * VELTRIX_VERIFY_CAMERA_CERTIFICATE ("1" or "true" in any letter case switch it on) unless
 * setVerifyCameraCertificate() was called before.
 */
bool verifyCameraCertificate();
void setVerifyCameraCertificate(bool verify);

/**
 * PEM file of the certificate authorities trusted when verification is on; empty: the
 * system's default trust store. Read once from VELTRIX_CAMERA_CA_FILE unless set before.
 */
std::string cameraCertificateAuthorityFile();
void setCameraCertificateAuthorityFile(const std::string& path);

namespace detail {

/** One Digest challenge as the camera sent it (values as they stand in the header). */
struct DigestChallenge
{
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm;
    std::string qop; //< The whole qop text as sent.
};

/** MD5 of the bytes as 32 lower-case hexadecimal digits; empty if OpenSSL fails. */
std::string md5(const std::string& text);

/** Value of one field of a WWW-Authenticate header value. */
std::string extractFieldValue(const std::string& text, const std::string& key);

/** 16 upper-case hexadecimal digits from the OpenSSL random generator. */
std::string generate_cnonce();

/** The qop answered to a challenge: "auth" when several are offered, else the one given. */
std::string chooseQop(const std::string& qop);

/**
 * Authorization header value for a GET of `path` built from `challenge`, with the given nonce
 * count and client nonce (the latter used only when the challenge has a qop).
 */
std::string buildDigestAuthorization(
    const std::string& login,
    const std::string& password,
    const std::string& path,
    const DigestChallenge& challenge,
    unsigned int nonceCount,
    const std::string& cnonce);

} // namespace detail

namespace test_support {

/** Forgets the process-wide Digest challenge, as if the library had just been loaded. */
void resetDigestChallengeCache();

} // namespace test_support

//-------------------------------------------------------------------------------------------------
// XML lookups. Names are compared by their local part (the text after a first ':'), without
// regard to ASCII letter case. Results point into the parsed document.

/** 0 when the local names are equal; -1 when either text is null; else the order. */
int check_str_equal(const char* first, const char* second);

/** First direct child element of that local name, or null. */
tinyxml2::XMLElement* xml_sub_element(tinyxml2::XMLNode* node, const char* name);
const tinyxml2::XMLElement* xml_sub_element(const tinyxml2::XMLNode* node, const char* name);

/** First attribute of that local name, or null. */
const tinyxml2::XMLAttribute* xml_attribute(const tinyxml2::XMLElement* element, const char* name);

/** Value text of the first attribute of that local name, or null. */
const char* xml_attribute_value(const tinyxml2::XMLElement* element, const char* name);

/** 0 with the attribute's leading number read into `value`; -1 (value untouched) if absent. */
int xml_attribute_float_value(const tinyxml2::XMLElement* element, const char* name, float& value);

//-------------------------------------------------------------------------------------------------
// Small conversions.

/** True exactly for "true" in any letter case and for "1". */
bool toBool(std::string text);

std::map<std::string, std::string> toStdMap(nx::sdk::Ptr<const nx::sdk::IStringMap> map);

bool is_base64(unsigned char c);

/** Decodes standard base64 up to the end, the first '=' or the first non-alphabet character. */
std::vector<char> base64_decode(const char* encoded);

/** Track uuid of a thermal alarm: the same area id and alarm type always give the same uuid. */
nx::sdk::Uuid getEventUuidByTrack(int alarmType, const char* areaId);

//-------------------------------------------------------------------------------------------------

/** Camera object id -> track uuid and one remembered text. Not thread-safe: the owner locks. */
class UUIdMapper
{
public:
    struct MapEntry
    {
        nx::sdk::Uuid uuid;
        std::string text;
    };

    UUIdMapper();
    ~UUIdMapper();

    /** The key's uuid, made at the first call; for a key already held `text` gets its text. */
    nx::sdk::Uuid get(std::string key, std::string& text);

    /** Replaces the text of a key already held; does nothing for any other key. */
    void set(std::string key, std::string text);

    void remove(std::string key);
    void clean_all();

private:
    std::map<std::string, MapEntry> entries;
};

} // namespace nx::vms_server_plugins::analytics
