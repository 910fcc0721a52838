/*
 * Walks a command's arguments from front to back with one cursor and turns the camera options
 * among them into a device description. A caller offers the next argument to one reading call
 * after another; a call that recognises it moves the cursor, one that does not leaves it for the
 * next, and unexpected() reports what is left over. CameraArguments collects raw values this way,
 * and finish() then completes the URL and settles the password, so it belongs before device(),
 * which only copies the fields. Bad input ends in a UsageError carrying the command's name, while
 * notes about the URL are printed and the command goes on.
 */
#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include <nx/vms_server_plugins/analytics/common/number_text.h>

#include "commands.h"
#include "console.h"
#include "refusal_cause.h"
#include "regular_file.h"
#include "shown_text.h"

namespace plugin_host {

ArgumentReader::ArgumentReader(std::string command, std::vector<std::string> args):
    m_command(std::move(command)), m_args(std::move(args))
{
}

bool ArgumentReader::option(const char* name, std::string& value)
{
    if (!take(name, value))
        return false;
    // Keyed by the option's name, so "--url A" followed by "--url=B" counts as a repeat. By now
    // `value` already holds the second value, which the throw makes irrelevant.
    if (!m_taken.insert(name).second)
        throw UsageError(std::string(name) + " is given twice; give it once", m_command);
    return true;
}

bool ArgumentReader::repeatableOption(const char* name, std::string& value)
{
    return take(name, value);
}

bool ArgumentReader::take(const char* name, std::string& value)
{
    if (done())
        return false;
    const std::string& argument = m_args[m_next];
    // With the "=" in the prefix, "--password" does not match "--password-file=F". Only the prefix
    // is cut off: "--url=a=b" gives "a=b", and "--url=" gives an empty value but is still taken.
    const std::string withEquals = std::string(name) + "=";
    if (argument.rfind(withEquals, 0) == 0)
    {
        value = argument.substr(withEquals.size());
        ++m_next;
        return true;
    }
    if (argument != name)
        return false;
    // The following argument becomes the value whatever it looks like, so one that starts with
    // dashes is accepted; only the end of the list counts as a missing value.
    if (m_next + 1 >= m_args.size())
        throw UsageError(std::string(name) + " needs a value", m_command);
    value = m_args[m_next + 1];
    m_next += 2;
    return true;
}

bool ArgumentReader::flag(const char* name)
{
    // The whole argument must match, so "--name=1" is not taken as the flag "--name". Flags are
    // not recorded in m_taken, and a repeated one is simply taken again.
    if (done() || m_args[m_next] != name)
        return false;
    ++m_next;
    return true;
}

std::string ArgumentReader::plain()
{
    if (done())
        throw UsageError("an argument is missing", m_command);
    // Only a double dash is refused; "-5" passes as a plain argument. unexpected() does not
    // return, so the cursor stays on the refused argument.
    if (m_args[m_next].rfind("--", 0) == 0)
        unexpected();
    return m_args[m_next++];
}

void ArgumentReader::unexpected() const
{
    // Needs an argument still waiting: past the end, at() throws std::out_of_range instead of a
    // UsageError.
    const std::string& argument = m_args.at(m_next);
    if (argument.rfind("-", 0) == 0)
    {
        // Cut at the "=" so that a value joined to a mistyped option, perhaps a password, is not
        // printed. Without "=", find() gives npos and the whole argument is shown.
        throw UsageError("unknown option '" + argument.substr(0, argument.find('='))
            + "' for " + m_command, m_command);
    }
    throw UsageError("unexpected argument '" + argument + "' for " + m_command, m_command);
}

bool CameraArguments::read(ArgumentReader& reader)
{
    // The || stops at the first option taken, so one call consumes at most one option. These three
    // have no flag of their own: an empty value counts as not given.
    if (reader.option("--url", url) || reader.option("--login", login)
        || reader.option("--password-file", passwordFile))
    {
        return true;
    }
    // The tuples hold pointers, so the loop writes to the members although it copies the tuples.
    // The flags tell an empty value from an absent option: finish() refuses "--model=", and
    // "--password=" keeps the environment variable from being used.
    for (auto [name, value, given]: {std::tuple("--password", &password, &passwordGiven),
        std::tuple("--model", &model, &modelGiven),
        std::tuple("--firmware", &firmware, &firmwareGiven)})
    {
        if (reader.option(name, *value))
        {
            *given = true;
            return true;
        }
    }
    return false;
}

bool CameraArguments::given() const
{
    return !url.empty() || !login.empty() || passwordGiven || !passwordFile.empty()
        || modelGiven || firmwareGiven;
}

namespace {

namespace analytics = nx::vms_server_plugins::analytics;

/** Where a device URL names its camera channel; the number follows. */
const std::string kChannelMarker = "?channel=";

/** The largest password file read: it holds one password on its first line. */
constexpr size_t kMaxPasswordFileBytes = 4096;

/** The first line of the file, without its line end or a byte order mark before it. */
std::string readPasswordFile(const std::string& path, const std::string& command)
{
    const std::string file = "the password file '" + path + "'";
    RegularFile read = readRegularFile(path, kMaxPasswordFileBytes);
    using Problem = RegularFile::Problem;
    switch (read.problem)
    {
        case Problem::none:
            break;
        case Problem::cannotOpen:
        case Problem::cannotRead:
            throw UsageError("cannot read " + file + ": " + std::strerror(read.error), command);
        case Problem::directory:
            throw UsageError(file + " is a directory", command);
        case Problem::notRegular:
            throw UsageError(file + " is " + kindOfFile(read.mode) + ", not a regular file: "
                "plugin-host reads a password from a regular file only, which cannot go on for "
                "ever; to hand it over from a program, use the environment variable "
                + std::string(kPasswordVariable), command);
        case Problem::tooLarge:
            throw UsageError(file + " holds " + std::to_string(read.size) + " bytes, more than "
                "the 4 KiB plugin-host reads: a password file holds the password on its first "
                "line", command);
        case Problem::grew:
            throw UsageError(file + " grew over the 4 KiB plugin-host reads while it was read",
                command);
    }
    // Without a line feed, find() gives npos and the whole text is the line. Blanks are kept, as
    // they may belong to the password.
    std::string line = read.text.substr(0, read.text.find('\n'));
    // Some editors start a UTF-8 text with a byte order mark; no password does.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    if (line.rfind(kByteOrderMark, 0) == 0)
        line.erase(0, kByteOrderMark.size());
    // A file with CRLF line ends leaves "secret\r" here; one carriage return goes.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Tested after the stripping, so a first line of nothing but a mark or a line end counts as
    // empty too.
    if (line.empty())
    {
        throw UsageError("the password file '" + path + "' holds no password on its first line",
            command);
    }
    return line;
}

/** The end of the channel the plugins read after `marker`: blanks, a sign and digits. */
size_t channelEnd(const std::string& url, size_t marker)
{
    const size_t start = marker + kChannelMarker.size();
    size_t end = url.size() - analytics::skipLeadingBlanks(std::string_view(url).substr(start)).size();
    if (end < url.size() && (url[end] == '+' || url[end] == '-'))
        ++end;
    // The cast matters: isdigit() is undefined for the negative values a plain char may hold.
    while (end < url.size() && std::isdigit((unsigned char) url[end]))
        ++end;
    return end;
}

/**
 * What of a URL the plugins take does not reach them: the path after the host's "/", the query
 * and the fragment, but for the "?channel=N" they read; empty when there is nothing.
 */
std::string unreadUrlParts(const std::string& url)
{
    // Relies on finish() having added a missing "/" and refused unusable URLs: with `path` at npos
    // the substr() calls below would throw. The 3 steps over "://", whose slashes are not the
    // path's.
    const size_t path = url.find('/', url.find("://") + 3);
    // A missing part collapses to an empty range: without "#" the fragment starts at the URL's
    // end, and without "?" the query starts where the fragment does. A "?" after the "#" belongs
    // to the fragment.
    const size_t fragment = std::min(url.find('#', path), url.size());
    const size_t query = std::min(url.find('?', path), fragment);
    const size_t marker = url.find(kChannelMarker);
    const size_t markerEnd = marker == std::string::npos ? marker : channelEnd(url, marker);
    // The part from `start` to `end`, without the channel when it is in it.
    const auto part =
        [&](size_t start, size_t end, const std::string& name)
        {
            // Without a channel `marker` is npos, which is not below any `end`, so such a URL is
            // handled here as well.
            if (marker < start || marker >= end)
                return name + " " + quoted(url.substr(start, end - start));
            const std::string rest =
                url.substr(start, marker - start) + url.substr(markerEnd, end - markerEnd);
            return rest.empty() ? std::string() : quoted(rest) + " beside its channel";
        };
    std::vector<std::string> parts;
    // The 1 is the slash itself: a bare "/" is not worth a note.
    if (query > path + 1)
        parts.push_back(part(path, query, "path"));
    if (fragment > query)
        parts.push_back(part(query, fragment, "query"));
    if (url.size() > fragment)
        parts.push_back(part(fragment, url.size(), "fragment"));
    // A query that is only the channel came back as an empty string and must not reach the joined
    // list.
    parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
    if (parts.empty())
        return {};
    return "Note: the plugins do not read the URL's " + choiceList(parts, "and") + ": of a "
        "device URL they take the scheme, host, port and \"?channel=N\" only, and send their "
        "requests to the camera's own paths.";
}

} // namespace

void CameraArguments::finish(const std::string& command, const std::string& plugin)
{
    if (url.empty())
        throw UsageError("missing --url", command);
    // The library refuses a URL without its "/"; the check goes on with it added, and says so.
    const UrlFix fix = addMissingPath(url);
    if (!fix.note.empty())
        out() << fix.note << "\n";
    url = fix.url;
    // A URL the plugin refuses is no camera plugin-host can ask.
    if (const std::string problem = urlProblem(libraryPluginName(plugin), url); !problem.empty())
        throw UsageError(problem, command);
    if (const std::string unread = unreadUrlParts(url); !unread.empty())
        out() << unread << "\n";
    // An empty value is refused only when the option was given; left out, it stays empty and
    // passes.
    for (const auto& [given, value, name, what]: {
        std::tuple(modelGiven, &model, "--model", "model"),
        std::tuple(firmwareGiven, &firmware, "--firmware", "firmware")})
    {
        if (given && value->empty())
        {
            throw UsageError(std::string(name) + " is empty: give the " + what + " to hand the "
                "plugin, or leave " + name + " out to hand it the one the camera reports",
                command);
        }
    }
    // Must come before the file is read, because reading it sets passwordGiven. For the same
    // reason a second finish() on an object with a password file would throw here.
    if (passwordGiven && !passwordFile.empty())
        throw UsageError("give --password or --password-file, not both", command);
    if (!passwordFile.empty())
    {
        password = readPasswordFile(passwordFile, command);
        passwordGiven = true;
    }
    else if (!passwordGiven)
    {
        const char* fromEnvironment = std::getenv(kPasswordVariable);
        // A variable that is set but empty counts as no password.
        if (fromEnvironment && *fromEnvironment)
        {
            password = fromEnvironment;
            passwordGiven = true;
        }
    }
    // Told before the camera is asked anything: it would only refuse the login.
    if (login.empty())
        throw UsageError("missing --login: the camera's user name", command);
    if (!passwordGiven || password.empty())
    {
        const char* fromEnvironment = std::getenv(kPasswordVariable);
        // A non-empty variable would have been taken above, so if no password was given and the
        // pointer is not null, the variable is empty.
        const std::string what = passwordGiven ? " (--password is empty)"
            : fromEnvironment ? " (it is set, but empty)" : "";
        throw UsageError(std::string("missing password: give --password P, --password-file "
            "FILE or the environment variable ") + kPasswordVariable + what, command);
    }
}

// After finish(), an empty model or firmware here means the option was left out.
test::DeviceSpec CameraArguments::device() const
{
    test::DeviceSpec device;
    device.url = url;
    device.login = login;
    device.password = password;
    device.model = model;
    device.firmware = firmware;
    return device;
}

std::string choiceList(const std::vector<std::string>& names, const std::string& lastJoin)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The separator goes before each name but the first: of three names the second gets ", "
        // and the third " or ". Two names get only the last join, and an empty list gives an empty
        // text.
        if (i > 0)
            text += i + 1 == names.size() ? " " + lastJoin + " " : ", ";
        text += names[i];
    }
    return text;
}

