#pragma once

#include <optional>
#include <string>

#include "custom_config.h"
#include "intelligent_event_setting.h"

namespace nx::sdk { class IDeviceInfo; }

namespace nx::vms_server_plugins::analytics {

struct CameraRequestFailure;

/**
 * Splits a device URL ("http://" or "https://" at its start, host, optional ":port", a "/",
 * optional "?channel=N") into its parts. Outputs are written step by step, so a refusal keeps
 * those written before it. Returns true when the URL was understood.
 */
bool parseDeviceUrl(const char* url, std::string& host, int& port, bool& isHttps, int& channel);

/**
 * The URL without the user information of its authority, fit for a log line. The authority is
 * found as parseDeviceUrl finds it (it ends at the first "/", "?" or "#"; the user information
 * at the last "@" inside it), so the line names no host but the one requests go to. A password
 * with an unencoded "/", "?" or "#" cannot be told from a path: when an "@" follows the
 * authority, what follows it is written "...", and so is the authority unless it had its own
 * user information.
 */
std::string urlWithoutUserInfo(const std::string& url);

/** Whether the camera is one of ours: model first, vendor second. */
bool checkProductModelAndVendor(const char* model, const char* vendor);

namespace detail {

/** The same check against a given configuration instead of m_customConfig. */
bool checkProductModelAndVendor(const char* model, const char* vendor, const CustomConfig& config);

} // namespace detail

/** The same check for a device the host offers; false for a null device. */
bool checkProductModelAndVendor(const nx::sdk::IDeviceInfo* deviceInfo);

/**
 * Fills the connection from the device: login and password (absent ones read as empty), then
 * what parseDeviceUrl reads of the URL, written into `deviceParam` step by step as it goes.
 * Returns parseDeviceUrl's answer; false, with nothing written, for a null device.
 */
bool readDeviceParam(const nx::sdk::IDeviceInfo* deviceInfo, DeviceParam& deviceParam);

/**
 * A GET of `path` sent over HTTPS or HTTP, as the connection says: https_post's or
 * http_post's result (0 when `answer` holds the camera's answer).
 */
int sendCameraRequest(
    const DeviceParam& deviceParam, const std::string& path, std::string& answer, int timeout);

/** The same, telling why when the result is not 0. */
int sendCameraRequest(const DeviceParam& deviceParam, const std::string& path,
    std::string& answer, int timeout, CameraRequestFailure& failure);

/**
 * A rule's or page's ability or parameter query, with the client's default time-out: as
 * sendCameraRequest, but an answer whose status says the camera could not serve it then is no
 * answer to take over HTTP as over HTTPS (-1, the status in `failure`), not the camera's
 * "Error,return=" refusal: the rule is left unread and asked again, not taken as lacking.
 */
int sendCameraQuery(const DeviceParam& deviceParam, const std::string& path,
    std::string& answer, CameraRequestFailure& failure);

/** Whether the answer is a camera's refusal ("Error,return=" in it). */
bool isCameraRefusal(const std::string& answer);

/** Whether a request came to nothing: no answer at all, or a refusal. */
bool cameraRequestFailed(int result, const std::string& answer);

/** Channel named by an ONVIF video source token ("videosource_cam2" gives 2); 0 if none. */
int parseChannelIdByVsToken(const char* token);

/** Whether object attributes are supported in this build. */
bool checkSupportObjectAttritube();

namespace test_support {

/** Makes checkSupportObjectAttritube() answer `value`; std::nullopt goes back to the build's. */
void overrideObjectAttributeSupport(std::optional<bool> value);

} // namespace test_support

/** Lower-case copy; only ASCII capitals change. */
std::string toLower(const std::string& text);

/** The regions as CGI query parameters ("&key=value"...); counts beyond the capacity are cut. */
std::string addRegionToStr(const regionConfig* regions, int count);

/** The weekly schedule as CGI query parameters with plain time keys. */
std::string addScheduleToStr(const scheduleConfig* entries, int count);

/** The weekly schedule with the time keys numbered per weekday ("startTime1", ...). */
std::string addScheduleNumToStr(const scheduleConfig* entries, int count);

/**
 * The float with the fewest digits that read back to the same float, in fixed notation (never
 * an exponent): what the host is shown is what comes back, and the pages' validation patterns
 * take no exponent. A value that is not finite is written as 0, so that no "inf" or "nan"
 * reaches a camera.
 */
std::string floatToString(float value);

/** The same for a double: the fewest digits that read back to the same double. */
std::string doubleToString(double value);

/**
 * A coordinate kept finite and within the camera's range, 0 to `limit`: what is not a finite
 * number counts as 0, a value beyond an edge is put on that edge.
 */
float withinCameraRange(double value, float limit);

/**
 * A figure coordinate (a fraction of the picture, 0 to 1) in camera units, `scale` of them
 * across the picture, within the picture: a fraction beyond an edge is put on it; anything but
 * a finite number, and the largest double of either sign (what JSON text beyond the double range
 * reads as), counts as 0. Scaled in double precision, so that the fraction the host was shown for
 * a camera value gives that value back (0.6 gives 60, not 60.000004).
 */
float fractionToCameraUnits(double fraction, float scale);

/**
 * A camera coordinate as the figure fraction the host is shown: the one with the fewest digits
 * that fractionToCameraUnits turns back into the same camera value (20 of 100 is 0.2, not
 * 0.20000000298023224).
 */
double cameraUnitsToFraction(float units, float scale);

/**
 * A number in the C library's "%f" form (fixed point, six decimals, a point whatever the
 * locale), as camera queries carry coordinates; a value that is not finite is written as 0.
 */
std::string fixedSixDecimals(double value);

} // namespace nx::vms_server_plugins::analytics
