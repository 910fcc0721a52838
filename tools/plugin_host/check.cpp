// plugin-host check and settings: a rule plugin attached to a real camera (or anything that
// plays one), its settings values page by page, and changes checked against the settings
// model before anything is written.

#include <algorithm>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include "arguments.h"
#include "camera_relay.h"
#include "commands.h"
#include "console.h"
#include "demo.h"
#include "host_session.h"
#include "settings_model.h"
#include "settings_view.h"
#include "shown_text.h"

namespace plugin_host {

namespace {

/** One --set, in the order given. */
struct Change
{
    std::string id;
    std::string value;
};

/** The plugin attached to the camera and its first settings delivery. */
struct Attached
{
    Session session;
    std::shared_ptr<test::HostDeviceAgent> agent;
    test::SettingsAnswer first;
    /** The engine's model: every rule or page of the plugin. */
    SettingsModel engineModel;
    /** The agent's: those it offers for this camera. */
    SettingsModel model;
    ReadStatus read;
};

/** The plugin's session and the engine's model, before anything is asked of the camera. */
bool openEngine(const std::string& plugin, Attached& attached)
{
    if (!openSession(pluginIndex(plugin), attached.session))
        return false;
    attached.engineModel = SettingsModel::ofEngineManifest(attached.session.engine->manifest());
    return true;
}

/** The camera channel the plugins read from the URL. */
int channelOf(const std::string& url)
{
    std::string host;
    int port = 0;
    bool https = false;
    int channel = 1;
    nx::vms_server_plugins::analytics::parseDeviceUrl(url.c_str(), host, port, https, channel);
    return channel;
}

/**
 * Attaches the camera to the engine openEngine() opened, reached through the relay, which shows
 * what the camera received. False, with the reason told, when the camera is not attached.
 */
bool attach(const std::string& plugin, const CameraArguments& camera, CameraRelay& relay,
    Attached& attached)
{
    const std::string& cameraUrl = camera.url;
    test::DeviceSpec device = camera.device();
    if (!prepareCamera(camera, device) || !relayCamera(relay, cameraUrl, device))
        return false;
    if (!attached.session.engine->isCompatible(device))
    {
        reportRefusal(plugin, cameraUrl, device);
        return false;
    }
    out() << "isCompatible: true\n";
    attached.agent = obtainAgent(*attached.session.engine, device, err());
    if (!attached.agent)
        return false;

    // As a server delivers: every value of the settings model, its defaults as nothing is
    // stored yet. The camera's values come back for every page the agent read.
    attached.first = attached.agent->setSettings(attached.engineModel.hostValues());
    if (!attached.first.hasResponse)
    {
        out() << "No settings answer"
            << (attached.first.error.empty() ? "" : ": " + escaped(attached.first.error))
            << "\n";
        return false;
    }
    attached.model = attached.first.model.empty() ? attached.engineModel
        : SettingsModel::parse(attached.first.model);
    attached.read = readStatus(attached.engineModel, attached.model, attached.first.errors);
    // The library's error says only that a page was not read; the requests tell why.
    explainUnread(attached.read, relay.takeRequests(), channelOf(cameraUrl));
    // The library tells only that a page is gone; the camera, asked again, tells why.
    for (const SettingsPage* page: attached.read.unoffered)
    {
        attached.read.unofferedWhy[page->name] =
            explainUnoffered(plugin, page->name, cameraUrl, device.login, device.password);
    }
    return true;
}

/** Whether the page of that name was read from the camera. */
bool isReadPage(const SettingsModel& model, const ReadStatus& read, const std::string& name)
{
    for (const auto& page: model.pages())
    {
        if (page.name == name)
            return read.isRead(page);
    }
    return false;
}

/** Prints whether every page was read; true when it was. */
bool reportRead(const Attached& attached, const std::string& unit)
{
    const ReadStatus& read = attached.read;
    if (const auto ids = withoutAgentValue(attached.model, attached.first.values, read);
        !ids.empty())
    {
        std::string list;
        for (const auto& id: ids)
            list += (list.empty() ? "" : ", ") + id;
        out() << counted(ids.size(), "setting") << " of the pages read got no value from the "
            "agent: " << list << "; each shows the settings model's default, marked "
            "(default).\n";
    }
    bool complete = read.unread.empty();
    if (read.unread.empty())
    {
        out() << "Read from the camera: " << read.pages - read.unoffered.size() << " of "
            << counted(read.pages, unit) << ".\n";
    }
    else
    {
        bool anyTooLarge = false;
        bool anyNoReading = false;
        for (const auto& [page, detail]: read.unreadWhy)
        {
            anyTooLarge = anyTooLarge || isTooLargeDetail(detail);
            anyNoReading = anyNoReading || isNoReadingDetail(detail);
        }
        for (const auto& line: unreadLines(read, unit))
            out() << line << ".\n";
        out() << "Their values above are the plugin's defaults, marked (default), not the "
            "camera's; the plugin reads them again before it writes"
            << (anyTooLarge ? ", but for an answer larger than 1 MiB, which it takes as final"
                : "")
            << ". ";
        if (mayReadAgain(read))
        {
            out() << "Run it again, or with --verbose to see the library's account.\n";
        }
        else
        {
            out() << "The camera answered each reading, so a new run would read the same"
                << (anyNoReading ? "; the library's log names what the plugin missed in each "
                    "answer" : "") << ".\n";
        }
    }
    for (const SettingsPage* page: read.unoffered)
    {
        const auto cause = read.unofferedWhy.find(page->name);
        out() << "Not offered by the plugin: " << pageTitle(attached.engineModel, page->name)
            << ": " << (cause == read.unofferedWhy.end() ? "" : cause->second.text) << "\n";
        // A rule the camera says it lacks is rightly left out; any other cause is a failure.
        complete = complete && cause != read.unofferedWhy.end() && cause->second.cameraLacksIt;
    }
    return complete;
}

std::string changeHead(const Change& change)
{
    return "--set " + change.id + "=" + change.value + ": ";
}

/** The reason for a change of an id the model has not, or empty. */
std::string unknownId(const Change& change, const std::string& whose, const std::string& plugin)
{
    return changeHead(change) + whose + " settings have no '" + change.id
        + "'; plugin-host settings --plugin " + plugin
        + " lists them (with --url, this camera's)";
}

/**
 * Why each change cannot be sent, from the command line and the engine's model alone: an id
 * given twice, or one no model of the plugin has; empty when there is nothing.
 */
std::vector<std::string> commandLineRefusals(const std::vector<Change>& changes,
    const SettingsModel& engineModel, const std::string& plugin)
{
    std::vector<std::string> reasons;
    for (auto it = changes.begin(); it != changes.end(); ++it)
    {
        const Change& change = *it;
        // Which of two values was meant is not for the tool to guess.
        const auto earlier = std::find_if(changes.begin(), it,
            [&change](const Change& other) { return other.id == change.id; });
        if (earlier != it)
        {
            reasons.push_back(changeHead(change) + change.id + " is given before, as "
                + change.id + "=" + earlier->value + "; give each id once");
        }
        else if (!engineModel.empty() && !engineModel.mayHold(change.id))
        {
            reasons.push_back(unknownId(change, "the plugin's", plugin));
        }
    }
    return reasons;
}

/**
 * Why each change cannot be sent, by the settings the agent holds: an id they lack, a value
 * that does not fit, or a value the plugin does not write, as it gave none for it from a page
 * it read; empty when every change can go.
 */
std::vector<std::string> refusals(
    const std::vector<Change>& changes, const Attached& attached, const std::string& plugin)
{
    std::vector<std::string> reasons;
    for (const Change& change: changes)
    {
        const SettingItem* setting = attached.model.find(change.id);
        if (!setting)
        {
            reasons.push_back(unknownId(change, "the camera's", plugin));
        }
        else if (!fits(*setting, change.value))
        {
            reasons.push_back(changeHead(change) + change.id + " (" + typeName(*setting)
                + ") takes " + allowedValues(*setting, /*detailed*/ true));
        }
        else if (!setting->page.empty() && !attached.first.values.count(change.id)
            && isReadPage(attached.model, attached.read, setting->page))
        {
            // The agent gives a value for each setting it keeps in step with the camera.
            reasons.push_back(changeHead(change) + "the plugin does not write " + change.id
                + ": it gave no value for it when it read "
                + pageTitle(attached.model, setting->page) + " from the camera, as for every "
                "setting it does not keep in step with the camera");
        }
    }
    return reasons;
}

/** Prints the reasons and the end of the run: status 2, with nothing sent or written. */
int refuse(const std::vector<std::string>& reasons, const std::string& nothingDone)
{
    for (const auto& reason: reasons)
        err() << reason << "\n";
    err() << nothingDone << "\n";
    return kUsageStatus;
}

/** A note for each change the model takes though something in it is odd. */
void noteOddities(const std::vector<Change>& changes, const SettingsModel& model)
{
    for (const auto& change: changes)
    {
        if (const std::string odd = oddity(*model.find(change.id), change.value); !odd.empty())
        {
            out() << "Note: --set " << change.id << "=" << change.value << ": " << odd
                << "; the settings model takes it, so it is sent as given.\n";
        }
    }
}

/** The second delivery: what the host holds with the changes; true when it had no error. */
bool deliverChanges(Attached& attached, const std::vector<Change>& changes,
    CameraRelay& relay, const std::string& unit)
{
    // What a server holds now: the values the first answer gave, and the model's default for
    // a setting it gave none.
    const auto withoutValue = attached.model.withoutValue(attached.first.values);
    test::StringMap values = attached.model.hostValues(attached.first.values);
    out() << "Second settings delivery, with:\n";
    for (const auto& change: changes)
    {
        values[change.id] = change.value;
        out() << "  " << change.id << " = " << change.value << "\n";
    }
    std::string defaulted;
    for (const SettingItem* setting: withoutValue)
    {
        bool changed = false;
        for (const auto& change: changes)
            changed = changed || change.id == setting->id;
        if (!changed)
            defaulted += "\n  " + setting->id + " = " + defaultText(*setting);
    }
    if (!defaulted.empty())
        out() << "and, with the settings model's default as the agent gave no value:" << defaulted
            << "\n";
    // What the camera received before belongs to the first delivery.
    relay.takeRequests();
    const test::SettingsAnswer second = attached.agent->setSettings(values);
    std::vector<std::string> received;
    std::vector<std::string> notSent;
    for (const RelayedRequest& request: relay.takeRequests())
        (request.sent ? received : notSent).push_back(requestLine(request));
    out() << "Requests the camera received:\n";
    if (received.empty())
        out() << "  none\n";
    printFolded(received, "  ");
    if (!notSent.empty())
    {
        out() << "Requests that never reached the camera:\n";
        printFolded(notSent, "  ");
    }
    if (!second.ok)
        out() << "Error: " << escaped(second.error) << "\n";
    printSettingErrors(second.errors, "");
    // Whether the plugin writes a value, only its answer from a page it read tells (see
    // refusals()); a page read just before its write answers with every value sent.
    for (const auto& change: changes)
    {
        const std::string& page = attached.model.find(change.id)->page;
        if (second.ok && !page.empty() && !second.errors.count(page)
            && !isReadPage(attached.model, attached.read, page))
        {
            out() << "Note: " << change.id << " is of " << pageTitle(attached.model, page)
                << ", which was not read before this delivery: whether the plugin writes it, "
                "its answers cannot tell (they give back every value sent); the request above "
                "shows what the write carried.\n";
        }
    }
    const bool succeeded = second.ok && second.errors.empty();
    if (succeeded)
        out() << "The camera took the settings.\n";
    else
        printWriteOutcome(second.errors, attached.model, attached.read.pages, unit, "");
    return succeeded;
}

} // namespace

int runCheck(const std::vector<std::string>& args, bool verbose)
{
    std::string plugin;
    CameraArguments camera;
    std::vector<Change> changes;
    ArgumentReader reader("check", args);
    while (!reader.done())
    {
        std::string value;
        if (reader.option("--plugin", plugin) || camera.read(reader))
            continue;
        if (reader.repeatableOption("--set", value))
        {
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                throw UsageError("--set needs ID=VALUE, not '" + value + "'", "check");
            changes.push_back({value.substr(0, equals), value.substr(equals + 1)});
            continue;
        }
        reader.unexpected();
    }
    requirePlugin("check", plugin, rulePlugins());
    camera.finish("check", plugin);

    const LibraryLog log("check", verbose);
    // What the command line shows to be wrong is told before the camera is asked anything.
    Attached attached;
    if (!openEngine(plugin, attached))
        return 1;
    if (const auto reasons = commandLineRefusals(changes, attached.engineModel, plugin);
        !reasons.empty())
    {
        return refuse(reasons, "Nothing was sent to the camera.");
    }
    const std::string unit = settingsUnit(plugin);
    CameraRelay relay;
    if (!attach(plugin, camera, relay, attached))
        return 1;
    out() << "Device agent manifest:\n" << attached.agent->manifest();
    out() << "Settings values:\n";
    ValueStyle style;
    style.withOthers = true;
    printValuesByPage(
        attached.model, attached.first.values, style, &attached.read, &attached.engineModel);
    printSettingErrors(attached.first.errors, "");
    const bool read = reportRead(attached, unit);
    if (changes.empty())
        return read ? 0 : 1;

    if (const auto reasons = refusals(changes, attached, plugin); !reasons.empty())
        return refuse(reasons, "Nothing was written to the camera.");
    noteOddities(changes, attached.model);
    const bool taken = deliverChanges(attached, changes, relay, unit);
    return read && taken ? 0 : 1;
}

int runSettings(const std::vector<std::string>& args, bool verbose)
{
    std::string plugin;
    CameraArguments camera;
    ArgumentReader reader("settings", args);
    while (!reader.done())
    {
        if (!reader.option("--plugin", plugin) && !camera.read(reader))
            reader.unexpected();
    }
    requirePlugin("settings", plugin, rulePlugins());
    const bool readsCamera = camera.given();
    if (readsCamera)
        camera.finish("settings", plugin);

    const LibraryLog log("settings", verbose);
    ValueStyle style;
    style.withAllowed = true;
    Attached attached;
    if (!openEngine(plugin, attached))
        return 1;
    if (!readsCamera)
    {
        out() << "Settings of the " << plugin << " plugin with their defaults; with --url URL "
            "--login L, a camera's values.\n";
        printValuesByPage(attached.engineModel, {}, style, nullptr);
        return 0;
    }

    CameraRelay relay;
    if (!attach(plugin, camera, relay, attached))
        return 1;
    out() << "Settings of the " << plugin << " plugin for this camera:\n";
    printValuesByPage(
        attached.model, attached.first.values, style, &attached.read, &attached.engineModel);
    return reportRead(attached, settingsUnit(plugin)) ? 0 : 1;
}

} // namespace plugin_host
