// The project's scripts, run from a copy with fake tools first on PATH (cmake, ctest, dpkg-query,
// apt-get, sudo: each notes its command line and does nothing else), so that nothing is built or
// installed. scripts/build and scripts/setup answer --help and refuse what they do not take
// before anything else; a parallel level set in the environment is the one the scripts pass on;
// scripts/test stopped by a signal names the signal and the stage and fails; and
// tests/run_shards.sh counts the tests that failed.

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/plugin_test_support.h>

namespace {

namespace fs = std::filesystem;

const std::string kSourceRoot = std::string(TEST_DATA_DIR) + "/../..";

/** The project's scripts copied into a folder of their own, with a folder of fake tools. */
class ScriptsCopy
{
public:
    ScriptsCopy()
    {
        fs::create_directory(root());
        fs::copy(kSourceRoot + "/scripts", root() + "/scripts");
        fs::create_directory(m_directory.path() + "/fake");
        // A configure makes its build folder, as cmake's does.
        fake("cmake", "[ \"$3\" = -B ] && mkdir -p \"$4\"\nexit 0");
    }

    std::string root() const { return m_directory.path() + "/copy"; }

    /** A tool on PATH that notes its command line in calls(), then runs `body`. */
    void fake(const std::string& name, const std::string& body = "")
    {
        const std::string path = m_directory.write("fake/" + name, "#!/bin/sh\necho \"" + name
            + " $*\" >>'" + m_directory.path() + "/calls'\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }

    /** Runs the command line in root(), with the fake tools and no parallel level set. */
    test::SplitResult run(const std::string& commandLine, const std::string& environment = "")
    {
        return test::runSplit("cd '" + root() + "' && env -u CMAKE_BUILD_PARALLEL_LEVEL "
            "-u CTEST_PARALLEL_LEVEL PATH='" + m_directory.path() + "/fake':\"$PATH\" "
            + environment + " " + commandLine, m_directory);
    }

    std::string calls() const { return test::readWholeFile(m_directory.path() + "/calls"); }

    /** Whether a build folder (build/, build-tsan/, ...) was made. */
    bool built() const
    {
        for (const auto& entry: fs::directory_iterator(root()))
        {
            if (entry.path().filename().string().rfind("build", 0) == 0)
                return true;
        }
        return false;
    }

private:
    test::TemporaryDirectory m_directory;
};

TEST(Scripts, BuildAndSetupAnswerHelpAndRefuseArgumentsBeforeAnythingElse)
{
    const std::string buildUsage =
        "Usage: scripts/build [--sanitize | --tsan | --fuzz | --sdk DIR]\n";
    const std::string setupUsage = "Usage: scripts/setup [--help]\n";
    struct Case
    {
        std::string commandLine;
        int status;
        std::string err;
        std::string usage;
        std::string goesOn; //< What the fake tools note when it builds or installs; "": none.
    };
    const Case cases[] = {
        {"scripts/build --help", 0, "", buildUsage, ""},
        {"scripts/build --tsan -h", 0, "", buildUsage, ""},
        {"scripts/build --no-such-option", 2,
            "scripts/build: unexpected argument '--no-such-option'\n", buildUsage, ""},
        {"scripts/build --sanitise", 2, "scripts/build: unexpected argument '--sanitise'\n",
            buildUsage, ""},
        {"scripts/build --sdk", 2, "scripts/build: --sdk needs the SDK's directory\n",
            buildUsage, ""},
        {"scripts/build --tsan --fuzz", 2, "scripts/build: unexpected argument '--fuzz'\n",
            buildUsage, ""},
        {"scripts/setup --help", 0, "", setupUsage, ""},
        {"scripts/setup -h", 0, "", setupUsage, ""},
        {"scripts/setup --bogus", 2, "scripts/setup: unexpected argument '--bogus'\n",
            setupUsage, ""},
        // The fake tools in force: without an argument, each script goes on.
        {"scripts/build", 0, "", buildUsage, "cmake --build "},
        {"scripts/setup", 0, "", setupUsage, "apt-get install "},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.commandLine);
        ScriptsCopy copy;
        for (const char* tool: {"dpkg-query", "apt-get", "sudo"})
            copy.fake(tool);
        const auto result = copy.run("./" + c.commandLine);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(copy.built(), c.goesOn == "cmake --build ");
        if (!c.goesOn.empty())
        {
            EXPECT_NE(copy.calls().find(c.goesOn), std::string::npos) << copy.calls();
            continue;
        }
        // Nothing configured, built, looked up or installed.
        EXPECT_EQ(copy.calls(), "");
        if (c.status == 0)
        {
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out.rfind(c.usage + "\n", 0), 0U) << result.out;
            EXPECT_NE(result.out.find("\n  --help, -h "), std::string::npos) << result.out;
        }
        else
        {
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, c.err + c.usage);
        }
    }
}

