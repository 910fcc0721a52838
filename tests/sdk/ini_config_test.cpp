// nx::kit::IniConfig: where the file is looked for, how it is read, and what reload() reports.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/kit/ini_config.h>
#include <nx/kit/utils.h>

namespace {

namespace fs = std::filesystem;
using nx::kit::IniConfig;

// Checks IniConfig against files on disk: where it looks for them, how it parses a line, what
// reload() prints and when it stays silent. The fixture supplies a temporary directory and
// captures the report in a string stream; a typical test writes a file, builds an option struct,
// calls reload(), then compares the fields and the text taken with output(). Directory, output
// stream and enabled flag are static settings shared by the whole process, so SetUp() sets them
// and TearDown() puts the directory and stream back. The directory lookup test uses child
// processes instead of the fixture.
struct TestIni: IniConfig
{
    explicit TestIni(const char* iniFile): IniConfig(iniFile) {}

    NX_INI_FLAG(false, enableOutput, "");
    NX_INI_FLAG(true, onByDefault, "Starts on.");
    NX_INI_INT(7, fps, "Frames per second.");
    NX_INI_STRING("abc", url, "Where to connect.");
    NX_INI_FLOAT(0.5f, ratio, "");
    NX_INI_DOUBLE(2.25, scale, "Scale factor.");
};

/** The options the server's SDK was observed with, line by line. */
struct LineIni: IniConfig
{
    explicit LineIni(const char* iniFile): IniConfig(iniFile) {}

