// plugin-host's command lines: a wrong one (a URL the plugins cannot use included) is refused
// on standard error with what is wrong, the usage of its command and status 2, before anything
// is loaded; --help goes to standard output with status 0 and is the README's block, word for
// word, and a command's --help is its own part of it. scripts/run refuses what the demo does
// not take, and answers --help, before it sets up or builds anything; so does scripts/test.

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/plugin_test_support.h>

namespace {

// Feeds command lines to plugin-host and to the two scripts and compares the status and both
// streams with fixed texts. One table holds the refused lines, and the help tests tie three texts
// together: the README's block equals the whole help, the usage shown with an error is found in
// that help, and each command's help is cut from it. A change of wording in the program therefore
// has to be made in the README and in these tables as well. The scripts are tested the same way,
// with their own usage texts.
const std::string kPluginHost = PLUGIN_HOST_PATH;

/** Every run of blanks and line ends as one space. */
std::string collapsed(const std::string& text)
{
    // A run at either end shrinks to one space and does not vanish, so a text meant to be found
    // inside another should begin and end with a word.
    return std::regex_replace(text, std::regex("[ \\t\\n]+"), " ");
}

// Each row is one command line with the complete first line of its error. The texts shared by
// several rows are put together first, so a new flag or camera option is added in one place.
TEST(PluginHostUsage, WrongCommandLinesNameWhatIsWrong)
{
    struct Case
    {
        std::string arguments;
        std::string message;
        std::string usage; //< The usage line shown with it; empty for none.
    };
    const std::string flags = " [--verbose] [--keep-log]";
    // Begins with a newline because it follows directly on a usage line; commands that take no
    // camera leave it out.
    const std::string cameraUsage = "\nCAMERA: --url URL --login L [--password P | "
        "--password-file FILE] [--model M] [--firmware F]\n";
    const std::string checkUsage = "Usage: plugin-host check --plugin "
        "intelligent|advanced_intelligent|thermal CAMERA [--set ID=VALUE]..." + flags
        + cameraUsage;
    const std::string demoUsage =
        "Usage: plugin-host demo [--plugin intelligent|advanced_intelligent|thermal]" + flags;
    const std::string feedUsage = "Usage: plugin-host feed --plugin "
        "intelligent|object_detection|lpr|advanced_intelligent|thermal FILE..." + flags;
    const std::string pressUsage = "Usage: plugin-host press CAMERA BUTTON" + flags
        + cameraUsage;
    // Where a line has several faults, the row fixes which one is told. A missing --url comes
    // before a missing password, and also before an empty --firmware. A plugin that exists but
    // does not suit the command gets another message than an unknown name, and a folder name is
    // answered with the plugin's proper name. The name event is accepted as another name for
    // lamp_control, so its refusal speaks of lamp_control.
    const std::vector<Case> cases{
        {"", "plugin-host: missing command; choose demo, list, settings, check, feed or press",
            ""},
        {"lpr", "plugin-host: unknown command 'lpr'; choose demo, list, settings, check, feed "
            "or press", ""},
        {"demo --plugin lpr", "plugin-host: the lpr plugin is not one demo takes; choose "
            "intelligent, advanced_intelligent or thermal, the plugins whose settings are kept "
            "in step with a camera", demoUsage},
        {"demo --plugin bogus", "plugin-host: unknown plugin 'bogus' for demo; choose "
            "intelligent, advanced_intelligent or thermal", demoUsage},
        {"demo --plugin", "plugin-host: --plugin needs a value", demoUsage},
        {"demo thermal", "plugin-host: unexpected argument 'thermal' for demo", demoUsage},
        {"demo --plugni thermal", "plugin-host: unknown option '--plugni' for demo", demoUsage},
        {"check --plugin intelligent --login admin", "plugin-host: missing --url", checkUsage},
        {"check --url http://127.0.0.1:1/", "plugin-host: missing --plugin for check; choose "
            "intelligent, advanced_intelligent or thermal", checkUsage},
        {"check --plugin lpr --url http://127.0.0.1:1/", "plugin-host: the lpr plugin is not "
            "one check takes; choose intelligent, advanced_intelligent or thermal, the plugins "
            "whose settings are kept in step with a camera", checkUsage},
        {"check --plugin thermal --url http://127.0.0.1:1/ --set =3", "plugin-host: --set "
            "needs ID=VALUE, not '=3'", checkUsage},
        {"check --plugin intelligent --url http://127.0.0.1:1/ --password x",
            "plugin-host: missing --login: the camera's user name", checkUsage},
        {"press --url http://127.0.0.1:1/ --login admin event.white.start",
            "plugin-host: missing password: give --password P, --password-file FILE or the "
            "environment variable VELTRIX_CAMERA_PASSWORD", pressUsage},
        {"check --plugin thermal --url http://127.0.0.1:1/ --password a --password-file b",
            "plugin-host: give --password or --password-file, not both", checkUsage},
        {"check --plugin thermal --url http://127.0.0.1:1/ --password-file /nonexistent/pw",
            "plugin-host: cannot read the password file '/nonexistent/pw': No such file or "
            "directory", checkUsage},
        {"settings --plugin object_detection", "plugin-host: the object_detection plugin is not "
            "one settings takes; choose intelligent, advanced_intelligent or thermal, the plugins "
            "whose settings are kept in step with a camera",
            "Usage: plugin-host settings --plugin intelligent|advanced_intelligent|thermal "
            "[CAMERA]" + flags + "\nCAMERA: --url URL"},
        {"settings --plugin thermal --login admin", "plugin-host: missing --url",
            "Usage: plugin-host settings"},
        {"feed --plugin thermal", "plugin-host: missing FILE for feed", feedUsage},
        {"feed a.xml", "plugin-host: missing --plugin for feed; choose intelligent, "
            "object_detection, lpr, advanced_intelligent or thermal", feedUsage},
        {"feed --plugin lamp_control a.xml", "plugin-host: the lamp_control plugin is not one "
            "feed takes; choose intelligent, object_detection, lpr, advanced_intelligent or "
            "thermal", feedUsage},
        {"settings --plugin intelligent_analysis", "plugin-host: 'intelligent_analysis' is the "
            "folder of the intelligent plugin; give --plugin intelligent", "Usage: plugin-host "
            "settings"},
        {"demo --plugin advanced_intelligent_analysis", "plugin-host: "
            "'advanced_intelligent_analysis' is the folder of the advanced_intelligent plugin; "
            "give --plugin advanced_intelligent", demoUsage},
        {"feed --plugin event a.xml", "plugin-host: the lamp_control plugin is not one feed "
            "takes; choose intelligent, object_detection, lpr, advanced_intelligent or thermal",
            feedUsage},
        // One value each: which of two was meant is not for the tool to guess.
        {"check --plugin thermal --plugin intelligent --url http://127.0.0.1:1/", "plugin-host: "
            "--plugin is given twice; give it once", checkUsage},
        {"check --plugin thermal --url http://127.0.0.1:1/ --url=http://127.0.0.1:2/",
            "plugin-host: --url is given twice; give it once", checkUsage},
        {"settings --plugin thermal --url http://127.0.0.1:1/ --login a --login b",
            "plugin-host: --login is given twice; give it once", "Usage: plugin-host settings"},
        {"press --url http://127.0.0.1:1/ --login a --password x --password y event.white.start",
            "plugin-host: --password is given twice; give it once", pressUsage},
        {"feed --plugin thermal --plugin intelligent a.xml", "plugin-host: --plugin is given "
            "twice; give it once", feedUsage},
        {"press --url http://127.0.0.1:1/", "plugin-host: missing BUTTON for press; choose "
            "event.white.start, event.white.stop, event.redblue.start or event.redblue.stop",
            pressUsage},
        {"press --url http://127.0.0.1:1/ event.white.on", "plugin-host: unknown button "
            "'event.white.on'; choose event.white.start, event.white.stop, event.redblue.start "
            "or event.redblue.stop", pressUsage},
        {"press event.white.start", "plugin-host: missing --url", pressUsage},
        {"list a.so b.so", "plugin-host: unexpected argument 'b.so' for list",
            "Usage: plugin-host list [LIBRARY]" + flags},
        // A URL the plugins cannot use, or an empty model or firmware: nothing to ask.
        {"check --plugin intelligent --url 127.0.0.1:80/ --login a --password b",
            "plugin-host: URL refused: it must begin with \"http://\" or \"https://\", in lower "
            "case; write it as http://HOST[:PORT]/[?channel=N].", checkUsage},
        {"check --plugin intelligent --url http://127.0.0.1:99999/ --login a --password b",
            "plugin-host: URL refused: the port \"99999\" is not a number from 1 to 65535; "
            "write it as http://HOST:PORT/.", checkUsage},
        {"settings --plugin thermal --url http://[::1]:80/ --login a --password b",
            "plugin-host: URL refused: the host \"[::1]\" is an IPv6 address, which the plugins "
            "do not take; give the camera's IPv4 address or a host name.",
            "Usage: plugin-host settings"},
        {"press --url 'http://127.0.0.1/?channel=abc' --login a --password b event.white.start",
            "plugin-host: URL refused: \"?channel=\" must be followed by a whole number, not "
            "\"abc\"; write e.g. ?channel=1.", pressUsage},
        {"check --plugin intelligent --url http://127.0.0.1:1/ --login a --password b "
            "--model ''", "plugin-host: --model is empty: give the model to hand the plugin, or "
            "leave --model out to hand it the one the camera reports", checkUsage},
        {"settings --plugin thermal --firmware ''", "plugin-host: missing --url",
            "Usage: plugin-host settings"},
        {"press --url http://127.0.0.1:1/ --login a --password b --firmware= event.white.start",
            "plugin-host: --firmware is empty: give the firmware to hand the plugin, or leave "
            "--firmware out to hand it the one the camera reports", pressUsage},
    };
    // Shared by all cases, so the single check after the loop covers every run.
    test::TemporaryDirectory directory;
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.arguments);
        // The variable is removed because an inherited password would satisfy the press case that
        // expects to be told of a missing one.
        const auto result = test::runSplit("env -u VELTRIX_CAMERA_PASSWORD TMPDIR='"
            + directory.path() + "' " + kPluginHost + " " + c.arguments, directory);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Searching backwards from position 0 can match only at the start, and the added newline
        // makes the message the whole first line. A longer message with the same beginning would
        // fail.
        EXPECT_EQ(result.err.rfind(c.message + "\n", 0), 0u) << result.err;
        // Searched for and not compared as a whole, because some rows give only the beginning of
        // the usage.
        EXPECT_NE(result.err.find(c.usage), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("See plugin-host --help."), std::string::npos);
        // Refused before the library was loaded: it wrote no log.
        EXPECT_EQ(result.err.find("The library's log"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// Rebuilds the help text from the README's indented block and compares it byte for byte with what
// the program prints. Then it provokes an error for each command and looks up the usage shown
// there in the same help.
TEST(PluginHostUsage, HelpGoesToStandardOutputAsTheReadmeQuotesIt)
{
    test::TemporaryDirectory directory;
    const std::string readme = test::readWholeFile(std::string(TEST_DATA_DIR) + "/../../README.md");
    // Has to stand in the README exactly so, line break included; rewording or rewrapping that
    // sentence there means changing it here.
    const std::string lead = "`build/tools/plugin-host --help`\nprints this text on standard "
        "output:\n\n";
    const size_t start = readme.find(lead);
    // Must stop here: npos plus the length of the lead would wrap round to a small number, and the
    // block would be read from near the top of the README.
    ASSERT_NE(start, std::string::npos);

    // The README's block: the lines indented by four blanks, and the empty ones among them.
    std::string block;
    std::istringstream lines(readme.substr(start + lead.size()));
    // Takes four blanks off each line and keeps deeper indentation, so a line with six blanks goes
    // in with two. The first line that has text but less indentation ends the block.
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.rfind("    ", 0) != 0)
            break;
        block += (line.empty() ? line : line.substr(4)) + "\n";
    }
    // The empty lines between the block and the README's next paragraph were collected too. They
    // are taken off until one newline is left, so "text\n\n\n" becomes "text\n".
    while (block.size() > 1 && block.compare(block.size() - 2, 2, "\n\n") == 0)
        block.pop_back();

    // A request for help wins over an unknown command, and a command named after --help does not
    // narrow the answer to its own part.
    for (const char* arguments: {"--help", "-h", "bogus --help", "--help check"})
    {
        SCOPED_TRACE(arguments);
        const auto help = test::runSplit(kPluginHost + " " + arguments, directory);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out, block);
    }

