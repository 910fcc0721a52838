// plugin-host: loads the plugin library as the video management server does and drives it.

#include <csignal>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <support/test_host.h>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "demo.h"

namespace plugin_host {

// The path comes from the macro DEFAULT_PLUGIN_LIBRARY, which the build has to define as something
// that converts to a string.
std::string defaultLibraryPath()
{
    return DEFAULT_PLUGIN_LIBRARY;
}

// The names runDemo() accepts for --plugin. A name added here also needs its own branch there, as
// runDemo() plays the intelligent demo for whatever it does not match. The list is built on the
// first call and the reference stays valid for the rest of the run.
const std::vector<std::string>& rulePlugins()
{
    static const std::vector<std::string> plugins{
        "intelligent", "advanced_intelligent", "thermal"};
    return plugins;
}

// Gives -1 for a name it does not know, so a caller has to check the name or the result before
// using it as an index. The numbers are repeated as constants and in the demo scenarios (0 for
// "intelligent", 3 for "advanced_intelligent"), and all of them have to change together.
int pluginIndex(const std::string& name)
{
    static const std::map<std::string, int> indexes{{"intelligent", 0},
        {"object_detection", 1}, {"thermal", 2}, {"advanced_intelligent", 3}, {"lpr", 4},
        {"lamp_control", 5}};
    const auto it = indexes.find(name);
    return it == indexes.end() ? -1 : it->second;
}

// Only the lamp plugin goes by another name in the library; every other name passes through
// unchanged, known or not. reportRefusal() needs this form when it asks for the cause of a
// refusal.
std::string libraryPluginName(const std::string& plugin)
{
    return plugin == "lamp_control" ? "event" : plugin;
}

// The word that messages use for one section of settings. Whatever is not "thermal" counts in
// rules, which matches the unit set in the demo scenarios for fire and intelligent analysis.
std::string settingsUnit(const std::string& plugin)
{
    return plugin == "thermal" ? "page" : "rule";
}

namespace {

// The help, in pieces: the whole (which the README quotes, as its plugin-host block) and each
// command's own.

const char* const kIntro =
R"help(plugin-host drives the Veltrix analytics plugin library as a video management server does,
only through the plugin SDK's interface.
)help";

/** One command: its usage line as a wrong command line shows it, and its help block. */
struct CommandHelp
{
    // Compared with the first word of the command line, so it has to equal the key of the command
    // in the table in run().
    const char* name;
    // Also searched for the word "CAMERA": a usage line that contains it brings in the description
    // of the camera options, both in the help and after a usage error.
    const char* usage;
    // The blocks are joined without anything between them, so each has to end with its own line
    // break.
    const char* help;
};

// The order here is the order of the full help. The list is static because commandHelp() returns
// pointers into it, which have to outlive the call. A new command needs an entry here and one in
// the table in run(); without the first it still runs, but has no help of its own and no usage
// line.
const std::vector<CommandHelp>& commandHelps()
{
    static const std::vector<CommandHelp> helps{
        {"demo", "plugin-host demo [--plugin intelligent|advanced_intelligent|thermal] [--verbose] "
            "[--keep-log]",
R"help(  plugin-host demo [--plugin intelligent|advanced_intelligent|thermal]
          [--verbose] [--keep-log]
      A plugin of the library against a simulated Veltrix QVM-F camera, as the server
      attaches it: acceptance, the device agent reading every rule or page, two settings
      deliveries, an alarm notification. Each step shows the requests the camera received
      with their answer status (a run of equal lines folded as "x 32"), the settings values
      page by page (numbers rounded to three places) and the events raised; a last line sums
      it up ("Summary: camera accepted; 15 of 15 rules read, 15 written; 1 event raised:
      OK"). Without --plugin: intelligent analysis with its fifteen rules;
      advanced_intelligent: fire and smoke analysis (smoker, smoke and flame, fire spot);
      thermal: the thermal plugin (alarm linkages, LED page, configuration pages and a
      threshold alarm).
)help"},
        {"list", "plugin-host list [LIBRARY] [--verbose] [--keep-log]",
R"help(  plugin-host list [LIBRARY] [--verbose] [--keep-log]
      The plugins of the library with their plugin and engine manifests.
)help"},
        {"settings", "plugin-host settings --plugin intelligent|advanced_intelligent|thermal "
            "[CAMERA] [--verbose] [--keep-log]",
R"help(  plugin-host settings --plugin intelligent|advanced_intelligent|thermal [CAMERA]
          [--verbose] [--keep-log]
      Every setting id, page by page, with its type, its range or choices and its value:
      the plugin's defaults, or with CAMERA the camera's (a page the camera did not answer
      shows the defaults, marked "(default)").
)help"},
        {"check", "plugin-host check --plugin intelligent|advanced_intelligent|thermal CAMERA "
            "[--set ID=VALUE]... [--verbose] [--keep-log]",
R"help(  plugin-host check --plugin intelligent|advanced_intelligent|thermal CAMERA
          [--set ID=VALUE]... [--verbose] [--keep-log]
      Attaches the plugin to a real camera (or anything that plays one) as a server does:
      asks isCompatible, creates the device agent, delivers every value of the settings
      model (its defaults: nothing is stored yet), prints the agent's manifest and the
      settings values page by page, each as --set takes it. The plugin reaches the camera
      through a local relay that passes each of the plugin's connections on as it comes (its
      Host header naming the camera) and records its requests; another program's connection
      to the relay gets nothing, nor is it listed. The plugin meets the relay as it would the
      camera (HTTP or HTTPS), the relay reaches the camera as the plugin would (an HTTPS
      camera's certificate checked as the library checks it), and it waits as long as both
      do, so that the camera receives what it would without the relay. A refused camera is
      told with its cause, found by asking the camera again: a name that does not resolve,
      nothing listening, a dropped connection, no answer in time, a TLS mismatch or
      certificate check, the login refused, a model the plugins do not serve, or the ability
      answer that says no (which key, which value). A rule or page the camera did not answer
      is named with what became of its reading ("1 of 15 rules could not be read, as the
      camera did not answer the reading: ..."; one the plugin did not ask for after another
      request went unanswered; one the camera answered with nothing the plugin can read),
      and its values, the plugin's defaults, are marked "(default)". So are those of a rule
      or page whose answer the plugin could not take, named with what the camera did (an
      answer over 1 MiB, an HTTP status), and of one the plugin no longer offers as the
      camera refused its reading, named with what the camera answers when asked again (a
      refusal in the camera's own words means that it lacks the rule, and fails nothing).
      With --set (repeatable, for example --set Intrusion.sensitivity=4), an id given twice,
      or one that no settings of the plugin have, is refused before the camera is asked
      anything; then each change is checked against the settings the agent holds: the id
      must be one of them, the value fit its type (true or false, a whole number within the
      spin box's range, one of the choices, a JSON figure...), and the plugin must write it
      (it writes no setting it gave no value for from a page it read, such as a line slot
      beyond those the rule keeps). A change that does not fit is refused, naming the id and
      what it takes, and nothing is written (exit status 2); one that fits but is odd (a box
      without area, a choice listed twice) goes with a note. A second delivery sends what
      the host holds with the changes; check prints each request the camera received during
      it ("TARGET -> STATUS", "-> STATUS, cut short" for an answer that stopped before its
      end, or "-> no answer") and apart each one that never reached it ("TARGET (WHY)"; over
      HTTPS a connection the camera did not take is "a request over HTTPS, its target
      unknown (WHY)"), every error of the delivery ("Error for SECTION: MESSAGE"), a note for
      a change of a rule or page not read before, which the plugin's answers cannot vouch
      for, and, one line each, the rules or pages not written as they could not be read (and
      why, when the camera answered), those the camera refused (with its answer), those not
      taken as the camera was busy (an HTTP status 5xx, 408 or 429), those whose write failed
      (another HTTP status, the login refused, an answer over 1 MiB), those whose write got
      no answer and those not sent after it, as the camera had stopped answering.
)help"},
        {"feed", "plugin-host feed --plugin intelligent|object_detection|lpr|advanced_intelligent|"
            "thermal FILE... [--verbose] [--keep-log]",
R"help(  plugin-host feed --plugin intelligent|object_detection|lpr|advanced_intelligent|thermal
          FILE... [--verbose] [--keep-log]
      Checks every file first (missing, not a regular file, over 1 MiB, empty, binary, not
      XML, no root the plugin reads: told on standard error as "FILE: 0 packets, ...",
      "FILE: cannot use it: ..." or "FILE: cannot read it: ..." and not used), then pushes
      each usable file as one metadata packet (the n-th file at n seconds of stream time;
      object detection and licence plates get a video frame before each file) and prints
      every packet the plugin pushes back as one JSON object per line on standard output. A
      file that gave no packet is told on standard error.
)help"},
        {"press", "plugin-host press CAMERA BUTTON [--verbose] [--keep-log]",
R"help(  plugin-host press CAMERA BUTTON [--verbose] [--keep-log]
      Presses a lamp button (event.white.start, event.white.stop, event.redblue.start,
      event.redblue.stop) on a camera through the lamp control plugin: prints which lamps
      the camera reported, refuses a button of a lamp it did not report (nothing is sent),
      and prints the camera's answer to the command, seen through the same relay as check's,
      and what the plugin made of it ("the camera answered "OK"; the plugin reports "Setting
      Success"").
)help"},
    };
    return helps;
}

// Kept apart from the command blocks so that the full help prints it once, after all commands,
// while the help of a single command includes it only when that command takes a camera.
const char* const kCameraHelp =
R"help(CAMERA: --url URL --login L [--password P | --password-file FILE] [--model M] [--firmware F]
  URL is the camera's device URL, http://HOST[:PORT]/ or https://HOST[:PORT]/, with
  ?channel=N for another channel than 1; HOST is a name or an IPv4 address (the plugins
  take no IPv6 address). A URL the plugins cannot use is refused, naming why, before the
  camera is asked anything; a URL without a "/" after the host is taken with one added, and
  a path, query or fragment the plugins do not read is named; a note says each. The
  password comes from --password, else from the first line of the file named by
  --password-file (a regular file of up to 4 KiB; a UTF-8 byte order mark before the
  password is not part of it), else from the environment variable VELTRIX_CAMERA_PASSWORD,
  so that it need not appear in the process list or the shell's history; plugin-host never
  prints it. A missing login or password, an empty one, or an empty --model or --firmware
  is told before the camera is asked anything, as is an option given twice. The plugin is
  handed the model and firmware the camera reports in its device information (deviceModel
  or devName; softwareVersion or firmwareVersion), as a server hands what a camera
  reports, unless --model or --firmware gives them; the camera's line says where each came
  from. A note says once that an https:// camera's certificate is not checked, when
  VELTRIX_VERIFY_CAMERA_CERTIFICATE does not switch the check on, and that
  VELTRIX_CAMERA_CA_FILE is not used then. Text from the camera (an answer, a value, an
  error of the library that quotes one) is printed on one line, its line breaks, control
  characters and escape sequences written as escapes (\n, \x1B), so that it cannot act on
  the terminal.
)help";

// Closes every help text, that of a single command as well as the whole.
const char* const kCommonHelp =
R"help(The library writes its log to standard error and each Digest challenge it receives
("WWW-Authenticate: ...") to standard output; plugin-host sends both to a file,
$TMPDIR/plugin-host-COMMAND-PID.log (/tmp without TMPDIR). The file of a run that did what
was asked is removed; that of a run that failed or was interrupted is kept and its path
printed at the end, on standard error. --keep-log keeps it always; --verbose leaves the log
on the terminal instead.

Exit status: 0 when everything asked was done; 1 when the camera was refused, a rule or page
could not be read, the camera did not take a change or a press, or a file could not be used;
2 for a command line plugin-host cannot run (the message names what is wrong, a URL the
plugins cannot use among others) or a --set value the settings refuse or the plugin does not
write.
)help";

// The short form for error messages, printed under the usage line of a command that takes a
// camera. It lists the same options as the first line of kCameraHelp, so a new option belongs in
// both.
const char* const kCameraUsage = "CAMERA: --url URL --login L [--password P | --password-file "
    "FILE] [--model M] [--firmware F]";

// Returns null for a word that is no command, which helpOf() and usageOf() both count on. The
// comparison is of text and not of pointers, as one side is a std::string.
const CommandHelp* commandHelp(const std::string& command)
{
    for (const auto& help: commandHelps())
    {
        if (help.name == command)
            return &help;
    }
    return nullptr;
}

/** The help of the command, or of every command when it names none. */
std::string helpOf(const std::string& command)
{
    if (const CommandHelp* help = commandHelp(command))
    {
        // The search is case-sensitive. "settings", "check" and "press" have the word in their
        // usage line and get the camera section; "demo", "list" and "feed" do not.
        const bool takesCamera = std::string(help->usage).find("CAMERA") != std::string::npos;
        return std::string("Usage:\n") + help->help + "\n"
            + (takesCamera ? std::string(kCameraHelp) + "\n" : "") + kCommonHelp;
    }
    // Reached for any word that is no command, including "--help" itself when it stands first.
    std::string text = std::string(kIntro) + "\nUsage:\n";
    for (const auto& help: commandHelps())
        text += help.help;
    return text + "  plugin-host [COMMAND] --help\n\n" + kCameraHelp + "\n" + kCommonHelp;
}

/** The usage line of a command, for the message of a wrong command line. */
std::string usageOf(const std::string& command)
{
    const CommandHelp* help = commandHelp(command);
    // An error that names no known command gives an empty text, and run() then leaves the usage
    // line out.
    return help ? help->usage : "";
}

/** "Veltrix Intelligent Analysis (Veltrix.intelligent)"; empty for no manifest. */
std::string titleOf(const std::string& manifest)
{
    // With exceptions off, text that is not JSON gives a discarded value, which is no object, so a
    // broken or empty manifest ends in the empty title.
    const auto json = nlohmann::json::parse(manifest, nullptr, /*allow_exceptions*/ false);
    if (!json.is_object())
        return "";
    // A missing key counts as empty text: a manifest with only the name "Lamp" gives "Lamp ()".
    return json.value("name", "") + " (" + json.value("id", "") + ")";
}

} // namespace

// Reads the command line, checks the plugin's name, opens the log, and only then builds the one
// scenario that was asked for. The scenarios differ in data alone; runDemoScenario() plays them
// all and its result is the exit status.
int runDemo(const std::vector<std::string>& args, bool verbose)
{
    std::string plugin = "intelligent";
    ArgumentReader reader("demo", args);
    while (!reader.done())
    {
        if (!reader.option("--plugin", plugin))
            reader.unexpected();
    }
    requirePlugin("demo", plugin, rulePlugins());
    // Opened after the arguments have been accepted, so a wrong command line is told before any
    // log is set up. It has to be a named variable: a temporary would end on this line, before the
    // library is even loaded.
    const LibraryLog log("demo", verbose);
    if (plugin == "advanced_intelligent")
        return runDemoScenario(fireDemo());
    if (plugin == "thermal")
        return runDemoScenario(thermalDemo());
    // Serves both a command line without --plugin and one that names "intelligent".
    return runDemoScenario(intelligentDemo());
}

int runList(const std::vector<std::string>& args, bool verbose)
{
    ArgumentReader reader("list", args);
    std::string path = defaultLibraryPath();
    // At most one plain word is taken, the path of another library; anything left after it is
    // reported as unexpected.
    if (!reader.done())
        path = reader.plain();
    if (!reader.done())
        reader.unexpected();

    // Set up before the library is loaded, so that what the library writes while loading is
    // already covered.
    const LibraryLog log("list", verbose);
    std::string errorText;
    const auto library = test::Library::load(path, &errorText);
    if (!library)
    {
        err() << "Cannot load " << path << ": " << errorText << "\n";
        return 1;
    }
    // One failing plugin turns the status to 1, but the loop goes on, so the others are still
    // listed.
    int status = 0;
    for (const auto& plugin: library->loadPlugins())
    {
        // Failure is read from errorText and not from the manifest. The title line is printed
        // before that test, so a plugin without a manifest still appears under its number, with an
        // empty title.
        const std::string manifest = plugin->manifest(&errorText);
        out() << "Plugin " << plugin->index << ": " << titleOf(manifest) << "\n";
        if (!errorText.empty())
        {
            out() << "  No plugin manifest: " << errorText << "\n\n";
            status = 1;
            continue;
        }
        out() << "Plugin manifest:\n" << manifest << "\n";
        const auto engine = plugin->createEngine(&errorText);
        // Without an engine no manifest is asked for, and the test below catches that case as well
        // as an engine whose manifest fails.
        const std::string engineManifest = engine ? engine->manifest(&errorText) : "";
        if (!engine || !errorText.empty())
        {
            out() << "  No engine manifest: " << errorText << "\n\n";
            status = 1;
            continue;
        }
        out() << "Engine manifest:\n" << engineManifest << "\n";
    }
    return status;
}

} // namespace plugin_host

namespace {

// Takes help requests first, then the two common flags, then looks up the command and calls it
// with the words that remain. Mistakes in the command line arrive as UsageError, from here or from
// the command, and are all worded in one place.
int run(int argc, char** argv)
{
    using namespace plugin_host;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for anywhere on the line and before everything else, so "check --set --help" prints
    // the help of check and nothing is run. With "--verbose demo --help" the first word is no
    // command and the whole help is printed.
    if (std::find(args.begin(), args.end(), "--help") != args.end()
        || std::find(args.begin(), args.end(), "-h") != args.end())
    {
        // A command's own help when the command line starts with one.
        out() << helpOf(args.front());
        return 0;
    }
    // Flags of every command.
    const auto takeFlag =
        [&args](const char* name)
        {
            // Removes only the first occurrence. A flag given a second time stays among the
            // arguments and reaches the command, which has to deal with it as with any other word.
            const auto flag = std::find(args.begin(), args.end(), name);
            if (flag == args.end())
                return false;
            args.erase(flag);
            return true;
        };
    // Both flags are taken out before args[0] is read as the command, so "--verbose demo" works
    // like "demo --verbose".
    const bool verbose = takeFlag("--verbose");
    const bool keepLog = takeFlag("--keep-log");

    // Every command has the same signature and returns its exit status. The words listed in the
    // two messages below are written by hand, so a new command has to be added there too.
    static const std::map<std::string,
        std::function<int(const std::vector<std::string>&, bool)>> commands{
        {"demo", runDemo}, {"list", runList}, {"settings", runSettings},
        {"check", runCheck}, {"feed", runFeed}, {"press", runPress}};
    int status = kUsageStatus;
    try
    {
        // Thrown inside the try block so that a missing or unknown command gets the same message
        // form and exit status as a mistake found by the command itself.
        if (args.empty())
            throw UsageError("missing command; choose demo, list, settings, check, feed or press");
        const auto command = commands.find(args[0]);
        if (command == commands.end())
        {
            throw UsageError("unknown command '" + args[0]
                + "'; choose demo, list, settings, check, feed or press");
        }
        // The command's own name is dropped, so a command sees only its options and plain words.
        status =
            command->second(std::vector<std::string>(args.begin() + 1, args.end()), verbose);
    }
    catch (const UsageError& error)
    {
        err() << "plugin-host: " << error.what() << "\n";
        const std::string usage = usageOf(error.command());
        if (!usage.empty())
            err() << "Usage: " << usage << "\n";
        // An empty usage text contains no "CAMERA", so an unknown command skips this line together
        // with the one above.
        if (usage.find("CAMERA") != std::string::npos)
            err() << kCameraUsage << "\n";
        err() << "See plugin-host --help.\n";
        status = kUsageStatus;
    }
    // The log of a run that did what was asked is no use to anyone, unless asked for.
    settleLibraryLog(status, keepLog);
    // By now the command has returned and its LibraryLog is gone, and the log file has been
    // settled by the status, which is also how a usage error gets there.
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // As a server does: a camera that drops a connection must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Comes before the handler below and before run(), since both write through the console
    // streams it prepares.
    plugin_host::initConsole();
    // What the host finds wrong with the library's references is the user's to see.
    test::setHostCheckHandler(
        [](const std::string& problem) { plugin_host::err() << "test host: " << problem << "\n"; });
    // The status is held back so that the console can be flushed between the end of the run and
    // the end of the process.
    const int status = run(argc, argv);
    // Has to come after run(), whose last output may be what settleLibraryLog() says about the log
    // file.
    plugin_host::flushConsole();
    return status;
}
