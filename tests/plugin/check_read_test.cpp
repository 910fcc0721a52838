// plugin-host check and settings on a camera that leaves rules or pages unanswered when the
// agent is created: each one not read is named with what became of its reading (no answer, not
// asked after another request got none, an answer without its values), its values are the
// plugin's defaults marked so, and the exit status is not 0. And plugin-host settings: every
// setting with its type, what it takes and its value, the defaults or a camera's.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>

namespace {

using test::FakeCamera;

/** The parameter type of a query target ("type=X&..."). */
std::string typeOf(const std::string& target)
{
    const size_t start = target.find("type=") + 5;
    return target.substr(start, target.find('&', start) - start);
}

struct ReadCase
{
    std::string name;
    std::string plugin;
    void (*playCamera)(FakeCamera&);
    /** The parameter groups the camera never answers. */
    std::vector<std::string> dropped;
    int status;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

std::vector<std::string> thermalTypes()
{
    std::vector<std::string> types;
    for (const auto& target: test::thermalParameterTargets())
        types.push_back(typeOf(target));
    return types;
}

std::string withCamera(const std::string& command, const FakeCamera& camera)
{
    return std::string(PLUGIN_HOST_PATH) + " " + command + " --url '"
        + test::simulatedDevice(camera).url + "' --login " + camera.login() + " --password "
        + camera.password() + " 2>&1";
}

TEST(PluginHostCheckRead, RulesAndPagesTheCameraDidNotAnswerAreNamedAndFailTheCheck)
{
    const std::vector<ReadCase> cases{
        {"every rule read", "intelligent", test::playVeltrixCamera, {}, 0,
            {"Read from the camera: 15 of 15 rules.", "  intelligent.Intrusion (Instrusion):\n",
                "    Intrusion.enable = true\n"},
            {"not read from the camera", "could not be read"}},
        {"stalled on its first read", "intelligent", test::playVeltrixCamera,
            {"perimeterAbility"}, 1,
            {"15 of 15 rules could not be read, as the plugin did not ask for their reading "
                "after the camera left /cgi-bin/param.cgi?action=get&type=perimeterAbility&"
                "cameraID=1 unanswered (it then leaves the camera alone for the rest of that "
                "pass): intelligent.Intrusion (Instrusion), intelligent.LineCrossing (Single Line "
                "Crossing),",
                "Run it again, or with --verbose",
                "  intelligent.Intrusion (Instrusion): not read from the camera; the plugin's "
                "defaults:\n",
                "    Intrusion.enable = false (default)\n",
                "Their values above are the plugin's defaults, marked (default), not the "
                "camera's"},
            {"Read from the camera:"}},
        {"stalled at multi-loitering", "intelligent", test::playVeltrixCamera,
            {"multiLoiterParam"}, 1,
            {"\n1 of 15 rules could not be read, as the camera did not answer the reading: "
                "intelligent.MultiLoitering (Multi-Loitering).\n",
                "\n11 of 15 rules could not be read, as the plugin did not ask for their reading "
                "after the camera left /cgi-bin/param.cgi?action=get&type=multiLoiterParam&"
                "cameraID=1 unanswered (it then leaves the camera alone for the rest of that "
                "pass): intelligent.Retrograde (Retrograde),",
                "    Intrusion.enable = true\n", "    MultiLoitering.enable = false (default)\n",
                "Run it again, or with --verbose"},
            {"Intrusion.enable = false"}},
        {"answered without the rules' values", "intelligent",
            [](FakeCamera& camera)
            {
                test::playVeltrixCamera(camera);
                for (const auto& rule: test::simulatedRules())
                {
                    if (rule.key != "Intrusion")
                        camera.setAnswer(FakeCamera::kParamCgi, rule.paramType, "foo=1\n");
                }
            },
            {}, 1,
            {"\n14 of 15 rules could not be read, as the camera answered the reading (HTTP 200), "
                "but not with values the plugin can read: intelligent.LineCrossing (Single Line "
                "Crossing), ",
                "The camera answered each reading, so a new run would read the same; the "
                "library's log names what the plugin missed in each answer.\n"},
            {"Run it again", "did not answer"}},
        {"fire and smoke, stalled on its first parameters", "advanced_intelligent",
            test::playVeltrixFireCamera, {"smokeParam"}, 1,
            {"1 of 3 rules could not be read, as the camera did not answer the reading: "
                "advancedIntelligent.Smoker",
                "2 of 3 rules could not be read, as the plugin did not ask for their reading",
                "    FireSpot.enable = false (default)\n"},
            {}},
        {"thermal, stalled on every read", "thermal", test::playThermalCamera, thermalTypes(),
            1,
            {"1 of 32 pages could not be read, as the camera did not answer the reading: "
                "thermal.TemperatureParameter",
                "31 of 32 pages could not be read, as the plugin did not ask for their reading "
                "after the camera left /cgi-bin/param.cgi?action=get&type="
                "thermalImagerConfigureParam&cameraID=1 unanswered",
                "    LedControl.Brightness = 0 (default)\n"},
            {"LedControl.Brightness = 50"}},
        {"thermal, the LED page unanswered", "thermal", test::playThermalCamera,
            {"ledControlParam"}, 1,
            {"1 of 32 pages could not be read, as the camera did not answer the reading: "
                "thermal.LedControl (Settings).",
                "    LedControl.Brightness = 0 (default)\n",
                "    PrivacyZoneMasking.shieldEnable = true\n"},
            {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        c.playCamera(camera);
        for (const auto& type: c.dropped)
            camera.setDrop(FakeCamera::kParamCgi, type, true);
        const auto result = test::runCommand(withCamera("check --plugin " + c.plugin, camera));
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_NE(result.output.find("isCompatible: true"), std::string::npos);
        for (const auto& text: c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text;
        for (const auto& text: c.absent)
            EXPECT_EQ(result.output.find(text), std::string::npos) << text;
    }
}

TEST(PluginHostSettings, EverySettingWithItsTypeWhatItTakesAndItsValue)
{
    struct Case
    {
        std::string name;
        void (*playCamera)(FakeCamera&); //< Null: no camera, the defaults.
        std::string plugin;
        std::vector<std::string> dropped;
        int status;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"intelligent defaults", nullptr, "intelligent", {}, 0,
            {"    event.intrusion.enable (check box: true or false) = true (default)\n",
                "    Intrusion.sensitivity (spin box: a whole number from 1 to 5) = 1 (default)\n",
                "    Intrusion.limitType (combo box: one of Intrusion.limitType.close (Close), "
                "Intrusion.limitType.personcar (Person Or Car), Intrusion.limitType.person "
                "(Person), Intrusion.limitType.car (Car)) = Intrusion.limitType.close "
                "(default)\n",
                "    Intrusion.outputChannel (check-box group: a JSON list of any of "
                "Intrusion.outputChannel1 (1), Intrusion.outputChannel2 (2), as "
                "[\"Intrusion.outputChannel1\"]) = [] (default)\n",
                "    Intrusion.polygon8.figure (polygon figure: a figure of 3 to 8 points, x and "
                "y from 0 to 1, as JSON) = (none)\n",
                "    LineCrossing.line1.figure (line figure: a figure of 2 points, x and y from 0 "
                "to 1, as JSON) = (none)\n"}},
        {"thermal defaults", nullptr, "thermal", {}, 0,
            {"    LedControl.Brightness (text field: text matching ^(100|[1-9]?[0-9])$) = 0 "
                "(default)\n"}},
        {"intelligent camera", test::playVeltrixCamera, "intelligent", {}, 0,
            {"    Intrusion.sensitivity (spin box: a whole number from 1 to 5) = 3\n",
                "    Intrusion.limitType (combo box: one of Intrusion.limitType.close (Close), "
                "Intrusion.limitType.personcar (Person Or Car), Intrusion.limitType.person "
                "(Person), Intrusion.limitType.car (Car)) = Intrusion.limitType.person\n",
                "Read from the camera: 15 of 15 rules."}},
        {"fire camera", test::playVeltrixFireCamera, "advanced_intelligent", {}, 0,
            {"    FireSpot.box1.figure (box figure: a figure of 2 points, x and y from 0 to 1, "
                "as JSON) = {\"figure\": {\"color\": \"#ff4081\""}},
        {"thermal camera, the LED page unanswered", test::playThermalCamera, "thermal",
            {"ledControlParam"}, 1,
            {"  thermal.LedControl (Settings): not read from the camera; the plugin's "
                "defaults:\n",
                "    LedControl.Brightness (text field: text matching ^(100|[1-9]?[0-9])$) = 0 "
                "(default)\n",
                "1 of 32 pages could not be read, as the camera did not answer the reading: "
                "thermal.LedControl (Settings)."}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        if (c.playCamera)
            c.playCamera(camera);
        for (const auto& type: c.dropped)
            camera.setDrop(FakeCamera::kParamCgi, type, true);
        const std::string command = "settings --plugin " + c.plugin;
        const auto result = test::runCommand(c.playCamera ? withCamera(command, camera)
            : std::string(PLUGIN_HOST_PATH) + " " + command + " 2>&1");
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& text: c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text;
        if (!c.playCamera)
        {
            EXPECT_TRUE(camera.requests().empty());
        }
    }
}

} // namespace
