// plugin-host: loads the plugin library as the video management server does and drives it.

#include <csignal>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <support/test_host.h>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "demo.h"

namespace plugin_host {

std::string defaultLibraryPath()
{
    return DEFAULT_PLUGIN_LIBRARY;
}

const std::vector<std::string>& rulePlugins()
{
    static const std::vector<std::string> plugins{
        "intelligent", "advanced_intelligent", "thermal"};
    return plugins;
}

int pluginIndex(const std::string& name)
{
    static const std::map<std::string, int> indexes{{"intelligent", 0},
        {"object_detection", 1}, {"thermal", 2}, {"advanced_intelligent", 3}, {"lpr", 4},
        {"lamp_control", 5}};
    const auto it = indexes.find(name);
    return it == indexes.end() ? -1 : it->second;
}

std::string settingsUnit(const std::string& plugin)
{
    return plugin == "thermal" ? "page" : "rule";
}

namespace {

const char* const kHelp =
    "plugin-host: drives the Veltrix analytics plugin library as a video management server\n"
    "does, through the plugin SDK's interface.\n"
    "\n"
    "Usage:\n"
    "  plugin-host demo [--plugin intelligent|advanced_intelligent|thermal]\n"
    "      A plugin against a simulated Veltrix QVM-F camera, step by step: acceptance, the\n"
    "      agent reading the camera, two settings deliveries, an alarm. Default: intelligent.\n"
    "  plugin-host list [LIBRARY]\n"
    "      The plugins of the library with their plugin and engine manifests.\n"
    "  plugin-host settings --plugin intelligent|advanced_intelligent|thermal\n"
    "          [--url URL --login L [--password P | --password-file FILE]]\n"
    "      Every setting id with its type, its range or choices and its value: the plugin's\n"
    "      defaults, or with --url the camera's.\n"
    "  plugin-host check --plugin intelligent|advanced_intelligent|thermal\n"
    "          --url URL --login L [--password P | --password-file FILE] [--set ID=VALUE]...\n"
    "      Attaches the plugin to a camera and prints its settings values page by page.\n"
    "      --set (repeatable): each change is checked against the settings model, then\n"
    "      written in a second delivery; the requests the camera received are printed.\n"
    "  plugin-host feed --plugin intelligent|object_detection|lpr|advanced_intelligent|thermal\n"
    "          FILE...\n"
    "      Pushes each file as one metadata packet (one second apart) and prints what comes\n"
    "      back as one JSON line per packet; what a file gave nothing for goes to stderr.\n"
    "  plugin-host press --url URL --login L [--password P | --password-file FILE] BUTTON\n"
    "      Presses a lamp button: event.white.start, event.white.stop, event.redblue.start\n"
    "      or event.redblue.stop.\n"
    "  plugin-host --help\n"
    "\n"
    "URL: the camera's device URL, http://HOST[:PORT]/ or https://HOST[:PORT]/, with\n"
    "?channel=N for another channel than 1.\n"
    "Password: --password P, or the first line of --password-file FILE, or the environment\n"
    "variable VELTRIX_CAMERA_PASSWORD; it is never printed.\n"
    "--verbose (any command): the library's log on the terminal; without it the log goes to\n"
    "a file whose path is printed at the end.\n"
    "Exit status: 0 done; 1 the camera was refused, not read or did not take a change, or a\n"
    "file could not be used; 2 a wrong command line or a --set value the settings refuse\n"
    "(nothing is written then).\n";

/** The usage line of a command, for the message of a wrong command line. */
std::string usageOf(const std::string& command)
{
    static const std::map<std::string, std::string> usages{
        {"demo", "plugin-host demo [--plugin intelligent|advanced_intelligent|thermal]"},
        {"list", "plugin-host list [LIBRARY]"},
        {"settings", "plugin-host settings --plugin intelligent|advanced_intelligent|thermal "
            "[--url URL --login L [--password P | --password-file FILE]]"},
        {"check", "plugin-host check --plugin intelligent|advanced_intelligent|thermal "
            "--url URL --login L [--password P | --password-file FILE] [--set ID=VALUE]..."},
        {"feed", "plugin-host feed --plugin "
            "intelligent|object_detection|lpr|advanced_intelligent|thermal FILE..."},
        {"press", "plugin-host press --url URL --login L [--password P | --password-file FILE] "
            "BUTTON"},
    };
    const auto it = usages.find(command);
    return it == usages.end() ? "" : it->second;
}

/** "Veltrix Intelligent Analysis (Veltrix.intelligent)"; empty for no manifest. */
std::string titleOf(const std::string& manifest)
{
    const auto json = nlohmann::json::parse(manifest, nullptr, /*allow_exceptions*/ false);
    if (!json.is_object())
        return "";
    return json.value("name", "") + " (" + json.value("id", "") + ")";
}

} // namespace

int runDemo(const std::vector<std::string>& args, bool verbose)
{
    std::string plugin = "intelligent";
    ArgumentReader reader("demo", args);
    while (!reader.done())
    {
        if (!reader.option("--plugin", plugin))
            reader.unexpected();
    }
    requirePlugin("demo", plugin, rulePlugins());
    const LibraryLog log("demo", verbose);
    if (plugin == "advanced_intelligent")
        return runDemoScenario(fireDemo());
    if (plugin == "thermal")
        return runDemoScenario(thermalDemo());
    return runDemoScenario(intelligentDemo());
}

int runList(const std::vector<std::string>& args, bool verbose)
{
    ArgumentReader reader("list", args);
    std::string path = defaultLibraryPath();
    if (!reader.done())
        path = reader.plain();
    if (!reader.done())
        reader.unexpected();

    const LibraryLog log("list", verbose);
    std::string errorText;
    const auto library = test::Library::load(path, &errorText);
    if (!library)
    {
        err() << "Cannot load " << path << ": " << errorText << "\n";
        return 1;
    }
    int status = 0;
    for (const auto& plugin: library->loadPlugins())
    {
        const std::string manifest = plugin->manifest(&errorText);
        out() << "Plugin " << plugin->index << ": " << titleOf(manifest) << "\n";
        if (!errorText.empty())
        {
            out() << "  No plugin manifest: " << errorText << "\n\n";
            status = 1;
            continue;
        }
        out() << "Plugin manifest:\n" << manifest << "\n";
        const auto engine = plugin->createEngine(&errorText);
        const std::string engineManifest = engine ? engine->manifest(&errorText) : "";
        if (!engine || !errorText.empty())
        {
            out() << "  No engine manifest: " << errorText << "\n\n";
            status = 1;
            continue;
        }
        out() << "Engine manifest:\n" << engineManifest << "\n";
    }
    return status;
}

} // namespace plugin_host

