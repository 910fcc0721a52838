// What one metadata packet costs on each sub-plugin's metadata road, measured as the server runs
// the library: the built library loaded with dlopen, the packet pushed through pushDataPacket,
// every log line written to standard error (sent to /dev/null). Beside it the same road with the
// log muted (the code linked in, its debug stream discarding), which splits off the log's share.
// Each road reports its time as a multiple of a bare tinyxml2 parse of the same text measured in
// the same run (counter "xParse").

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <support/fake_camera.h>
#include <support/host_objects.h>
#include <support/log_capture.h>
#include <support/metadata_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/standard_error_redirect.h>
#include <support/test_host.h>

extern "C" nx::sdk::IPlugin* createNxPluginByIndex(int instanceIndex);

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

std::string packetText(const char* dataFile)
{
    return test::readFile(std::string(TEST_DATA_DIR) + "/" + dataFile);
}

/** One sub-plugin's metadata road and the packet measured on it. */
struct Road
{
    const char* name;
    int pluginIndex; //< Of createNxPluginByIndex.
    /** Makes the fake camera answer as the plugin's camera; null: the agent asks it nothing. */
    void (*playCamera)(test::FakeCamera&);
    const char* dataFile; //< Of the test data folder.
    /** Objects are stamped with video time: a frame goes first. */
    bool videoFrameFirst;
    /** What the server delivers after creation: the engine's defaults that the road reads. */
    test::StringMap settings = {};
};

const Road kRoads[] = {
    {"intelligentIntrusion", 0, test::playVeltrixCamera,
        "intelligent_analysis/intrusion_started.xml", false},
    {"objectDetectionTenObjects", 1, nullptr, "object_detection/frame_ten_objects.xml", true,
        {{"ai.person.enable", "true"}, {"ai.face.enable", "true"},
            {"ai.vehicle.enable", "true"}}},
    {"thermalThresholdAlarm", 2, test::playThermalCamera,
        "thermal/threshold_alarm_started.xml", false},
    {"fireSmokeAndFlame", 3, test::playVeltrixFireCamera,
        "advanced_intelligent_analysis/smoke_flame_started.xml", false},
    {"licencePlate", 4, nullptr, "lpr/plate.xml", true},
};

/** Standard error goes to /dev/null while it lives: written, as in production, but unseen. */
class StandardErrorToDevNull
{
public:
    StandardErrorToDevNull(): m_fd(open("/dev/null", O_WRONLY | O_CLOEXEC)), m_redirect(m_fd) {}
    ~StandardErrorToDevNull()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

private:
    const int m_fd;
    const test::StandardErrorRedirect m_redirect;
};


void parse(const std::string& text)
{
    tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(document.RootElement());
}

/** Seconds per bare parse of `text`, over at least `times` parses. */
double secondsPerParse(const std::string& text, int64_t times)
{
    using Clock = std::chrono::steady_clock;
    times = std::max<int64_t>(times, 1000);
    const auto start = Clock::now();
    for (int64_t i = 0; i < times; ++i)
        parse(text);
    return std::chrono::duration<double>(Clock::now() - start).count() / (double) times;
}

/**
 * Attaches an agent of the road's plugin of `library` to its camera, then measures pushing the
 * road's packet through pushDataPacket; "xParse" is its time over a bare parse's.
 */
void measureRoad(benchmark::State& state, const Road& road,
    const std::shared_ptr<test::Library>& library)
{
    test::FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    test::DeviceSpec device;
    if (road.playCamera)
    {
        road.playCamera(camera);
        device = test::simulatedDevice(camera);
    }
    else
    {
        device.url = "http://192.0.2.10/onvif/device_service"; //< Never asked.
    }

    std::string errorText;
    const auto plugin = library ? library->createPlugin(road.pluginIndex) : nullptr;
    const auto engine = plugin ? plugin->createEngine(&errorText) : nullptr;
    const auto agent = engine ? engine->obtainDeviceAgent(device, &errorText) : nullptr;
    if (!agent)
    {
        state.SkipWithError(("no device agent: " + errorText).c_str());
        return;
    }
    // Packets are let go at once, as a host that is quick about it would.
    agent->handler().setPacketCallback([](IMetadataPacket* /*metadataPacket*/) {});
    if (!road.settings.empty())
        agent->setSettings(road.settings);
    if (road.videoFrameFirst)
        agent->pushVideoFrame(1000000);

    const std::string text = packetText(road.dataFile);
    const auto packet = makePtr<test::HostCustomMetadataPacket>(1000000, text);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _: state)
    {
        if (!agent->pushPacket(packet.get()))
        {
            state.SkipWithError("the agent refused the packet");
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (state.iterations() == 0)
        return;
    const double perPacket = seconds / (double) state.iterations();
    state.counters["xParse"] = perPacket / secondsPerParse(text, state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t) text.size());
}

/** As production runs it: the built library through dlopen, its log written to /dev/null. */
void BM_production(benchmark::State& state, const Road& road)
{
    const StandardErrorToDevNull devNull;
    std::string errorText;
    const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
    if (!library)
    {
        state.SkipWithError(("cannot load the library: " + errorText).c_str());
        return;
    }
    measureRoad(state, road, library);
}

/** The same road with the log muted: the share of the cost that is not the log. */
void BM_muted(benchmark::State& state, const Road& road)
{
    const test::MutedLog mutedLog; //< The code linked in; the dlopen'd library's log is its own.
    measureRoad(state, road, test::Library::linked(&createNxPluginByIndex));
}

void BM_tinyxml2Parse(benchmark::State& state, const Road& road)
{
    const std::string text = packetText(road.dataFile);
    for (auto _: state)
        parse(text);
    state.SetBytesProcessed(state.iterations() * (int64_t) text.size());
}

const bool kRegistered =
    []
    {
        for (const Road& road: kRoads)
        {
            const std::string name = road.name;
            benchmark::RegisterBenchmark((name + "/production").c_str(), BM_production, road);
            benchmark::RegisterBenchmark((name + "/muted").c_str(), BM_muted, road);
            benchmark::RegisterBenchmark((name + "/tinyxml2Parse").c_str(), BM_tinyxml2Parse, road);
        }
        return true;
    }();

} // namespace
