#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/ptr.h>

#include "utils.h"

namespace nx::vms_server_plugins::analytics {

// Room that every rule record keeps. Counts and indexes that come from a camera answer or
// from host values are bounded by these before anything is stored or read with them.
constexpr int kMaxRegionCount = 8;
constexpr int kMaxRegionPointCount = 8;
constexpr int kMaxLinePointCount = 2;
constexpr int kMaxScheduleCount = 70;

// Error texts of a builder's request that got no answer.
inline const std::string kPostGetAbilityRequestFail = "Post Get Ability Request Fail";
inline const std::string kPostGetRequestFail = "Post Get Request Fail";
inline const std::string kPostSetRequestFail = "Post Set Request Fail";

// Error texts of a settings delivery's writes once the camera stopped answering: the write that
// reached the camera and got no answer, and each one after it, which was therefore not sent.
inline const std::string kSetUnanswered =
    kPostSetRequestFail + ": the camera did not answer; it may have taken the settings";
inline const std::string kSetNotSent =
    kPostSetRequestFail + ": not sent, as the camera stopped answering";

/**
 * One of the texts above, followed by what the camera did when it answered something that
 * could not be taken ("Post Get Request Fail: the camera's answer is larger than 1 MiB").
 */
inline std::string requestFailureText(
    const std::string& failText, const CameraRequestFailure& failure)
{
    const std::string detail = failure.detail();
    return detail.empty() ? failText : failText + ": " + detail;
}

/**
 * One camera's connection, copied into every builder that talks to the camera. A new one is
 * what an "http://" URL without port or channel gives.
 */
struct DeviceParam
{
    bool isHttps = false;
    int channel = 1;
    int port = 80;
    std::string host;
    std::string login;
    std::string password; //< Only for authenticating requests; never logged.
};

/** One polygon or box figure of a rule, in the camera's own coordinate scale. */
struct regionConfig
{
    bool showOnCamera = false;
    std::string color;
    int pointCount = 0;
    float points[kMaxRegionPointCount][2] = {};
};

/** One line figure of a rule, in the camera's own coordinate scale. */
struct lineConfig
{
    bool showOnCamera = false;
    std::string color;
    int direction = 0; //< 0: absent, 1: left, 2: right.
    int pointCount = 0; //< 2 once the line is set.
    float points[kMaxLinePointCount][2] = {};
};

/** One period of a rule's weekly schedule; times are seconds of the day (86400: day's end). */
struct scheduleConfig
{
    int weekDay = 0;
    int startTime = 0;
    int endTime = 0;
};

/**
 * What every rule builder and settings-page builder offers to its settings manager. Managers
 * own builders through this base and destroy them through it.
 */
class intelligentEventSetting
{
public:
    virtual ~intelligentEventSetting() = default;

    /** Report-switch item(s), each followed by a comma and a line break; empty if unsupported. */
    virtual std::string getSupportModel() const = 0;

    /** Settings section, followed by a comma; empty if unsupported. */
    virtual std::string getDefaultModel() const = 0;

    /** {"eventTypeId": ...} entry for the device agent manifest, then a comma and a line break. */
    virtual std::string buildEventSupport() const = 0;

    virtual void setDeviceInfo(const DeviceParam& deviceParam) = 0;

    /** Reads the rule's current parameters from the camera; 0 on success. */
    virtual int postGetReqCommand(std::string& err) = 0;

    /** Reads the rule's abilities from the camera; 0 on success. */
    virtual int postGetAbilityReqCommand(std::string& err) = 0;

    /** Takes the host's values that belong to the rule and writes the rule to the camera. */
    virtual int applyCurrentSetting(
        std::map<std::string, std::string>& values, std::string& err) = 0;

    /** Writes the builder's current values into the host's values. */
    virtual int updateCurrentSetting(std::map<std::string, std::string>& values) = 0;

    virtual int applyActiveSetting(
        std::map<std::string, std::string>& values, const std::string& activeSettingName) = 0;

    virtual void resetActiveSetting() = 0;

    /** The host event when the notification is this rule's; null otherwise. */
    virtual nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage,
        std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots) = 0;

    // What the builder has had from the camera. Until the camera answers its parameter query
    // a builder holds only construction defaults, which must reach neither the host nor the
    // camera: its manager leaves the host's values alone and reads it again before a write.

