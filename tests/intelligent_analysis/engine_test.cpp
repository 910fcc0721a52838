// The intelligent analysis plugin and engine: camera acceptance, the engine manifest with its
// settings model, and what the engine logs when it starts.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_plugin.h>
#include <nx/sdk/i_plugin.h>
#include <nx/sdk/ptr.h>

#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/plugin.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/test_host.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using test::FakeCamera;

// Entry point handed to the linked test library. Only index 0 yields a plugin; any other index
// returns null. The caller owns the returned object, which is why the start-up test wraps it in a
// Ptr at once.
extern "C" nx::sdk::IPlugin* createIntelligentPluginForEngineTests(int index)
{
    // The plugin is built inside its GuardedPlugin wrapper, so calls made by these tests pass
    // through the wrapper as well as the plugin.
    return index == 0 ? new analytics::GuardedPlugin<analytics::intelligent_analysis::Plugin>()
        : nullptr;
}

// Compared whole with the target of each recorded request, so the path, the parameters and their
// order all have to match.
const std::string kDeviceInfoRequest = "/cgi-bin/param.cgi?action=get&type=deviceInfo";

// Gives each test a fresh fake camera and an engine obtained through the library and plugin, as a
// host would get it. Tests that alter the camera's answers affect only their own instance.
class IntelligentEngine: public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache lives outside the fixture, so it is emptied here to stop an earlier test in
        // the same process from influencing the requests of this one.
        analytics::test_support::resetDigestChallengeCache();
        test::playVeltrixCamera(camera);
        library = test::Library::linked(&createIntelligentPluginForEngineTests);
        engine = library->createPlugin(0)->createEngine();
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use the
        // engine without checking it again.
        ASSERT_TRUE(engine);
    }

    // Members are destroyed in reverse order of declaration: the engine goes first, then the
    // library, then the camera. Keep this order so that the engine never outlives what it was made
    // from.
    FakeCamera camera;
    std::shared_ptr<test::Library> library;
    std::shared_ptr<test::HostEngine> engine;
};

// Checks two things for each row: the verdict, and whether the camera was contacted at all. A
// wrong vendor, model or URL scheme has to be rejected without a request, while a refusal, a 404
// or silence can only be found out by asking.
TEST_F(IntelligentEngine, AcceptsOnlyAVeltrixCameraThatAnswersTheDeviceInformationRequest)
{
    // How the fake camera treats the deviceInfo request in a row. In the loop, c.camera is this
    // value, while plain camera is the fixture's fake.
    enum class Camera { answers, refuses, unknownGroup, silent };
    struct Case
    {
        const char* name;
        std::string vendor;
        std::string model;
        bool https;
        std::string url; //< Empty: the camera's own.
        Camera camera;
        bool compatible;
        // True when at least one request must reach the camera, false when there must be none.
        bool asked;
    };
    // The second row also shows that the vendor need not be exactly "Veltrix": "Veltrix Inc." is
    // accepted too.
    const Case cases[] = {
        {"answering camera", "Veltrix", "QVM-F2000", false, "", Camera::answers, true, true},
        {"over HTTPS", "Veltrix Inc.", "QVM-F5000", true, "", Camera::answers, true, true},
        {"another vendor", "Acme", "QVM-F2000", false, "", Camera::answers, false, false},
        {"another model", "Veltrix", "QVX-2000", false, "", Camera::answers, false, false},
        {"URL not understood", "Veltrix", "QVM-F2000", false, "rtsp://127.0.0.1/stream",
            Camera::answers, false, false},
        {"refusal", "Veltrix", "QVM-F2000", false, "", Camera::refuses, false, true},
        {"no such group", "Veltrix", "QVM-F2000", false, "", Camera::unknownGroup, false, true},
        {"no answer", "Veltrix", "QVM-F2000", false, "", Camera::silent, false, true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        analytics::test_support::resetDigestChallengeCache();
        // All rows share one camera, so the answer set for an earlier row is removed first. The
        // drop flag on the next line is likewise written for every row, which turns it off again
        // where it is not wanted.
        camera.removeAnswer(FakeCamera::kParamCgi, "deviceInfo");
        camera.setDrop(FakeCamera::kParamCgi, "deviceInfo", c.camera == Camera::silent);
        camera.setParams(FakeCamera::kParamCgi, "deviceInfo",
            c.camera == Camera::unknownGroup ? test::ParamList() : test::simulatedDeviceInfo());
        if (c.camera == Camera::refuses)
            camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "Error,return=-1");
        if (c.camera == Camera::unknownGroup)
            camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "", 404);
        // Leaves only the requests caused by this row's isCompatible() call to be counted below.
        camera.clearRequests();

        test::DeviceSpec device = test::simulatedDevice(camera, c.https);
        device.vendor = c.vendor;
        device.model = c.model;
        if (!c.url.empty())
            device.url = c.url;

        EXPECT_EQ(engine->isCompatible(device), c.compatible);
        const auto requests = camera.requests();
        // Only the presence of requests is checked, not their number, so a request that is
        // repeated still passes. When none is expected, the loop below has nothing to visit.
        EXPECT_EQ(!requests.empty(), c.asked);
        for (const auto& request: requests)
        {
            EXPECT_EQ(request.target, kDeviceInfoRequest);
            EXPECT_EQ(request.https, c.https);
        }
    }
}

