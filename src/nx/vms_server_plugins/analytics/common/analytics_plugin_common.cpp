/*
 * Turns device data into camera requests, and plugin values into the text those requests carry. A
 * device's URL and login are read into a DeviceParam, which the request functions hand to
 * cameraPost; the answer is then judged by result and refusal text. Regions and schedules are
 * written as chains of query pairs, where each entry names the next. The number helpers bound
 * coordinates before they are narrowed or scaled. Apart from an atomic override for tests, the
 * functions keep no changing state here.
 */
#include "analytics_plugin_common.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <vector>

#include <nx/sdk/i_device_info.h>

#include "analytics_plugin_constants.h"
#include "number_text.h"
#include "utils.h"

namespace nx::vms_server_plugins::analytics {

namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kHttpsScheme = "https://";
constexpr std::string_view kChannelMarker = "?channel=";
constexpr std::string_view kVideoSourceToken = "videosource_cam";
constexpr std::string_view kVideoSourceConfigToken = "videosource_config_cam";
constexpr std::string_view kNordaviVendor = "NORDAVI";
constexpr std::string_view kCameraRefusal = "Error,return=";

constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr shortens the length to what is there, so a text shorter than the prefix compares
    // unequal and does not throw.
    return text.substr(0, prefix.size()) == prefix;
}

/** End of the URL authority that begins at `start`: its first "/", "?" or "#", else the end. */
size_t authorityEnd(std::string_view url, size_t start)
{
    const size_t end = url.find_first_of("/?#", start);
    return end == std::string_view::npos ? url.size() : end;
}

/** A host text that could only reach the wrong place, or smuggle text into a request. */
bool isUnusableHost(std::string_view host)
{
    if (host.empty())
        return true;
    return std::any_of(host.begin(), host.end(),
        [](char c)
        {
            // Where char is signed, bytes above 0x7F are negative and would pass for control
            // characters without this cast.
            const auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte == 0x7F;
        });
}

/** Channel marked in a token such as "videosource_cam2" (prefix, blanks, sign, digits). */
bool readTokenChannel(std::string_view token, std::string_view prefix, int& channel)
{
    if (!startsWith(token, prefix))
        return false;
    return readLeadingInt(skipLeadingBlanks(token.substr(prefix.size())), channel);
}

void appendParam(std::string& text, const std::string& key, std::string_view value)
{
    text += '&';
    text += key;
    text += '=';
    text += value;
}

void appendParam(std::string& text, const std::string& key, int value)
{
    appendParam(text, key, std::to_string(value));
}

// Coordinates go out with six decimals, 12.5 as "12.500000", while counts and numbers take the int
// overload. The argument's type therefore decides the format.
void appendParam(std::string& text, const std::string& key, float value)
{
    appendParam(text, key, fixedSixDecimals(value));
}

// Makes any pointer and count fit for a loop over a fixed array: a null pointer or a negative
// count gives 0, and a count above the capacity is cut to it.
int boundedCount(const void* records, int count, int capacity)
{
    if (records == nullptr)
        return 0;
    return std::clamp(count, 0, capacity);
}

/** Common body of both schedule lists; `numberedKeys` selects "startTime1"-style keys. */
std::string scheduleToStr(const scheduleConfig* entries, int count, bool numberedKeys)
{
    const int n = boundedCount(entries, count, kMaxScheduleCount);

    std::string text;
    appendParam(text, kWeekDayCount, n);
    // An empty schedule is sent as a count of 0 with no begin or end mark.
    if (n == 0)
        return text;
    appendParam(text, kWeekDayBegin, "1");

    constexpr int kCountedWeekDays = 8;
    int weekDayCounters[kCountedWeekDays] = {};

    for (int i = 0; i < n; ++i)
    {
        const scheduleConfig& entry = entries[i];
        appendParam(text, kWeekDay, entry.weekDay);
        if (numberedKeys)
        {
            int number = 0;
            if (entry.weekDay >= 0 && entry.weekDay < kCountedWeekDays)
            {
                // Numbers the periods within their day, so entries for weekdays 1, 1 and 2 get the
                // suffixes 1, 2 and 1. The counter is raised first because the suffixes start at
                // 1.
                number = ++weekDayCounters[entry.weekDay];
            }
            else
            {
                // Unexpected weekdays from a camera are numbered the same way, counted apart.
                for (int j = 0; j <= i; ++j)
                {
                    // Counts the entries of the same weekday up to and including this one, so a
                    // weekday of 9 at positions 0 and 3 gets 1 and then 2. No counter array is
                    // indexed with the odd value.
                    if (entries[j].weekDay == entry.weekDay)
                        ++number;
                }
            }
            const std::string suffix = std::to_string(number);
            appendParam(text, kStartTime + suffix, entry.startTime);
            appendParam(text, kEndTime + suffix, entry.endTime);
        }
        else
        {
            appendParam(text, kStartTime, entry.startTime);
            appendParam(text, kEndTime, entry.endTime);
        }

        // The link is the one-based number of the following entry, hence i + 2. Three entries give
        // 2, then 3, then the end mark with 3.
        if (i < n - 1)
            appendParam(text, kNextWeekDayUrl, i + 2);
        else
            appendParam(text, kWeekDayEnd, n);
    }
    return text;
}