    /** The camera answered (or refused) the ability query. */
    bool abilityAnswered() const { return m_abilityAnswered; }
    /** The camera answered (or refused) the parameter query: the builder holds its values. */
    bool holdsCameraValues() const { return m_paramsAnswered; }
    /**
     * The builder's last query got no answer at all (no connection, time-out) or the camera
     * refused the login: the camera is left alone for the rest of the pass.
     */
    bool lastQueryUnanswered() const { return m_lastQueryUnanswered; }

    /**
     * Why the last parameter query gave no reading, as the rule's section is told it while the
     * builder holds no camera values: "Post Get Request Fail" and what the camera did.
     */
    std::string readFailureText() const
    {
        return requestFailureText(kPostGetRequestFail, m_readFailure);
    }

    /**
     * The camera answered the last parameter query beyond the size the client reads: asked
     * again before a write, it would answer the same, so it is not.
     */
    bool readAnswerTooLarge() const
    {
        return m_readFailure.kind == CameraRequestFailure::Kind::tooLarge;
    }

    // Writes of a settings delivery. Once a request of the delivery gets no answer at all, the
    // camera is sent no further write in it: each would cost another time-out.

    /** Before the builder's turn in a delivery: whether its write is held back. */
    void setWritesHeld(bool held)
    {
        m_writesHeld = held;
        m_lastWriteUnanswered = false;
    }
    /** The builder's write in this delivery got no answer at all. */
    bool lastWriteUnanswered() const { return m_lastWriteUnanswered; }

protected:
    /**
     * Sends a set command, with the client's default time-out, unless writes are held: 0 with
     * the camera's answer, else -1 with why appended to `err`, in the words of a reading's
     * failure ("Post Set Request Fail: the camera answered with HTTP status 503").
     */
    int sendWrite(const DeviceParam& device, const std::string& path, std::string& answer,
        std::string& err)
    {
        if (m_writesHeld)
        {
            err += kSetNotSent;
            return -1;
        }
        CameraRequestFailure failure;
        // Over HTTP a busy status comes as "Error,return=" and the status, with the result 0:
        // the camera could not serve the write then, which refuses none of its values.
        if (cameraPost(device.isHttps, device.host, device.port, device.login, device.password,
            path, answer, /*timeout: the client's default*/ 0, failure) == 0
            && !failure.transientStatus())
        {
            return 0;
        }
        m_lastWriteUnanswered = failure.kind == CameraRequestFailure::Kind::noAnswer;
        err += m_lastWriteUnanswered && failure.mayHaveReachedCamera
            ? kSetUnanswered : requestFailureText(kPostSetRequestFail, failure);
        return -1;
    }

    enum class Query { ability, params };

    /**
     * Records how a query ended; `clientResult` is the camera client's result (0: answered).
     * An answer that does not describe what was asked (another record than the one asked
     * for) leaves the query as unanswered as before, though the camera is reachable.
     */
    void noteQueryResult(Query query, int clientResult, bool describesWhatWasAsked = true)
    {
        const bool answered = clientResult == 0;
        m_lastQueryUnanswered = !answered;
        if (answered && query == Query::params)
            m_readFailure = {};
        if (answered && describesWhatWasAsked)
            (query == Query::ability ? m_abilityAnswered : m_paramsAnswered) = true;
    }

    /**
     * Records a query the camera client gave no answer to take. One the camera answered all
     * the same (beyond the size the client reads, or over HTTPS with another status) leaves
     * the camera to the builders after this one.
     */
    void noteQueryFailure(Query query, const CameraRequestFailure& failure)
    {
        m_lastQueryUnanswered = !failure.cameraAnswered();
        if (query == Query::params)
            m_readFailure = failure;
    }

    /**
     * The last parameter answer was no reading: what the builder held from an earlier one may
     * be out of date, so it is read again before a write.
     */
    void forgetCameraValues() { m_paramsAnswered = false; }

private:
    std::atomic<bool> m_abilityAnswered{false};
    std::atomic<bool> m_paramsAnswered{false};
    std::atomic<bool> m_lastQueryUnanswered{false};
    // Written and read on the settings road only, which the device agent serialises.
    CameraRequestFailure m_readFailure;
    bool m_writesHeld = false;
    bool m_lastWriteUnanswered = false;
};

} // namespace nx::vms_server_plugins::analytics
