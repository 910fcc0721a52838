// The three demos of plugin-host share one printer: the same steps, requests with their answer
// status and repeated ones folded, values rounded for display, events alike, and a closing
// summary line.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/plugin_test_support.h>

namespace {

// Runs the plugin-host program as a child process and judges its exit status and standard output.
// The demo test goes through a table with one row for each plugin that has a demo, looking for the
// step numbers, for chosen fragments and for the closing line. The list test looks for the title
// of each of the six plugins and counts the engine manifests. Because the fragments are compared
// to the byte, a change to spacing or number format in the printer has to be made here too.
TEST(PluginHostDemo, EveryPluginIsShownTheSameWayAndSummedUp)
{
    // The plugin is the value given to --plugin, the summary is the exact end of the output, and
    // the expected texts may stand anywhere before it.
    struct Case
    {
        std::string plugin;
        std::string summary;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"intelligent",
            "Summary: camera accepted; 15 of 15 rules read, 15 written; 1 event raised: OK\n",
            {"  isCompatible: true\n",
                "    GET /cgi-bin/param.cgi?action=get&type=deviceInfo -> 401 (Digest "
                "challenge)\n    GET /cgi-bin/param.cgi?action=get&type=deviceInfo -> 200\n",
                "  intelligent.Intrusion (Instrusion):\n",
                "  The camera took every write.\n",
                "    Packet of events, timestamp 1000000 us, duration 0 us:\n"
                "      event intelligent.intrusion \"Intrusion:STARTED\", active\n"}},
        {"advanced_intelligent",
            "Summary: camera accepted; 3 of 3 rules read, 3 written; 1 event raised: OK\n",
            {"  isCompatible: true\n",
                "      FireSpot.box2.figure = {\"figure\": {\"color\": \"#ff4081\", \"points\": "
                "[[0.026, 0.083], [0.104, 0.25]]}, \"label\": \"FireSpot#2#\", "
                "\"showOnCamera\": false}\n",
                "  The camera took every write.\n",
                "    Packet of events, timestamp 1000000 us, duration 0 us:\n"
                "      event advancedIntelligent.flameSmoke \"SmokeFlame:STARTED\", active\n"}},
        {"thermal",
            "Summary: camera accepted; 32 of 32 pages read, 31 written; 1 event raised: OK\n",
            {"  isCompatible: true\n",
                "    GET /cgi-bin/param.cgi?action=get&type=thermalAbility&cameraID=1 -> 200 "
                "x 32\n",
                "    GET /cgi-bin/param.cgi?action=get&type=alarmDeploymentParam&cameraID=1 -> "
                "200 x 7\n",
                "  The camera took every write.\n",
                "    Packet of events, timestamp 1000000 us, duration 0 us:\n"
                "      event thermal.threshold \"Threshould Alarm:STARTED\", active\n"
                "        MaxTemperature = 38.5\n"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.plugin);
        // Standard error is thrown away, so what is written there can neither satisfy nor upset
        // the checks.
        const auto result = test::runCommand(
            std::string(PLUGIN_HOST_PATH) + " demo --plugin " + c.plugin + " 2>/dev/null");
        EXPECT_EQ(result.status, 0);
        // The newline in front makes the number begin a line, so a "1. " in the middle of a
        // sentence does not count.
        for (const char* step: {"\n1. ", "\n2. ", "\n3. ", "\n4. ", "\n5. "})
            EXPECT_NE(result.output.find(step), std::string::npos) << step;
        // The order between fragments is not checked. Where order matters, the lines share one
        // fragment, as with the 401 answer directly followed by the 200 one.
        for (const auto& text: c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text;
        // Guards the unsigned subtraction below: with 10 characters of output and a summary of 70
        // it would wrap to a huge position, and substr would throw.
        ASSERT_GE(result.output.size(), c.summary.size());
        EXPECT_EQ(result.output.substr(result.output.size() - c.summary.size()), c.summary);
    }
}

TEST(PluginHostList, ThePluginAndEngineManifestsOfEveryPlugin)
{
    const auto result =
        test::runCommand(std::string(PLUGIN_HOST_PATH) + " list 2>/dev/null");
    EXPECT_EQ(result.status, 0);
    // Each title holds index, name and id in one line, so a plugin listed under another's number
    // is noticed.
    for (const char* title: {"Plugin 0: Veltrix Intelligent Analysis (Veltrix.intelligent)\n",
        "Plugin 1: Veltrix Ai Multiobject (Veltrix.object_detection)\n",
        "Plugin 2: Veltrix Thermal (Veltrix.thermal)\n",
        "Plugin 3: Veltrix Advanced Intelligent Analysis (Veltrix.advancedIntelligent)\n",
        "Plugin 4: Veltrix LPR (Veltrix.lpr)\n", "Plugin 5: Veltrix EVENT (Veltrix.event)\n"})
    {
        EXPECT_NE(result.output.find(title), std::string::npos) << title;
    }
    size_t engines = 0;
    // The brace in the search text means that a heading counts only if a JSON object follows it on
    // the next line. Going on from at + 1 keeps the same match from being found again.
    for (size_t at = result.output.find("Engine manifest:\n{"); at != std::string::npos;
        at = result.output.find("Engine manifest:\n{", at + 1))
    {
        ++engines;
    }
    EXPECT_EQ(engines, 6u);
    // One engine with this key is enough here, as the search covers the whole output and not each
    // manifest.
    EXPECT_NE(result.output.find("\"deviceAgentSettingsModel\""), std::string::npos);
}

} // namespace
