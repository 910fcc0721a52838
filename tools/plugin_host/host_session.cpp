#include "host_session.h"

#include <fstream>
#include <iostream>
#include <sstream>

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

} // namespace plugin_host
