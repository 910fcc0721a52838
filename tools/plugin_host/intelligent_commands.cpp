// plugin-host commands of the intelligent analysis plugin: the demo against the simulated
// camera, the check of a real camera and the feed of recorded metadata.

#include <iostream>
#include <string>
#include <vector>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/test_host.h>

#include "commands.h"
#include "host_session.h"

namespace plugin_host {

namespace {

// Has to agree with the number pluginIndex() gives for "intelligent".
constexpr int kIntelligentIndex = 0;
// One second in microseconds, used as the timestamp of the demo's only metadata packet. The text
// printed in step 5 spells the number out, so the two change together.
constexpr int64_t kFileIntervalUs = 1000000;

/** The values, a blank line between the rules (the ids start with the rule key). */
void printValues(const test::StringMap& values, const std::string& indent)
{
    // The group is the part of the key before its first dot: "Intrusion.audibleAlarm" and
    // "Intrusion.polygon1.figure" both give "Intrusion" and stay together. A key without a dot is
    // a group of its own, since substr() then takes the whole key. Only neighbours are compared,
    // so keys of one rule have to follow each other in the map.
    std::string group;
    for (const auto& [key, value]: values)
    {
        const std::string keyGroup = key.substr(0, key.find('.'));
        // The empty group marks the first key, which gets no blank line before it.
        if (!group.empty() && keyGroup != group)
            std::cout << "\n";
        group = keyGroup;
        std::cout << indent << key << " = " << value << "\n";
    }
}

void printPacket(const test::PacketRecord& packet)
{
    std::cout << "    " << test::toString(packet.kind) << " packet, timestamp "
        << packet.timestampUs << " us, duration " << packet.durationUs << " us\n";
    for (const auto& event: packet.events)
    {
        std::cout << "      event " << event.typeId << "\n"
            << "        caption:     " << event.caption << "\n"
            << "        description: \"" << event.description << "\"\n"
            << "        active:      " << (event.isActive ? "yes" : "no") << "\n";
        for (const auto& attribute: event.attributes)
            std::cout << "        attribute:   " << attribute.name << " = " << attribute.value << "\n";
    }
}

/** Prints the requests the camera received since the last call, and forgets them. */
void printCameraRequests(test::FakeCamera& camera)
{
    // A copy is taken before the camera's list is cleared, so the loop below still has the
    // requests to print. Clearing on each call is what limits every step of the demo to its own
    // traffic.
    const auto requests = camera.requests();
    camera.clearRequests();
    if (requests.empty())
    {
        std::cout << "  The camera received no request.\n";
        return;
    }
    std::cout << "  The camera received:\n";
    for (const auto& request: requests)
    {
        std::cout << "    " << request.method << " " << request.target << "\n"
            << "        -> " << request.status
            << (request.authorization.empty() ? " (sent without credentials)" : " (Digest authenticated)")
            << "\n";
    }
}

/** The intrusion polygon the demo draws in place of the camera's: five points. */
const char* const kDemoPolygon =
    R"({"figure":{"color":"#e040fb","points":[[0.125,0.25],[0.5,0.125],[0.875,0.25],)"
    R"([0.75,0.875],[0.25,0.875]]},"label":"Intrusion#1#","showOnCamera":true})";

} // namespace

// Plays five steps and stops with 1 at the first that leaves nothing to go on with: no engine, a
// refusal, no agent or no settings answer. Errors of the second delivery are printed but do not
// change the exit status; the last word belongs to step 5, which needs at least one packet.
int runDemo(const std::vector<std::string>& /*args*/)
{
    // Declared before the session and the agent, so that it is destroyed after them and can still
    // answer while they shut down.
    test::FakeCamera camera;
    test::playVeltrixCamera(camera);
    const test::DeviceSpec device = test::simulatedDevice(camera);

    std::cout << "Simulated camera: " << device.vendor << " " << device.model << " at "
        << device.url << " (HTTP Digest, login \"" << device.login << "\"), "
        << "fifteen rules: intrusion, single line crossing, double line crossing, "
        << "multi-loitering, retrograde, people counting, enter area, leave area, smart motion, "
        << "illegal parking, fall, fight, running, area people limit, perimeter.\n";

    // Lives until the function returns and outlasts the session, so what the library logs while it
    // is released goes to the file too.
    const StderrToFile libraryLog;
    if (!libraryLog.path().empty())
        std::cout << "The library's log goes to " << libraryLog.path() << ".\n";

    Session session;
    if (!openSession(kIntelligentIndex, session))
    {
        std::cout << "Cannot load the library; see the log.\n";
        return 1;
    }
    std::cout << "Loaded " << defaultLibraryPath() << ", plugin " << kIntelligentIndex << ":\n"
        << session.plugin->manifest();

    printStep(1, "The server asks whether the intelligent analysis plugin serves the camera.");
    std::string errorText;
    const bool compatible = session.engine->isCompatible(device, &errorText);
    // Printed ahead of the verdict and of the early return, so a refusal still shows what the
    // camera was asked.
    printCameraRequests(camera);
    std::cout << "  isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (!compatible)
        return 1;

    printStep(2, "The server attaches the camera: the device agent reads every rule.");
    auto agent = obtainAgent(*session.engine, device, std::cout);
    printCameraRequests(camera);
    if (!agent)
        return 1;
    std::cout << "  Device agent manifest:\n" << agent->manifest();

    printStep(3, "First settings delivery: the camera's values come back to the server.");
    // An empty map stands for a server that has stored nothing yet; the values that come back are
    // the starting point of step 4.
    const test::SettingsAnswer first = agent->setSettings({});
    printCameraRequests(camera);
    if (!first.hasResponse)
    {
        std::cout << "No settings answer: " << first.error << "\n";
        return 1;
    }
    std::cout << "  Settings values:\n";
    printValues(first.values, "    ");

    printStep(4, "Second settings delivery: the user redraws the intrusion polygon and turns "
        "its audible alarm on; every rule is written to the camera.");
    // Starts from the full set of values and replaces two of them, so the second delivery carries
    // the settings of every rule and not just the changed pair.
    test::StringMap changed = first.values;
    changed["Intrusion.polygon1.figure"] = kDemoPolygon;
    changed["Intrusion.audibleAlarm"] = "true";
    std::cout << "  Changed values:\n"
        << "    Intrusion.polygon1.figure = " << kDemoPolygon << "\n"
        << "    Intrusion.audibleAlarm = true\n";
    const test::SettingsAnswer second = agent->setSettings(changed);
    printCameraRequests(camera);
    if (second.errors.empty())
        std::cout << "  The camera took every rule.\n";
    printSettingErrors(second.errors, "  ");

    printStep(5, "The camera raises its intrusion alarm; the notification reaches the agent.");
    const std::string notification = test::notificationXml(
        test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true));
    std::cout << "  Metadata packet (timestamp 1000000 us):\n" << notification;
    // The agent's packets are collected right after this call, so the demo shows what the
    // notification produced by the time pushMetadata() returned.
    agent->pushMetadata(kFileIntervalUs, notification);
    const auto packets = agent->packets();
    std::cout << "  The agent sent " << packets.size() << " packet(s):\n";
    for (const auto& packet: packets)
        printPacket(packet);

    // Lets go of the agent while the engine and the library in the session are still there. The
    // packets were copied out before, so their count can still be read below.
    agent.reset();
    return packets.empty() ? 1 : 0;
}

// Supplies only what is particular to this plugin; the attaching, printing and exit status are
// left to runCheckCommand(). The callback makes the first delivery with an empty map, prints the
// values and errors, and hands the same answer back to its caller.
int runCheck(const std::vector<std::string>& args)
{
    CheckCommand command;
    command.plugin = "intelligent";
    command.pluginIndex = kIntelligentIndex;
    command.showsCompatibilityError = true;
    command.showSettings =
        [](Session& /*session*/, test::HostDeviceAgent& agent)
        {
            const test::SettingsAnswer settings = agent.setSettings({});
            std::cout << "Settings values:\n";
            printValues(settings.values, "  ");
            printSettingErrors(settings.errors, "");
            return settings;
        };
    return runCheckCommand(args, command);
}

// The camera is passed as a function that sets it up, the same one the demo plays, so the feed
// runs against the same simulated rules.
int runFeedIntelligent(const std::vector<std::string>& files)
{
    return feedSimulatedCamera(kIntelligentIndex, test::playVeltrixCamera, files);
}

} // namespace plugin_host
