// plugin-host commands of the thermal plugin: the demo against the simulated thermal camera,
// the check of a real camera and the feed of recorded metadata.

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <support/fake_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include "commands.h"
#include "host_session.h"

namespace plugin_host {

namespace {

constexpr int kThermalIndex = 2;
constexpr int64_t kNotificationTimeUs = 1000000;

/** What a host sends before the user changes anything: every setting's default. */
void collectDefaults(const nlohmann::json& node, test::StringMap& values)
{
    if (node.is_array())
    {
        for (const auto& item: node)
            collectDefaults(item, values);
        return;
    }
    if (!node.is_object())
        return;
    if (node.contains("name") && node.contains("defaultValue"))
    {
        const auto& value = node["defaultValue"];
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
    const auto manifest = nlohmann::json::parse(engine.manifest(), nullptr, false);
    if (manifest.is_object() && manifest.contains("deviceAgentSettingsModel"))
        collectDefaults(manifest["deviceAgentSettingsModel"], values);
    return values;
}

/** Prints, and forgets, what the camera answered since the last call. */
void showAnsweredRequests(test::FakeCamera& camera)
{
    const auto requests = camera.requests();
    camera.clearRequests();
    if (requests.empty())
        std::cout << "  The camera received no request.\n";
    for (const auto& request: requests)
    {
        if (request.status != 401)
            std::cout << "  GET " << request.target << " -> " << request.status << "\n";
    }
}

void showSettings(const test::SettingsAnswer& answer, const std::string& prefix)
{
    for (const auto& [key, value]: answer.values)
    {
        if (prefix.empty() || key.rfind(prefix, 0) == 0)
            std::cout << "    " << key << " = " << value << "\n";
    }
    for (const auto& [section, message]: answer.errors)
        std::cout << "  Error for " << section << ": " << message << "\n";
}

/** --plugin thermal, --url, --login and --password; false when anything else is given. */
bool readCheckArguments(const std::vector<std::string>& args, test::DeviceSpec& device)
{
    if (args.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < args.size(); i += 2)
    {
        const std::string& value = args[i + 1];
        if (args[i] == "--url")
            device.url = value;
        else if (args[i] == "--login")
            device.login = value;
        else if (args[i] == "--password")
            device.password = value;
        else if (args[i] != "--plugin" || value != "thermal")
            return false;
    }
    return !device.url.empty();
}

} // namespace

int runDemoThermal(const std::vector<std::string>& /*args*/)
{
    test::FakeCamera camera;
    test::playThermalCamera(camera);
    const test::DeviceSpec device = test::simulatedDevice(camera);
    std::cout << "Simulated thermal camera: " << device.vendor << " " << device.model << " at "
        << device.url << ": seven temperature alarm kinds with their linkages, one LED.\n";

    Session session;
    if (!openSession(kThermalIndex, session))
        return 1;

    std::cout << "\n1. The server asks whether the thermal plugin serves the camera.\n";
    const bool compatible = session.engine->isCompatible(device);
    showAnsweredRequests(camera);
    std::cout << "  isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (!compatible)
        return 1;

    std::cout << "\n2. The server attaches the camera: every page asks its ability, then its "
        "parameters.\n";
    std::string errorText;
    auto agent = session.engine->obtainDeviceAgent(device, &errorText);
    showAnsweredRequests(camera);
    if (!agent)
    {
        std::cout << "No device agent: " << errorText << "\n";
        return 1;
    }
    std::cout << "  Device agent manifest:\n" << agent->manifest();

    std::cout << "\n3. First settings delivery (the model's defaults): the camera's values come "
        "back.\n";
    const auto first = agent->setSettings(modelDefaults(*session.engine));
    showAnsweredRequests(camera);
    showSettings(first, "ThresholdAlarm.");
    showSettings(first, "LedControl.");

    std::cout << "\n4. Second settings delivery: the threshold alarm also switches output 2 and "
        "sounds the audible alarm; the LED flickers. Every page is written.\n";
    auto changed = first.values;
    changed["ThresholdAlarm.outputChannel"] =
        R"(["ThresholdAlarm.outputChannel1","ThresholdAlarm.outputChannel2"])";
    changed["ThresholdAlarm.audibleAlarm"] = R"(["ThresholdAlarm.audibleAlarm"])";
    changed["LedControl.ledDisplayType"] = "LedControl.ledDisplayType.flicker";
    const auto second = agent->setSettings(changed);
    showAnsweredRequests(camera);
    if (second.errors.empty())
        std::cout << "  The camera took every page.\n";
    showSettings(second, "ThresholdAlarm.");

    std::cout << "\n5. The camera raises a threshold alarm in area 1.\n";
    const std::string notification =
        test::thermalNotificationXml(test::thresholdAlarmNotification(/*active*/ true));
    std::cout << notification;
    agent->pushMetadata(kNotificationTimeUs, notification);
    const auto packets = agent->packets();
    std::cout << "  The agent sent " << packets.size() << " packet(s):\n";
    for (const auto& packet: packets)
        std::cout << "  " << test::toJsonLine(packet) << "\n";

    agent.reset();
    return packets.empty() ? 1 : 0;
}

int runCheckThermal(const std::vector<std::string>& args)
{
    test::DeviceSpec device;
    if (!readCheckArguments(args, device))
    {
        std::cerr << "Usage: plugin-host check --plugin thermal --url URL --login L "
            "--password P\n";
        return 2;
    }

    Session session;
    if (!openSession(kThermalIndex, session))
        return 1;

    using nx::vms_server_plugins::analytics::urlWithoutUserInfo;
    std::cout << "Camera " << urlWithoutUserInfo(device.url) << " as " << device.vendor << " "
        << device.model << ", login \"" << device.login << "\"\n";
    const bool compatible = session.engine->isCompatible(device);
    std::cout << "isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (!compatible)
        return 1;

    std::string errorText;
    auto agent = session.engine->obtainDeviceAgent(device, &errorText);
    if (!agent)
    {
        std::cerr << "No device agent: " << errorText << "\n";
        return 1;
    }
    std::cout << "Device agent manifest:\n" << agent->manifest();
    std::cout << "Settings values:\n";
    showSettings(agent->setSettings(modelDefaults(*session.engine)), "");
    agent.reset();
    return 0;
}

int runFeedThermal(const std::vector<std::string>& files)
{
    test::FakeCamera camera;
    test::playThermalCamera(camera);
    // Without a challenge the camera client writes nothing to standard output, which then
    // holds only the packets' JSON lines.
    camera.setAuthenticationEnabled(false);

    Session session;
    if (!openSession(kThermalIndex, session))
        return 1;
    std::string errorText;
    const auto agent =
        session.engine->obtainDeviceAgent(test::simulatedDevice(camera), &errorText);
    if (!agent)
    {
        std::cerr << "No device agent: " << errorText << "\n";
        return 1;
    }
    // Every alarm gate stays open: the agent has had no settings yet.
    return feedFiles(*agent, files, /*withVideoFrames*/ false);
}

} // namespace plugin_host