namespace {

int run(int argc, char** argv)
{
    using namespace plugin_host;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()
        || std::find(args.begin(), args.end(), "-h") != args.end())
    {
        out() << kHelp;
        return 0;
    }
    // Flags of every command.
    const auto takeFlag =
        [&args](const char* name)
        {
            const auto flag = std::find(args.begin(), args.end(), name);
            if (flag == args.end())
                return false;
            args.erase(flag);
            return true;
        };
    const bool verbose = takeFlag("--verbose");
    const bool keepLog = takeFlag("--keep-log");

    static const std::map<std::string,
        std::function<int(const std::vector<std::string>&, bool)>> commands{
        {"demo", runDemo}, {"list", runList}, {"settings", runSettings},
        {"check", runCheck}, {"feed", runFeed}, {"press", runPress}};
    int status = kUsageStatus;
    try
    {
        if (args.empty())
            throw UsageError("missing command; choose demo, list, settings, check, feed or press");
        const auto command = commands.find(args[0]);
        if (command == commands.end())
        {
            throw UsageError("unknown command '" + args[0]
                + "'; choose demo, list, settings, check, feed or press");
        }
        status =
            command->second(std::vector<std::string>(args.begin() + 1, args.end()), verbose);
    }
    catch (const UsageError& error)
    {
        err() << "plugin-host: " << error.what() << "\n";
        const std::string usage = usageOf(error.command());
        if (!usage.empty())
            err() << "Usage: " << usage << "\n";
        err() << "See plugin-host --help.\n";
        status = kUsageStatus;
    }
    // The log of a run that did what was asked is no use to anyone, unless asked for.
    settleLibraryLog(status, keepLog);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // As a server does: a camera that drops a connection must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    plugin_host::initConsole();
    // What the host finds wrong with the library's references is the user's to see.
    test::setHostCheckHandler(
        [](const std::string& problem) { plugin_host::err() << "test host: " << problem << "\n"; });
    const int status = run(argc, argv);
    plugin_host::flushConsole();
    return status;
}
