// plugin-host feed: recorded camera metadata pushed to a plugin, one file per packet, and what
// the plugin pushes back as JSON lines. Standard output holds those lines only; what a file
// gave nothing for is told on standard error.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "host_session.h"
#include "regular_file.h"

namespace plugin_host {

namespace {

constexpr int64_t kFileIntervalUs = 1000000;
/** The largest file feed reads: a metadata packet is a few kilobytes. */
constexpr size_t kMaxFileBytes = 1024 * 1024;
const std::vector<std::string> kFeedPlugins = {
    "intelligent", "object_detection", "lpr", "advanced_intelligent", "thermal"};

/** One file given to the feed and what the look at it before anything is set up found. */
struct FeedFile
{
    std::string path;
    std::string text;
    std::string problem; //< Why it cannot be used; empty when it can.
    std::string root;    //< The document's root element.
    std::string topic;   //< Its first notification's topic, if any.
};

bool readsUnprefixedRootOnly(const std::string& plugin)
{
    return plugin == "intelligent" || plugin == "advanced_intelligent" || plugin == "thermal";
}

std::string localName(const char* name)
{
    const std::string text = name ? name : "";
    const size_t colon = text.rfind(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

/** The first element of that local name at or below `element`, depth first. */
const tinyxml2::XMLElement* findElement(const tinyxml2::XMLElement* element, const char* name)
{
    if (!element)
        return nullptr;
    if (localName(element->Name()) == name)
        return element;
    for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (const auto* found = findElement(child, name))
            return found;
    }
    return nullptr;
}

/** Reads the file's text; a file that is no regular one, or over the limit, is told. */
void readText(FeedFile& file)
{
    RegularFile read = readRegularFile(file.path, kMaxFileBytes);
    using Problem = RegularFile::Problem;
    switch (read.problem)
    {
        case Problem::none:
            file.text = std::move(read.text);
            break;
        case Problem::cannotOpen:
        case Problem::cannotRead:
            file.problem = std::string("cannot read it: ") + std::strerror(read.error);
            break;
        case Problem::directory:
            file.problem = "a directory, not a file";
            break;
        case Problem::notRegular:
            file.problem = "cannot use it: " + kindOfFile(read.mode) + "; feed reads regular files";
            break;
        case Problem::tooLarge:
            file.problem = "cannot use it: " + std::to_string(read.size) + " bytes, over the "
                "1 MiB feed reads (a metadata packet is a few kilobytes)";
            break;
        case Problem::grew:
            file.problem = "cannot use it: it grew over the 1 MiB feed reads while it was read";
            break;
    }
}

FeedFile look(const std::string& path, const std::string& plugin)
{
    FeedFile file;
    file.path = path;
    readText(file);
    if (!file.problem.empty())
        return file;
    if (file.text.empty())
    {
        file.problem = "0 packets, the file is empty";
        return file;
    }
    if (file.text.find('\0') != std::string::npos)
    {
        file.problem = "0 packets, a binary file, not a metadata document";
        return file;
    }
    tinyxml2::XMLDocument document;
    if (document.Parse(file.text.data(), file.text.size()) != tinyxml2::XML_SUCCESS)
    {
        file.problem = std::string("0 packets, not well-formed XML (")
            + document.ErrorName() + " at line " + std::to_string(document.ErrorLineNum())
            + ")";
        return file;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    file.root = root && root->Name() ? root->Name() : "";
    if (localName(root ? root->Name() : nullptr) != "MetadataStream")
    {
        file.problem = "0 packets, no usable root: <" + file.root
            + "> is not a MetadataStream document";
        return file;
    }
    // The rule plugins read a root of exactly that name; the object plugins any prefix.
    if (readsUnprefixedRootOnly(plugin) && file.root != "MetadataStream")
    {
        file.problem = "0 packets, its root is <" + file.root + ">, and the " + plugin
            + " plugin reads only a root named <MetadataStream>, without a prefix";
        return file;
    }
    if (const auto* topic = findElement(root, "Topic"); topic && topic->GetText())
        file.topic = topic->GetText();
    return file;
}

/** What a usable document that gave no packet holds, for the line that says so. */
std::string noPacketLine(const FeedFile& file, const std::string& plugin)
{
    std::string line = file.path + ": 0 packets, the " + plugin + " plugin raised nothing from"
        " it (root <" + file.root + ">";
    line += file.topic.empty() ? ", no notification topic" : ", topic " + file.topic;
    return line + ")";
}

std::shared_ptr<test::HostDeviceAgent> attachAgent(const std::string& plugin, Session& session,
    test::FakeCamera& camera)
{
    if (plugin == "object_detection" || plugin == "lpr")
    {
        // These plugins ask the camera nothing once attached, but their acceptance test does:
        // the agent is obtained directly, as the host may do for a camera it accepted before.
        test::DeviceSpec device;
        device.url = "http://192.0.2.10/onvif/device_service";
        return obtainAgent(*session.engine, device, err());
    }
    if (plugin == "intelligent")
        test::playVeltrixCamera(camera);
    else if (plugin == "advanced_intelligent")
        test::playVeltrixFireCamera(camera);
    else
        test::playThermalCamera(camera);
    // The agent has had no settings yet: every report switch and alarm gate stays open.
    return obtainAgent(*session.engine, test::simulatedDevice(camera), err());
}

} // namespace

int runFeed(const std::vector<std::string>& args, bool verbose)
{
    std::string plugin;
    std::vector<std::string> paths;
    ArgumentReader reader("feed", args);
    while (!reader.done())
    {
        if (!reader.option("--plugin", plugin))
            paths.push_back(reader.plain());
    }
    requirePlugin("feed", plugin, kFeedPlugins);
    if (paths.empty())
        throw UsageError("missing FILE for feed", "feed");

    std::vector<FeedFile> files;
    size_t unusable = 0;
    for (const auto& path: paths)
    {
        files.push_back(look(path, plugin));
        if (!files.back().problem.empty())
        {
            err() << path << ": " << files.back().problem << "\n";
            ++unusable;
        }
    }
    if (unusable == files.size())
    {
        err() << "No file could be used; nothing was fed.\n";
        return 1;
    }

    const LibraryLog log("feed", verbose);
    test::FakeCamera camera;
    // Without a challenge the camera client has nothing to write to standard output.
    camera.setAuthenticationEnabled(false);
    Session session;
    if (!openSession(pluginIndex(plugin), session))
        return 1;
    const auto agent = attachAgent(plugin, session, camera);
    if (!agent)
        return 1;
    const bool withVideoFrames = plugin == "object_detection" || plugin == "lpr";

    int64_t timestampUs = 0;
    for (const auto& file: files)
    {
        // Each file has its second of stream time, used or not.
        timestampUs += kFileIntervalUs;
        if (!file.problem.empty())
            continue;
        // Objects are stamped with video time: a frame goes before each packet.
        if (withVideoFrames)
            agent->pushVideoFrame(timestampUs);
        if (!agent->pushMetadata(timestampUs, file.text))
            err() << file.path << ": the agent refused the packet: " << agent->lastPushError() << "\n";
        const auto packets = agent->packets();
        agent->clearPackets();
        for (const auto& packet: packets)
            out() << test::toJsonLine(packet) << "\n";
        if (packets.empty())
            err() << noPacketLine(file, plugin) << "\n";
    }
    out().flush();
    if (unusable > 0)
    {
        err() << unusable << " of " << files.size() << " files could not be used.\n";
        return 1;
    }
    return 0;
}

} // namespace plugin_host