// -1: follow the build configuration; 0 or 1: what tests asked for.
std::atomic<int> objectAttributeSupportOverride{-1};

} // namespace

// Fills the outputs as parsing advances, so after a false return some of them may already hold new
// values. An https URL with the authority "cam:8443", a path and "?channel=2" gives host "cam",
// port 8443 and channel 2.
bool parseDeviceUrl(const char* url, std::string& host, int& port, bool& isHttps, int& channel)
{
    if (url == nullptr)
        return false;
    const std::string_view text(url);

    isHttps = false;

    // The marker includes the question mark, so the channel is found only as the first query
    // parameter; a URL without the marker means channel 1.
    if (const size_t marker = text.find(kChannelMarker); marker != std::string_view::npos)
    {
        const std::string_view channelText = text.substr(marker + kChannelMarker.size());
        if (!readLeadingInt(skipLeadingBlanks(channelText), channel))
            return false;
    }
    else
    {
        channel = 1;
    }

    // The scheme must open the URL: a scheme found further on (in a path or a query) would
    // send the login to whatever host follows it.
    std::string_view rest;
    if (startsWith(text, kHttpScheme))
    {
        rest = text.substr(kHttpScheme.size());
    }
    else if (startsWith(text, kHttpsScheme))
    {
        isHttps = true;
        rest = text.substr(kHttpsScheme.size());
    }
    else
    {
        return false;
    }

    // The authority must end with the "/" of a path.
    const size_t slash = authorityEnd(rest, 0);
    if (slash == rest.size() || rest[slash] != '/')
        return false;
    const std::string_view authority = rest.substr(0, slash);
    // User information ("user:password@host") is not understood: its parts would be taken
    // for the host and port, and the login sent there.
    if (authority.find('@') != std::string_view::npos)
        return false;

    const size_t colon = authority.find(':');
    // Without a colon the position is npos, and substr then takes the whole authority as the host.
    const std::string_view hostText = authority.substr(0, colon);
    if (isUnusableHost(hostText))
        return false;
    host = std::string(hostText);

    if (colon == std::string_view::npos)
    {
        port = isHttps ? 443 : 80;
        return true;
    }

    // Read into a local, so a port that is unreadable or outside 1 to 65535 leaves the caller's
    // value alone.
    int portValue = 0;
    if (!readLeadingInt(skipLeadingBlanks(authority.substr(colon + 1)), portValue)
        || portValue < kMinPort || portValue > kMaxPort)
    {
        return false;
    }
    port = portValue;
    return true;
}

bool checkProductModelAndVendor(const char* model, const char* vendor)
{
    return detail::checkProductModelAndVendor(model, vendor, m_customConfig);
}

namespace detail {

bool checkProductModelAndVendor(const char* model, const char* vendor, const CustomConfig& config)
{
    if (model == nullptr || vendor == nullptr || *model == '\0' || *vendor == '\0')
        return false;

    // An empty vendor or an empty model list in the configuration sets no condition, so with both
    // empty every device with a model and a vendor is accepted.
    if (!config.vendor.empty())
    {
        std::string deviceVendor(vendor);
        std::string expectedVendor = config.vendor;
        // Letter case is ignored for this one configured vendor only; other vendors must match
        // exactly.
        if (expectedVendor == kNordaviVendor)
        {
            deviceVendor = toLower(deviceVendor);
            expectedVendor = toLower(expectedVendor);
        }
        // The configured vendor may stand anywhere in the device's vendor text, whereas a
        // configured model must open the device's model text.
        if (deviceVendor.find(expectedVendor) == std::string::npos)
            return false;
    }

    if (!config.models.empty())
    {
        const std::string_view deviceModel(model);
        const bool matched = std::any_of(config.models.begin(), config.models.end(),
            [&deviceModel](const std::string& prefix) { return startsWith(deviceModel, prefix); });
        if (!matched)
            return false;
    }

    return true;
}

} // namespace detail

