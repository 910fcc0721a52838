// Camera HTTP client, XML lookups by local name, small conversions and the object track id
// mapper shared by every sub-plugin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/ptr.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/uuid.h>

#include "digest_exchange.h"

namespace nx::vms_server_plugins::analytics {

static const std::string kIntelligentAnalyticsEventGroup = "IntelligentAnalysis";

//-------------------------------------------------------------------------------------------------
// Camera HTTP client (digest_exchange.cpp over camera_transport.cpp). Both functions send a GET
// of `path` (a CGI path with its query string), Digest-authenticated with the process-wide
// challenge cache, on a kept-alive connection. Result 0 when `answer` carries the camera's
// answer (the body on status 200; over HTTP "Error,return=<status>" for any other status but
// 401), -1 otherwise (no answer, one beyond camera_transport::kMaxAnswerBytes, refused
// authentication, over HTTPS another status). A time-out of 0 or less selects the default: 2 s
// over HTTP, 10 s over HTTPS.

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
 * Whether an HTTP status says the camera could not serve a request at that moment (a server
 * error, 408, 429), not that it lacks what was asked.
 */
bool isTransientStatus(int status);

/** Why a camera request gave its caller no answer to take. */
struct CameraRequestFailure
{
    enum class Kind
    {
        none, //< The caller has the camera's answer.
        noAnswer, //< No answer came: no connection, a time-out, a dropped connection.
        loginRefused, //< The camera refused the login.
        tooLarge, //< The answer went beyond camera_transport::kMaxAnswerBytes.
        /**
         * An answer with another status than 200 (`status`): over HTTPS no answer to take;
         * over HTTP the answer "Error,return=" and the status, with the result 0.
         */
        status,
    };
    Kind kind = Kind::none;
    int status = 0;
    /** No answer: a sending of the request reached the camera, which may have acted on it. */
    bool mayHaveReachedCamera = false;

    /** An answer whose status says the camera could not serve the request then. */
    bool transientStatus() const { return kind == Kind::status && isTransientStatus(status); }

    /**
     * Whether the camera may be asked its next request in the same pass: it answered, though
     * not with something to take. One that does not answer, or refuses the login, is left
     * alone.
     */
    bool cameraAnswered() const { return kind == Kind::tooLarge || kind == Kind::status; }

    /**
     * What the camera did, told to a user ("the camera's answer is larger than 1 MiB", "the
     * camera refused the login"); empty for no answer, which the request-failure texts tell
     * already.
     */
    std::string detail() const;
};

/** http_post or https_post, as `https` says, telling why when it gives no answer to take. */
int cameraPost(bool https, const std::string& host, int port, const std::string& login,
    const std::string& password, const std::string& path, std::string& answer, int timeout,
    CameraRequestFailure& failure);

/** The time-out (seconds) of a request given `timeout`: itself above 0, else the default. */
int cameraRequestTimeoutS(bool https, int timeout);

/** What an HTTPS request checks of the camera's certificate. */
struct CameraCertificateCheck
{
    bool verify = false;
    /** The trusted authorities when verifying; empty: the system's trust store. */
    std::string caFile;
};

/** The check https_post makes: verifyCameraCertificate(), and the CA file only when on. */
CameraCertificateCheck cameraCertificateCheck();

/**
 * Whether https_post has the camera's server certificate verified. Off by default: cameras
 * carry their own (mostly self-signed) certificates. Read once from the environment variable
 * VELTRIX_VERIFY_CAMERA_CERTIFICATE (see certificateCheckSwitch) unless
 * setVerifyCameraCertificate() was called before.
 */
bool verifyCameraCertificate();
void setVerifyCameraCertificate(bool verify);

/**
 * The certificate check as a setting's text switches it: "1", "true", "yes" and "on" in any
 * letter case switch it on, "0", "false", "no" and "off" off. Any other text switches it on
 * too, with `understood` cleared: a typo must never switch a security check off.
 */
bool certificateCheckSwitch(const std::string& text, bool* understood = nullptr);

/**
 * PEM file of the certificate authorities trusted when verification is on; empty: the
 * system's default trust store. Read once from VELTRIX_CAMERA_CA_FILE unless set before.
 */
std::string cameraCertificateAuthorityFile();
void setCameraCertificateAuthorityFile(const std::string& path);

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

/**
 * Camera object id -> track uuid and one remembered text. Not thread-safe: the owner locks.
 *
 * Bounded by frames: many cameras send ever-new object ids and never delete them, so a key
 * that get() has not been asked for during the last `maxIdleFrames` frames (nextFrame() counts
 * them) is forgotten soon after, and its next get() starts a new track. Frames rather than
 * time: the host's timestamps can jump or stand still, the camera's frames keep coming, and
 * the map then holds at most the objects of some 1.25 * maxIdleFrames frames.
 */
class UUIdMapper
{
public:
    struct MapEntry
    {
        nx::sdk::Uuid uuid;
        std::string text;
        /** The frame count when get() last asked for the key. */
        uint64_t lastSeenFrame = 0;
    };

    /** About 20 s of frames at 25 per second: an object hidden for less keeps its track. */
    static constexpr uint64_t kDefaultMaxIdleFrames = 500;

    explicit UUIdMapper(uint64_t maxIdleFrames = kDefaultMaxIdleFrames);
    ~UUIdMapper();

    /** The key's uuid, made at the first call; for a key already held `text` gets its text. */
    nx::sdk::Uuid get(std::string key, std::string& text);

    /** Replaces the text of a key already held; does nothing for any other key. */
    void set(std::string key, std::string text);

    void remove(std::string key);
    void clean_all();

    /** Starts the next frame; keys idle for more than maxIdleFrames frames are forgotten. */
    void nextFrame();

    size_t size() const { return entries.size(); }

private:
    std::map<std::string, MapEntry> entries;
    uint64_t m_maxIdleFrames;
    uint64_t m_frame = 0;
};

} // namespace nx::vms_server_plugins::analytics
