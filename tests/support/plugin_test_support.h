// What the tests of the built library share: a fixture that loads one plugin of it with dlopen
// up to its engine, beside a simulated camera; running a command; the data files of a plugin.
// For the plugin test binary only: it needs PLUGIN_LIBRARY_PATH and TEST_DATA_DIR.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_camera.h"
#include "test_host.h"

namespace test {

struct CommandResult
{
    int status = -1;
    std::string output;
};

/** Runs the shell command; its exit status (-1 when it did not exit) and standard output. */
inline CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t size = 0;
    while ((size = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, size);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/** The path of a recorded file in the test data folder `folder`. */
inline std::string dataFile(const std::string& folder, const std::string& name)
{
    return std::string(TEST_DATA_DIR) + "/" + folder + "/" + name;
}

/** The "name" of each item of a settings model, or its "caption" when it has no name. */
inline std::vector<std::string> names(const nlohmann::json& items)
{
    std::vector<std::string> result;
    for (const auto& item: items)
        result.push_back(item.value("name", item.value("caption", "")));
    return result;
}

/** Plugin `pluginIndex` of the built library and its engine, beside a simulated camera. */
class BuiltPluginTest: public ::testing::Test
{
protected:
    /** `playCamera` makes the camera answer as the plugin's camera does. */
    BuiltPluginTest(int pluginIndex, void (*playCamera)(FakeCamera&)):
        m_pluginIndex(pluginIndex), m_playCamera(playCamera)
    {
    }

    void SetUp() override
    {
        // The library keeps its Digest challenge between the tests' cameras; a camera that
        // does not ask for authentication keeps every test's requests alike.
        camera.setAuthenticationEnabled(false);
        m_playCamera(camera);
        std::string errorText;
        library = Library::load(PLUGIN_LIBRARY_PATH, &errorText);
        ASSERT_TRUE(library) << errorText;
        plugin = library->createPlugin(m_pluginIndex);
        ASSERT_TRUE(plugin);
        engine = plugin->createEngine(&errorText);
        ASSERT_TRUE(engine) << errorText;
    }

    /** The targets the camera received since the last call, which it then forgets. */
    std::vector<std::string> takeRequests()
    {
        const auto targets = camera.requestTargets();
        camera.clearRequests();
        return targets;
    }

    FakeCamera camera;
    std::shared_ptr<Library> library;
    std::shared_ptr<HostPlugin> plugin;
    std::shared_ptr<HostEngine> engine;

private:
    const int m_pluginIndex;
    void (*const m_playCamera)(FakeCamera&);
};

} // namespace test
