// plugin-host commands of the fire and smoke plugin: the demo against the simulated fire
// camera, the check of a real camera and the feed of recorded metadata.

#include <iostream>
#include <string>
#include <vector>

#include <support/fake_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/test_host.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include "commands.h"
#include "host_session.h"

namespace plugin_host {

namespace {

constexpr int kAdvancedIntelligentIndex = 3;
constexpr int64_t kNotificationTimeUs = 1000000;

/** The box the demo user draws for fire spot: a quarter of the picture, lower middle. */
const char* const kDemoBox =
    R"({"figure":{"color":"#ff4081","points":[[0.25,0.5],[0.75,1.0]]},)"
    R"("label":"FireSpot#1#","showOnCamera":true})";

/** Prints what the camera received since the last call, and forgets it. */
void showRequests(test::FakeCamera& camera)
{
    const auto targets = camera.requestTargets();
    camera.clearRequests();
    std::cout << (targets.empty() ? "  No request reached the camera.\n" : "  Camera requests:\n");
    for (const auto& target: targets)
        std::cout << "    GET " << target << "\n";
}

void showValues(const test::StringMap& values)
{
    for (const auto& [key, value]: values)
        std::cout << "    " << key << " = " << value << "\n";
}

/** The error of each rule the camera did not take, under the rule's section. */
void showErrors(const test::StringMap& errors)
{
    for (const auto& [section, message]: errors)
        std::cout << "  Error for " << section << ": " << message << "\n";
}

/** --url, --login and --password of a camera; false when anything else is given. */
bool readCameraArguments(const std::vector<std::string>& args, test::DeviceSpec& device)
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
        else if (args[i] != "--plugin" || value != "advanced_intelligent")
            return false;
    }
    return !device.url.empty();
}

} // namespace

int runDemoAdvancedIntelligent(const std::vector<std::string>& /*args*/)
{
    test::FakeCamera camera;
    test::playVeltrixFireCamera(camera);
    const test::DeviceSpec device = test::simulatedDevice(camera);
    std::cout << "Simulated camera: " << device.vendor << " " << device.model << " at "
        << device.url << " with fire analysis: smoker, smoke and flame, fire spot.\n";

    Session session;
    if (!openSession(kAdvancedIntelligentIndex, session))
        return 1;

    std::cout << "\n1. Does the fire and smoke plugin serve the camera?\n";
    const bool compatible = session.engine->isCompatible(device);
    showRequests(camera);
    std::cout << "  isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (!compatible)
        return 1;

    std::cout << "\n2. The agent reads every rule's ability, then every rule's parameters.\n";
    std::string errorText;
    auto agent = session.engine->obtainDeviceAgent(device, &errorText);
    showRequests(camera);
    if (!agent)
    {
        std::cout << "  No device agent: " << errorText << "\n";
        return 1;
    }
    std::cout << "  Device agent manifest:\n" << agent->manifest();

    std::cout << "\n3. First settings delivery: the camera's values go to the server.\n";
    const test::SettingsAnswer first = agent->setSettings({});
    showRequests(camera);
    showValues(first.values);

    std::cout << "\n4. Second delivery: a new fire spot box and the smoke and flame rule "
        "switched on; each rule is written to the camera.\n";
    test::StringMap changed = first.values;
    changed["FireSpot.box1.figure"] = kDemoBox;
    changed["SmokeFlame.enable"] = "true";
    const test::SettingsAnswer second = agent->setSettings(changed);
    showRequests(camera);
    if (second.errors.empty())
        std::cout << "  The camera took every rule.\n";
    showErrors(second.errors);

    std::cout << "\n5. The camera reports smoke and flame on channel 1.\n";
    agent->pushMetadata(kNotificationTimeUs, test::notificationXml(
        test::ruleNotification(test::simulatedFireRule("SmokeFlame"), /*active*/ true)));
    const auto packets = agent->packets();
    for (const auto& packet: packets)
        std::cout << "  " << test::toJsonLine(packet) << "\n";
    agent.reset();
    return packets.empty() ? 1 : 0;
}

int runCheckAdvancedIntelligent(const std::vector<std::string>& args)
{
    test::DeviceSpec device;
    if (!readCameraArguments(args, device))
    {
        std::cerr << "Usage: plugin-host check --plugin advanced_intelligent --url URL "
            "--login L --password P\n";
        return 2;
    }
    Session session;
    if (!openSession(kAdvancedIntelligentIndex, session))
        return 1;

    using nx::vms_server_plugins::analytics::urlWithoutUserInfo;
    std::cout << "Camera " << urlWithoutUserInfo(device.url) << ", login \"" << device.login
        << "\"\n";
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
    std::cout << "Device agent manifest:\n" << agent->manifest() << "Settings values:\n";
    const test::SettingsAnswer settings = agent->setSettings({});
    showValues(settings.values);
    showErrors(settings.errors);
    agent.reset();
    return 0;
}

int runFeedAdvancedIntelligent(const std::vector<std::string>& files)
{
    test::FakeCamera camera;
    test::playVeltrixFireCamera(camera);
    // Without a challenge the camera client writes nothing to standard output, which then
    // holds only the packets' JSON lines.
    camera.setAuthenticationEnabled(false);

    Session session;
    if (!openSession(kAdvancedIntelligentIndex, session))
        return 1;
    std::string errorText;
    const auto agent =
        session.engine->obtainDeviceAgent(test::simulatedDevice(camera), &errorText);
    if (!agent)
    {
        std::cerr << "No device agent: " << errorText << "\n";
        return 1;
    }
    return feedFiles(*agent, files, /*withVideoFrames*/ false);
}

} // namespace plugin_host
