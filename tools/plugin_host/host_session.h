// What the plugin-host commands share: loading one plugin of the library up to its engine,
// reading recorded files and feeding them to a device agent.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <support/fake_camera.h>
#include <support/test_host.h>

namespace plugin_host {

/** The plugin, its engine and the library that holds them; released in the host's order. */
struct Session
{
    std::shared_ptr<test::Library> library;
    std::shared_ptr<test::HostPlugin> plugin;
    std::shared_ptr<test::HostEngine> engine;
};

/**
 * Loads the default library and creates plugin `pluginIndex` and its engine. False, with the
 * reason told on standard error, when any step fails.
 */
bool openSession(int pluginIndex, Session& session);

/**
 * Pushes each file to the agent as one metadata packet, one second of stream time apart (after
 * a video frame of the same time when `withVideoFrames`), and prints the packets that come
 * back as JSON lines on standard output. Returns the exit status: 1 when a file could not be
 * read.
 */
int feedFiles(
    test::HostDeviceAgent& agent, const std::vector<std::string>& files, bool withVideoFrames);

/**
 * The feed of one plugin: the simulated camera that `playCamera` sets up, without a challenge
 * (the camera client then writes nothing to standard output, which holds only the packets'
 * JSON lines), plugin `pluginIndex` attached to it and the files fed to its agent without video
 * frames. Returns the exit status.
 */
int feedSimulatedCamera(int pluginIndex, void (*playCamera)(test::FakeCamera&),
    const std::vector<std::string>& files);

/**
 * The engine's device agent for the camera; null, with "No device agent: REASON" told on
 * `errors` after `indent`, when the engine gives none.
 */
std::shared_ptr<test::HostDeviceAgent> obtainAgent(test::HostEngine& engine,
    const test::DeviceSpec& device, std::ostream& errors, const std::string& indent = "");

/** What the check of a real camera prints besides the steps every plugin's check takes. */
struct CheckCommand
{
    /** The name after --plugin. */
    std::string plugin;
    int pluginIndex = 0;
    /** Whether the camera's line also names its vendor and model. */
    bool showsModel = true;
    /** Whether the reason the engine gives with its compatibility answer is printed. */
    bool showsCompatibilityError = false;
    /** Delivers the first settings, prints what comes back and returns it. */
    std::function<test::SettingsAnswer(Session&, test::HostDeviceAgent&)> showSettings;
};

/**
 * Attaches the plugin to a real camera: reads --plugin, --url, --login and --password (the
 * usage on standard error and status 2 when they are off), tells whether the plugin serves the
 * camera, prints the device agent's manifest and then its settings. With "--set ID=VALUE"
 * (repeatable) the camera is reached through a relay that records its requests, and a second
 * delivery sends the first one's values with those changes; the requests and the errors of
 * its answer are printed. Returns the exit status: 0 only when the camera was accepted and the
 * second delivery, if any, reported no error.
 */
int runCheckCommand(const std::vector<std::string>& args, const CheckCommand& command);

/** "\nNUMBER. TITLE" on a line of its own: one step of a demo. */
void printStep(int number, const std::string& title);

/** "KEY = VALUE" lines, indented by four spaces, of the keys that start with `keyPrefix`. */
void printSettingValues(const test::StringMap& values, const std::string& keyPrefix = "");

/** The error of each setting the camera did not take: "Error for ID: MESSAGE" after `indent`. */
void printSettingErrors(const test::StringMap& errors, const std::string& indent);

/**
 * Sends standard error, where the library logs every step in detail, to a file while it
 * lives, so that a demo's own account stays readable.
 */
class StderrToFile
{
public:
    StderrToFile();
    ~StderrToFile();

    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

    /** Empty when standard error stayed where it was. */
    const std::string& path() const { return m_path; }

private:
    int m_saved = -1;
    std::string m_path;
};

} // namespace plugin_host
