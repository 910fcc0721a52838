// Why a plugin refused a camera: the tool asks the camera again as the plugin asks it, with a
// client of its own, and tells what the camera did. The library only answers "not compatible".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plugin_host {

/**
 * Why plugin `pluginName` (intelligent, advanced_intelligent, thermal, object_detection, lpr,
 * event) refused the camera: one short line saying what the camera did and what to do next.
 * Empty when nothing explains it (the camera now answers as the plugin wants, or the plugin
 * name is none of these). The URL rules come first; then the plugin's own ability requests go
 * to the camera, with the plugin's time-out and the certificate settings the library reads
 * from the environment. The password is sent to the camera only, never put in the line.
 */
std::string explainRefusal(const std::string& pluginName, const std::string& url,
    const std::string& login, const std::string& password);

/**
 * The rule of plugin `pluginName` that the URL breaks, as one line that says how to write it;
 * empty when the plugin takes the URL.
 */
std::string urlProblem(const std::string& pluginName, const std::string& url);

/** What a camera reports in its device information. */
struct DeviceInformation
{
    /** Why it could not be read, as explainRefusal() words a cause; empty when it was. */
    std::string problem;
    /**
     * The camera answered the request (it may have refused it, or lack it); false when the
     * camera could not be reached or refused the login.
     */
    bool answered = false;
    /** Its key=value lines, in order. */
    std::vector<std::pair<std::string, std::string>> fields;
};

/** The camera's answer to the device-information request, asked as the plugins ask it. */
DeviceInformation readDeviceInformation(
    const std::string& url, const std::string& login, const std::string& password);

/** The camera's answer to one request of a rule or page, asked again as its builder asks it. */
struct GroupReading
{
    /** The camera answered (not with a login challenge), whatever it said. */
    bool answered = false;
    /** Why it did not answer, as explainRefusal() words a cause; empty when it answered. */
    std::string problem;
    /** The answer's HTTP status, when it answered. */
    int status = 0;
    /** The answer on status 200. */
    std::string body;
};

/**
 * Asks the camera of the URL for `target` (a CGI path with its query, `name` the parameter
 * group it names) as plugin `pluginName` asks for its rules: its URL rules, the rules' own
 * time-out and the certificate settings the library reads from the environment.
 */
GroupReading readGroup(const std::string& pluginName, const std::string& url,
    const std::string& login, const std::string& password, const std::string& name,
    const std::string& target);

/** The URL with "/" added after the authority when it has no path, and the note to print. */
struct UrlFix
{
    std::string url;
    /** Empty when nothing was added. */
    std::string note;
};

/**
 * The plugins refuse "http://HOST[:PORT]" without the "/" after it (also before "?channel=").
 * This adds it, so that the check can go on, and says so: the server would still refuse the
 * URL as it was written. URLs that do not begin with "http://" or "https://", or have no host
 * text, are left as they are.
 */
UrlFix addMissingPath(const std::string& url);

} // namespace plugin_host
