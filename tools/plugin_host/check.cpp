// plugin-host check and settings: a rule plugin attached to a real camera (or anything that
// plays one), its settings values page by page, and changes checked against the settings
// model before anything is written.

#include <algorithm>
#include <string>
#include <vector>

#include "arguments.h"
#include "camera_relay.h"
#include "commands.h"
#include "console.h"
#include "demo.h"
#include "host_session.h"
#include "settings_model.h"
#include "settings_view.h"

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

/** False, with the reason told, when the camera is not attached. */
bool attach(const std::string& plugin, const std::string& cameraUrl,
    const test::DeviceSpec& device, Attached& attached)
{
    if (!openSession(pluginIndex(plugin), attached.session))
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
    attached.engineModel = SettingsModel::ofEngineManifest(attached.session.engine->manifest());
    attached.first = attached.agent->setSettings(attached.engineModel.hostValues());
    if (!attached.first.hasResponse)
    {
        out() << "No settings answer"
            << (attached.first.error.empty() ? "" : ": " + attached.first.error) << "\n";
        return false;
    }
    attached.model = attached.first.model.empty() ? attached.engineModel
        : SettingsModel::parse(attached.first.model);
    attached.read = readStatus(attached.engineModel, attached.model, attached.first.errors);
    // The library tells only that a page is gone; the camera, asked again, tells why.
    for (const SettingsPage* page: attached.read.unoffered)
    {
        attached.read.unofferedWhy[page->name] =
            explainUnoffered(plugin, page->name, cameraUrl, device.login, device.password);
    }
    return true;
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
        for (const auto& [page, detail]: read.unreadWhy)
            anyTooLarge = anyTooLarge || isTooLargeDetail(detail);
        for (const auto& line: unreadLines(read, unit))
            out() << line << ".\n";
        out() << "Their values above are the plugin's defaults, marked (default), not the "
            "camera's; the plugin reads them again before it writes"
            << (anyTooLarge ? ", but for an answer larger than 1 MiB, which it takes as final"
                : "")
            << ". Run it again, or with --verbose to see the library's account.\n";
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

/** Why each change cannot be sent; empty when every change fits the model. */
std::vector<std::string> refusals(const std::vector<Change>& changes,
    const SettingsModel& model, const std::string& plugin)
{
    std::vector<std::string> reasons;
    for (auto it = changes.begin(); it != changes.end(); ++it)
    {
        const Change& change = *it;
        const std::string head = "--set " + change.id + "=" + change.value + ": ";
        // Which of two values was meant is not for the tool to guess.
        const auto earlier = std::find_if(changes.begin(), it,
            [&change](const Change& other) { return other.id == change.id; });
        if (earlier != it)
        {
            reasons.push_back(head + change.id + " is given before, as " + change.id + "="
                + earlier->value + "; give each id once");
        }
        const SettingItem* setting = model.find(change.id);
        if (!setting)
        {
            reasons.push_back(head + "the camera's settings have no '" + change.id
                + "'; plugin-host settings --plugin " + plugin
                + " lists them (with --url, this camera's)");
        }
        else if (!fits(*setting, change.value))
        {
            reasons.push_back(head + change.id + " (" + typeName(*setting) + ") takes "
                + allowedValues(*setting, /*detailed*/ true));
        }
    }
    return reasons;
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
    const CameraRelay::Requests requests = relay.takeRequests();
    out() << "Requests the camera received:\n";
    if (requests.received.empty())
        out() << "  none\n";
    printFolded(requests.received, "  ");
    if (!requests.notSent.empty())
    {
        out() << "Requests that never reached the camera:\n";
        printFolded(requests.notSent, "  ");
    }
    if (!second.ok)
        out() << "Error: " << second.error << "\n";
    printSettingErrors(second.errors, "");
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
    camera.finish("check");

    const LibraryLog log("check", verbose);
    test::DeviceSpec device = camera.device();
    if (!prepareCamera(plugin, camera, device))
        return 1;
    // With changes, a relay shows what the camera received; the camera is told as given.
    CameraRelay relay;
    if (!changes.empty())
    {
        if (!relay.start(camera.url))
        {
            err() << "No local port is free for the relay that shows the camera's requests.\n";
            return 1;
        }
        device.url = relay.relayedUrl();
    }

    const std::string unit = settingsUnit(plugin);
    Attached attached;
    if (!attach(plugin, camera.url, device, attached))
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

    const auto reasons = refusals(changes, attached.model, plugin);
    if (!reasons.empty())
    {
        for (const auto& reason: reasons)
            err() << reason << "\n";
        err() << "Nothing was written to the camera.\n";
        return kUsageStatus;
    }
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
    const bool readsCamera = !camera.url.empty() || !camera.login.empty() || camera.passwordGiven
        || !camera.passwordFile.empty() || !camera.model.empty() || !camera.firmware.empty();
    if (readsCamera)
        camera.finish("settings");

    const LibraryLog log("settings", verbose);
    ValueStyle style;
    style.withAllowed = true;
    if (!readsCamera)
    {
        Session session;
        if (!openSession(pluginIndex(plugin), session))
            return 1;
        const SettingsModel model = SettingsModel::ofEngineManifest(session.engine->manifest());
        out() << "Settings of the " << plugin << " plugin with their defaults; with --url URL "
            "--login L, a camera's values.\n";
        printValuesByPage(model, {}, style, nullptr);
        return 0;
    }

    test::DeviceSpec device = camera.device();
    if (!prepareCamera(plugin, camera, device))
        return 1;
    Attached attached;
    if (!attach(plugin, camera.url, device, attached))
        return 1;
    out() << "Settings of the " << plugin << " plugin for this camera:\n";
    printValuesByPage(
        attached.model, attached.first.values, style, &attached.read, &attached.engineModel);
    return reportRead(attached, settingsUnit(plugin)) ? 0 : 1;
}

} // namespace plugin_host