    // The usage line a wrong command line shows is the help's.
    const std::string help = collapsed(test::runSplit(kPluginHost + " --help", directory).out);
    // The unknown option is there only to make each command print its usage on standard error.
    for (const char* command: {"demo", "list", "settings", "check", "feed", "press"})
    {
        SCOPED_TRACE(command);
        const auto wrong = test::runSplit(kPluginHost + " " + command + " --bogus", directory);
        const size_t usage = wrong.err.find("Usage: ");
        ASSERT_NE(usage, std::string::npos) << wrong.err;
        // Cuts out the rest of the line after the seven characters of "Usage: ". With the word at
        // 20 and the newline at 60, that is 33 characters from position 27.
        const std::string line = wrong.err.substr(usage + 7,
            wrong.err.find('\n', usage) - usage - 7);
        // Both sides are collapsed because the help may wrap a usage over several lines that the
        // error shows in one.
        EXPECT_NE(help.find(collapsed(line)), std::string::npos) << line;
    }
}

// Asks each command for help in three ways and checks that the answer holds the command's own
// text, the common flags and the exit statuses, but no usage of another command.
TEST(PluginHostUsage, EachCommandsHelpIsItsOwnPartOfTheWhole)
{
    test::TemporaryDirectory directory;
    const std::string whole = test::runSplit(kPluginHost + " --help", directory).out;
    const std::vector<std::string> commands{"demo", "list", "settings", "check", "feed", "press"};
    for (const auto& command: commands)
    {
        // These are the commands whose usage names CAMERA, so only their help has to explain it.
        const bool takesCamera =
            command == "settings" || command == "check" || command == "press";
        // The second form puts --plugin lpr first, which demo and check refuse when no help is
        // asked for. Help has to win there too, with status 0.
        for (const std::string& arguments:
            {command + " --help", command + " --plugin lpr -h", command + " --verbose --help"})
        {
            SCOPED_TRACE(arguments);
            const auto help = test::runSplit(kPluginHost + " " + arguments, directory);
            EXPECT_EQ(help.status, 0);
            EXPECT_EQ(help.err, "");
            const std::string head = "Usage:\n  plugin-host " + command + " ";
            // Stops here because the block below is cut at a fixed offset, which is right only if
            // the help begins with this head.
            ASSERT_EQ(help.out.rfind(head, 0), 0u) << help.out;
            // Its usage and what it does, word for word as in the whole help, with the flags
            // every command takes.
            const std::string block = help.out.substr(7, help.out.find("\n\n") - 6);
            // The block leaves out the seven characters of "Usage:\n" and keeps the first of the
            // two newlines that end it. With that pair at position 100, it is the 94 characters
            // from 7 to 100. In the whole help the same lines need not follow directly on
            // "Usage:", hence the cut.
            EXPECT_NE(whole.find(block), std::string::npos) << block;
            EXPECT_NE(collapsed(block).find("[--verbose] [--keep-log]"), std::string::npos);
            for (const auto& other: commands)
            {
                // The name is searched with a blank after it, as a usage line writes it, so the
                // command's own lines have to be left out of the search.
                if (other != command)
                {
                    EXPECT_EQ(help.out.find("plugin-host " + other + " "), std::string::npos);
                }
            }
            // Tests both directions: the explanation must be there for the commands that take a
            // camera and absent for the others.
            EXPECT_EQ(help.out.find("\nCAMERA: --url URL") != std::string::npos, takesCamera);
            EXPECT_NE(help.out.find(" --keep-log keeps it always"), std::string::npos);
            EXPECT_NE(help.out.find("\nExit status: "), std::string::npos);
            EXPECT_EQ(help.out.find("plugin-host drives"), std::string::npos);
        }
    }
}

