// The built library's log as the server gets it: the lines of a metadata packet are on standard
// error, whole and in order, by the time pushDataPacket returns; agents logging at once on
// several threads, and another process writing to the same file, never cut into its lines.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/metadata_test_support.h>
#include <support/simulated_camera.h>
#include <support/standard_error_redirect.h>
#include <support/test_host.h>

namespace {

/** Standard error goes to a file of its own while this lives. */
class StandardErrorToFile
{
public:
    StandardErrorToFile(): m_fd(makeFile()), m_redirect(m_fd) {}
    ~StandardErrorToFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    bool ok() const { return m_redirect.ok(); }

    /** What was written since the last call. */
    std::string takeWritten()
    {
        std::string text;
        char buffer[4096];
        ssize_t size = 0;
        while ((size = pread(m_fd, buffer, sizeof(buffer), m_offset)) > 0)
        {
            text.append(buffer, (size_t) size);
            m_offset += size;
        }
        return text;
    }

private:
    static int makeFile()
    {
        char path[] = "/tmp/log_lines_test_XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            unlink(path);
        return fd;
    }

private:
    const int m_fd;
    const test::StandardErrorRedirect m_redirect;
    off_t m_offset = 0;
};

std::string dataFile(const std::string& path)
{
    return test::readFile(std::string(TEST_DATA_DIR) + "/" + path);
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line: lines)
        text += line + "\n";
    return text;
}

/** The lines of the ten-object frame: its objects are new tracks in the first packet only. */
std::vector<std::string> tenObjectFrameLines(bool firstPacket)
{
    static const char* const kTypes[] = {"AI.Person", "AI.Car", "AI.Face", "AI.Bus", "AI.Truck"};
    const std::string prefix = "[video_analytics_parser] ";
    std::vector<std::string> lines;
    if (firstPacket)
        lines.push_back("[device_agent] m_lastVideoFrameTimestampUs:1 m_lastObjectTimestampUs:0");
    for (int i = 0; i < 10; ++i)
    {
        lines.push_back(prefix + "x:-0.5");
        lines.push_back(prefix + "y:0.5");
        lines.push_back(prefix + "right:0.25");
        lines.push_back(prefix + "bottom:-0.75");
        lines.push_back(prefix + "x:0.25 y:0.25 width:0.375 boundingBox.Height0.625");
        const std::string id = std::to_string(100 + i);
        lines.push_back(prefix + (firstPacket
            ? "Frame New strTrackId:" + id + " ObjectId:" + kTypes[i % 5]
            : "Frame strTrackId:" + id + " strObjectId:" + kTypes[i % 5]));
    }
    return lines;
}

const test::StringMap kAllObjectTypes = {
    {"ai.person.enable", "true"}, {"ai.face.enable", "true"}, {"ai.vehicle.enable", "true"}};

/** An agent of plugin `pluginIndex` of the built library, as the server attaches it. */
struct AttachedAgent
{
    std::shared_ptr<test::HostPlugin> plugin;
    std::shared_ptr<test::HostEngine> engine;
    std::shared_ptr<test::HostDeviceAgent> agent;
};

AttachedAgent attach(const std::shared_ptr<test::Library>& library, int pluginIndex,
    const test::DeviceSpec& device, const test::StringMap& settings, bool videoFrame)
{
    AttachedAgent attached;
    attached.plugin = library->createPlugin(pluginIndex);
    attached.engine = attached.plugin ? attached.plugin->createEngine() : nullptr;
    attached.agent = attached.engine ? attached.engine->obtainDeviceAgent(device) : nullptr;
    if (attached.agent && !settings.empty())
        attached.agent->setSettings(settings);
    if (attached.agent && videoFrame)
        attached.agent->pushVideoFrame(1000000);
    return attached;
}

test::DeviceSpec deviceNeverAsked()
{
    test::DeviceSpec device;
    device.url = "http://192.0.2.10/onvif/device_service";
    return device;
}

