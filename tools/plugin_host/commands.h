#pragma once

#include <string>
#include <vector>

// The commands of plugin-host. Each takes the arguments after its name and whether the
// library's log is shown live (--verbose); each returns the process exit status. A command
// line it cannot run throws UsageError (arguments.h).
namespace plugin_host {

/** Exit status of a command line plugin-host cannot run, or a value it will not send. */
constexpr int kUsageStatus = 2;

int runDemo(const std::vector<std::string>& args, bool verbose);
int runList(const std::vector<std::string>& args, bool verbose);
int runSettings(const std::vector<std::string>& args, bool verbose);
int runCheck(const std::vector<std::string>& args, bool verbose);
int runFeed(const std::vector<std::string>& args, bool verbose);
int runPress(const std::vector<std::string>& args, bool verbose);

/** The library the tools load unless told otherwise. */
std::string defaultLibraryPath();

/** The plugins with settings kept in step with a camera: what demo, settings and check take. */
const std::vector<std::string>& rulePlugins();

/** The plugin's index in the library; -1 for an unknown name. */
int pluginIndex(const std::string& name);

/** The library's name of the plugin (its folder's): the tool's, but for the lamps. */
std::string libraryPluginName(const std::string& plugin);

/** What the plugin's agent reads and writes one by one: "rule" or "page". */
std::string settingsUnit(const std::string& plugin);

} // namespace plugin_host