bool checkProductModelAndVendor(const nx::sdk::IDeviceInfo* deviceInfo)
{
    return deviceInfo && checkProductModelAndVendor(deviceInfo->model(), deviceInfo->vendor());
}

// The login and password are stored even when the URL turns out unusable; the result speaks for
// the URL alone. A null login or password becomes an empty text.
bool readDeviceParam(const nx::sdk::IDeviceInfo* deviceInfo, DeviceParam& deviceParam)
{
    if (!deviceInfo)
        return false;
    const char* login = deviceInfo->login();
    const char* password = deviceInfo->password();
    deviceParam.login = login ? login : "";
    deviceParam.password = password ? password : "";
    return parseDeviceUrl(deviceInfo->url(), deviceParam.host, deviceParam.port,
        deviceParam.isHttps, deviceParam.channel);
}

int sendCameraRequest(
    const DeviceParam& deviceParam, const std::string& path, std::string& answer, int timeout)
{
    CameraRequestFailure failure;
    return sendCameraRequest(deviceParam, path, answer, timeout, failure);
}

int sendCameraRequest(const DeviceParam& deviceParam, const std::string& path,
    std::string& answer, int timeout, CameraRequestFailure& failure)
{
    return cameraPost(deviceParam.isHttps, deviceParam.host, deviceParam.port,
        deviceParam.login, deviceParam.password, path, answer, timeout, failure);
}

int sendCameraQuery(const DeviceParam& deviceParam, const std::string& path,
    std::string& answer, CameraRequestFailure& failure)
{
    const int result = sendCameraRequest(
        deviceParam, path, answer, /*timeout: the client's default*/ 0, failure);
    // A request that went through but brought a transient status is reported as -1, so callers
    // that look only at the result see a failure. Other results pass unchanged.
    return result == 0 && failure.transientStatus() ? -1 : result;
}

bool isCameraRefusal(const std::string& answer)
{
    return answer.find(kCameraRefusal) != std::string::npos;
}

bool cameraRequestFailed(int result, const std::string& answer)
{
    return result != 0 || isCameraRefusal(answer);
}

int parseChannelIdByVsToken(const char* token)
{
    if (token == nullptr)
        return 0;
    const std::string_view text(token);

    // Neither prefix begins with the other, so the order of the two attempts does not matter.
    // "videosource_cam2" gives 2, and a token that fits neither or has no readable number gives 0.
    int channel = 0;
    if (readTokenChannel(text, kVideoSourceToken, channel))
        return channel;
    if (readTokenChannel(text, kVideoSourceConfigToken, channel))
        return channel;
    return 0;
}

bool checkSupportObjectAttritube()
{
    // The acquire load pairs with the release store in overrideObjectAttributeSupport. A negative
    // value means nothing is forced and the configuration decides.
    const int forced = objectAttributeSupportOverride.load(std::memory_order_acquire);
    if (forced >= 0)
        return forced != 0;
    return m_customConfig.supportObjectAttribute;
}

namespace test_support {

void overrideObjectAttributeSupport(std::optional<bool> value)
{
    objectAttributeSupportOverride.store(value ? (*value ? 1 : 0) : -1, std::memory_order_release);
}

} // namespace test_support

