// plugin-host's own account and the library's log apart: for every command the library's log
// and its Digest challenges go to a file, removed after a run that did what was asked, else
// kept and its path told once, at the end (also with --keep-log, and when the run is
// interrupted); --verbose leaves them on the terminal. The camera's password, from the command
// line, a file or the environment, is never printed nor logged.

#include <csignal>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>

namespace {

using test::FakeCamera;

// Starts plugin-host through a shell with TMPDIR pointing at a directory of the test's own, then
// examines the exit status, both output streams and the files left there. A FakeCamera inside the
// test process answers the commands that are given a URL, and can refuse a write or hold an answer
// back to force a failure or an interruption. The log tests follow the log file through
// successful, failed, interrupted and verbose runs; the password test tries each source of the
// password and searches streams and logs for it.
const std::string kPluginHost = PLUGIN_HOST_PATH;

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// The first test covers the very start of the text, which has no newline before it; the second
// covers the later lines.
bool hasLineStartingWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0 || text.find("\n" + head) != std::string::npos;
}

// Runs each command twice in the same directory, first plainly and then with --keep-log. The first
// run has to leave the directory empty, so the log found after the second can only be its own.
TEST(PluginHostLog, EveryCommandLogsToAFileKeptAndToldOnceAtTheEndWhenAsked)
{
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    const auto device = test::simulatedDevice(camera);
    const std::string cameraArguments = " --url " + device.url + " --login " + device.login
        + " --password " + device.password;
    const std::string feedFile = test::dataFile("intelligent_analysis", "intrusion_started.xml");

    struct Case
    {
        std::string command;
        std::string arguments;
        bool withChallenge; //< The camera asked for Digest authentication.
    };
    // The demo rows carry no camera arguments and still expect a challenge, while list, settings
    // and feed expect none.
    const std::vector<Case> cases{
        {"demo", "", true},
        {"demo", "--plugin thermal", true},
        {"list", "", false},
        {"settings", "--plugin thermal", false},
        {"check", "--plugin intelligent" + cameraArguments, true},
        {"check", "--plugin intelligent --set Intrusion.sensitivity=4" + cameraArguments, true},
        {"feed", "--plugin intelligent " + feedFile, false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.command + " " + c.arguments);
        // A new directory for each case lets the check for emptiness speak for this case alone.
        test::TemporaryDirectory directory;
        // A run that did what was asked leaves no log behind, and says nothing of it.
        const auto done = test::runSplit("TMPDIR='" + directory.path() + "' " + kPluginHost
            + " " + c.command + " " + c.arguments, directory);
        EXPECT_EQ(done.status, 0) << done.err;
        EXPECT_EQ(done.err.find("The library's log"), std::string::npos) << done.err;
        EXPECT_TRUE(std::filesystem::is_empty(directory.path()));

        const auto result = test::runSplit("TMPDIR='" + directory.path() + "' " + kPluginHost
            + " " + c.command + " --keep-log " + c.arguments, directory);
        EXPECT_EQ(result.status, 0) << result.err;
        std::smatch match;
        // The group captures the path so that the file can be opened below. The newline and $ at
        // the end require this line to be the last on standard error.
        const std::regex lastLine("The library's log: (" + directory.path() + "/plugin-host-"
            + c.command + "-[0-9]+\\.log)\n$");
        ASSERT_TRUE(std::regex_search(result.err, match, lastLine)) << result.err;
        // Counts over both streams together, so a second mention on standard output fails as well.
        EXPECT_EQ(count(result.out + result.err, "The library's log"), 1u);
        const std::string log = test::readWholeFile(match[1]);
        EXPECT_TRUE(hasLineStartingWith(log, "[")) << "no library line in the log";
        // Compares for equality, so a challenge in the log of a command that asked no camera fails
        // just like a missing one.
        EXPECT_EQ(hasLineStartingWith(log, "WWW-Authenticate: Digest"), c.withChallenge);
        for (const std::string& shown: {result.out, result.err})
        {
            EXPECT_FALSE(hasLineStartingWith(shown, "WWW-Authenticate"));
            // Matches the tag of a library line, lower-case letters or underscores in brackets and
            // then a blank. Printed JSON such as "[[0.026, 0.083]" does not match, so an array at
            // the start of a line raises no false alarm.
            EXPECT_FALSE(std::regex_search(shown, std::regex("(^|\n)\\[[a-z_]+\\] ")));
        }
        EXPECT_EQ(log.find(camera.password()), std::string::npos);
        EXPECT_EQ((result.out + result.err).find(camera.password()), std::string::npos);
    }
}

