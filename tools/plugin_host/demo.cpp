/*
 * Plays one plugin's scenario against a simulated camera and tells each step on the tool's own
 * standard output. The library is loaded first, then come the compatibility check, the attachment
 * of the agent, two settings deliveries and one notification; the values answered to the first
 * delivery are the base of the second. After each step that makes the plugin talk to the camera,
 * the camera's request log is printed and emptied, which keeps one step's requests out of the
 * next. A Summary gathers the results on the way, and finish() turns it into the closing line and
 * the exit status.
 */
#include "demo.h"

#include <nlohmann/json.hpp>

#include <support/simulated_camera.h>

#include "commands.h"
#include "console.h"
#include "host_session.h"
#include "settings_model.h"
#include "settings_view.h"

namespace plugin_host {

namespace {

// One second in microseconds, the stream time given to the single metadata packet of step 5.
constexpr int64_t kNotificationTimeUs = 1000000;

/** The camera's requests since the last call, "GET TARGET -> STATUS"; forgets them. */
std::vector<std::string> takeRequestLines(test::FakeCamera& camera)
{
    std::vector<std::string> lines;
    for (const auto& request: camera.requests())
    {
        std::string line = request.method + " " + request.target + " -> ";
        // Status 0 is no HTTP code; it marks a request that got no reply, so the line says that in
        // words.
        if (request.status == 0)
            line += "no answer";
        else
            line += std::to_string(request.status);
        if (request.status == 401)
            line += " (Digest challenge)";
        lines.push_back(line);
    }
    // Cleared only once the loop has turned every request into text; the next call then starts
    // with what arrives after this one.
    camera.clearRequests();
    return lines;
}

/** Prints what the camera received; returns how many writes it answered with 200. */
int showRequests(test::FakeCamera& camera)
{
    const auto lines = takeRequestLines(camera);
    if (lines.empty())
    {
        out() << "  The camera received no request.\n";
        return 0;
    }
    out() << "  The camera received:\n";
    printFolded(lines, "    ");
    int writes = 0;
    for (const auto& line: lines)
    {
        // A write counts when its line holds action=set and ends in the seven characters " ->
        // 200". A write that is challenged first leaves two lines, one ending in "(Digest
        // challenge)" and one in 200, and so counts once.
        if (line.find("action=set") != std::string::npos
            && line.size() > 7 && line.compare(line.size() - 7, 7, " -> 200") == 0)
        {
            ++writes;
        }
    }
    return writes;
}

/** "Veltrix Intelligent Analysis (Veltrix.intelligent)" of a plugin manifest. */
std::string pluginTitle(const std::string& manifest)
{
    // With exceptions off, malformed JSON gives a discarded value, which is no object, so a broken
    // manifest yields an empty title instead of ending the demo.
    const auto json = nlohmann::json::parse(manifest, nullptr, /*allow_exceptions*/ false);
    if (!json.is_object())
        return "";
    return json.value("name", "") + " (" + json.value("id", "") + ")";
}

/** The event type ids a device agent manifest offers, comma-separated. */
std::string supportedTypes(const std::string& manifest)
{
    const auto json = nlohmann::json::parse(manifest, nullptr, /*allow_exceptions*/ false);
    std::string types;
    if (!json.is_object() || !json.contains("supportedTypes"))
        return types;
    for (const auto& type: json["supportedTypes"])
    {
        // Entries without an eventTypeId are passed over; the separator is added only when a type
        // is already there, so a skipped first entry leaves no leading comma.
        if (type.is_object() && type.contains("eventTypeId"))
            types += (types.empty() ? "" : ", ") + type["eventTypeId"].get<std::string>();
    }
    return types;
}

/** The topic of the document's first notification; empty when there is none. */
std::string topicOf(const std::string& document)
{
    const size_t start = document.find("tns1:");
    if (start == std::string::npos)
        return "";
    // In "<Topic>tns1:A/B</Topic>" the topic starts at 7 and the next '<' is at 15, so 8
    // characters are taken: "tns1:A/B". Without a later '<' the count exceeds what is left, and
    // substr stops at the end of the document.
    return document.substr(start, document.find('<', start) - start);
}

// Filled step by step, so a run that stops early still has zero counts to print. An empty failure
// means success; later steps set it only while it is empty, so the first problem is the one
// reported.
struct Summary
{
    bool accepted = false;
    size_t read = 0;
    size_t pages = 0;
    int written = 0;
    size_t events = 0;
    std::string failure;
};

// The counts are printed only for an accepted camera, as a refused one is never read. The exit
// status follows from failure alone: 0 when it is empty, else 1.
int finish(const DemoScenario& scenario, const Summary& summary)
{
    out() << "\nSummary: camera " << (summary.accepted ? "accepted" : "refused");
    if (summary.accepted)
    {
        out() << "; " << summary.read << " of " << counted(summary.pages, scenario.unit)
            << " read, " << summary.written << " written; "
            << counted(summary.events, "event") << " raised";
    }
    out() << ": " << (summary.failure.empty() ? "OK" : "FAILED, " + summary.failure) << "\n";
    return summary.failure.empty() ? 0 : 1;
}

} // namespace

void printFolded(const std::vector<std::string>& lines, const std::string& indent)
{
    for (size_t i = 0; i < lines.size();)
    {
        // Only neighbours are folded, which keeps the order of the lines: A, A, B, A prints as "A
        // x 2", "B", "A". Starting end at i + 1 makes the outer loop advance by at least one line.
        size_t end = i + 1;
        while (end < lines.size() && lines[end] == lines[i])
            ++end;
        out() << indent << lines[i];
        if (end - i > 1)
            out() << " x " << end - i;
        out() << "\n";
        i = end;
    }
}

void printPackets(const std::vector<test::PacketRecord>& packets, const std::string& indent)
{
    for (const auto& packet: packets)
    {
        out() << indent << "Packet of " << test::toString(packet.kind) << "s, timestamp "
            << packet.timestampUs << " us, duration " << packet.durationUs << " us:\n";
        for (const auto& event: packet.events)
        {
            out() << indent << "  event " << event.typeId << " \"" << event.caption << "\", "
                << (event.isActive ? "active" : "not active") << "\n";
            if (!event.description.empty())
                out() << indent << "    description: " << event.description << "\n";
            for (const auto& attribute: event.attributes)
                out() << indent << "    " << attribute.name << " = " << attribute.value << "\n";
        }
        for (const auto& object: packet.objects)
        {
            out() << indent << "  object " << object.typeId << " track " << object.trackId
                << "\n";
            for (const auto& attribute: object.attributes)
                out() << indent << "    " << attribute.name << " = " << attribute.value << "\n";
        }
    }
}

int runDemoScenario(const DemoScenario& scenario)
{
    // Declared before the session and the agent, the camera is destroyed after them on every
    // return path, so it outlives whatever may still talk to it.
    test::FakeCamera camera;
    scenario.playCamera(camera);
    const test::DeviceSpec device = test::simulatedDevice(camera);
    out() << "Simulated camera: " << device.vendor << " " << device.model << " at "
        << device.url << " (HTTP Digest, login \"" << device.login << "\"): "
        << scenario.cameraText << "\n";

    Summary summary;
    Session session;
    if (!openSession(scenario.pluginIndex, session))
    {
        summary.failure = "the library could not be loaded";
        return finish(scenario, summary);
    }
    out() << "Loaded " << defaultLibraryPath() << ", plugin " << scenario.pluginIndex << ": "
        << pluginTitle(session.plugin->manifest()) << "\n";
    const SettingsModel engineModel =
        SettingsModel::ofEngineManifest(session.engine->manifest());

    printStep(1, "The server asks whether the " + scenario.plugin + " plugin serves the camera.");
    summary.accepted = session.engine->isCompatible(device);
    showRequests(camera);
    out() << "  isCompatible: " << (summary.accepted ? "true" : "false") << "\n";
    if (!summary.accepted)
    {
        summary.failure = "the plugin refused the simulated camera";
        return finish(scenario, summary);
    }

    printStep(2, "The server attaches the camera: the device agent reads every "
        + scenario.unit + " of it.");
    auto agent = obtainAgent(*session.engine, device, out(), "  ");
    showRequests(camera);
    if (!agent)
    {
        summary.failure = "no device agent";
        return finish(scenario, summary);
    }
    out() << "  The agent reports these event types: " << supportedTypes(agent->manifest())
        << "\n";

    printStep(3, "First settings delivery: the server sends every value of the settings model, "
        "its defaults as it has stored none; the camera's values come back.");
    const test::SettingsAnswer first = agent->setSettings(engineModel.hostValues());
    showRequests(camera);
    if (!first.hasResponse)
    {
        out() << "  No settings answer: " << first.error << "\n";
        summary.failure = "no settings answer";
        return finish(scenario, summary);
    }
    // An answer may come without a model of its own; the engine's model then describes the values.
    const SettingsModel model = first.model.empty() ? engineModel
        : SettingsModel::parse(first.model);
    const ReadStatus read = readStatus(engineModel, model, first.errors);
    summary.pages = read.pages;
    // A page counts as read only if it is in neither list: of 8 pages with 1 unread and 1
    // unoffered, 6 are read.
    summary.read = read.pages - read.unread.size() - read.unoffered.size();
    out() << "  Settings values:\n";
    ValueStyle style;
    style.indent = "    ";
    style.rounded = true;
    printValuesByPage(model, first.values, style, &read, &engineModel);
    // An unread page does not stop the demo: the first such line becomes the failure, and the
    // remaining steps still run.
    for (const auto& line: unreadLines(read, scenario.unit))
    {
        out() << "  " << line << "\n";
        if (summary.failure.empty())
            summary.failure = line;
    }

    printStep(4, "Second settings delivery: " + scenario.changeTitle + " Every "
        + scenario.unit + " the plugin can change is written to the camera.");
    // Starts from the camera's values, not the defaults, so the second delivery differs from the
    // camera's state only by the scenario's changes.
    test::StringMap changed = model.hostValues(first.values);
    out() << "  Changed values:\n";
    for (const auto& [id, value]: scenario.changes)
    {
        changed[id] = value;
        out() << "    " << id << " = " << roundedForDisplay(value) << "\n";
    }
    const test::SettingsAnswer second = agent->setSettings(changed);
    // Only here is the returned count kept, so the summary's written number covers the second
    // delivery alone.
    summary.written = showRequests(camera);
    if (!second.ok)
        out() << "  Error: " << second.error << "\n";
    printSettingErrors(second.errors, "  ");
    if (second.ok && second.errors.empty())
    {
        out() << "  The camera took every write.\n";
    }
    else
    {
        printWriteOutcome(second.errors, model, read.pages, scenario.unit, "  ");
        if (summary.failure.empty())
            summary.failure = counted(second.errors.size(), scenario.unit) + " not written";
    }

    printStep(5, scenario.notificationTitle);
    out() << "  Metadata packet, timestamp " << kNotificationTimeUs
        << " us: a notification of " << topicOf(scenario.notification) << " ("
        << scenario.notification.size() << " bytes of XML)\n";
    // A refused packet is printed but is no failure by itself; the run fails below if no event was
    // raised.
    if (!agent->pushMetadata(kNotificationTimeUs, scenario.notification))
        out() << "  The agent refused the packet: " << agent->lastPushError() << "\n";
    const auto packets = agent->packets();
    for (const auto& packet: packets)
        summary.events += packet.events.size();
    out() << "  The agent sent " << counted(packets.size(), "packet") << ":\n";
    printPackets(packets, "    ");
    if (summary.events == 0 && summary.failure.empty())
        summary.failure = "no event raised";

    // Lets go of the agent while the session and the camera are still alive, before the summary is
    // printed.
    agent.reset();
    return finish(scenario, summary);
}

} // namespace plugin_host
