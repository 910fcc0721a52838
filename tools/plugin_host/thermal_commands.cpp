// plugin-host commands of the thermal plugin: the demo against the simulated thermal camera,
// the check of a real camera and the feed of recorded metadata.

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <support/fake_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

#include "commands.h"
#include "host_session.h"

namespace plugin_host {

namespace {

// The demo, the check and the feed all pass this index, so they address the same plugin. The
// scenario in thermal_demo.cpp repeats the number and has to change with it.
constexpr int kThermalIndex = 2;
constexpr int64_t kNotificationTimeUs = 1000000;

/** What a host sends before the user changes anything: every setting's default. */
void collectDefaults(const nlohmann::json& node, test::StringMap& values)
{
    // Walks the settings model depth first. Arrays are only passed through, and a scalar ends the
    // descent. If a name occurs twice, the default visited last stays in the map.
    if (node.is_array())
    {
        for (const auto& item: node)
            collectDefaults(item, values);
        return;
    }
    if (!node.is_object())
        return;
    // Both keys are required: a node that has a name but no default adds no entry, yet its
    // children are still visited below.
    if (node.contains("name") && node.contains("defaultValue"))
    {
        const auto& value = node["defaultValue"];
        // A string is stored bare because dump() would put JSON quotes around it. Other types
        // become their JSON text, so false is stored as "false" and a list as "[...]".
        values[node["name"].get<std::string>()] =
            value.is_string() ? value.get<std::string>() : value.dump();
    }
    for (const char* children: {"items", "sections"})
    {
        if (node.contains(children))
            collectDefaults(node[children], values);
    }
}

test::StringMap modelDefaults(const test::HostEngine& engine)
{
    test::StringMap values;
    // With exceptions turned off, a manifest that doesn't parse yields a discarded value. That is
    // no object, so the result is an empty map instead of a throw.
    const auto manifest = nlohmann::json::parse(engine.manifest(), nullptr, false);
    if (manifest.is_object() && manifest.contains("deviceAgentSettingsModel"))
        collectDefaults(manifest["deviceAgentSettingsModel"], values);
    return values;
}

/** Prints, and forgets, what the camera answered since the last call. */
void showAnsweredRequests(test::FakeCamera& camera)
{
    // `const auto` makes this a copy of its own, so clearing the camera's record on the next line
    // leaves the list intact for printing.
    const auto requests = camera.requests();
    camera.clearRequests();
    if (requests.empty())
        std::cout << "  The camera received no request.\n";
    for (const auto& request: requests)
    {
        // A 401 is how HTTP asks for credentials, as in the first round of Digest authentication,
        // so those exchanges are left out. If every request ended in 401, nothing is printed, not
        // even the line about no request.
        if (request.status != 401)
            std::cout << "  GET " << request.target << " -> " << request.status << "\n";
    }
}

// The prefix is passed on for the values only; errors are printed whatever setting they belong to.
void showSettings(const test::SettingsAnswer& answer, const std::string& keyPrefix)
{
    printSettingValues(answer.values, keyPrefix);
    printSettingErrors(answer.errors, "  ");
}

} // namespace

/** The polygon the demo draws for alarm area 1, and the privacy mask it draws. */
const char* const kDemoAreaPolygon =
    R"({"figure":{"color":"#e040fb","points":[[0.1,0.1],[0.4,0.1],[0.4,0.5],[0.1,0.5]]},)"
    R"("label":"","showOnCamera":true})";
// The two raw literals join into one JSON text, and the comma ending the first separates "figure"
// from "label". A const pointer at namespace scope has internal linkage, so the same name in
// thermal_demo.cpp doesn't clash.
const char* const kDemoMaskPolygon =
    R"({"figure":{"color":"#536dfe","points":[[0.6,0.6],[0.9,0.6],[0.75,0.9]]},)"
    R"("label":"","showOnCamera":true})";

// Runs five steps in a fixed order, each building on the one before. The result is 1 when the
// session doesn't open, the camera is refused, no agent is obtained or the notification yields no
// packet; settings errors are printed but don't affect it.
int runDemoThermal(const std::vector<std::string>& /*args*/)
{
    // Declared before the session and the agent, so on every return path the camera is destroyed
    // after both.
    test::FakeCamera camera;
    test::playThermalCamera(camera);
    const test::DeviceSpec device = test::simulatedDevice(camera);
    std::cout << "Simulated thermal camera: " << device.vendor << " " << device.model << " at "
        << device.url << ": the imager parameters, twenty temperature alarm areas, privacy "
        << "masks, the ambient temperature, the version, seven temperature alarm kinds with "
        << "their linkages, one LED.\n";

    Session session;
    if (!openSession(kThermalIndex, session))
        return 1;

    printStep(1, "The server asks whether the thermal plugin serves the camera.");
    const bool compatible = session.engine->isCompatible(device);
    // Called before the result is tested, so the requests are visible on a refusal too. It also
    // empties the record, which keeps the next step's list to its own requests.
    showAnsweredRequests(camera);
    std::cout << "  isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (!compatible)
        return 1;

    printStep(2, "The server attaches the camera: every page asks its ability, then its "
        "parameters.");
    auto agent = obtainAgent(*session.engine, device, std::cout);
    showAnsweredRequests(camera);
    if (!agent)
        return 1;
    std::cout << "  Device agent manifest:\n" << agent->manifest();

    printStep(3, "First settings delivery (the model's defaults): the camera's values come "
        "back.");
    // Kept for step 4, which builds its delivery on the values returned here.
    const auto first = agent->setSettings(modelDefaults(*session.engine));
    showAnsweredRequests(camera);
    showSettings(first, "");

    printStep(4, "Second settings delivery: the threshold alarm also switches output 2 and "
        "sounds the audible alarm; alarm area 1 is renamed and draws a new polygon; a "
        "privacy mask is drawn; the LED flickers. Every page is written.");
    // Starting from the values just returned, not from the defaults, sends every setting not
    // changed below back as the agent reported it.
    auto changed = first.values;
    // The value is a JSON list held in a string, and it replaces the whole selection, so output 1
    // is named again beside output 2.
    changed["ThresholdAlarm.outputChannel"] =
        R"(["ThresholdAlarm.outputChannel1","ThresholdAlarm.outputChannel2"])";
    changed["ThresholdAlarm.audibleAlarm"] = R"(["ThresholdAlarm.audibleAlarm"])";
    changed["AlarmConfiguration1.Name"] = "Boiler room";
    changed["AlarmConfiguration1.areaType"] = "AlarmConfiguration1.areaType.polygon";
    changed["AlarmConfiguration1.polygon1.figure"] = kDemoAreaPolygon;
    changed["PrivacyZoneMasking.polygon1.figure"] = kDemoMaskPolygon;
    changed["LedControl.ledDisplayType"] = "LedControl.ledDisplayType.flicker";
    // Echoes only settings outside the "ThresholdAlarm." prefix, which is the one shown from the
    // answer below. All four were assigned above, so operator[] adds no empty entry.
    for (const char* id: {"AlarmConfiguration1.Name", "AlarmConfiguration1.areaType",
        "AlarmConfiguration1.polygon1.figure", "PrivacyZoneMasking.polygon1.figure"})
    {
        std::cout << "    " << id << " = " << changed[id] << "\n";
    }
    const auto second = agent->setSettings(changed);
    showAnsweredRequests(camera);
    if (second.errors.empty())
        std::cout << "  The camera took every page.\n";
    showSettings(second, "ThresholdAlarm.");

    printStep(5, "The camera raises a threshold alarm in area 1.");
    const std::string notification =
        test::thermalNotificationXml(test::thresholdAlarmNotification(/*active*/ true));
    std::cout << notification;
    // The packets are collected on the next line, so the notification has to be pushed first.
    agent->pushMetadata(kNotificationTimeUs, notification);
    const auto packets = agent->packets();
    std::cout << "  The agent sent " << packets.size() << " packet(s):\n";
    for (const auto& packet: packets)
        std::cout << "  " << test::toJsonLine(packet) << "\n";

    // Releases the agent while the session and the camera it was obtained with still exist.
    agent.reset();
    return packets.empty() ? 1 : 0;
}

int runCheckThermal(const std::vector<std::string>& args)
{
    CheckCommand command;
    command.plugin = "thermal";
    command.pluginIndex = kThermalIndex;
    // Captures nothing: the session and the agent come in as arguments. The defaults are delivered
    // as in step 3 of the demo, and the answer is both printed and returned to the caller.
    command.showSettings =
        [](Session& session, test::HostDeviceAgent& agent)
        {
            std::cout << "Settings values:\n";
            const test::SettingsAnswer settings =
                agent.setSettings(modelDefaults(*session.engine));
            showSettings(settings, "");
            return settings;
        };
    return runCheckCommand(args, command);
}

int runFeedThermal(const std::vector<std::string>& files)
{
    // Every alarm gate stays open: the agent has had no settings yet.
    return feedSimulatedCamera(kThermalIndex, test::playThermalCamera, files);
}

} // namespace plugin_host
