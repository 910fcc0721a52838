// What the tests of the built library share: a fixture that loads one plugin of it with dlopen
// up to its engine, beside a simulated camera; running a command; the data files of a plugin.
// For the plugin test binary only: it needs PLUGIN_LIBRARY_PATH and TEST_DATA_DIR.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

/** A command's exit status and its standard output and error, apart. */
struct SplitResult
{
    int status = -1;
    std::string out;
    std::string err;
};

/** A directory of its own, removed with what it holds. */
class TemporaryDirectory
{
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plugin-test-XXXXXX");
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return m_path; }

    /** Writes the file `name` in the directory; returns its path. */
    std::string write(const std::string& name, const std::string& content) const
    {
        const std::string file = m_path + "/" + name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::string m_path;
};

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

/** Runs the shell command with its standard error kept apart in `directory`. */
inline SplitResult runSplit(const std::string& command, const TemporaryDirectory& directory)
{
    const std::string errFile = directory.path() + "/stderr";
    const CommandResult result = runCommand("{ " + command + " ; } 2>'" + errFile + "'");
    SplitResult split;
    split.status = result.status;
    split.out = result.output;
    split.err = readWholeFile(errFile);
    std::remove(errFile.c_str());
    return split;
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

/**
 * Plugin `pluginIndex` of the built library up to its engine, beside a camera that `playCamera`
 * makes answer as the plugin's camera does. A member left null tells how far loading got, and
 * `loadError` why.
 */
struct AttachedPlugin
{
    AttachedPlugin(int pluginIndex, void (*playCamera)(FakeCamera&), bool digestLogin)
    {
        camera.setAuthenticationEnabled(digestLogin);
        playCamera(camera);
        library = Library::load(PLUGIN_LIBRARY_PATH, &loadError);
        if (!library)
            return;
        plugin = library->createPlugin(pluginIndex);
        if (plugin)
            engine = plugin->createEngine(&loadError);
    }

    /** The targets the camera received since the last call, which it then forgets. */
    std::vector<std::string> takeRequests()
    {
        const auto targets = camera.requestTargets();
        camera.clearRequests();
        return targets;
    }

    FakeCamera camera;
    std::string loadError;
    std::shared_ptr<Library> library;
    std::shared_ptr<HostPlugin> plugin;
    std::shared_ptr<HostEngine> engine;
};

/** Plugin `pluginIndex` of the built library and its engine, beside a simulated camera. */
class BuiltPluginTest: public ::testing::Test, protected AttachedPlugin
{
protected:
    // The library keeps its Digest challenge between the tests' cameras; a camera that does not
    // ask for authentication keeps every test's requests alike.
    BuiltPluginTest(int pluginIndex, void (*playCamera)(FakeCamera&)):
        AttachedPlugin(pluginIndex, playCamera, /*digestLogin*/ false)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(library) << loadError;
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(engine) << loadError;
    }
};

} // namespace test
