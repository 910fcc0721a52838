// The rule plugins of the built library, loaded with dlopen, on a camera that answers every set
// command with one text: every rule and page judges it by the same rule. "OK" counts only as a
// word of its own, and an answer that says "NOT OK" or "error" is a refusal, whose section
// carries the camera's whole answer.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;
using test::StringMap;

struct PluginCase
{
    const char* name;
    int index;
    void (*playCamera)(FakeCamera&);
};

const PluginCase kPlugins[] = {
    {"intelligent analysis", 0, test::playVeltrixCamera},
    {"fire and smoke", 3, test::playVeltrixFireCamera},
    {"thermal", 2, test::playThermalCamera},
};

/** The "type=" of every set command among the requests. */
std::set<std::string> setTypes(const std::vector<std::string>& targets)
{
    const std::string head = "/cgi-bin/param.cgi?action=set&type=";
    std::set<std::string> types;
    for (const auto& target: targets)
    {
        if (target.rfind(head, 0) == 0)
            types.insert(target.substr(head.size(), target.find('&', head.size()) - head.size()));
    }
    return types;
}

/**
 * A new agent of the plugin delivers the camera's values unchanged twice: the first write is
 * taken, then the camera answers every set command of those groups with `answer`. The errors of
 * that second write; `types`, when given, gets the groups written.
 */
StringMap errorsOfWriteAnswered(const PluginCase& c, const std::shared_ptr<test::HostEngine>& engine,
    const std::string& answer, std::set<std::string>* types = nullptr)
{
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    c.playCamera(camera);
    const auto agent = engine->obtainDeviceAgent(test::simulatedDevice(camera));
    if (!agent)
    {
        ADD_FAILURE() << "no agent";
        return {};
    }
    const auto first = agent->setSettings({});
    camera.clearRequests();
    const auto taken = agent->setSettings(first.values);
    EXPECT_TRUE(taken.errors.empty()) << taken.errors.begin()->first;
    const std::set<std::string> written = setTypes(camera.requestTargets());
    EXPECT_FALSE(written.empty());
    for (const auto& type: written)
        camera.refuseSet(FakeCamera::kParamCgi, type, answer);
    if (types)
        *types = written;
    return agent->setSettings(taken.values).errors;
}

TEST(SetAnswers, EveryRuleAndPageTakesOkOnlyAsAWordOfItsOwn)
{
    const std::vector<std::string> refusals{"NOT OK", "FAILED: NOT OK", "INVALID TOKEN",
        "Request BROKEN",
        "<html><head><title>401 Unauthorized - NOT OK</title></head><body></body></html>\n",
        "OK\nerror: value out of range\n", "not ok\r\n"};
    const std::vector<std::string> taken{"OK", "OK\r\n", "result=OK\n", "[OK]"};

    for (const PluginCase& c: kPlugins)
    {
        SCOPED_TRACE(c.name);
        std::string errorText;
        const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
        ASSERT_TRUE(library) << errorText;
        const auto plugin = library->createPlugin(c.index);
        ASSERT_TRUE(plugin);
        const auto engine = plugin->createEngine(&errorText);
        ASSERT_TRUE(engine) << errorText;

        // The sections a refusal the rule always knew ("Error,return=") names: every one the
        // write reached.
        std::set<std::string> types;
        const StringMap baseline = errorsOfWriteAnswered(c, engine, "Error,return=-1", &types);
        ASSERT_FALSE(baseline.empty());
        std::set<std::string> sections;
        for (const auto& [section, message]: baseline)
            sections.insert(section);

        for (const auto& refusal: refusals)
        {
            SCOPED_TRACE(refusal);
            const StringMap errors = errorsOfWriteAnswered(c, engine, refusal);
            std::set<std::string> refused;
            for (const auto& [section, message]: errors)
            {
                refused.insert(section);
                // A label ending in ":" and the whole answer.
                const size_t label = message.find(':');
                ASSERT_NE(label, std::string::npos) << message;
                EXPECT_EQ(message.substr(label + 1), refusal) << section;
            }
            EXPECT_EQ(refused, sections);
        }
        for (const auto& answer: taken)
        {
            SCOPED_TRACE(answer);
            const StringMap errors = errorsOfWriteAnswered(c, engine, answer);
            EXPECT_TRUE(errors.empty()) << errors.begin()->first << ": "
                << errors.begin()->second;
        }
    }
}

} // namespace