void requirePlugin(const std::string& command, const std::string& plugin,
    const std::vector<std::string>& plugins)
{
    if (plugin.empty())
    {
        throw UsageError("missing --plugin for " + command + "; choose " + choiceList(plugins),
            command);
    }
    if (std::find(plugins.begin(), plugins.end(), plugin) != plugins.end())
        return;
    // The names of the sources' folders, where they differ from the plugins' own.
    static const std::vector<std::pair<std::string, std::string>> kFolders{
        {"intelligent_analysis", "intelligent"},
        {"advanced_intelligent_analysis", "advanced_intelligent"},
        {"event", "lamp_control"}};
    // Stays equal to `plugin` unless a folder matches, which is what the comparison below tests;
    // "event" becomes "lamp_control".
    std::string named = plugin;
    for (const auto& [folder, name]: kFolders)
    {
        if (plugin == folder)
            named = name;
    }
    const std::string choose = "; choose " + choiceList(plugins);
    // The plugin's own name is suggested only if this command lists it; otherwise the advice would
    // lead to another error.
    if (named != plugin && std::find(plugins.begin(), plugins.end(), named) != plugins.end())
    {
        throw UsageError("'" + plugin + "' is the folder of the " + named + " plugin; give "
            "--plugin " + named, command);
    }
    // A plugin the tool knows but this command does not list, given by its own name or its
    // folder's.
    if (pluginIndex(named) >= 0)
    {
        // Compares addresses, not contents: the explanation appears only when the caller passes
        // the very list rulePlugins() returns, and a copy of it would lose the clause.
        const std::string which = &plugins == &rulePlugins()
            ? ", the plugins whose settings are kept in step with a camera" : "";
        throw UsageError("the " + named + " plugin is not one " + command + " takes" + choose
            + which, command);
    }
    throw UsageError("unknown plugin '" + plugin + "' for " + command + choose, command);
}

} // namespace plugin_host
