// The demos of plugin-host: one plugin of the library against a simulated camera, as the server
// attaches it, printed the same way for every plugin.
#pragma once

#include <string>
#include <vector>

#include <support/fake_camera.h>
#include <support/test_host.h>

namespace plugin_host {

/** What one plugin's demo shows. */
struct DemoScenario
{
    std::string plugin;       //< Its name after --plugin.
    int pluginIndex = 0;
    std::string unit;         //< "rule" or "page": what the agent reads and writes.
    void (*playCamera)(test::FakeCamera&) = nullptr;
    std::string cameraText;   //< What the simulated camera offers.
    std::string changeTitle;  //< What the user changes before the second delivery.
    test::StringMap changes;
    std::string notificationTitle;
    std::string notification; //< The metadata document the camera sends.
};

DemoScenario intelligentDemo();
DemoScenario fireDemo();
DemoScenario thermalDemo();

/** Runs the demo; returns the exit status. */
int runDemoScenario(const DemoScenario& scenario);

/**
 * The lines, each after `indent`; a run of equal lines is one line followed by " x COUNT".
 */
void printFolded(const std::vector<std::string>& lines, const std::string& indent);

/** Every packet the agent pushed, its events and objects one per line. */
void printPackets(const std::vector<test::PacketRecord>& packets, const std::string& indent);

} // namespace plugin_host
