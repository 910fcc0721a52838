// plugin-host: loads the plugin library as the video management server does and drives it.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <support/test_host.h>

namespace {

int usage()
{
    std::cerr <<
        "Usage:\n"
        "  plugin-host demo              Run the library against a simulated camera.\n"
        "  plugin-host list [LIBRARY]    List the plugins of the library with their manifests.\n";
    return 2;
}

std::shared_ptr<test::Library> loadLibrary(const std::string& path)
{
    std::string errorText;
    auto library = test::Library::load(path, &errorText);
    if (!library)
        std::cerr << "Cannot load " << path << ": " << errorText << "\n";
    return library;
}

int list(const std::vector<std::string>& args)
{
    const std::string path = args.empty() ? DEFAULT_PLUGIN_LIBRARY : args[0];
    const auto library = loadLibrary(path);
    if (!library)
        return 1;
    for (const auto& plugin: library->loadPlugins())
    {
        std::string errorText;
        const std::string manifest = plugin->manifest(&errorText);
        std::cout << "Plugin " << plugin->index << ":\n"
            << (errorText.empty() ? manifest : "error " + errorText + "\n") << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "list")
        return list(args);
    if (command == "demo")
        return list({});
    return usage();
}