// The camera sends status 404 with an empty body, yet the log has to show "Error,return=404": the
// status stands in for the missing answer text.
TEST_F(IntelligentEngine, RefusalIsLoggedWithTheHostAndTheAnswer)
{
    camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "", 404);
    // Has to exist before isCompatible() runs, or the line written during that call would be
    // missed.
    const test::LogCapture log;

    EXPECT_FALSE(engine->isCompatible(test::simulatedDevice(camera)));

    EXPECT_TRUE(log.contains(
        "[engine] Host:127.0.0.1 Not Support Intell, urlResponse:Error,return=404"));
}

TEST_F(IntelligentEngine, ManifestOffersAllFifteenEventTypesAndRuleSections)
{
    // The check after the next line then proves that building the manifest sends nothing to the
    // camera.
    camera.clearRequests();
    const std::string text = engine->manifest();
    EXPECT_TRUE(camera.requests().empty());

    // ordered_json keeps keys in document order, whereas plain json would sort them and put
    // "capabilities" first. The comparison below therefore covers the order of the top-level keys
    // too.
    const auto manifest = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item: manifest.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
        "typeLibrary", "capabilities", "streamTypeFilter", "deviceAgentSettingsModel"}));
    EXPECT_EQ(manifest["capabilities"], "");
    EXPECT_EQ(manifest["streamTypeFilter"], "metadata");

    const std::vector<std::pair<std::string, std::string>> eventTypes = {
        {"intelligent.intrusion", "Instrusion"},
        {"intelligent.lineCrossing", "Single Line Crossing"},
        {"intelligent.doubleLineCrossing", "Double Line Crossing"},
        {"intelligent.multiLoitering", "Multi-Loitering"},
        {"intelligent.retrograde", "Retrograde"},
        {"intelligent.peopleCount", "People Counting"},
        {"intelligent.enterArea", "Enter Area"},
        {"intelligent.leaveArea", "Leave Area"},
        {"intelligent.smartMotion", "Smart Motion"},
        {"intelligent.noParking", "Illegal Parking"},
        {"intelligent.fall", "Fall Detection"},
        {"intelligent.fight", "Fight Detection"},
        {"intelligent.running", "Running Detection"},
        {"intelligent.quelen", "Area People Limit"},
        {"intelligent.perimeter", "Perimeter Detect"},
    };
    const auto& types = manifest["typeLibrary"]["eventTypes"];
    // Fatal, because the loop indexes both lists with the same i and would run past the end of a
    // shorter manifest list. Matching by index also fixes the order of the event types.
    ASSERT_EQ(types.size(), eventTypes.size());
    for (size_t i = 0; i < eventTypes.size(); ++i)
    {
        SCOPED_TRACE(eventTypes[i].first);
        EXPECT_EQ(types[i]["id"], eventTypes[i].first);
        EXPECT_EQ(types[i]["name"], eventTypes[i].second);
        EXPECT_EQ(types[i]["flags"], "stateDependent|regionDependent");
    }

    const auto& model = manifest["deviceAgentSettingsModel"];
    EXPECT_EQ(model["type"], "Settings");
    ASSERT_EQ(model["items"].size(), 1u);
    EXPECT_EQ(model["items"][0]["type"], "GroupBox");
    EXPECT_EQ(model["items"][0]["caption"], "Report Event Type");

    // Expected settings of one rule. The defaults describe the commonest case, eight polygons, so
    // a row names a figure or a count only where it differs: LineCrossing has eight lines,
    // DoubleLineCrossing two and PeopleCount one.
    struct Rule
    {
        std::string key;
        std::string caption;
        std::string reportSwitch;
        std::string figure = "PolygonFigure";
        int figureCount = 8;
    };
    // A manager that has asked the camera nothing shows every rule with its built-in counts.
    const std::vector<Rule> rules = {
        {"Intrusion", "Instrusion", "event.intrusion.enable"},
        {"LineCrossing", "Single Line Crossing", "event.lineCrossing.enable", "LineFigure"},
        {"DoubleLineCrossing", "Double Line Crossing", "event.doubleLineCrossing.enable",
            "LineFigure", 2},
        {"MultiLoitering", "Multi-Loitering", "event.multiLoitering.enable"},
        {"Retrograde", "Retrograde", "event.retrograde.enable"},
        {"PeopleCount", "People Counting", "event.peopleCount.enable", "LineFigure", 1},
        {"EnterArea", "Enter Area", "event.enterArea.enable"},
        {"LeaveArea", "Leave Area", "event.leaveArea.enable"},
        {"SmartMotion", "Smart Motion", "event.smartMotion.enable"},
        {"NoParking", "Illegal Parking", "event.noParking.enable"},
        {"Fall", "Fall Detection", "event.fall.enable"},
        {"Fight", "Fight Detection", "event.fight.enable"},
        {"Running", "Running Detection", "event.running.enable"},
        {"QueLen", "Area People Limit", "event.queLen.enable"},
        {"Perimeter", "Perimeter Detect", "event.perimeter.enable"},
    };
    // The checkboxes and the sections are separate lists in the model, but entry i of each must
    // belong to rules[i].
    const auto& switches = model["items"][0]["items"];
    const auto& sections = model["sections"];
    ASSERT_EQ(switches.size(), rules.size());
    ASSERT_EQ(sections.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i)
    {
        const auto& rule = rules[i];
        SCOPED_TRACE(rule.key);
        EXPECT_EQ(switches[i]["type"], "CheckBox");
        EXPECT_EQ(switches[i]["name"], rule.reportSwitch);
        EXPECT_EQ(switches[i]["caption"], rule.caption);
        EXPECT_EQ(switches[i]["defaultValue"], true);

        const auto& section = sections[i];
        EXPECT_EQ(section["type"], "Section");
        // The section name keeps the capital letter of the key, "intelligent.Intrusion", unlike
        // the event type id "intelligent.intrusion".
        EXPECT_EQ(section["name"], "intelligent." + rule.key);
        EXPECT_EQ(section["caption"], rule.caption);
        const auto& box = section["items"][0];
        EXPECT_EQ(box["type"], "GroupBox");
        EXPECT_EQ(box["caption"], rule.caption);
        // The three items are the figure repeater, "Config" and "Action", in that order; the
        // assertion guards the indexing below.
        ASSERT_EQ(box["items"].size(), 3u);
        const auto& repeater = box["items"][0];
        EXPECT_EQ(repeater["type"], "Repeater");
        EXPECT_EQ(repeater["count"], rule.figureCount);
        EXPECT_EQ(repeater["template"]["items"][0]["type"], rule.figure);
        // The # is literal text in the template name. For example, LineCrossing expects
        // "LineCrossing.line#.figure" and Intrusion expects "Intrusion.polygon#.figure".
        EXPECT_EQ(repeater["template"]["items"][0]["name"],
            rule.key + (rule.figure == "LineFigure" ? ".line#.figure" : ".polygon#.figure"));
        EXPECT_EQ(box["items"][1]["caption"], "Config");
        EXPECT_EQ(box["items"][2]["caption"], "Action");
    }
}

