// The thermal plugin of the built library on a camera whose answers to one page were cut short
// on the wire or do not add up: the page is no reading. The host keeps its own values for it,
// the page is read again before the next write and, still unread, is not written; its section
// carries the camera's answer. The other pages are written as ever.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;

constexpr int kThermalIndex = 2;
const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";

class ThermalAnswers: public test::BuiltPluginTest
{
protected:
    ThermalAnswers(): BuiltPluginTest(kThermalIndex, test::playThermalCamera) {}
};

bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

TEST_F(ThermalAnswers, PageWhoseAnswerDoesNotAddUpIsNeitherShownNorWritten)
{
    struct Case
    {
        const char* name;
        std::string type; //< The parameter group answered so.
        std::string answer;
        std::string sectionId;
        test::StringMap hostOwn; //< The host's values of the page, kept.
    };
    const Case cases[] = {
        {"the LED, cut short", "ledControlParam", "ID=0\nDisplayMode=1\nBright",
            "thermal.LedControl", {{"LedControl.Brightness", "11"}}},
        {"the masks, two points under a count of three", "shieldArea",
            "shieldEnable=1\nshowShieldEnable=1\nregionCount=1\nregionBegin=1\npointCount=3\n"
            "pointBegin=1\npointX=10\npointY=10\nnext_pointURL=2\npointX=50\npointY=10\n"
            "regionEnd=1\n",
            "thermal.PrivacyZoneMasking", {{"PrivacyZoneMasking.shieldEnable", "false"}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        camera.setAnswer(FakeCamera::kParamCgi, c.type, c.answer);
        const auto agent = engine->obtainDeviceAgent(test::simulatedDevice(camera));
        ASSERT_TRUE(agent);
        takeRequests();

        const auto first = agent->setSettings(c.hostOwn);
        ASSERT_TRUE(first.hasResponse);
        for (const auto& [id, value]: c.hostOwn)
            EXPECT_EQ(first.values.at(id), value) << id;

        const auto second = agent->setSettings(first.values);
        std::vector<std::string> reads;
        for (const auto& target: takeRequests())
        {
            EXPECT_FALSE(startsWith(target, kSet + c.type + "&")) << target;
            if (startsWith(target, kGet + c.type + "&"))
                reads.push_back(target);
        }
        EXPECT_EQ(reads.size(), 1U); //< Read again before the write.
        ASSERT_TRUE(second.errors.count(c.sectionId));
        EXPECT_NE(second.errors.at(c.sectionId).find(c.answer), std::string::npos);
        EXPECT_EQ(second.errors.size(), 1U);
        for (const auto& [id, value]: c.hostOwn)
            EXPECT_EQ(second.values.at(id), value) << id;
        camera.removeAnswer(FakeCamera::kParamCgi, c.type);
    }
}

} // namespace
