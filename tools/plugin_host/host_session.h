// What the plugin-host commands share: loading one plugin of the library up to its engine,
// reading recorded files and feeding them to a device agent.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

} // namespace plugin_host
