// plugin-host press: one lamp button of the lamp control plugin, pressed on a real camera.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/camera_transport.h>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "host_session.h"
#include "shown_text.h"

namespace plugin_host {

namespace {

using nx::vms_server_plugins::analytics::camera_transport::kMaxAnswerBytes;

/** A lamp of the camera: the buttons that switch it and the event type that tells it is there. */
struct Lamp
{
    const char* name;
    const char* eventType;
    std::vector<std::string> buttons;
};

const std::vector<Lamp>& lamps()
{
    static const std::vector<Lamp> lamps{
        {"a white LED", "event.white.action", {"event.white.start", "event.white.stop"}},
        {"red and blue lamps", "event.redblue.action",
            {"event.redblue.start", "event.redblue.stop"}},
    };
    return lamps;
}

std::vector<std::string> buttons()
{
    std::vector<std::string> all;
    for (const auto& lamp: lamps())
        all.insert(all.end(), lamp.buttons.begin(), lamp.buttons.end());
    return all;
}

/** Whether the agent's manifest offers the event type: the camera reported that lamp. */
bool offers(const std::string& manifest, const std::string& eventType)
{
    const auto json = nlohmann::json::parse(manifest, nullptr, /*allow_exceptions*/ false);
    if (!json.is_object() || !json.contains("eventTypes") || !json["eventTypes"].is_array())
        return false;
    for (const auto& type: json["eventTypes"])
    {
        if (type.is_object() && type.value("id", "") == eventType)
            return true;
    }
    return false;
}

/** The text of a C string literal ("...\\n..."), or the text itself when it is none. */
std::string unquoted(const std::string& text)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return text;
    std::string result;
    for (size_t i = 1; i + 1 < text.size(); ++i)
    {
        if (text[i] != '\\' || i + 2 >= text.size())
        {
            result += text[i];
            continue;
        }
        const char escaped = text[++i];
        result += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
    }
    return result;
}

/**
 * The camera's last answer to the command among the requests it received, as the relay saw
 * it; null when it gave none.
 */
const RelayedRequest* commandAnswer(const std::vector<RelayedRequest>& requests)
{
    const RelayedRequest* answer = nullptr;
    for (const auto& request: requests)
    {
        if (request.target.find("action=set") != std::string::npos
            && (request.answered || overTheLimit(request)) && request.status != 401)
        {
            answer = &request;
        }
    }
    return answer;
}

/**
 * "the camera answered "OK"", with the status when it is not 200; of an answer over the limit,
 * that it is.
 */
std::string answered(const RelayedRequest& answer)
{
    if (overTheLimit(answer))
    {
        return "the camera's answer"
            + (answer.status == 200 ? "" : " (HTTP status " + std::to_string(answer.status) + ")")
            + " is larger than the " + std::to_string(kMaxAnswerBytes / (1024 * 1024))
            + " MiB the plugin reads";
    }
    return "the camera answered " + quoted(answer.body, answer.bodyBytesLeftOut)
        + (answer.status == 200 ? "" : " with HTTP status " + std::to_string(answer.status));
}

/**
 * The cause of a failed press: the camera's answer as the relay saw it, else the plugin's
 * error ("CODE: MESSAGE").
 */
std::string cause(const std::string& error, const std::vector<RelayedRequest>& requests)
{
    static const std::string kFail = "Setting Fail: ";
    const size_t codeEnd = error.find(": ");
    const std::string message =
        unquoted(codeEnd == std::string::npos ? error : error.substr(codeEnd + 2));
    if (message.rfind(kFail, 0) != 0)
        return "the plugin answered " + quoted(message);
    if (const RelayedRequest* answer = commandAnswer(requests))
        return answered(*answer);
    return "the camera gave no answer";
}

} // namespace

int runPress(const std::vector<std::string>& args, bool verbose)
{
    CameraArguments camera;
    std::string button;
    ArgumentReader reader("press", args);
    while (!reader.done())
    {
        if (camera.read(reader))
            continue;
        if (!button.empty())
            reader.unexpected();
        button = reader.plain();
    }
    const std::vector<std::string> all = buttons();
    if (button.empty())
        throw UsageError("missing BUTTON for press; choose " + choiceList(all), "press");
    const Lamp* pressed = nullptr;
    for (const auto& lamp: lamps())
    {
        for (const auto& name: lamp.buttons)
        {
            if (name == button)
                pressed = &lamp;
        }
    }
    if (!pressed)
        throw UsageError("unknown button '" + button + "'; choose " + choiceList(all), "press");
    camera.finish("press", "lamp_control");

    const LibraryLog log("press", verbose);
    test::DeviceSpec device = camera.device();
    if (!prepareCamera(camera, device))
        return 1;
    Session session;
    if (!openSession(pluginIndex("lamp_control"), session))
        return 1;
    // The plugin tells whether the command went through; the camera's own answer, only the
    // relay sees.
    CameraRelay relay;
    if (!relayCamera(relay, camera.url, device))
        return 1;
    if (!session.engine->isCompatible(device))
    {
        reportRefusal("lamp_control", camera.url, device);
        return 1;
    }
    const auto agent = obtainAgent(*session.engine, device, err());
    if (!agent)
        return 1;

    const std::string manifest = agent->manifest();
    bool reported = false;
    for (const auto& lamp: lamps())
    {
        const bool offered = offers(manifest, lamp.eventType);
        out() << "The camera " << (offered ? "reported" : "did not report") << " "
            << lamp.name << ".\n";
        if (&lamp == pressed)
            reported = offered;
    }
    if (!reported)
    {
        out() << button << ": not sent; a server offers this button only for a camera that "
            "reported " << pressed->name << ".\n";
        return 1;
    }

    relay.takeRequests();
    const test::ActiveSettingAnswer answer = agent->activeSettingChange(button, {});
    const std::vector<RelayedRequest> requests = relay.takeRequests();
    if (!answer.ok)
    {
        out() << button << ": the camera did not take the command: "
            << cause(answer.error, requests) << ".\n";
        return 1;
    }
    if (answer.messageToUser != "Setting Success")
    {
        out() << button << ": the plugin answered " << quoted(answer.messageToUser) << ".\n";
        return 1;
    }
    const RelayedRequest* cameraAnswer = commandAnswer(requests);
    out() << button << ": " << (cameraAnswer ? answered(*cameraAnswer) : "sent")
        << "; the plugin reports " << quoted(answer.messageToUser) << ".\n";
    return 0;
}

} // namespace plugin_host