TEST(Scripts, ParallelLevelsSetInTheEnvironmentAreTheOnesUsed)
{
    std::string cores = test::runCommand("nproc").output;
    cores.erase(cores.find_last_not_of('\n') + 1);
    struct Case
    {
        std::string environment;
        std::string compilers;
        std::string testProcesses;
    };
    const Case cases[] = {
        {"CMAKE_BUILD_PARALLEL_LEVEL=2 CTEST_PARALLEL_LEVEL=3", "2", "3"},
        {"", cores, cores},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.environment);
        ScriptsCopy copy;
        copy.fake("dpkg-query", "echo 'install ok installed'");
        copy.fake("ctest", "exit 1"); //< Ends scripts/test at its first tests.
        copy.run("./scripts/test", c.environment);
        const std::string calls = copy.calls();
        for (const std::string& call: {"cmake --build " + copy.root() + "/build -j" + c.compilers,
            "ctest --output-on-failure -j" + c.testProcesses})
        {
            EXPECT_NE(calls.find(call + "\n"), std::string::npos) << call << "\n" << calls;
        }
    }
}

TEST(Scripts, TestStoppedByASignalNamesItAndTheStageAndFails)
{
    // SIGTERM, as a time-out sends it. Not SIGINT: a test binary started in the background by a
    // shell inherits it ignored, and a shell cannot trap a signal ignored when it started.
    for (const std::string tool: {"cmake", "ctest"}) //< In the build, in the tests.
    {
        SCOPED_TRACE(tool);
        ScriptsCopy copy;
        copy.fake("dpkg-query", "echo 'install ok installed'");
        copy.fake("ctest");
        // It signals the run's process group; the sleep only waits for the signal, delivered
        // before kill returns.
        copy.fake(tool, "kill -TERM -$STOP_GROUP && exec sleep 60\nexit 1");
        const auto result =
            copy.run("setsid -w sh -c 'export STOP_GROUP=$$; exec ./scripts/test'");
        EXPECT_EQ(result.status, 143);
        EXPECT_EQ(result.out.find("every stage passed"), std::string::npos) << result.out;
        EXPECT_TRUE(std::regex_search(result.err, std::regex(
            "(^|\n)=== scripts/test: STOPPED by SIGTERM: normal build and tests "
            "\\(exit status 143\\), after [0-9]+ min [0-9]+ s\n"
            "=== scripts/test: not run: sanitizer build and tests, ThreadSanitizer, another SDK, "
            "fuzz\n$")))
            << result.err;
    }
}

TEST(Scripts, RunShardsCountsTheTestsThatFailed)
{
    // With FAIL set, one shard fails a test and another is stopped in one.
    const std::string binary = R"(#!/bin/sh
case "${FAIL:-}$(basename "$0")-$GTEST_SHARD_INDEX" in
1unit_tests-1)
    printf '[ RUN      ] A.a\n[       OK ] A.a (0 ms)\n[ RUN      ] A.b\n[  FAILED  ] A.b (1 ms)\n'
    printf '[==========] 2 tests from 1 test suite ran. (1 ms total)\n[  PASSED  ] 1 test.\n'
    printf '[  FAILED  ] 1 test, listed below:\n[  FAILED  ] A.b\n'
    exit 1 ;;
1plugin_tests-0)
    printf '[ RUN      ] P.a\n[       OK ] P.a (0 ms)\n[ RUN      ] P.b\n'
    kill -TERM $$ ;;
esac
printf '[==========] 3 tests from 1 test suite ran. (1 ms total)\n[  PASSED  ] 3 tests.\n'
)";
    struct Case
    {
        bool fail;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {false, {"plugin_tests: 6 passed, 0 failed, in 2 processes\n",
            "unit_tests: 6 passed, 0 failed, in 2 processes\n"}},
        {true, {"plugin_tests, shard 1 of 2: FAILED, exit status 143 (log: ",
            "plugin_tests-0.log); stopped before its end in P.b\n",
            "plugin_tests: 4 passed, 1 failed, in 2 processes\n",
            "unit_tests, shard 2 of 2: FAILED, exit status 1 (log: ",
            "unit_tests: 4 passed, 1 failed, in 2 processes\n",
            "plugin_host_tests: 6 passed, 0 failed, in 2 processes\n"}},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.fail);
        test::TemporaryDirectory build;
        fs::create_directory(build.path() + "/tests");
        for (const char* name: {"plugin_tests", "unit_tests", "plugin_host_tests",
            "concurrency_tests", "conformance_tests"})
        {
            fs::permissions(build.write(std::string("tests/") + name, binary),
                fs::perms::owner_all);
        }
        const auto result = test::runSplit(std::string(c.fail ? "FAIL=1 " : "")
            + kSourceRoot + "/tests/run_shards.sh '" + build.path() + "' 2", build);
        EXPECT_EQ(result.status, c.fail ? 1 : 0);
        for (const auto& line: c.lines)
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

} // namespace
