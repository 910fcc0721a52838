// nx_kit behaviours the plugin relies on beyond what the JSON and ini file tests cover: ini
// files found through the environment, hostile JSON input, debug lines and C literals.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/kit/debug.h>
#include <nx/kit/ini_config.h>
#include <nx/kit/json.h>
#include <nx/kit/utils.h>

#include <support/log_capture.h>

namespace {

namespace fs = std::filesystem;
using nx::kit::Json;

class TestIni: public nx::kit::IniConfig
{
public:
    TestIni(): nx::kit::IniConfig("kit_test.ini") { reload(); }
    NX_INI_FLAG(false, enableOutput, "");
    NX_INI_FLAG(true, onByDefault, "");
};

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

using test::DebugOutputCapture;

} // namespace

/**
 * The ini directory is computed once per process from the environment, so each case runs in a
 * process of its own and makes its files there.
 */
TEST(IniConfigDeathTest, ReadsTheFileFoundThroughNxIniDirThenHome)
{
    struct Case
    {
        const char* name;
        bool withNxIniDir;
        std::string expectedFolder; //< Under the case's root.
        bool enableOutput;
        bool onByDefault;
    };
    const Case cases[] = {
        {"NX_INI_DIR", true, "dir/", true, false},
        {"HOME", false, "home/.config/nx_ini/", true, /*not in the file: the default*/ true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                std::string rootTemplate = (fs::temp_directory_path() / "kit_test_XXXXXX").string();
                const fs::path root = mkdtemp(rootTemplate.data());
                writeFile(root / "dir" / "kit_test.ini",
                    "# comment\nenableOutput=true\nonByDefault = 0\n");
                writeFile(root / "home" / ".config" / "nx_ini" / "kit_test.ini",
                    "enableOutput=1\n");
                if (c.withNxIniDir)
                    setenv("NX_INI_DIR", (root / "dir").c_str(), /*overwrite*/ 1);
                else
                    unsetenv("NX_INI_DIR");
                setenv("HOME", (root / "home").c_str(), /*overwrite*/ 1);

                std::vector<std::string> errors;
                {
                    TestIni ini;
                    const std::string expectedPath =
                        root.string() + "/" + c.expectedFolder + "kit_test.ini";
                    if (ini.iniFilePath() != expectedPath)
                        errors.push_back(std::string("path ") + ini.iniFilePath());
                    if (ini.enableOutput != c.enableOutput)
                        errors.push_back("enableOutput");
                    if (ini.onByDefault != c.onByDefault)
                        errors.push_back("onByDefault");
                }
                fs::remove_all(root);
                for (const auto& error: errors)
                    std::cerr << "unexpected: " << error << std::endl;
                std::exit(errors.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(Json, BadInputGivesNullAndAnErrorText)
{
    const std::vector<std::string> texts{"{", "nul", std::string(100000, '['), "{} trailing"};
    for (const std::string& text: texts)
    {
        SCOPED_TRACE(text.substr(0, 20));
        std::string error;
        const Json json = Json::parse(text, error);
        EXPECT_TRUE(json.is_null());
        EXPECT_FALSE(error.empty());
    }
}

TEST(Debug, OneLinePerStatementWithTheFilePrefix)
{
    const DebugOutputCapture capture;
    NX_PRINT << "value:" << 42;
    EXPECT_EQ(capture.text(), "[kit_test] value:42\n");

#if defined(NDEBUG)
    // Only where a failed assertion goes on: without NDEBUG the SDK ends the process on purpose.
    const bool ok = NX_KIT_ASSERT(1 + 1 == 3, "arithmetic");
    EXPECT_FALSE(ok); //< It reports and goes on.
    const std::string text = capture.text();
    EXPECT_EQ(text.rfind("[kit_test] value:42\n[kit_test] ", 0), 0u) << text;
    EXPECT_NE(text.find("1 + 1 == 3"), std::string::npos) << text;
    EXPECT_NE(text.find("arithmetic"), std::string::npos) << text;
#endif
}

TEST(Utils, ToStringQuotesAndEscapes)
{
    // Other bytes are hex escapes closed by an empty literal, so a following digit stays apart.
    EXPECT_EQ(nx::kit::utils::toString(std::string("a\"b\\c\nd\x01")),
        "\"a\\\"b\\\\c\\nd\\x01\"\"\"");
    EXPECT_EQ(nx::kit::utils::toString((const char*) nullptr), "null");
    EXPECT_EQ(nx::kit::utils::toString(std::string("/opt/plugins")), "\"/opt/plugins\"");
}

TEST(Utils, StringHelpersChangeTheStringInPlace)
{
    const struct
    {
        const char* text;
        const char* sample;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aaa", "a", "aa", "aaaaaa"}, //< What was put in is not looked at again.
        {"abab", "ab", "", ""},
        {"abc", "x", "y", "abc"},
        {"", "a", "b", ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        nx::kit::utils::stringReplaceAll(&text, c.sample, c.replacement);
        EXPECT_EQ(text, c.expected);
    }

    std::string path = "a/b/c";
    nx::kit::utils::stringReplaceAllChars(&path, '/', '\\');
    EXPECT_EQ(path, "a\\b\\c");

    std::string lines = "one\ntwo\n";
    nx::kit::utils::stringInsertAfterEach(&lines, '\n', "  ");
    EXPECT_EQ(lines, "one\n  two\n  ");
}
