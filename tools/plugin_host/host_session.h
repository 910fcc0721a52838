// What the plugin-host commands share: loading one plugin of the library up to its engine, and
// the pieces of output several commands print.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include <support/test_host.h>

#include "arguments.h"
#include "camera_relay.h"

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
 * reason told on err(), when any step fails.
 */
bool openSession(int pluginIndex, Session& session);

/**
 * The engine's device agent for the camera; null, with "No device agent: REASON" told on
 * `errors` after `indent`, when the engine gives none.
 */
std::shared_ptr<test::HostDeviceAgent> obtainAgent(test::HostEngine& engine,
    const test::DeviceSpec& device, std::ostream& errors, const std::string& indent = "");

/**
 * The camera as a plugin is given it (its URL already checked by CameraArguments::finish()),
 * with the model and firmware handed as a server hands what the camera reports: --model and
 * --firmware when given, else what the camera's device information says. Prints the camera's
 * line with where each came from. False, with the reason told, when the plugin cannot be given
 * the camera.
 */
bool prepareCamera(const CameraArguments& camera, test::DeviceSpec& device);

/**
 * Starts the relay to the camera of `cameraUrl` and points `device` at it; false, with the
 * reason told, when it cannot start.
 */
bool relayCamera(CameraRelay& relay, const std::string& cameraUrl, test::DeviceSpec& device);

/**
 * Says that plugin `plugin` refused the camera and why, from what the camera does when asked
 * again as the plugin asks it (`cameraUrl` is the camera's own URL, not a relay's).
 */
void reportRefusal(
    const std::string& plugin, const std::string& cameraUrl, const test::DeviceSpec& device);

/** "\nNUMBER. TITLE" on a line of its own: one step of a demo. */
void printStep(int number, const std::string& title);

/** The error of each section the camera did not take: "Error for ID: MESSAGE". */
void printSettingErrors(const test::StringMap& errors, const std::string& indent);

} // namespace plugin_host
