// plugin-host check with --set: after the camera's values, a second delivery with the given
// changes; the requests the camera received and the errors are printed, and the exit status
// tells whether the camera took them.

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

struct Case
{
    std::string name;
    std::string plugin;
    void (*playCamera)(FakeCamera&);
    std::string sets; //< The --set arguments.
    std::string setType; //< The parameter group the change goes to.
    std::string changedPart; //< What its set command carries.
    std::string sectionId;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> cases{
        {"intelligent", "intelligent", test::playVeltrixCamera,
            "--set Intrusion.sensitivity=4 --set Intrusion.alarmInterval=15", "perimeterParam",
            "&alarmInterval=15&sensitivity=4&", "intelligent.Intrusion"},
        {"fire and smoke", "advanced_intelligent", test::playVeltrixFireCamera,
            "--set Smoker.alarmInterval=20", "smokeParam", "&alarmInterval=20&",
            "advancedIntelligent.Smoker"},
        {"thermal", "thermal", test::playThermalCamera,
            "--set PrivacyZoneMasking.showShieldEnable=true", "shieldArea",
            "&showShieldEnable=1", "thermal.PrivacyZoneMasking"},
    };
    return cases;
}

std::string checkCommand(const Case& c, const FakeCamera& camera)
{
    return std::string(PLUGIN_HOST_PATH) + " check --plugin " + c.plugin + " --url '"
        + test::simulatedDevice(camera).url + "' --login " + camera.login() + " --password "
        + camera.password() + " " + c.sets + " 2>/dev/null";
}

TEST(PluginHostCheckSet, SecondDeliveryWithTheChangesAndItsRequests)
{
    for (const auto& c: cases())
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        c.playCamera(camera);

        const auto taken = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(taken.status, 0) << taken.output;
        EXPECT_NE(taken.output.find("Requests the camera received:"), std::string::npos);
        const std::string setHead = "  /cgi-bin/param.cgi?action=set&type=" + c.setType + "&";
        const size_t set = taken.output.find(setHead);
        ASSERT_NE(set, std::string::npos) << taken.output;
        const std::string setLine = taken.output.substr(set, taken.output.find('\n', set) - set);
        EXPECT_NE(setLine.find(c.changedPart), std::string::npos) << setLine;
        EXPECT_NE(setLine.find(" -> 200"), std::string::npos) << setLine;
        EXPECT_NE(taken.output.find("The camera took the settings."), std::string::npos);

        camera.refuseSet(FakeCamera::kParamCgi, c.setType);
        const auto refused = test::runCommand(checkCommand(c, camera));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("Error for " + c.sectionId + ": "), std::string::npos)
            << refused.output;
        EXPECT_NE(refused.output.find("The camera did not take the settings."),
            std::string::npos);
    }
}

TEST(PluginHostCheckSet, CameraThatDoesNotAnswerFailsTheCheck)
{
    const Case& c = cases().front();
    FakeCamera camera;
    c.playCamera(camera);
    // The rule's group never answers: accepted, the rule stays unread, and its reading again
    // at the second delivery fails too.
    camera.setDrop(FakeCamera::kParamCgi, c.setType, true);
    const auto result = test::runCommand(checkCommand(c, camera));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.setType + "&cameraID=1 -> no answer"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Error for " + c.sectionId + ": Post Get Request Fail"),
        std::string::npos) << result.output;
}

TEST(PluginHostCheckSet, SetWithoutEqualsSignIsAUsageError)
{
    const auto result = test::runCommand(std::string(PLUGIN_HOST_PATH)
        + " check --plugin intelligent --url http://127.0.0.1:1/ --login a --password b"
          " --set Intrusion.sensitivity 2>&1");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("[--set ID=VALUE]..."), std::string::npos) << result.output;
}

} // namespace