// The same check command is made to end badly in two ways, first by a refused write and then by a
// signal. The two runs word their notice about the log differently, hence two patterns.
TEST(PluginHostLog, LogOfAFailedOrInterruptedRunIsKeptAndNamed)
{
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    const auto device = test::simulatedDevice(camera);
    const std::string check = kPluginHost + " check --plugin intelligent --url " + device.url
        + " --login " + device.login + " --password " + device.password;
    test::TemporaryDirectory directory;

    // The refusal covers setting perimeterParam, so the run gets as far as its write and fails
    // there. Status 1 marks a run that was carried out without success, unlike the 2 of a refused
    // command line.
    camera.refuseSet(FakeCamera::kParamCgi, "perimeterParam");
    const auto failed = test::runSplit("TMPDIR='" + directory.path() + "' " + check
        + " --set Intrusion.sensitivity=4", directory);
    EXPECT_EQ(failed.status, 1) << failed.out;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(failed.err, match, std::regex("The library's log: ("
        + directory.path() + "/plugin-host-check-[0-9]+\\.log)\n$"))) << failed.err;
    EXPECT_TRUE(std::filesystem::exists(match[1].str()));
    // Removes the first log, so the interrupted run starts without one left over.
    std::filesystem::remove(match[1].str());

    // Interrupted while the camera holds its answer back.
    camera.holdAnswers(FakeCamera::kParamCgi, "deviceInfo");
    const std::string pidFile = directory.path() + "/pid";
    // runSplit returns only when the child has ended, so it runs on another thread while this one
    // sends the signal.
    auto run = std::async(std::launch::async,
        [&]()
        {
            // The shell writes its own process id and is then replaced by plugin-host through
            // exec, which keeps that id. Without exec the signal would reach the shell instead.
            // The single quotes leave $$ to this inner shell, not to the one that starts it.
            return test::runSplit("sh -c 'echo $$ > " + pidFile + "; TMPDIR=" + directory.path()
                + " exec " + check + "'", directory);
        });
    // Once the camera holds a request, plugin-host is running and waiting, and the pid file was
    // written before it started. Sending the signal earlier could find no file, or a process that
    // has not yet got so far.
    ASSERT_TRUE(camera.waitForHeldAnswers(1));
    kill(std::stoi(test::readWholeFile(pidFile)), SIGINT);
    // Collected before the answers are released, so the run must have ended because of the signal
    // and not because the camera finally replied.
    const auto interrupted = run.get();
    camera.releaseAnswers();
    // Follows the shell's convention for a process ended by a signal: SIGINT is 2, so the status
    // is 130.
    EXPECT_EQ(interrupted.status, 128 + SIGINT);
    ASSERT_TRUE(std::regex_search(interrupted.err, match, std::regex("\nplugin-host: "
        "interrupted; the library's log: (" + directory.path()
        + "/plugin-host-check-[0-9]+\\.log)\n$"))) << interrupted.err;
    EXPECT_TRUE(std::filesystem::exists(match[1].str()));
}

