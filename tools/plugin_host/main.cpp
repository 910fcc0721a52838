// plugin-host: loads the plugin library as the video management server does and drives it.

#include <iostream>
#include <string>
#include <vector>

#include <support/test_host.h>

#include "commands.h"

namespace plugin_host {

std::string defaultLibraryPath()
{
    return DEFAULT_PLUGIN_LIBRARY;
}

namespace {

int usage()
{
    std::cerr <<
        "Usage:\n"
        "  plugin-host demo [--plugin advanced_intelligent|thermal]\n"
        "      Run the library against a simulated camera and show each step.\n"
        "  plugin-host list [LIBRARY]\n"
        "      List the plugins of the library with their manifests.\n"
        "  plugin-host check --plugin intelligent --url URL --login L --password P\n"
        "      Attach the intelligent analysis plugin to a camera; exit 0 when it is accepted.\n"
        "  plugin-host check --plugin advanced_intelligent --url URL --login L --password P\n"
        "      The same for the fire and smoke analysis plugin.\n"
        "  plugin-host check --plugin thermal --url URL --login L --password P\n"
        "      The same for the thermal plugin.\n"
        "  plugin-host feed --plugin intelligent|object_detection|lpr|advanced_intelligent|thermal\n"
        "      FILE...\n"
        "      Push each file as one metadata packet; print what comes back as JSON lines.\n"
        "  plugin-host press --url URL --login L --password P BUTTON\n"
        "      Press a lamp button (event.white.start, event.white.stop, event.redblue.start,\n"
        "      event.redblue.stop) on a camera.\n";
    return 2;
}

int list(const std::vector<std::string>& args)
{
    const std::string path = args.empty() ? defaultLibraryPath() : args[0];
    std::string errorText;
    const auto library = test::Library::load(path, &errorText);
    if (!library)
    {
        std::cerr << "Cannot load " << path << ": " << errorText << "\n";
        return 1;
    }
    for (const auto& plugin: library->loadPlugins())
    {
        const std::string manifest = plugin->manifest(&errorText);
        std::cout << "Plugin " << plugin->index << ":\n"
            << (errorText.empty() ? manifest : "error " + errorText + "\n") << "\n";
    }
    return 0;
}

int feed(const std::vector<std::string>& args)
{
    if (args.size() < 3 || args[0] != "--plugin")
        return usage();
    const std::string plugin = args[1];
    const std::vector<std::string> files(args.begin() + 2, args.end());
    if (plugin == "intelligent")
        return runFeedIntelligent(files);
    if (plugin == "object_detection" || plugin == "lpr")
        return runFeedObjects(plugin, files);
    if (plugin == "advanced_intelligent")
        return runFeedAdvancedIntelligent(files);
    if (plugin == "thermal")
        return runFeedThermal(files);
    return usage();
}

/** Whether the arguments name the plugin ("--plugin NAME"). */
bool namesPlugin(const std::vector<std::string>& args, const std::string& name)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
    {
        if (args[i] == "--plugin" && args[i + 1] == name)
            return true;
    }
    return false;
}

} // namespace
} // namespace plugin_host

int main(int argc, char** argv)
{
    using namespace plugin_host;
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "demo" && namesPlugin(args, "advanced_intelligent"))
        return runDemoAdvancedIntelligent(args);
    if (command == "demo" && namesPlugin(args, "thermal"))
        return runDemoThermal(args);
    if (command == "demo")
        return runDemo(args);
    if (command == "list")
        return list(args);
    if (command == "check" && namesPlugin(args, "advanced_intelligent"))
        return runCheckAdvancedIntelligent(args);
    if (command == "check" && namesPlugin(args, "thermal"))
        return runCheckThermal(args);
    if (command == "check")
        return runCheck(args);
    if (command == "feed")
        return feed(args);
    if (command == "press")
        return runPress(args);
    return usage();
}
