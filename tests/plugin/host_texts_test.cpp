// What the server receives from the intelligent analysis plugin of the built library, byte for
// byte: its three manifests (texts the plugin assembles itself) and the settings model for the
// simulated camera, which the plugin writes through the SDK's JSON class in that class's own
// form (", " and ": " between items, keys in byte order, numbers as it writes them). Neither
// depends on the SDK the plugin is built with.
//
// After a deliberate change of these texts, UPDATE_HOST_TEXTS=1 writes the new ones.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nx/kit/json.h>

#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>

namespace {

std::string textsFile(const std::string& name)
{
    return test::dataFile("intelligent_analysis", "host_texts/" + name);
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/** The text equals the file; with UPDATE_HOST_TEXTS set, the file is written instead. */
void expectSameAsFile(const std::string& text, const std::string& name)
{
    if (const char* update = std::getenv("UPDATE_HOST_TEXTS"); update && *update)
    {
        std::ofstream(textsFile(name), std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, readFile(textsFile(name)))
        << name << " changed; if on purpose, run with UPDATE_HOST_TEXTS=1";
}

/** Written by the SDK's JSON class: parsing and writing it again gives the same text. */
void expectJsonClassForm(const std::string& text)
{
    std::string error;
    const nx::kit::Json json = nx::kit::Json::parse(text, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(json.dump(), text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

class IntelligentPluginTexts: public test::BuiltPluginTest
{
protected:
    IntelligentPluginTexts(): BuiltPluginTest(0, test::playVeltrixCamera) {}
};

TEST_F(IntelligentPluginTexts, AsTheServerReceivesThem)
{
    std::string errorText;
    const std::string pluginManifest = plugin->manifest(&errorText);
    ASSERT_TRUE(errorText.empty()) << errorText;
    const std::string engineManifest = engine->manifest(&errorText);
    ASSERT_TRUE(errorText.empty()) << errorText;
    const auto agent = engine->obtainDeviceAgent(test::simulatedDevice(camera), &errorText);
    ASSERT_TRUE(agent) << errorText;
    const std::string agentManifest = agent->manifest(&errorText);
    ASSERT_TRUE(errorText.empty()) << errorText;
    const auto settings = agent->setSettings({});
    ASSERT_TRUE(settings.hasResponse);

    expectSameAsFile(pluginManifest, "plugin_manifest.json");
    expectSameAsFile(engineManifest, "engine_manifest.json");
    expectSameAsFile(agentManifest, "device_agent_manifest.json");
    expectSameAsFile(settings.model, "settings_model.json");

    expectJsonClassForm(settings.model);
}

} // namespace
