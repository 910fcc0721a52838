#include "host_session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <support/simulated_camera.h>

#include "camera_relay.h"
#include "commands.h"

namespace plugin_host {

namespace {

constexpr int64_t kFileIntervalUs = 1000000;

bool readFile(const std::string& path, std::string* content)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream stream;
    stream << file.rdbuf();
    *content = stream.str();
    return !file.bad();
}

/**
 * --plugin `plugin`, --url, --login and --password of a camera, and each "--set ID=VALUE";
 * false when anything else is given or the URL is missing.
 */
bool readCheckArguments(const std::vector<std::string>& args, const std::string& plugin,
    test::DeviceSpec& device, test::StringMap& changes, bool& setsValues)
{
    if (args.size() % 2 != 0)
        return false;
    bool pluginNamed = false;
    for (size_t i = 0; i < args.size(); i += 2)
    {
        const std::string& value = args[i + 1];
        if (args[i] == "--url")
            device.url = value;
        else if (args[i] == "--login")
            device.login = value;
        else if (args[i] == "--password")
            device.password = value;
        else if (args[i] == "--plugin" && value == plugin)
            pluginNamed = true;
        else if (args[i] == "--set" && value.find('=') != std::string::npos)
            changes[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
        else
            return false;
        setsValues = setsValues || args[i] == "--set";
    }
    return pluginNamed && !device.url.empty();
}

void printRequests(CameraRelay& relay)
{
    std::cout << "Requests the camera received:\n";
    for (const auto& request: relay.takeRequests())
        std::cout << "  " << request << "\n";
}

/** The second delivery: the first one's values with the changes; true when it had no error. */
bool deliverChanges(test::HostDeviceAgent& agent, const test::SettingsAnswer& first,
    const test::StringMap& changes, CameraRelay& relay)
{
    test::StringMap values = first.values;
    std::cout << "Second settings delivery, with:\n";
    for (const auto& [id, value]: changes)
    {
        values[id] = value;
        std::cout << "  " << id << " = " << value << "\n";
    }
    const test::SettingsAnswer second = agent.setSettings(values);
    printRequests(relay);
    if (!second.ok)
        std::cout << "Error: " << second.error << "\n";
    printSettingErrors(second.errors, "");
    const bool succeeded = second.ok && second.errors.empty();
    std::cout << (succeeded ? "The camera took the settings.\n"
        : "The camera did not take the settings.\n");
    return succeeded;
}

} // namespace

bool openSession(int pluginIndex, Session& session)
{
    const std::string path = defaultLibraryPath();
    std::string errorText;
    session.library = test::Library::load(path, &errorText);
    if (!session.library)
    {
        std::cerr << "Cannot load " << path << ": " << errorText << "\n";
        return false;
    }
    session.plugin = session.library->createPlugin(pluginIndex);
    if (!session.plugin)
    {
        std::cerr << "The library has no plugin " << pluginIndex << ".\n";
        return false;
    }
    session.engine = session.plugin->createEngine(&errorText);
    if (!session.engine)
    {
        std::cerr << "No engine: " << errorText << "\n";
        return false;
    }
    return true;
}

int feedFiles(
    test::HostDeviceAgent& agent, const std::vector<std::string>& files, bool withVideoFrames)
{
    int status = 0;
    int64_t timestampUs = 0;
    for (const auto& file: files)
    {
        std::string text;
        if (!readFile(file, &text))
        {
            std::cerr << "Cannot read " << file << "\n";
            status = 1;
            continue;
        }
        timestampUs += kFileIntervalUs;
        if (withVideoFrames)
            agent.pushVideoFrame(timestampUs);
        if (!agent.pushMetadata(timestampUs, text))
            std::cerr << file << ": the agent refused the packet.\n";
        for (const auto& packet: agent.packets())
            std::cout << test::toJsonLine(packet) << "\n";
        agent.clearPackets();
    }
    std::cout.flush();
    return status;
}

int feedSimulatedCamera(int pluginIndex, void (*playCamera)(test::FakeCamera&),
    const std::vector<std::string>& files)
{
    test::FakeCamera camera;
    playCamera(camera);
    camera.setAuthenticationEnabled(false);

    Session session;
    if (!openSession(pluginIndex, session))
        return 1;
    const auto agent = obtainAgent(*session.engine, test::simulatedDevice(camera), std::cerr);
    if (!agent)
        return 1;
    return feedFiles(*agent, files, /*withVideoFrames*/ false);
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

int runCheckCommand(const std::vector<std::string>& args, const CheckCommand& command)
{
    test::DeviceSpec device;
    test::StringMap changes;
    bool setsValues = false;
    if (!readCheckArguments(args, command.plugin, device, changes, setsValues))
    {
        std::cerr << "Usage: plugin-host check --plugin " << command.plugin
            << " --url URL --login L --password P [--set ID=VALUE]...\n";
        return 2;
    }
    // The relay shows what the camera received; the camera is told as the user wrote it.
    CameraRelay relay;
    const std::string cameraUrl = device.url;
    if (setsValues)
    {
        if (!relay.start(cameraUrl))
        {
            std::cerr << "Cannot relay to the camera of the URL.\n";
            return 1;
        }
        device.url = relay.relayedUrl();
    }

    Session session;
    if (!openSession(command.pluginIndex, session))
        return 1;

    using nx::vms_server_plugins::analytics::urlWithoutUserInfo;
    std::cout << "Camera " << urlWithoutUserInfo(cameraUrl);
    if (command.showsModel)
        std::cout << " as " << device.vendor << " " << device.model;
    std::cout << ", login \"" << device.login << "\"\n";
    std::string errorText;
    const bool compatible = session.engine->isCompatible(device, &errorText);
    std::cout << "isCompatible: " << (compatible ? "true" : "false") << "\n";
    if (command.showsCompatibilityError && !errorText.empty())
        std::cout << "  error: " << errorText << "\n";
    if (!compatible)
        return 1;

    auto agent = obtainAgent(*session.engine, device, std::cerr);
    if (!agent)
        return 1;
    std::cout << "Device agent manifest:\n" << agent->manifest();
    const test::SettingsAnswer first = command.showSettings(session, *agent);
    const bool succeeded = !setsValues || deliverChanges(*agent, first, changes, relay);
    agent.reset();
    return succeeded ? 0 : 1;
}

void printStep(int number, const std::string& title)
{
    std::cout << "\n" << number << ". " << title << "\n";
}

void printSettingValues(const test::StringMap& values, const std::string& keyPrefix)
{
    for (const auto& [key, value]: values)
    {
        if (key.rfind(keyPrefix, 0) == 0)
            std::cout << "    " << key << " = " << value << "\n";
    }
}

void printSettingErrors(const test::StringMap& errors, const std::string& indent)
{
    for (const auto& [settingId, message]: errors)
        std::cout << indent << "Error for " << settingId << ": " << message << "\n";
}

StderrToFile::StderrToFile()
{
    char path[] = "/tmp/plugin-host-demo-XXXXXX.log";
    const int file = mkstemps(path, /*suffixlen*/ 4);
    if (file < 0)
        return;
    std::cerr.flush();
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    if (m_saved < 0 || dup2(file, STDERR_FILENO) < 0)
    {
        close(file);
        return;
    }
    close(file);
    m_path = path;
}

StderrToFile::~StderrToFile()
{
    if (m_saved < 0)
        return;
    std::cerr.flush();
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
}

} // namespace plugin_host