    NX_INI_FLAG(false, enableOutput, "");
    NX_INI_INT(7, fps, "");
    NX_INI_STRING("dflt", label, "");
};

// Expected state of a TestIni. The initializers repeat the defaults declared there, so Values()
// means that no option differs and a case states only what it changes. A default edited in one
// struct has to be edited in the other.
struct Values
{
    bool enableOutput = false;
    bool onByDefault = true;
    int fps = 7;
    std::string url = "abc";
    float ratio = 0.5f;
    double scale = 2.25;
};

void expectValues(const TestIni& ini, const Values& expected)
{
    EXPECT_EQ(ini.enableOutput, expected.enableOutput);
    EXPECT_EQ(ini.onByDefault, expected.onByDefault);
    EXPECT_EQ(ini.fps, expected.fps);
    // The std::string operand makes this a comparison of text, although ini.url is a C string.
    EXPECT_EQ(ini.url, expected.url);
    // Exact comparison works for the numbers used here: 0.5, 0.25, 1.25 and 2.25 have exact binary
    // forms, and -1e-3 from a file is expected to give the same double as the literal -0.001.
    EXPECT_EQ(ini.ratio, expected.ratio);
    EXPECT_EQ(ini.scale, expected.scale);
}

/** Each test gets its own directory, and reload() reports to a string. */
class IniConfigTest: public ::testing::Test
{
protected:
    virtual void SetUp() override
    {
        // mkdtemp() replaces the six X characters in place, so it needs this writable string,
        // which afterwards holds the name of the created directory.
        std::string dirTemplate = (fs::temp_directory_path() / "ini_config_test_XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dirTemplate.data()));
        m_dir = dirTemplate + "/"; //< Taken as given: the separator is the caller's.
        processIniFilesDir(); //< Noted before the first change.
        IniConfig::setIniFilesDir(m_dir.c_str());
        IniConfig::setOutput(&m_output);
        IniConfig::setEnabled(true);
    }

    virtual void TearDown() override
    {
        // The static setting still points at m_output, which is destroyed with the fixture.
        // Without this line, a later report in the process would go to a dead stream.
        IniConfig::setOutput(&std::cerr);
        // Not null, which would leave the other tests of the process the empty directory.
        IniConfig::setIniFilesDir(processIniFilesDir().c_str());
        fs::remove_all(m_dir);
    }

    // Plain concatenation, because m_dir already ends with a slash. IniConfig joins directory and
    // name the same way, so the result can be compared with reported paths character by character.
    std::string path(const std::string& iniFile) const { return m_dir + iniFile; }

    void writeFile(const std::string& iniFile, const std::string& content)
    {
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before the next reload(). Opening it truncates what an earlier case left, and binary
        // mode keeps "\r\n" and control characters as written.
        std::ofstream(path(iniFile), std::ios::binary) << content;
    }

    std::string readFile(const std::string& iniFile)
    {
        std::ostringstream content;
        // For an empty file this inserts nothing and sets the failbit of content, but str() still
        // returns the empty text. A file that cannot be opened gives the same result, so callers
        // cannot tell the two apart.
        content << std::ifstream(path(iniFile), std::ios::binary).rdbuf();
        return content.str();
    }

    /** What was reported since the last call. */
    std::string output()
    {
        const std::string result = m_output.str();
        m_output.str("");
        return result;
    }

    /** The directory before any test changed it, kept for the whole process. */
    static const std::string& processIniFilesDir()
    {
        // Initialised by the first call only, so that call has to come before setIniFilesDir().
        // The std::string is a copy, which later overrides do not touch.
        static const std::string dir = IniConfig::iniFilesDir();
        return dir;
    }

    std::string m_dir;
    std::ostringstream m_output;
};

} // namespace

/**
 * The default directory is computed once per process from the environment, so each case runs in
 * a fresh process.
 */
TEST(IniFilesDirDeathTest, LooksInNxIniDirThenHomeThenEtc)
{
    // The "threadsafe" style starts the test binary anew for the child instead of only forking. A
    // forked child would inherit a default directory that the parent had already computed, and the
    // variables set below would have no effect on it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    struct Case
    {
        const char* name;
        const char* nxIniDir; //< Null: unset.
        const char* home; //< Null: unset.
        std::string expected;
    };
    const Case cases[] = {
        {"NX_INI_DIR wins", "/opt/ini", "/home/u", "/opt/ini/"},
        {"NX_INI_DIR with slash", "/opt/ini/", "/home/u", "/opt/ini//"}, //< Added all the same.
        {"empty NX_INI_DIR", "", "/home/u", "/home/u/.config/nx_ini/"},
        {"HOME", nullptr, "/home/u", "/home/u/.config/nx_ini/"},
        {"empty HOME", nullptr, "", "/etc/nx_ini/"},
        {"neither", nullptr, nullptr, "/etc/nx_ini/"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Expectations that fail in a child process do not reach the parent, so the child collects
        // its mismatches, prints them to stderr and turns them into the exit code. The parent
        // checks only for code 0; the empty pattern accepts whatever was printed.
        EXPECT_EXIT(
            {
                const auto setEnv =
                    [](const char* name, const char* value)
                    {
                        // Unset and empty are separate cases in the table: a null value has to
                        // remove the variable, which the child may have inherited from the
                        // environment of the test run.
                        if (value)
                            setenv(name, value, /*overwrite*/ 1);
                        else
                            unsetenv(name);
                    };
                setEnv("NX_INI_DIR", c.nxIniDir);
                setEnv("HOME", c.home);

                std::vector<std::string> errors;
                const auto check =
                    [&errors](const std::string& what, const std::string& actual,
                        const std::string& expected)
                    {
                        // Collects the mismatch rather than stopping, so one run shows every check
                        // that failed for the case.
                        if (actual != expected)
                            errors.push_back(what + ": " + actual + ", expected " + expected);
                    };

                check("default", IniConfig::iniFilesDir(), c.expected);
                check("path", IniConfig("a.ini").iniFilePath(), c.expected + "a.ini");

                setenv("NX_INI_DIR", "/changed", 1);
                check("computed once", IniConfig::iniFilesDir(), c.expected);

                // An override is taken as given, with no separator added; null is the empty text.
                IniConfig::setIniFilesDir("/override");
                check("override", IniConfig::iniFilesDir(), "/override");
                check("override path", IniConfig("b.ini").iniFilePath(), "/overrideb.ini");

                IniConfig::setIniFilesDir("/override/");
                check("override with slash", IniConfig("b.ini").iniFilePath(), "/override/b.ini");

                IniConfig::setIniFilesDir(nullptr);
                check("null", IniConfig::iniFilesDir(), "");
                check("null path", IniConfig("c.ini").iniFilePath(), "c.ini");

                for (const auto& error: errors)
                    std::cerr << error << std::endl;
                std::exit(errors.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(IniConfigTest, ReadsTheFile)
{
    struct Case
    {
        const char* name;
        std::string content;
        Values expected;
    };
    // Builds an expectation by applying a change to the defaults: the "int bases" case gets fps =
    // 31 and keeps the other five fields as Values declares them.
    const auto values =
        [](auto change)
        {
            Values v;
            change(v);
            return v;
        };
    // Integers take C prefixes: 0x1F is 1 * 16 + 15 = 31, and 010 is octal 8. Only the first "="
    // separates name from value, so the url keeps the one in "?a=b". An empty value empties a
    // string option but leaves a flag or a number at its default. Quotes are stripped, and they
    // protect the spaces inside them.
    const Case cases[] = {
        {"comments, blank lines, whitespace",
            "# enableOutput=1\n\n  \t\n  enableOutput \t=\t true  \r\n  # fps=1\nfps=30\n",
            values([](Values& v) { v.enableOutput = true; v.fps = 30; })},
        {"every type",
            "enableOutput=1\nonByDefault=0\nfps=-3\nurl=http://h/p?a=b\nratio=1.25\nscale=-1e-3\n",
            values([](Values& v)
            {
                v.enableOutput = true;
                v.onByDefault = false;
                v.fps = -3;
                v.url = "http://h/p?a=b";
                v.ratio = 1.25f;
                v.scale = -0.001;
            })},
        {"quoted values", "url=\" spaced \"\nfps=\"12\"\n",
            values([](Values& v) { v.url = " spaced "; v.fps = 12; })},
        {"int bases", "fps=0x1F\n", values([](Values& v) { v.fps = 31; })},
        {"octal", "fps=010\n", values([](Values& v) { v.fps = 8; })},
        {"empty string", "url=\n", values([](Values& v) { v.url = ""; })},
        {"empty quoted string", "url=\"\"\n", values([](Values& v) { v.url = ""; })},
        {"empty values keep defaults", "onByDefault=\nfps=\nratio=\n", Values()},
        {"repeated name: last wins", "fps=1\nfps=2\n", values([](Values& v) { v.fps = 2; })},
        {"no final newline", "fps=5", values([](Values& v) { v.fps = 5; })},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        writeFile("read.ini", c.content);
        // A new object for each case starts from the defaults, so values read for the case before
        // cannot hide a line that was ignored.
        TestIni ini("read.ini");
        ini.reload();
        expectValues(ini, c.expected);
    }
}

TEST_F(IniConfigTest, BoolSpellings)
{
    struct Case
    {
        const char* text;
        bool valid;
        bool value;
    };
    // Three casings of each word are accepted, not arbitrary ones: "tRUE" is invalid. Flags are
    // not read as numbers either, so "2" and "1.0" are invalid although both are nonzero.
    const Case cases[] = {
        {"true", true, true},
        {"True", true, true},
        {"TRUE", true, true},
        {"1", true, true},
        {"false", true, false},
        {"False", true, false},
        {"FALSE", true, false},
        {"0", true, false},
        {"tRUE", false, false},
        {"yes", false, false},
        {"on", false, false},
        {"2", false, false},
        {"1.0", false, false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        // The same text goes to two flags with opposite defaults, so a valid text has to change
        // one of them: "1" turns enableOutput on, "0" turns onByDefault off. An invalid text must
        // leave them different.
        writeFile("bool.ini",
            std::string("enableOutput=") + c.text + "\nonByDefault=" + c.text + "\n");
        TestIni ini("bool.ini");
        ini.reload();
        // Taken once and kept, because output() empties the buffer and several checks need the
        // text.
        const std::string out = output();
        if (c.valid)
        {
            EXPECT_EQ(ini.enableOutput, c.value);
            EXPECT_EQ(ini.onByDefault, c.value);
            EXPECT_EQ(out.find("[invalid value]"), std::string::npos) << out;
        }
        else
        {
            EXPECT_FALSE(ini.enableOutput);
            EXPECT_TRUE(ini.onByDefault);
            // The report shows the default that stays in force, 0 here and 1 below, not the
            // rejected text.
            EXPECT_NE(out.find("  ! 0 enableOutput [invalid value]\n"), std::string::npos) << out;
            EXPECT_NE(out.find("  ! 1 onByDefault [invalid value]\n"), std::string::npos) << out;
        }
    }
}

TEST_F(IniConfigTest, InvalidValuesKeepTheDefault)
{
    struct Case
    {
        std::string line;
        std::string reportLine;
    };
    // A number has to use up the whole text: "12abc" does not become 12, nor "1,5" become 1. "0x"
    // has no digits after its prefix, and 99999999999 is above 2147483647, the largest 32-bit int.
    // The reported value is the default in each case.
    const Case cases[] = {
        {"fps=12abc", "  ! 7 = fps [invalid value]\n"},
        {"fps=1.5", "  ! 7 = fps [invalid value]\n"},
        {"fps=99999999999", "  ! 7 = fps [invalid value]\n"},
        {"fps=0x", "  ! 7 = fps [invalid value]\n"},
        {"ratio=1,5", "  ! 0.5 = ratio [invalid value]\n"},
        {"scale=abc", "  ! 2.25 = scale [invalid value]\n"},
        {"scale=2.5x", "  ! 2.25 = scale [invalid value]\n"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.line);
        writeFile("invalid.ini", c.line + "\n");
        TestIni ini("invalid.ini");
        ini.reload();
        // Compares every field, so a bad line that disturbed some other option would be noticed
        // too.
        expectValues(ini, Values());
        const std::string out = output();
        EXPECT_NE(out.find(c.reportLine), std::string::npos) << out;
    }
}

TEST_F(IniConfigTest, ReportTexts)
{
    struct Case
    {
        const char* name;
        const char* content; //< Null: no file.
        std::string report; //< "<file>" and "<path>" stand for the file name and path.
    };
    // The column before a value marks its state: blank for the default, "*" for a different value,
    // "!" for an error. The comparison is with the default, not with what the file mentions, so
    // "onByDefault=1" gets no star. In the "errors" case, the lines without "=" are the 4th and
    // 8th; zeta occurs twice but is listed once, after alpha, which comes later in the file than
    // the first zeta.
    const Case cases[] = {
        {"absent", nullptr, "<file> (absent) To fill in defaults, touch <path>\n"},
        {"all defaults", "# nothing set\n",
            "<file> [<path>]\n"
            "    0 enableOutput\n"
            "    1 onByDefault\n"
            "    7 = fps\n"
            "    \"abc\" = url\n"
            "    0.5 = ratio\n"
            "    2.25 = scale\n"},
        {"changed values", "enableOutput=true\nonByDefault=1\nfps=8\nurl=x y\nratio=0.25\n",
            "<file> [<path>]\n"
            "  * 1 enableOutput\n"
            "    1 onByDefault\n"
            "  * 8 = fps\n"
            "  * \"x y\" = url\n"
            "  * 0.25 = ratio\n"
            "    2.25 = scale\n"},
        // The file's line first, then its errors as read; names no option has, in name order.
        {"errors",
            "enableOutput=1\nfps=x\nzeta=3\nno equals sign\nurl=\nalpha=\nzeta=4\nlast line\n",
            "<file> [<path>]\n"
            "<file> ERROR: Cannot parse line 4, file <path>\n"
            "<file> ERROR: Cannot parse line 8, file <path>\n"
            "  * 1 enableOutput\n"
            "    1 onByDefault\n"
            "  ! 7 = fps [invalid value]\n"
            "  * \"\" = url\n"
            "    0.5 = ratio\n"
            "    2.25 = scale\n"
            "  ! alpha [unexpected param in file]\n"
            "  ! zeta [unexpected param in file]\n"},
        {"blank lines only", " \n\t\n",
            "<file> [<path>]\n"
            "    0 enableOutput\n"
            "    1 onByDefault\n"
            "    7 = fps\n"
            "    \"abc\" = url\n"
            "    0.5 = ratio\n"
            "    2.25 = scale\n"},
        {"empty file", "",
            "<file> [<path>]\n"
            "    ATTENTION: .ini file is empty; filling in defaults.\n"
            "    0 enableOutput\n"
            "    1 onByDefault\n"
            "    7 = fps\n"
            "    \"abc\" = url\n"
            "    0.5 = ratio\n"
            "    2.25 = scale\n"},
    };
    int index = 0;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A separate file name per case keeps the cases apart: a file left by one case is not
        // found by another, which matters for a case that needs the file to be absent.
        const std::string file = "report_" + std::to_string(index++) + ".ini";
        if (c.content)
            writeFile(file, c.content);

        TestIni ini(file.c_str());
        ini.reload();

        std::string expected = c.report;
        for (const auto& [placeholder, text]:
            {std::pair<std::string, std::string>{"<file>", file}, {"<path>", path(file)}})
        {
            // Replaces every occurrence, searching from the start again each time. The loop ends
            // because the inserted name or path does not contain the placeholder; a text that did
            // would be replaced for ever.
            for (size_t pos; (pos = expected.find(placeholder)) != std::string::npos;)
                expected.replace(pos, placeholder.size(), text);
        }
        // Compares the complete text, so an extra line, a missing one or a different order fails
        // as well.
        EXPECT_EQ(output(), expected);
        EXPECT_STREQ(ini.iniFilePath(), path(file).c_str());
    }
}

TEST_F(IniConfigTest, ReportsOnlyOnFirstReloadChangeOrError)
{
    struct Step
    {
        const char* content; //< Null: the file as the step before left it.
        bool reported;
        int fps;
    };
    // The steps build on each other, so their order matters. "fps=x" is silent because the step
    // before already brought fps to its default 7; after "fps=2" the same line would change the
    // value from 2 to 7 and be reported. In the same way the empty file takes fps from 3 to 7, and
    // the filled-in file then leaves it there.
    const Step steps[] = {
        {"fps=1\n", true, 1}, //< First reload.
        {"fps=1\n", false, 1},
        {"fps=1\n# comment\n", false, 1},
        {"fps=2\n", true, 2}, //< A value changed.
        {"fps=2\nunknown=1\n", false, 2}, //< An unexpected name alone is not reported.
        {"fps=2\nfps x\n", true, 2}, //< A line that cannot be parsed, every time.
        {"fps=2\nfps x\n", true, 2},
        {"fps=7\n", true, 7}, //< Changed back to the default.
        {"fps=x\n", false, 7}, //< An invalid value alone is not reported.
        {"fps=x\nunknown=1\n", false, 7},
        {" \n\t\n", false, 7}, //< Blank lines: not an empty file.
        {"fps=3\n", true, 3},
        {"", true, 7}, //< Empty: back to defaults, and the file is filled in.
        {nullptr, false, 7}, //< The filled-in file: nothing changed.
    };
    // One object goes through all the steps, because reload() decides what to report by comparing
    // with the state its previous call left. A new object per step would make every reload a first
    // one.
    TestIni ini("steps.ini");
    int index = 0;
    for (const auto& step: steps)
    {
        SCOPED_TRACE("step " + std::to_string(index++));
        // The null step must not write: it reads what reload() itself put into the empty file in
        // the step before.
        if (step.content)
            writeFile("steps.ini", step.content);
        ini.reload();
        const std::string out = output();
        EXPECT_EQ(!out.empty(), step.reported) << out;
        EXPECT_EQ(ini.fps, step.fps);
    }
}

/**
 * One line after "fps=2", "enableOutput=0" and "label=L", read by the second reload: the server's
 * SDK reads each as shown. Control characters count as blanks; a name alone sets the empty value.
 */
TEST_F(IniConfigTest, ReadsEachLineAsTheServerSdkDoes)
{
    using namespace std::string_literals;
    // What the second reload prints: nothing, a report without an fps or parse error, a report
    // marking fps as invalid, or a report with a parse error for the added line.
    enum class Printed { no, values, invalidFps, parseError };
    struct Row
    {
        // A std::string rather than a C string, since one row has a null character in the middle
        // of its line.
        std::string line;
        bool enableOutput;
        int fps;
        const char* label;
        Printed printed;
    };
    // An invalid fps is printed because the value moves from 2 to the default 7.
    // "enableOutput=yes" is invalid too, but the flag was already at its default, so nothing is
    // printed. The literal "\x01" "fps=3" is split because "f" is a hex digit and would otherwise
    // join the escape. The s suffix keeps the characters after "\0" in the string; the line still
    // reads as 3.
    const Row rows[] = {
        {"fps=3", false, 3, "L", Printed::values},
        {" fps = 3 ", false, 3, "L", Printed::values},
        {"fps=\"3\"", false, 3, "L", Printed::values},
        {"fps=+3", false, 3, "L", Printed::values},
        {"\x01" "fps=3", false, 3, "L", Printed::values},
        {"fps=3\x7F", false, 3, "L", Printed::values},
        {"fps=3\r", false, 3, "L", Printed::values},
        {"fps=3\0x"s, false, 3, "L", Printed::values},
        {"fps", false, 7, "L", Printed::values},
        {"fps#c", false, 7, "L", Printed::values},
        {"fps= ", false, 7, "L", Printed::values},
        {"fps==3", false, 7, "L", Printed::invalidFps},
        {"fps=3=4", false, 7, "L", Printed::invalidFps},
        {"fps=3 #c", false, 7, "L", Printed::invalidFps},
        {"fps=1e1", false, 7, "L", Printed::invalidFps},
        {"fps=-", false, 7, "L", Printed::invalidFps},
        {"fps=0x10", false, 16, "L", Printed::values},
        {"fps=010", false, 8, "L", Printed::values},
        {"fps #c", false, 2, "L", Printed::parseError},
        {"fps ", false, 2, "L", Printed::parseError},
        {"fps x", false, 2, "L", Printed::parseError},
        {"f ps=3", false, 2, "L", Printed::parseError},
        {"#fps=3", false, 2, "L", Printed::no},
        {"  #fps=3", false, 2, "L", Printed::no},
        {"=1", false, 2, "L", Printed::no},
        {"   = 1", false, 2, "L", Printed::no},
        {"FPS=3", false, 2, "L", Printed::no},
        {"unknown=1", false, 2, "L", Printed::no},
        {"unknown", false, 2, "L", Printed::no},
        {"enableOutput", false, 2, "L", Printed::no},
        {"enableOutput=yes", false, 2, "L", Printed::no},
        {"enableOutput=1", true, 2, "L", Printed::values},
        {"enableOutput=True", true, 2, "L", Printed::values},
        {"enableOutput= 1 ", true, 2, "L", Printed::values},
        {"label=abc", false, 2, "abc", Printed::values},
        {"label=\"abc\"", false, 2, "abc", Printed::values},
        {"label= a b ", false, 2, "a b", Printed::values},
        {"label=", false, 2, "", Printed::values},
        {"label", false, 2, "", Printed::values},
    };
    // fps and label start away from their defaults, so a row shows which of three things happened:
    // fps stays 2 when the line has no effect on it, becomes 7 when it falls back to the default,
    // and takes another value when one was read.
    const std::string before = "fps=2\nenableOutput=0\nlabel=L\n";
    // The tested line is number 4, since the text before it has three lines. Adding a line there
    // means changing this number.
    const std::string parseError =
        "lines.ini ERROR: Cannot parse line 4, file " + path("lines.ini") + "\n";
    for (const auto& row: rows)
    {
        SCOPED_TRACE(nx::kit::utils::toString(row.line));
        writeFile("lines.ini", before);
        LineIni ini("lines.ini");
        ini.reload();
        // The rows mean nothing unless the first reload took the starting values, so a failure
        // here ends the test.
        ASSERT_EQ(ini.fps, 2);
        // Drops the report of the first reload, which would otherwise be taken for that of the
        // second.
        output();

        writeFile("lines.ini", before + row.line + "\n");
        ini.reload();
        EXPECT_EQ(ini.enableOutput, row.enableOutput);
        EXPECT_EQ(ini.fps, row.fps);
        EXPECT_STREQ(ini.label, row.label);
        const std::string out = output();
        EXPECT_EQ(!out.empty(), row.printed != Printed::no) << out;
        // Compares two conditions instead of testing one, so the error has to be present in the
        // rows that expect it and absent from the others.
        EXPECT_EQ(out.find(parseError) != std::string::npos, row.printed == Printed::parseError)
            << out;
        EXPECT_EQ(out.find("  ! 7 = fps [invalid value]\n") != std::string::npos,
            row.printed == Printed::invalidFps) << out;
    }
}

TEST_F(IniConfigTest, EmptyFileIsFilledInWithDefaults)
{
    // Every option is written commented out, so the file documents the defaults without setting
    // anything. The description comes before "Default:" and is simply left out when empty, as for
    // enableOutput and ratio.
    const std::string filledIn =
        "# Default: 0\n"
        "#enableOutput=0\n"
        "\n"
        "# Starts on. Default: 1\n"
        "#onByDefault=1\n"
        "\n"
        "# Frames per second. Default: 7\n"
        "#fps=7\n"
        "\n"
        "# Where to connect. Default: \"abc\"\n"
        "#url=\"abc\"\n"
        "\n"
        "# Default: 0.5\n"
        "#ratio=0.5\n"
        "\n"
        "# Scale factor. Default: 2.25\n"
        "#scale=2.25\n"
        "\n";
    const std::string attention =
        "    ATTENTION: .ini file is empty; filling in defaults.\n";

    // Only a file without a single line is empty; one of blanks and empty lines is kept as it is.
    struct Case
    {
        const char* name;
        std::string content;
        bool empty;
    };
    const Case cases[] = {
        {"no byte", "", true},
        {"one line end", "\n", false},
        {"blanks and empty lines", " \n\t\n\n", false},
        {"blanks without a line end", "  ", false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        writeFile("empty.ini", c.content);
        TestIni ini("empty.ini");
        ini.reload();
        expectValues(ini, Values());
        EXPECT_EQ(output().find(attention) != std::string::npos, c.empty);
        // A file that counts as empty is replaced by the defaults text; any other content has to
        // come back byte for byte, even if it is only blanks.
        EXPECT_EQ(readFile("empty.ini"), c.empty ? filledIn : c.content);
    }

    // Uncommenting a line of the filled-in file sets that option.
    writeFile("filled.ini", "");
    TestIni ini("filled.ini");
    ini.reload();
    std::string filled = readFile("filled.ini");
    const size_t fpsLine = filled.find("#fps=7\n");
    ASSERT_NE(fpsLine, std::string::npos) << filled;
    // Replaces the six characters "#fps=7" with "fps=9" and leaves the line end, the seventh
    // character of the text found, in place. This both uncomments the line and changes the value.
    filled.replace(fpsLine, 6, "fps=9");
    writeFile("filled.ini", filled);
    output();
    ini.reload();
    EXPECT_EQ(ini.fps, 9);
    const std::string out = output();
    EXPECT_NE(out.find("  * 9 = fps\n"), std::string::npos) << out;
    // No "!" anywhere means that reload() finds no invalid value or unexpected name in the file it
    // wrote itself.
    EXPECT_EQ(out.find("!"), std::string::npos) << out;
}

TEST_F(IniConfigTest, FileIsLookedForAtEveryReload)
{
    TestIni ini("late.ini");
    ini.reload();
    EXPECT_EQ(output(), "late.ini (absent) To fill in defaults, touch " + path("late.ini") + "\n");
    ini.reload(); //< Still absent, as it always was: nothing at all.
    EXPECT_EQ(output(), "");

    // Created after the first reload: read from the next one on.
    writeFile("late.ini", "fps=5\n");
    ini.reload();
    EXPECT_EQ(ini.fps, 5);
    // The file's first appearance brings the full report, including the options that still have
    // their defaults.
    EXPECT_EQ(output(),
        "late.ini [" + path("late.ini") + "]\n"
        "    0 enableOutput\n"
        "    1 onByDefault\n"
        "  * 5 = fps\n"
        "    \"abc\" = url\n"
        "    0.5 = ratio\n"
        "    2.25 = scale\n");

    ini.reload();
    EXPECT_EQ(output(), "");
}

TEST_F(IniConfigTest, FileThatIsGoneLeavesTheDefaultsSilently)
{
    writeFile("gone.ini", "fps=5\nurl=x\n");
    TestIni ini("gone.ini");
    ini.reload();
    EXPECT_EQ(ini.fps, 5);
    EXPECT_NE(output(), "");

    // Stops the test unless a file was really removed: fs::remove() returns false when there was
    // none.
    ASSERT_TRUE(fs::remove(path("gone.ini")));
    ini.reload();
    // The values go back to the defaults instead of staying as last read: fps from 5 to 7 and url
    // from "x" to "abc". The check below shows that this change is not reported, unlike one made
    // by editing the file.
    expectValues(ini, Values());
    EXPECT_EQ(output(), "");

    // Back again: read, and reported as any change is.
    writeFile("gone.ini", "fps=6\n");
    ini.reload();
    EXPECT_EQ(ini.fps, 6);
    const std::string out = output();
    EXPECT_NE(out.find("  * 6 = fps\n"), std::string::npos) << out;
}

TEST_F(IniConfigTest, DisabledReloadChangesNothing)
{
    writeFile("disabled.ini", "fps=5\n");
    TestIni ini("disabled.ini");

    IniConfig::setEnabled(false);
    EXPECT_FALSE(IniConfig::isEnabled());
    ini.reload();
    // Still the default 7 although the file says 5: neither the constructor nor the disabled
    // reload() took the value. The reload after enabling does.
    EXPECT_EQ(ini.fps, 7);
    EXPECT_EQ(output(), "");

    IniConfig::setEnabled(true);
    ini.reload();
    EXPECT_EQ(ini.fps, 5);
}

TEST_F(IniConfigTest, TweaksOverrideUntilDestroyed)
{
    writeFile("tweaks.ini", "fps=5\n");
    TestIni ini("tweaks.ini");
    ini.reload();
    output();

    {
        // The block sets the lifetime of the tweaks: the checks after it rely on the destructor
        // having run. It is declared after ini, whose fields it holds changed, and so is gone
        // before ini is.
        IniConfig::Tweaks tweaks;
        tweaks.set(&ini.fps, 30);
        tweaks.set(&ini.url, "tweaked");
        tweaks.set(&ini.enableOutput, true);
        tweaks.set(&ini.scale, 1.0);
        // The Tweaks object switches IniConfig off as a whole, not just for this ini, which is why
        // the reload below does nothing.
        EXPECT_FALSE(IniConfig::isEnabled());

        ini.reload(); //< Cannot undo the tweaks.
        EXPECT_EQ(ini.fps, 30);
        EXPECT_STREQ(ini.url, "tweaked");
        EXPECT_TRUE(ini.enableOutput);
        EXPECT_EQ(ini.scale, 1.0);
    }

    EXPECT_TRUE(IniConfig::isEnabled());
    // Back to 5, the value read from the file, and not to the declared default 7. The other three
    // options were not in the file, so for them the restored value is the default.
    EXPECT_EQ(ini.fps, 5);
    EXPECT_STREQ(ini.url, "abc");
    EXPECT_FALSE(ini.enableOutput);
    EXPECT_EQ(ini.scale, 2.25);
    EXPECT_EQ(output(), "");
}

TEST_F(IniConfigTest, BadFileNamesAreReported)
{
    struct Case
    {
        const char* iniFile;
        std::string name;
        bool warned;
    };
    const Case cases[] = {
        {nullptr, "[null]", true},
        {"", "[empty]", true},
        {"settings.txt", "settings.txt", true},
        {"ini", "ini", true},
        {"good.ini", "good.ini", false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // No reload() follows, so the warning has to come from the constructor.
        const IniConfig ini(c.iniFile);
        EXPECT_EQ(ini.iniFile(), c.name);
        EXPECT_EQ(ini.iniFilePath(), path(c.name));
        const std::string out = output();
        EXPECT_EQ(out.find("WARNING") != std::string::npos, c.warned) << out;
    }
}
