#include "host_session.h"

#include "commands.h"
#include "console.h"
#include "refusal_cause.h"

namespace plugin_host {

bool openSession(int pluginIndex, Session& session)
{
    const std::string path = defaultLibraryPath();
    std::string errorText;
    session.library = test::Library::load(path, &errorText);
    if (!session.library)
    {
        err() << "Cannot load " << path << ": " << errorText << "\nBuild it first: scripts/build\n";
        return false;
    }
    session.plugin = session.library->createPlugin(pluginIndex, "", &errorText);
    if (!session.plugin)
    {
        err() << "The library has no plugin " << pluginIndex
            << (errorText.empty() ? "" : ": " + errorText) << "\n";
        return false;
    }
    session.engine = session.plugin->createEngine(&errorText);
    if (!session.engine)
    {
        err() << "The plugin gave no engine: " << errorText << "\n";
        return false;
    }
    return true;
}

std::shared_ptr<test::HostDeviceAgent> obtainAgent(test::HostEngine& engine,
    const test::DeviceSpec& device, std::ostream& errors, const std::string& indent)
{
    std::string errorText;
    auto agent = engine.obtainDeviceAgent(device, &errorText);
    if (!agent)
        errors << indent << "No device agent: " << errorText << "\n";
    return agent;
}

void reportRefusal(
    const std::string& plugin, const std::string& cameraUrl, const test::DeviceSpec& device)
{
    out() << "isCompatible: false\n";
    // The tool's names of the plugins are the library's, but for the lamps.
    const std::string cause = explainRefusal(plugin == "lamp_control" ? "event" : plugin,
        cameraUrl, device.login, device.password);
    if (cause.empty())
    {
        out() << "  Asked again, the camera answers as the plugin needs: it may have been busy;"
            " run the command again (--verbose shows the library's log).\n";
    }
    else
    {
        out() << "  " << cause << "\n";
    }
}

void printStep(int number, const std::string& title)
{
    out() << "\n" << number << ". " << title << "\n";
}

void printSettingErrors(const test::StringMap& errors, const std::string& indent)
{
    for (const auto& [settingId, message]: errors)
        out() << indent << "Error for " << settingId << ": " << message << "\n";
}

} // namespace plugin_host
