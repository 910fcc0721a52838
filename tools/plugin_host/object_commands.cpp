#include <fstream>
#include <iostream>
#include <sstream>

#include <support/test_host.h>

#include "commands.h"

namespace plugin_host {

namespace {

constexpr int kObjectDetectionIndex = 1;
constexpr int kLprIndex = 4;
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

} // namespace

int runFeedObjects(const std::string& plugin, const std::vector<std::string>& files)
{
    const int index = plugin == "lpr" ? kLprIndex : kObjectDetectionIndex;
    const std::string path = defaultLibraryPath();

    std::string errorText;
    const auto library = test::Library::load(path, &errorText);
    if (!library)
    {
        std::cerr << "Cannot load " << path << ": " << errorText << "\n";
        return 1;
    }
    const auto hostPlugin = library->createPlugin(index);
    if (!hostPlugin)
    {
        std::cerr << "The library has no plugin " << index << ".\n";
        return 1;
    }
    const auto engine = hostPlugin->createEngine(&errorText);
    if (!engine)
    {
        std::cerr << "No engine: " << errorText << "\n";
        return 1;
    }

    // These plugins ask the camera nothing once attached, but their acceptance test does: the
    // agent is obtained directly, as the host may do for a camera it accepted before.
    test::DeviceSpec device;
    device.url = "http://192.0.2.10/onvif/device_service";
    const auto agent = engine->obtainDeviceAgent(device, &errorText);
    if (!agent)
    {
        std::cerr << "No device agent: " << errorText << "\n";
        return 1;
    }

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
        agent->pushVideoFrame(timestampUs);
        if (!agent->pushMetadata(timestampUs, text))
            std::cerr << file << ": the agent refused the packet.\n";
        for (const auto& packet: agent->packets())
            std::cout << test::toJsonLine(packet) << "\n";
        agent->clearPackets();
    }
    std::cout.flush();
    return status;
}

} // namespace plugin_host
