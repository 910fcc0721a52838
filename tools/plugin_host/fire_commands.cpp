// plugin-host commands of the fire and smoke plugin: the demo against the simulated fire
// camera, the check of a real camera and the feed of recorded metadata.

#include <iostream>
#include <string>
#include <vector>

#include <support/fake_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/test_host.h>

#include "commands.h"
#include "host_session.h"

namespace plugin_host {

namespace {

// Shared by the demo, the check and the feed below; it has to match the plugin's position in the
// library, or all three would open another plugin.
constexpr int kAdvancedIntelligentIndex = 3;
// One second in microseconds, the timestamp of the demo's only notification.
constexpr int64_t kNotificationTimeUs = 1000000;

/** The box the demo user draws for fire spot: a quarter of the picture, lower middle. */
const char* const kDemoBox =
    R"({"figure":{"color":"#ff4081","points":[[0.25,0.5],[0.75,1.0]]},)"
    R"("label":"FireSpot#1#","showOnCamera":true})";

/** Prints what the camera received since the last call, and forgets it. */
void showRequests(test::FakeCamera& camera)
{
    // The targets are copied before the log is cleared, so the loop below still has them.
    const auto targets = camera.requestTargets();
    camera.clearRequests();
    std::cout << (targets.empty() ? "  No request reached the camera.\n" : "  Camera requests:\n");
    for (const auto& target: targets)
        std::cout << "    GET " << target << "\n";
}

} // namespace

// Runs the five steps in order and returns 1 at once if the library does not load, the camera is
// refused or no agent is obtained, as the later steps need all three.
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

    printStep(1, "Does the fire and smoke plugin serve the camera?");
    const bool compatible = session.engine->isCompatible(device);
    showRequests(camera);
    std::cout << "  isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (!compatible)
        return 1;

    printStep(2, "The agent reads every rule's ability, then every rule's parameters.");
    auto agent = obtainAgent(*session.engine, device, std::cout, "  ");
    showRequests(camera);
    if (!agent)
        return 1;
    std::cout << "  Device agent manifest:\n" << agent->manifest();

    printStep(3, "First settings delivery: the camera's values go to the server.");
    // The delivery is empty: nothing is asked to change, and the answer brings the values to show
    // and to build the next delivery on.
    const test::SettingsAnswer first = agent->setSettings({});
    showRequests(camera);
    printSettingValues(first.values);

    printStep(4, "Second delivery: a new fire spot box and the smoke and flame rule switched "
        "on; each rule is written to the camera.");
    // A copy of the camera's own values, so every setting but the two changed below is sent back
    // as it was read.
    test::StringMap changed = first.values;
    // The box runs from 0.25 to 0.75 across and from 0.5 to 1.0 down, half of each side, hence 0.5
    // x 0.5 = 0.25 of the picture.
    changed["FireSpot.box1.figure"] = kDemoBox;
    changed["SmokeFlame.enable"] = "true";
    const test::SettingsAnswer second = agent->setSettings(changed);
    showRequests(camera);
    if (second.errors.empty())
        std::cout << "  The camera took every rule.\n";
    printSettingErrors(second.errors, "  ");

    printStep(5, "The camera reports smoke and flame on channel 1.");
    // Built from the inside out: the simulated rule, its notification in the active state, then
    // the XML document that is pushed.
    agent->pushMetadata(kNotificationTimeUs, test::notificationXml(
        test::ruleNotification(test::simulatedFireRule("SmokeFlame"), /*active*/ true)));
    const auto packets = agent->packets();
    for (const auto& packet: packets)
        std::cout << "  " << test::toJsonLine(packet) << "\n";
    agent.reset();
    // The status depends on the notification alone: at least one packet gives 0. Setting errors of
    // step 4 are printed but do not change it.
    return packets.empty() ? 1 : 0;
}

int runCheckAdvancedIntelligent(const std::vector<std::string>& args)
{
    CheckCommand command;
    command.plugin = "advanced_intelligent";
    command.pluginIndex = kAdvancedIntelligentIndex;
    command.showsModel = false;
    // The session goes unused because the agent alone answers for the settings. The answer is
    // returned as well as printed, so that the caller of the callback has its values and errors
    // too.
    command.showSettings =
        [](Session& /*session*/, test::HostDeviceAgent& agent)
        {
            std::cout << "Settings values:\n";
            const test::SettingsAnswer settings = agent.setSettings({});
            printSettingValues(settings.values);
            printSettingErrors(settings.errors, "  ");
            return settings;
        };
    return runCheckCommand(args, command);
}

// Hands over the same camera setup function as the demo, so recorded files are fed to an agent
// attached to the same simulated camera.
int runFeedAdvancedIntelligent(const std::vector<std::string>& files)
{
    return feedSimulatedCamera(kAdvancedIntelligentIndex, test::playVeltrixFireCamera, files);
}

} // namespace plugin_host
