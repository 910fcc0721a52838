// plugin-host press: one lamp button of the lamp control plugin, pressed on a real camera.

#include <iostream>
#include <map>

#include <support/test_host.h>

#include "commands.h"

namespace plugin_host {

namespace {

// Has to agree with the number pluginIndex() gives for "lamp_control".
constexpr int kLampControlPluginIndex = 5;

int pressUsage()
{
    std::cerr << "Usage: plugin-host press --url URL --login L --password P BUTTON\n"
        "  BUTTON: event.white.start, event.white.stop, event.redblue.start or "
        "event.redblue.stop\n";
    return 2;
}

} // namespace

int runPress(const std::vector<std::string>& args)
{
    // The map is also the list of known options: a word found among its keys takes the next word
    // as its value.
    std::map<std::string, std::string> options{{"--url", ""}, {"--login", ""}, {"--password", ""}};
    std::string button;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto option = options.find(args[i]);
        if (option != options.end())
        {
            if (i + 1 >= args.size())
                return pressUsage();
            // Steps over the value as well, so a password that begins with "--" is taken as it is
            // and not read as an option. An option given twice keeps its last value.
            option->second = args[++i];
        }
        else if (button.empty() && args[i].rfind("--", 0) != 0)
        {
            button = args[i];
        }
        else
        {
            return pressUsage();
        }
    }
    // Login and password may stay empty; only the URL and the button are required.
    if (options["--url"].empty() || button.empty())
        return pressUsage();

    std::string errorText;
    const auto library = test::Library::load(defaultLibraryPath(), &errorText);
    if (!library)
    {
        std::cerr << "Cannot load " << defaultLibraryPath() << ": " << errorText << "\n";
        return 1;
    }
    const auto plugin = library->createPlugin(kLampControlPluginIndex);
    // A missing plugin leaves the engine null, so the one check below covers both failures.
    const auto engine = plugin ? plugin->createEngine(&errorText) : nullptr;
    if (!engine)
    {
        std::cerr << "No lamp control engine: " << errorText << "\n";
        return 1;
    }

    test::DeviceSpec device;
    device.url = options["--url"];
    device.login = options["--login"];
    device.password = options["--password"];
    const auto agent = engine->obtainDeviceAgent(device, &errorText);
    if (!agent)
    {
        std::cerr << "No device agent: " << errorText << "\n";
        return 1;
    }

    const test::ActiveSettingAnswer answer = agent->activeSettingChange(button, {});
    if (!answer.ok)
    {
        std::cout << "error " << answer.error << "\n";
        return 1;
    }
    std::cout << answer.messageToUser << "\n";
    // An answer alone is not enough for status 0: the message has to be exactly "Setting Success",
    // and any other text is printed and gives 1.
    return answer.messageToUser == "Setting Success" ? 0 : 1;
}

} // namespace plugin_host