TEST(LogLines, APacketsLinesAreWrittenWholeAndInOrderBeforeTheCallReturns)
{
    const std::string intrusion = dataFile("intelligent_analysis/intrusion_started.xml");
    const std::string frame = dataFile("object_detection/frame_ten_objects.xml");
    const std::string plate = dataFile("lpr/plate.xml");
    const std::string intrusionPrefix = "[instrusion_setting_builder] ";
    struct Case
    {
        const char* name;
        int pluginIndex;
        bool withCamera;
        test::StringMap settings;
        bool videoFrame;
        std::string packet;
        std::vector<std::string> firstLines;
        std::vector<std::string> secondLines; //< Of the same packet pushed again.
    };
    const std::vector<std::string> plateLines = {
        "[device_agent] PlateNumber:AB123CD",
        "[device_agent] Label:Whitelisted",
        "[device_agent] VehicleOrientation:Foreward",
        "[device_agent] PlateNumber:AB123CD",
        "[device_agent] VehicleColor:White",
        "[device_agent] Type:Car",
        "[device_agent] Brand:Volvo",
    };
    // The agent writes the packet itself, newlines and all, as one line of its own.
    const std::vector<std::string> intrusionLines = {
        "[device_agent] " + intrusion,
        intrusionPrefix
            + "parseNotifyMessagePacket p_value:videosource_config_cam1 nChannelId:1 "
              "module.channelID:1",
        intrusionPrefix + "parse objectId:17",
        intrusionPrefix + "parse ClassType:Human",
    };
    const Case cases[] = {
        {"ten-object frame", 1, false, kAllObjectTypes, true, frame,
            tenObjectFrameLines(true), tenObjectFrameLines(false)},
        {"licence plate", 4, false, {}, true, plate, plateLines, plateLines},
        {"intrusion notification", 0, true, {}, false, intrusion, intrusionLines,
            intrusionLines},
    };

    std::string errorText;
    const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
    ASSERT_TRUE(library) << errorText;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        test::FakeCamera camera;
        camera.setAuthenticationEnabled(false);
        test::playVeltrixCamera(camera);
        const test::DeviceSpec device =
            c.withCamera ? test::simulatedDevice(camera) : deviceNeverAsked();

        StandardErrorToFile log;
        ASSERT_TRUE(log.ok());
        const auto attached = attach(library, c.pluginIndex, device, c.settings, c.videoFrame);
        ASSERT_TRUE(attached.agent);
        log.takeWritten(); //< Creation's lines are not the packet's.

        ASSERT_TRUE(attached.agent->pushMetadata(1000000, c.packet));
        EXPECT_EQ(joinedLines(c.firstLines), log.takeWritten());
        ASSERT_TRUE(attached.agent->pushMetadata(1000000, c.packet));
        EXPECT_EQ(joinedLines(c.secondLines), log.takeWritten());
    }
}

TEST(LogLines, AgentsLoggingAtOnceKeepEveryLineWhole)
{
    constexpr int kAgents = 4;
    constexpr int kPackets = 25;
    const std::string frame = dataFile("object_detection/frame_ten_objects.xml");

    std::string errorText;
    const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
    ASSERT_TRUE(library) << errorText;
    std::vector<AttachedAgent> agents;
    for (int i = 0; i < kAgents; ++i)
    {
        agents.push_back(attach(library, 1, deviceNeverAsked(), kAllObjectTypes, true));
        ASSERT_TRUE(agents.back().agent);
    }

    StandardErrorToFile log;
    ASSERT_TRUE(log.ok());
    // A second process writes to the same file at the same time, as a server's other libraries
    // and processes may: only a line written in one piece stays whole then.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    std::vector<std::thread> threads;
    for (const auto& attached: agents)
    {
        threads.emplace_back(
            [&attached, &frame]
            {
                for (int i = 0; i < kPackets; ++i)
                    attached.agent->pushMetadata(1000000, frame);
            });
    }
    for (auto& thread: threads)
        thread.join();
    if (child == 0)
        _exit(0);
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Each agent of each process wrote the first packet's lines once and the later packets' lines after them.
    std::map<std::string, int> expected;
    for (const auto& line: tenObjectFrameLines(true))
        expected[line] += 2 * kAgents;
    for (const auto& line: tenObjectFrameLines(false))
        expected[line] += 2 * kAgents * (kPackets - 1);
    std::map<std::string, int> written;
    const std::string text = log.takeWritten();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ('\n', text.back());
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        ++written[text.substr(start, end - start)];
        start = end + 1;
    }
    EXPECT_EQ(expected, written);
}

} // namespace