// Found from the test data directory, two levels up, like the README above; moving that directory
// breaks both paths.
const std::string kScriptsRun = std::string(TEST_DATA_DIR) + "/../../scripts/run";
// Ends with a newline because it closes standard error exactly. Where another newline is added to
// it below, an empty line is required after the usage.
const std::string kScriptsRunUsage = "Usage: scripts/run [--plugin intelligent|"
    "advanced_intelligent|thermal] [--verbose] [--keep-log]\n";

// The script checks its arguments by itself and words its errors in its own name. Unlike
// plugin-host, it calls lpr simply unknown, and it does not add the hint to see --help.
TEST(PluginHostUsage, ScriptsRunRefusesWhatTheDemoDoesNotTakeBeforeAnythingElse)
{
    // The row with an equals sign shows that this form is understood as well, since the message
    // names only the value after it.
    const std::pair<std::string, std::string> cases[] = {
        {"--plugin bogus", "scripts/run: unknown plugin 'bogus'; choose intelligent, "
            "advanced_intelligent or thermal\n"},
        {"--plugin=lpr", "scripts/run: unknown plugin 'lpr'; choose intelligent, "
            "advanced_intelligent or thermal\n"},
        {"--plugin", "scripts/run: --plugin needs a value\n"},
        {"thermal", "scripts/run: unexpected argument 'thermal'\n"},
    };
    test::TemporaryDirectory directory;
    for (const auto& [arguments, message]: cases)
    {
        SCOPED_TRACE(arguments);
        const auto result = test::runSplit(kScriptsRun + " " + arguments, directory);
        EXPECT_EQ(result.status, 2);
        // Not a stage was started: nothing set up, nothing built.
        EXPECT_EQ(result.out, "");
        // Compared as a whole, so a warning from the shell or any other extra line would fail the
        // test.
        EXPECT_EQ(result.err, message + kScriptsRunUsage);
    }
}

