// Every test binary gives its tests a temporary folder of its own, removed when they end, so
// that what a failing test or a program it started keeps is not left behind.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

/** Set for the test binary run again by the test below, which then plays the failing test. */
constexpr const char* kLeaveAFile = "OWN_TEMPORARY_FOLDER_TEST_LEAVES_A_FILE";

TEST(OwnTemporaryFolder, WhatAFailingTestLeavesGoesWithTheFolder)
{
    if (std::getenv(kLeaveAFile))
    {
        std::ofstream(fs::temp_directory_path() / "plugin-host-check-1.log") << "kept\n";
        FAIL() << "failing on purpose";
    }

    std::string pattern = (fs::temp_directory_path() / "caller-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path folder = pattern;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The whole binary is this one test, whatever shards its caller runs in.
    const int status = std::system(("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX "
        + std::string(kLeaveAFile) + "=1 TMPDIR='" + folder.string() + "' '" + self
        + "' --gtest_filter='OwnTemporaryFolder." + test + "' >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(folder, error)) << error.message();
    fs::remove_all(folder, error);
}

} // namespace