// Does not use the fixture, since creating an engine in this process is not needed: the whole
// check happens in the child, which reports its result through its exit code.
TEST(IntelligentEngineIni, DeviceDependentCapabilityComesFromTheIniFile)
{
    // The ini file is read once per process: look at it from a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process id keeps the folder of the child apart from that of the parent, as well as from
    // those of other runs going on at the same time.
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("intelligent_ini_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(dir / "analytics_plugin_intelligent.ini") << "deviceDependent=true\n";

    // The environment variable is set before the library and engine are created, so the ini folder
    // is known by the time the setting is read. The empty pattern accepts any output on stderr,
    // leaving the exit code to decide.
    EXPECT_EXIT(
        {
            setenv("NX_INI_DIR", dir.c_str(), /*overwrite*/ 1);
            const auto library = test::Library::linked(&createIntelligentPluginForEngineTests);
            const auto engine = library->createPlugin(0)->createEngine();
            const auto manifest = nlohmann::json::parse(engine->manifest());
            // The process runs the test again to get here, and made a folder of its own.
            std::filesystem::remove_all(dir);
            std::exit(manifest["capabilities"] == "deviceDependent" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Removes the parent's folder. The child leaves through std::exit() and never reaches this
    // line, hence its own removal above.
    std::filesystem::remove_all(dir);
}

TEST_F(IntelligentEngine, PluginAndEngineAreCreatedAsTheHostAsks)
{
    const auto plugin = library->createPlugin(0);
    ASSERT_TRUE(plugin);
    const auto manifest = nlohmann::ordered_json::parse(plugin->manifest());
    EXPECT_EQ(manifest["id"], "Veltrix.intelligent");
    EXPECT_EQ(manifest["name"], "Veltrix Intelligent Analysis");
    EXPECT_EQ(manifest["description"], "A plugin for Intelligent Analysis.");
    EXPECT_EQ(manifest["version"], "1.0.3.10");
    EXPECT_EQ(manifest["vendor"], "Veltrix");

    std::string errorText;
    EXPECT_TRUE(plugin->createEngine(&errorText)) << errorText;
}

// Works with the SDK interfaces directly instead of the library wrapper, so that each row can
// choose the home directory or leave the utility provider out altogether.
TEST_F(IntelligentEngine, StartUpLogsTheServerSdkVersionAndTheHomeDirectory)
{
    struct Case
    {
        const char* name;
        bool utilityProvider;
        std::string homeDir;
        std::vector<std::string> expectedLines;
    };
    const Case cases[] = {
        {"no home directory", true, "",
            {"[engine] SDK version built into the Server: \"5.1.0 test host\"",
                "[engine] Plugin home dir: absent"}},
        {"home directory", true, "/opt/server/plugins/veltrix",
            {"[engine] Plugin home dir: \"/opt/server/plugins/veltrix\""}},
        {"no utility provider", false, "", {"utilityProvider"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each row, opened before the plugin exists, so a line logged for an
        // earlier row cannot satisfy this one.
        const test::LogCapture log;
        const nx::sdk::Ptr<nx::sdk::IPlugin> entryPointPlugin(
            createIntelligentPluginForEngineTests(0));
        const auto plugin = entryPointPlugin->queryInterface<nx::sdk::analytics::IPlugin>();
        ASSERT_TRUE(plugin);
        // Without a provider the engine must still be created, as the assertions below apply to
        // every row; the log then has to mention utilityProvider.
        if (c.utilityProvider)
            plugin->setUtilityProvider(test::makeUtilityProvider(c.homeDir).get());
        const auto result = plugin->createEngine();
        ASSERT_TRUE(result.isOk());
        // Takes over the reference held by the result, so the engine is released at the end of the
        // row.
        const nx::sdk::Ptr<nx::sdk::analytics::IEngine> createdEngine(result.value());
        ASSERT_TRUE(createdEngine);
        for (const auto& line: c.expectedLines)
            EXPECT_TRUE(log.contains(line)) << line;
    }
}

} // namespace