// The third form gives a valid plugin before --help; the request for help must still keep the demo
// from starting.
TEST(PluginHostUsage, ScriptsRunHelpIsItsOwnUsageBeforeAnythingElse)
{
    test::TemporaryDirectory directory;
    for (const char* arguments: {"--help", "-h", "--plugin thermal --help"})
    {
        SCOPED_TRACE(arguments);
        const auto result = test::runSplit(kScriptsRun + " " + arguments, directory);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // Its usage and its options, and not a stage started (each prints "... ...").
        EXPECT_EQ(result.out.rfind(kScriptsRunUsage + "\n", 0), 0U) << result.out;
        // Each option has to begin a line after two blanks and be followed by a blank. The usage
        // line, which names the same options in brackets, therefore does not satisfy the search.
        for (const char* option: {"--plugin NAME", "--verbose", "--keep-log", "--help, -h"})
        {
            EXPECT_NE(result.out.find(std::string("\n  ") + option + " "), std::string::npos)
                << option;
        }
        EXPECT_EQ(result.out.find(" ...\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("plugin-host drives"), std::string::npos) << result.out;
    }
}

// The script takes nothing but a request for help, so any other word is refused by name together
// with the usage.
TEST(PluginHostUsage, ScriptsTestAnswersHelpAndRefusesArgumentsBeforeAnythingElse)
{
    const std::string scriptsTest = std::string(TEST_DATA_DIR) + "/../../scripts/test";
    const std::string usage = "Usage: scripts/test [--help]\n";
    struct Case
    {
        const char* arguments;
        int status;
        // The whole of standard error, so an empty text means that nothing may be written there.
        std::string err;
    };
    // In the last row the unexpected word comes before -h and is refused. This differs from
    // plugin-host, where "bogus --help" still prints the help.
    const Case cases[] = {
        {"--help", 0, ""},
        {"-h", 0, ""},
        {"--sanitize", 2, "scripts/test: unexpected argument '--sanitize'\n" + usage},
        {"build -h", 2, "scripts/test: unexpected argument 'build'\n" + usage},
    };
    test::TemporaryDirectory directory;
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.arguments);
        const auto result = test::runSplit(scriptsTest + " " + c.arguments, directory);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        // Not a stage was started: nothing set up, nothing built.
        EXPECT_EQ((result.out + result.err).find("=== scripts/test: stage"), std::string::npos);
        // Usage goes to standard output when it was asked for and to standard error when it
        // explains a refusal, so the refused rows must leave standard output empty.
        if (c.status == 0)
        {
            EXPECT_EQ(result.out.rfind(usage + "\n", 0), 0U) << result.out;
            EXPECT_NE(result.out.find("\n  --help, -h "), std::string::npos) << result.out;
        }
        else
        {
            EXPECT_EQ(result.out, "");
        }
    }
}

} // namespace
