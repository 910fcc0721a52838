/*
 * Finds out which lamps a camera has, writes the JSON that offers them and sends their commands.
 * setDeviceInfo() has to come first: it stores the connection and runs checkAbility(), which
 * clears the support flags that start as true. Those flags decide which button groups and event
 * types are written. postReqCommand() turns a button's name back into a camera path, so the page
 * and that method must use the same name constants.
 */
#include "general_event_setting_manager.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::event {

namespace {

// Searched for as plain text in the camera's answers. Engine::checkAbility() looks for the same
// two words as its own literals, so a change here is needed there too.
const std::string kWhiteLedKey = "WhiteLedManualMode";
const std::string kRedBlueLampKey = "RedBlueLampMode";

// The channel is an int written in decimal, so nothing from outside can alter these queries.
const std::string kWhiteLedQuery =
    "/cgi-bin/param.cgi?action=get&type=WhiteLedManualControl&cameraID=";
// Names no channel, unlike the white LED query.
const std::string kRedBlueLampQuery = "/cgi-bin/sensor.cgi?action=get&type=RedBlueLamp";
// Ends at the "=" so that postReqCommand() can add mode and channel: start on channel 1 ends in
// "WhiteLedManualMode=1&cameraID=1".
const std::string kWhiteLedCommand =
    "/cgi-bin/param.cgi?action=set&type=WhiteLedManualControl&WhiteLedManualMode=";
const std::string kRedBlueStartCommand =
    "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=1&RedBlueManualDuration=0";
const std::string kRedBlueStopCommand =
    "/cgi-bin/sensor.cgi?action=set&type=RedBlueLamp&RedBlueLampMode=0";

// Applies to each request, so checkAbility() may wait this long twice.
constexpr int kRequestTimeoutSec = 2;

// Caption and names go into the JSON unescaped, so they must hold no quotes or backslashes. The
// host hands a pressed button's name back, and postReqCommand() compares it.
std::string buttonGroup(
    const std::string& caption, const std::string& startName, const std::string& stopName)
{
    return R"json({"type": "GroupBox", "caption": ")json" + caption + R"json(", "items": [)json"
        R"json({"type": "Button", "name": ")json" + startName
        + R"json(", "caption": "Start", "isActive": true}, )json"
        R"json({"type": "Button", "name": ")json" + stopName
        + R"json(", "caption": "Stop", "isActive": true}]})json";
}

std::string eventType(const std::string& id, const std::string& name)
{
    return R"json({"id": ")json" + id + R"json(", "name": ")json" + name + R"json("})json";
}

/** The pieces that are present, separated by commas. */
std::string joined(const std::string& first, const std::string& second)
{
    // With a piece missing, a comma would leave the surrounding JSON array invalid; two empty
    // pieces give empty text and so an empty array.
    if (first.empty() || second.empty())
        return first + second;
    return first + ", " + second;
}

} // namespace

generalEventSettingManager::generalEventSettingManager()
{
    // Stands until setDeviceInfo() replaces the whole parameter set; the engine's manifest uses a
    // manager that stays in this state.
    deviceParam.channel = 1;
}

void generalEventSettingManager::setDeviceInfo(const DeviceParam& param)
{
    // Must be stored before the check, because sendRequest() reads the connection from this
    // member.
    deviceParam = param;
    checkAbility();
}

int generalEventSettingManager::sendRequest(
    const std::string& path, std::string& answer, int timeoutSec) const
{
    return sendCameraRequest(deviceParam, path, answer, timeoutSec);
}

// Only ever clears flags: a lamp once found missing stays so for this object, even if a later call
// gets a good answer.
void generalEventSettingManager::checkAbility()
{
    std::string answer;
    // No answer counts as no lamp. An HTTP error text such as "Error,return=404" comes with result
    // 0 but lacks the key, so it clears the flag as well.
    if (sendRequest(kWhiteLedQuery + std::to_string(deviceParam.channel), answer,
            kRequestTimeoutSec) != 0
        || answer.find(kWhiteLedKey) == std::string::npos)
    {
        whiteSupport = false;
    }

    // Emptied so that text left from the white LED question cannot be read as the answer to this
    // one.
    answer.clear();
    if (sendRequest(kRedBlueLampQuery, answer, kRequestTimeoutSec) != 0
        || answer.find(kRedBlueLampKey) == std::string::npos)
    {
        redBlueSupport = false;
    }
}

std::string generalEventSettingManager::getWhiteSupportModel() const
{
    // Empty text is how joined() recognises a lamp that is not there.
    return whiteSupport ? buttonGroup("White LED", kEventWhiteStart, kEventWhiteStop) : "";
}

std::string generalEventSettingManager::getRedBuleSupportModel() const
{
    return redBlueSupport
        ? buttonGroup("Red and blue lights", kEventRedBlueStart, kEventRedBlueStop)
        : "";
}

std::string generalEventSettingManager::getSupportModel() const
{
    // With only the white LED confirmed the box holds that one group; with neither lamp its items
    // are [].
    return R"json({"type": "GroupBox", "caption": "Manual Control", "items": [)json"
        + joined(getWhiteSupportModel(), getRedBuleSupportModel()) + "]}";
}

std::string generalEventSettingManager::getWhiteSupportEvent() const
{
    return whiteSupport
        ? eventType(kWhiteActionEventType, "Event plugin White Action event")
        : "";
}

std::string generalEventSettingManager::getRedBuleSupportEvent() const
{
    return redBlueSupport
        ? eventType(kRedBlueActionEventType, "Event plugin RedBlue Action event")
        : "";
}

std::string generalEventSettingManager::buildEventSupport() const
{
    // Follows the same flags as the settings page, so the agent's manifest names an event type
    // only for a lamp whose buttons are offered.
    return "[" + joined(getWhiteSupportEvent(), getRedBuleSupportEvent()) + "]";
}

bool generalEventSettingManager::postReqCommand(
    const std::string& name, std::string& errorText) const
{
    std::string path;
    // The white LED commands carry the channel; the red and blue ones are sent as they stand.
    if (name == kEventWhiteStart)
        path = kWhiteLedCommand + "1&cameraID=" + std::to_string(deviceParam.channel);
    else if (name == kEventWhiteStop)
        path = kWhiteLedCommand + "0&cameraID=" + std::to_string(deviceParam.channel);
    else if (name == kEventRedBlueStart)
        path = kRedBlueStartCommand;
    else if (name == kEventRedBlueStop)
        path = kRedBlueStopCommand;
    else
    {
        // Any name other than the four button names ends here, before a request is made.
        errorText = "Unable to find the active settings section";
        return false;
    }

    // The support flags are not consulted: the camera has the last word. An answer that
    // refuses in the words a rule's set answer refuses with is a refusal here too; any other,
    // an empty one included, is taken.
    std::string answer;
    if (cameraRequestFailed(sendRequest(path, answer, kRequestTimeoutSec), answer)
        || setAnswerRefused(answer))
    {
        PLUGIN_LOG << "Host:" << deviceParam.host << " Manual Control Fail, urlResponse:" << answer;
        // The camera's own words are added, and the agent passes this text to the host in its
        // error.
        errorText = "Setting Fail: " + answer;
        return false;
    }
    return true;
}

} // namespace nx::vms_server_plugins::analytics::event
