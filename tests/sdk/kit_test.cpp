#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/kit/debug.h>
#include <nx/kit/ini_config.h>
#include <nx/kit/json.h>
#include <nx/kit/utils.h>

namespace {

namespace fs = std::filesystem;
using nx::kit::detail::json11::Json;

/** Sets or unsets an environment variable for one scope. */
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value): m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_hadOld = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_hadOld)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};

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

class LineCapture
{
public:
    LineCapture()
    {
        nx::kit::debug::setLineHandler([this](const std::string& line) { lines.push_back(line); });
    }
    ~LineCapture() { nx::kit::debug::setLineHandler(nullptr); }
    std::vector<std::string> lines;
};

} // namespace

TEST(IniConfig, LooksInNxIniDirThenHomeThenEtc)
{
    const fs::path root = fs::temp_directory_path() / ("kit_test_" + std::to_string(getpid()));
    writeFile(root / "dir" / "kit_test.ini", "# comment\nenableOutput=true\nonByDefault = 0\n");
    writeFile(root / "home" / ".config" / "nx_ini" / "kit_test.ini", "enableOutput=1\n");

    {
        const ScopedEnv dir("NX_INI_DIR", (root / "dir").c_str());
        const ScopedEnv home("HOME", (root / "home").c_str());
        TestIni ini;
        EXPECT_EQ(ini.iniFilePath(), (root / "dir" / "kit_test.ini").string());
        EXPECT_TRUE(ini.enableOutput);
        EXPECT_FALSE(ini.onByDefault);
    }
    {
        const ScopedEnv dir("NX_INI_DIR", nullptr);
        const ScopedEnv home("HOME", (root / "home").c_str());
        TestIni ini;
        EXPECT_EQ(ini.iniFilePath(), (root / "home" / ".config" / "nx_ini" / "kit_test.ini").string());
        EXPECT_TRUE(ini.enableOutput);
        EXPECT_TRUE(ini.onByDefault); //< Not in the file: the default stays.
    }
    {
        const ScopedEnv dir("NX_INI_DIR", nullptr);
        const ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(nx::kit::IniConfig::iniFilesDir(), "/etc/nx_ini/");
    }
    {
        // A missing file or an unreadable value keeps the defaults; reload reads again.
        const ScopedEnv dir("NX_INI_DIR", (root / "empty").c_str());
        TestIni ini;
        EXPECT_FALSE(ini.enableOutput);
        EXPECT_TRUE(ini.onByDefault);
        writeFile(root / "empty" / "kit_test.ini", "enableOutput=maybe\nonByDefault=FALSE\n");
        ini.reload();
        EXPECT_FALSE(ini.enableOutput);
        EXPECT_FALSE(ini.onByDefault);
    }
    fs::remove_all(root);
}

TEST(Json, BadInputGivesNullAndAnErrorText)
{
    for (const std::string& text: std::vector<std::string>{"", "{", "[1,]", "{\"a\" 1}", "nul", "\"unterminated",
        std::string(100000, '['), "{} trailing"})
    {
        SCOPED_TRACE(text.substr(0, 20));
        std::string error;
        const Json json = Json::parse(text, error);
        EXPECT_TRUE(json.is_null());
        EXPECT_FALSE(error.empty());
    }
}

TEST(Json, AccessorsNeverThrowAndDumpIsCompactWithSortedKeys)
{
    std::string error;
    const Json json = Json::parse(R"({"b": [1, 2.5, "x"], "a": {"on": true}, "n": null})", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(json.dump(), R"({"a":{"on":true},"b":[1,2.5,"x"],"n":null})");
    EXPECT_EQ(json["b"][0].int_value(), 1);
    EXPECT_EQ(json["b"][1].number_value(), 2.5);
    EXPECT_EQ(json["b"][2].string_value(), "x");
    EXPECT_TRUE(json["a"]["on"].bool_value());

    // Missing keys, wrong types and indexes past the end.
    EXPECT_TRUE(json["missing"].is_null());
    EXPECT_TRUE(json["b"][7].is_null());
    EXPECT_EQ(json["b"].string_value(), "");
    EXPECT_EQ(json["a"].int_value(), 0);
    EXPECT_FALSE(json["b"][2].bool_value());
    EXPECT_TRUE(json["b"]["key"].is_null());
    EXPECT_TRUE(json["a"][0].is_null());
    EXPECT_TRUE(json["n"].object_items().empty());
    EXPECT_EQ(Json(1e300).int_value(), 2147483647);

    const Json built(Json::object{{"z", Json("q\"")}, {"k", Json(Json::array{Json(3), Json(true)})}});
    EXPECT_EQ(built.dump(), R"({"k":[3,true],"z":"q\""})");
}

TEST(Debug, OneLinePerStatementWithTheFilePrefix)
{
    LineCapture capture;
    NX_PRINT << "value:" << 42;
    NX_PRINT_WITH_PREFIX("[custom] ") << "x";
    const bool ok = NX_KIT_ASSERT(1 + 1 == 3, "arithmetic");
    EXPECT_FALSE(ok); //< It reports and goes on.
    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_EQ(capture.lines[0], "[kit_test] value:42");
    EXPECT_EQ(capture.lines[1], "[custom] x");
    EXPECT_EQ(capture.lines[2].rfind("[kit_test] ", 0), 0u);
    EXPECT_NE(capture.lines[2].find("1 + 1 == 3"), std::string::npos);
    EXPECT_EQ(nx::kit::debug::printPrefixFromFile("/a/b/instrusion_setting_builder.cpp"),
        "[instrusion_setting_builder] ");
}

TEST(Utils, ToStringQuotesAndEscapes)
{
    EXPECT_EQ(nx::kit::utils::toString(std::string("a\"b\\c\nd\x01")), "\"a\\\"b\\\\c\\nd\\x01\"");
    EXPECT_EQ(nx::kit::utils::toString((const char*) nullptr), "null");
    EXPECT_EQ(nx::kit::utils::toString(std::string("/opt/plugins")), "\"/opt/plugins\"");
}