// The two kinds of log text arrive on different streams: tagged library lines on standard error,
// the Digest challenge on standard output among the demo's own text. With both shown, no file is
// left and no path is told.
TEST(PluginHostLog, VerboseShowsTheLibrarysLogLive)
{
    test::TemporaryDirectory directory;
    const auto result = test::runSplit("TMPDIR='" + directory.path() + "' " + kPluginHost
        + " demo --plugin advanced_intelligent --verbose", directory);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(std::regex_search(result.err, std::regex("(^|\n)\\[[a-z_]+\\] ")));
    EXPECT_TRUE(hasLineStartingWith(result.out, "WWW-Authenticate: Digest"));
    EXPECT_NE(result.out.find("Summary: camera accepted;"), std::string::npos);
    EXPECT_EQ(result.err.find("The library's log"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// Every case runs the same check command against one camera and differs only in where the password
// comes from. The cases also fix the precedence: an option wins over the environment, shown by
// giving the wrong password in the variable and the right one in the option.
TEST(PluginHostPassword, FromTheCommandLineAFileOrTheEnvironment)
{
    FakeCamera camera;
    test::playVeltrixCamera(camera);
    camera.setPassword("S3cret-Pw");
    const auto device = test::simulatedDevice(camera);
    test::TemporaryDirectory directory;
    const std::string file = directory.write("password", "S3cret-Pw\n");
    // The second line shows that reading stops after the first, and the carriage return must not
    // become part of the password.
    const std::string crlfFile = directory.write("password-crlf", "S3cret-Pw\r\nsecond line\n");
    const std::string wrongFile = directory.write("wrong", "Other-Pw\n");
    const std::string emptyFile = directory.write("empty", "");
    // The S after the mark is no hexadecimal digit, so the last escape ends where it should and
    // the literal need not be split.
    const std::string bomFile = directory.write("password-bom", "\xEF\xBB\xBFS3cret-Pw\n");
    // The first line is the right password, so only the length can be the reason for refusal: 10
    // bytes with the newline and 4096 more make the 4106 the message names.
    const std::string largeFile =
        directory.write("password-large", "S3cret-Pw\n" + std::string(4096, '#'));
    // Nothing ever writes to this pipe, so a program that simply opened it for reading would block
    // and the test would hang.
    const std::string pipe = directory.path() + "/password-pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    // The environment is a single NAME=value for env, or nothing. The text in told may appear on
    // either stream.
    struct Case
    {
        std::string name;
        std::string environment;
        std::string arguments;
        // 0 when the camera accepted the login, 1 when it refused, 2 when plugin-host turned down
        // the command line or the password source.
        int status;
        std::string told;
    };
    const std::vector<Case> cases{
        {"on the command line", "", "--password S3cret-Pw", 0, "isCompatible: true"},
        {"in a file", "", "--password-file '" + file + "'", 0, "isCompatible: true"},
        {"in a file with CRLF line ends", "", "--password-file '" + crlfFile + "'", 0,
            "isCompatible: true"},
        {"in the environment", "VELTRIX_CAMERA_PASSWORD=S3cret-Pw", "", 0,
            "isCompatible: true"},
        {"the command line before the environment", "VELTRIX_CAMERA_PASSWORD=Other-Pw",
            "--password S3cret-Pw", 0, "isCompatible: true"},
        {"a file before the environment", "VELTRIX_CAMERA_PASSWORD=Other-Pw",
            "--password-file '" + file + "'", 0, "isCompatible: true"},
        {"a wrong one in a file", "", "--password-file '" + wrongFile + "'", 1,
            "The camera refused the login \"admin\""},
        {"an empty file", "", "--password-file '" + emptyFile + "'", 2,
            "plugin-host: the password file '" + emptyFile + "' holds no password on its first "
            "line"},
        // An editor's UTF-8 byte order mark is not part of the password.
        {"in a file that begins with a byte order mark", "", "--password-file '" + bomFile
            + "'", 0, "isCompatible: true"},
        // Regular files of a bounded length only: a device or a pipe may never end.
        {"a device", "", "--password-file /dev/zero", 2, "plugin-host: the password file "
            "'/dev/zero' is a character device, not a regular file: plugin-host reads a password "
            "from a regular file only, which cannot go on for ever; to hand it over from a "
            "program, use the environment variable VELTRIX_CAMERA_PASSWORD\n"},
        {"a named pipe", "", "--password-file '" + pipe + "'", 2, "plugin-host: the password "
            "file '" + pipe + "' is a named pipe, not a regular file"},
        {"a file over 4 KiB", "", "--password-file '" + largeFile + "'", 2, "plugin-host: the "
            "password file '" + largeFile + "' holds 4106 bytes, more than the 4 KiB plugin-host "
            "reads: a password file holds the password on its first line\n"},
        {"an empty one on the command line", "VELTRIX_CAMERA_PASSWORD=S3cret-Pw",
            "--password ''", 2, "plugin-host: missing password: give --password P, "
            "--password-file FILE or the environment variable VELTRIX_CAMERA_PASSWORD "
            "(--password is empty)\n"},
        // Told before the camera is asked anything.
        {"none at all", "", "", 2, "plugin-host: missing password: give --password P, "
            "--password-file FILE or the environment variable VELTRIX_CAMERA_PASSWORD\n"},
        {"an empty environment variable", "VELTRIX_CAMERA_PASSWORD=", "", 2,
            "plugin-host: missing password: give --password P, --password-file FILE or the "
            "environment variable VELTRIX_CAMERA_PASSWORD (it is set, but empty)\n"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // The camera is shared by all cases, so its record is emptied for the check further down
        // to mean this run only.
        camera.clearRequests();
        // Drops a password variable inherited from the tester's own shell before the case sets its
        // own; otherwise the cases that expect a missing password would find one.
        const auto result = test::runSplit("env -u VELTRIX_CAMERA_PASSWORD " + c.environment
            + " TMPDIR='" + directory.path() + "' " + kPluginHost + " check --plugin intelligent"
            " --url " + device.url + " --login " + device.login + " " + c.arguments, directory);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        EXPECT_NE((result.out + result.err).find(c.told), std::string::npos)
            << result.out << result.err;
        // A refusal with status 2 has to come before any request, so that no login is tried with a
        // password known to be unusable.
        if (c.status == 2)
        {
            EXPECT_TRUE(camera.requests().empty());
        }
        EXPECT_EQ((result.out + result.err).find("S3cret-Pw"), std::string::npos);
        for (const auto& entry: std::filesystem::directory_iterator(directory.path()))
        {
            // The directory also holds the password files, which contain the secret by design, so
            // only logs are searched. Logs kept by earlier cases are searched again, which does no
            // harm.
            if (entry.path().extension() == ".log")
            {
                EXPECT_EQ(test::readWholeFile(entry.path()).find("S3cret-Pw"), std::string::npos)
                    << entry.path();
            }
        }
    }
}

} // namespace
