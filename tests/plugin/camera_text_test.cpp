// Text from the camera reaches the terminal only escaped: plugin-host check prints the camera's
// device information, the library's errors that quote its answers, its refusals and its values
// on one line each, with line breaks, control characters, escape sequences and NUL bytes
// written as escapes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_thermal_camera.h>

namespace {

using test::FakeCamera;

// Each case plays its own camera, plants raw bytes in one or two of its answers and runs the tool
// as a separate process. The output is then judged twice: the escaped form has to be there, and
// the raw bytes must be nowhere in it.
TEST(PluginHostCameraText, EveryLineThatShowsItEscapesIt)
{
    struct Case
    {
        std::string name;
        std::string plugin;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*playCamera)(FakeCamera&);
        std::string sets;
        std::vector<std::string> expected;
    };
    // In the expected texts a raw literal such as R"(\x1B)" is four printable characters, while
    // "\n" in an ordinary literal is a real line break of the output.
    const std::vector<Case> cases{
        {"device information and a refusal", "intelligent",
            [](FakeCamera& camera)
            {
                test::playVeltrixCamera(camera);
                camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo",
                    "deviceModel=QVM-F2000\x1B[2J\nsoftwareVersion=5.4\x07\n");
                camera.refuseSet(FakeCamera::kParamCgi, "perimeterParam",
                    "Error \x1B]0;owned\x07\x1B[2J\nsecond line");
            },
            "--set Intrusion.sensitivity=4",
            {R"(: Veltrix "QVM-F2000\x1B[2J", firmware "5.4\x07" (from the camera's device )"
                "information: deviceModel, softwareVersion)\n",
                "\nError for intelligent.Intrusion: SetPerimeterParam:Error "
                R"(\x1B]0;owned\x07\x1B[2J\nsecond line)" "\n",
                R"( answered "Error \x1B]0;owned\x07\x1B[2J\nsecond line".)" "\n"}},
        {"a refusal that holds a NUL byte", "intelligent",
            [](FakeCamera& camera)
            {
                test::playVeltrixCamera(camera);
                // The length is given because a string built from the bare literal would end at
                // the NUL: 2 + 1 + 5 = 8 bytes.
                camera.refuseSet(
                    FakeCamera::kParamCgi, "perimeterParam", std::string("OK\0error", 8));
            },
            "--set Intrusion.sensitivity=4",
            {"\nRefused by the camera: 1 of 15 rules: intelligent.Intrusion (Instrusion) "
                "answered \"OK\" and more after a NUL byte, where the plugin's message to the "
                "host ends.\n"}},
        {"a value", "thermal",
            [](FakeCamera& camera)
            {
                test::playThermalCamera(camera);
                camera.setParams(FakeCamera::kParamCgi, "AIThermalVersionInfo",
                    {{"Version", "V2\x1B[2J\x07"}, {"Sequence", "123"}});
            },
            "",
            {"\n    VersionInformation.Version = " R"("V2\x1B[2J\x07" (escaped))" "\n"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        FakeCamera camera;
        c.playCamera(camera);
        // Standard error is merged in, so the checks below cover both streams.
        const auto result = test::runCommand(std::string(PLUGIN_HOST_PATH)
            + " check --plugin " + c.plugin + " --url " + test::simulatedDevice(camera).url
            + " --login " + camera.login() + " --password " + camera.password() + " " + c.sets
            + " 2>&1");
        for (const auto& line: c.expected)
            EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
        // A line feed cannot be on this list, as the output has its own; the expected texts cover
        // it by holding the planted one as a written \n.
        for (const char raw: {'\x1B', '\x07', '\0', '\r'})
            EXPECT_EQ(result.output.find(raw), std::string::npos) << (int) raw;
    }
}

} // namespace
