// The built library as the host sees it: loaded with dlopen, driven through its one entry point.

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <support/test_host.h>

namespace {

// Tests a built plugin library from outside: which plugin each index yields, what the manifests
// say, and which symbols the binary exports or lacks. The three PluginFactory tests open it
// through loadPluginLibrary and stop on a null result, because the EXPECT_TRUE in that helper
// records the failure with the loader's text but lets the caller go on. The two PluginLibrary
// tests instead hand the path to nm and ldd through runCommand and judge the text that comes back.
std::shared_ptr<test::Library> loadPluginLibrary()
{
    std::string errorText;
    auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
    EXPECT_TRUE(library) << errorText;
    return library;
}

// Parses with ordered_json because plain nlohmann::json sorts its keys, which would hide the order
// in which the plugin wrote them.
std::vector<std::string> keysInOrder(const std::string& jsonText)
{
    std::vector<std::string> keys;
    const auto json = nlohmann::ordered_json::parse(jsonText);
    for (const auto& item: json.items())
        keys.push_back(item.key());
    return keys;
}

// Gives back standard output only. A failed popen and a silent command both yield an empty string,
// so a caller that looks for names has to check for emptiness first, as ExportsOnlyItsEntryPoints
// does.
std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t size = 0;
    // The buffer is not null-terminated and the last block is usually short, so append takes the
    // byte count from fread.
    while ((size = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, size);
    pclose(pipe);
    return output;
}

std::set<std::string> lines(const std::string& text)
{
    std::set<std::string> result;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
    {
        if (!line.empty())
            result.insert(line);
    }
    return result;
}

} // namespace

TEST(PluginFactory, HostGetsTheSixPluginsInOrderAndStopsAtTheFirstNull)
{
    const auto library = loadPluginLibrary();
    ASSERT_TRUE(library);

    struct Expected
    {
        std::string id;
        std::string name;
        std::string description;
    };
    const std::vector<Expected> expected = {
        {"Veltrix.intelligent", "Veltrix Intelligent Analysis", "A plugin for Intelligent Analysis."},
        {"Veltrix.object_detection", "Veltrix Ai Multiobject", "A plugin for analyzing object metadata."},
        {"Veltrix.thermal", "Veltrix Thermal", "A plugin for Thermal Alarm."},
        {"Veltrix.advancedIntelligent", "Veltrix Advanced Intelligent Analysis",
            "A plugin for Advanced Intelligent Analysis."},
        {"Veltrix.lpr", "Veltrix LPR", "A plugin for analyzing LPR."},
        {"Veltrix.event", "Veltrix EVENT", "A plugin for Event Configuration."},
    };

    const auto plugins = library->loadPlugins();
    // Has to stop the test on a mismatch, since the loop uses one index for both vectors.
    ASSERT_EQ(plugins.size(), expected.size());
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(plugins[i]->refCountOnCreation(), 1);

        std::string errorText;
        const std::string manifest = plugins[i]->manifest(&errorText);
        // Stops before the parsing below, which throws on text that is not JSON.
        ASSERT_EQ(errorText, "");
        EXPECT_EQ(keysInOrder(manifest),
            (std::vector<std::string>{"id", "name", "description", "version", "vendor"}));
        // This second parse serves the values only; the order of keys was settled on the raw text
        // above.
        const auto json = nlohmann::json::parse(manifest);
        EXPECT_EQ(json["id"], expected[i].id);
        EXPECT_EQ(json["name"], expected[i].name);
        EXPECT_EQ(json["description"], expected[i].description);
        EXPECT_EQ(json["version"], "1.0.3.10");
        EXPECT_EQ(json["vendor"], "Veltrix");
    }
}

TEST(PluginFactory, IndexesOutsideTheTableGiveNoPlugin)
{
    const auto library = loadPluginLibrary();
    ASSERT_TRUE(library);
    // The valid indexes are 0 to 5, so -1 and 6 are the nearest misses. The smallest int is
    // written as a subtraction because 2147483648 does not fit an int, and the list needs one
    // common type.
    for (const int index: {-1, 6, -2147483647 - 1, 2147483647})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(library->factory()(index), nullptr);
    }
}

TEST(PluginFactory, EachCallMakesANewPlugin)
{
    const auto library = loadPluginLibrary();
    ASSERT_TRUE(library);
    const auto first = library->createPlugin(0);
    const auto second = library->createPlugin(0);
    ASSERT_TRUE(first && second);
    // Both plugins are still held here, so differing addresses prove two objects and not one
    // address used again.
    EXPECT_NE(first->raw(), second->raw());
    EXPECT_EQ(first->refCountOnCreation(), 1);
    EXPECT_EQ(second->refCountOnCreation(), 1);
}

TEST(PluginLibrary, ExportsOnlyItsEntryPoints)
{
    const std::string path = PLUGIN_LIBRARY_PATH;
    const auto exported = lines(runCommand(
        "nm -D --defined-only --format=just-symbols '" + path + "'"));
    ASSERT_FALSE(exported.empty()) << "nm gave nothing for " << path;

    const std::set<std::string> allowed = {
        "createNxPluginByIndex", "nxSdkVersion", "nxLibContext", "nxSetUnitTestOptions"};
    // The other three names may be absent: the loop only refuses strangers, and the check after it
    // demands the factory.
    for (const auto& symbol: exported)
        EXPECT_TRUE(allowed.count(symbol)) << "unexpected exported symbol: " << symbol;
    EXPECT_TRUE(exported.count("createNxPluginByIndex"));
}

TEST(PluginLibrary, EveryUndefinedSymbolIsProvidedByTheLibrariesItNeeds)
{
    // ldd -r resolves every relocation against the needed libraries and names what is missing.
    const std::string output = runCommand("ldd -r '" + std::string(PLUGIN_LIBRARY_PATH) + "' 2>&1");
    // The command sends standard error to the same pipe, so a complaint on either stream is found.
    EXPECT_EQ(output.find("undefined symbol"), std::string::npos) << output;
    EXPECT_EQ(output.find("not found"), std::string::npos) << output;
}
