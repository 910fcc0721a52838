#pragma once

#include <string>
#include <vector>

// The commands of plugin-host; each returns the process exit status.
namespace plugin_host {

/** The library attached to the simulated camera, step by step. */
int runDemo(const std::vector<std::string>& args);

/** Attaches the intelligent analysis plugin to a real camera: --url, --login, --password. */
int runCheck(const std::vector<std::string>& args);

/** Pushes each file as one metadata packet to the intelligent analysis plugin. */
int runFeedIntelligent(const std::vector<std::string>& files);

/** The same for "object_detection" or "lpr", with a video frame before each file. */
int runFeedObjects(const std::string& plugin, const std::vector<std::string>& files);

/** Presses a lamp button on a camera: --url, --login, --password, BUTTON. */
int runPress(const std::vector<std::string>& args);

/** The fire and smoke plugin against the simulated fire camera, step by step. */
int runDemoAdvancedIntelligent(const std::vector<std::string>& args);

/** Attaches the fire and smoke plugin to a real camera: --url, --login, --password. */
int runCheckAdvancedIntelligent(const std::vector<std::string>& args);

/** Pushes each file as one metadata packet to the fire and smoke plugin. */
int runFeedAdvancedIntelligent(const std::vector<std::string>& files);

/** The thermal plugin against the simulated thermal camera, step by step. */
int runDemoThermal(const std::vector<std::string>& args);

/** Attaches the thermal plugin to a real camera: --url, --login, --password. */
int runCheckThermal(const std::vector<std::string>& args);

/** Pushes each file as one metadata packet to the thermal plugin. */
int runFeedThermal(const std::vector<std::string>& files);

/** The library the tools load unless told otherwise. */
std::string defaultLibraryPath();

} // namespace plugin_host