std::string toLower(const std::string& text)
{
    std::string result(text);
    for (char& c: result)
    {
        // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 characters
        // survive.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string addRegionToStr(const regionConfig* regions, int count)
{
    const int n = boundedCount(regions, count, kMaxRegionCount);

    std::string text;
    // An empty list asks for the removal of the regions, and this action stands ahead of the count
    // of 0.
    if (n == 0)
        appendParam(text, kAreaParamAction, "remove");
    appendParam(text, kRegionCount, n);
    if (n == 0)
        return text;
    appendParam(text, kRegionRegin, "1");

    for (int i = 0; i < n; ++i)
    {
        const regionConfig& region = regions[i];
        // A region's own count is bounded too, because it drives the reads from its fixed point
        // array. A region left with 0 points is still sent and keeps its place in the chain.
        const int k = std::clamp(region.pointCount, 0, kMaxRegionPointCount);
        appendParam(text, kPointCount, k);
        if (k > 0)
        {
            appendParam(text, kPointBegin, "1");
            for (int j = 0; j < k; ++j)
            {
                appendParam(text, kPointX, region.points[j][0]);
                appendParam(text, kPointY, region.points[j][1]);
                if (j < k - 1)
                    appendParam(text, kPointNextURL, j + 2);
                else
                    appendParam(text, kPointEnd, k);
            }
        }

        if (i < n - 1)
            appendParam(text, kRegionNextURL, i + 2);
        else
            appendParam(text, kRegionEnd, n);
    }
    return text;
}

std::string addScheduleToStr(const scheduleConfig* entries, int count)
{
    return scheduleToStr(entries, count, /*numberedKeys*/ false);
}

std::string addScheduleNumToStr(const scheduleConfig* entries, int count)
{
    return scheduleToStr(entries, count, /*numberedKeys*/ true);
}

namespace {

// Without a precision, to_chars writes the fewest digits that read back to the same value of the
// same type. Hence the template: 0.1F gives "0.1" as a float but would give "0.10000000149011612"
// once widened to double.
template<typename Number>
std::string shortestFixed(Number value)
{
    if (!std::isfinite(value) || value == 0)
        return "0"; //< Also for -0, which no number field takes.
    // Wide enough for the largest double in fixed notation.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace

std::string floatToString(float value)
{
    return shortestFixed(value);
}

std::string doubleToString(double value)
{
    return shortestFixed(value);
}

float withinCameraRange(double value, float limit)
{
    if (!std::isfinite(value))
        return 0.0F;
    // Bounded as a double and narrowed afterwards, so a value such as 1e300 becomes the limit and
    // never overflows a float. The limit must not be negative.
    return static_cast<float>(std::clamp(value, 0.0, (double) limit));
}

float fractionToCameraUnits(double fraction, float scale)
{
    // The SDK's JSON reader gives a number beyond the double range (1e400) as the largest double
    // of its sign: no coordinate, so, as one that is not finite, never an edge of the picture.
    if (!std::isfinite(fraction) || std::fabs(fraction) == DBL_MAX)
        return 0.0F;
    // Bounded before scaling, so that the product cannot overflow a float.
    fraction = std::clamp(fraction, 0.0, 1.0);
    return withinCameraRange(fraction * scale, scale);
}

double cameraUnitsToFraction(float units, float scale)
{
    // Written as a negated comparison so that a NaN scale is caught along with zero and negative
    // ones.
    if (!std::isfinite(units) || !(scale > 0))
        return 0.0;
    const double exact = (double) units / scale;
    // Seventeen significant digits always give the double back; fewer mostly suffice.
    char buffer[32];
    // Tries one digit, then two and so on, and takes the first text that converts back to the same
    // units. For 192 of 384 that is 0.5 at once; for 128 of 384 it is 0.33333333, since 0.3 would
    // give 115.2.
    for (int precision = 0; precision < 17; ++precision)
    {
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), exact,
            std::chars_format::scientific, precision);
        double candidate = 0;
        if (error == std::errc()
            && std::from_chars(buffer, end, candidate).ec == std::errc()
            && fractionToCameraUnits(candidate, scale) == units)
        {
            return candidate;
        }
    }
    // Units outside 0 to the scale end here, because the way back is bounded and can never return
    // them: 400 of 384 gives about 1.0417.
    return exact;
}

std::string fixedSixDecimals(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Wide enough for the largest double in fixed notation with six decimals.
    char buffer[400];
    // to_chars ignores the locale, so the decimal mark is a point on every system.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

std::string urlWithoutUserInfo(const std::string& url)
{
    static const std::string kHidden = "...";
    const std::string_view text(url);
    const size_t schemeEnd = text.find("://");
    const size_t start = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    const size_t end = authorityEnd(text, start);
    const std::string_view authority = text.substr(start, end - start);
    const std::string_view rest = text.substr(end);

    std::string result(text.substr(0, start));
    // The last "@" ends the user information, so a password that itself holds an "@" is dropped
    // whole.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        result += authority.substr(at + 1);
    else if (rest.find('@') == std::string_view::npos)
        result += authority;
    else
        result += kHidden; //< Perhaps "user:pass" of a password holding "/", "?" or "#".

    // An "@" beyond the authority may belong to a password cut short by its own "/", so only the
    // first separator is kept. "user:p/q@cam/x" after the scheme becomes ".../...". The call to
    // front() is valid because a rest holding "@" is not empty.
    if (rest.find('@') == std::string_view::npos)
        result += rest;
    else
        result += std::string(1, rest.front()) + kHidden;
    return result;
}

} // namespace nx::vms_server_plugins::analytics
