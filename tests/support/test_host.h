#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nx/sdk/analytics/i_consuming_device_agent.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_plugin.h>
#include <nx/sdk/i_plugin.h>
#include <nx/sdk/i_settings_response.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>

#include "host_objects.h"

/**
 * Plays the server: loads the plugin library, creates plugins, engines and device agents, feeds
 * them and records, as plain records, every packet they push back. It reaches the library only
 * through its exported functions, queryInterface and the interfaces' virtual methods, and hands
 * it objects of its own (host_objects.h). Objects are released in the server's order: device
 * agents, then their engine, then the plugin, then the library; the host's last release of
 * each must be the object's last reference, which is checked (see setHostCheckHandler).
 */
namespace test {

/** A settings answer turned into plain values. */
struct SettingsAnswer
{
    bool ok = false;
    std::string error; //< "CODE: MESSAGE" of a failed call.
    bool hasResponse = false;
    StringMap values;
    StringMap errors;
    std::string model; //< Empty when the response leaves the model unchanged.
};

struct ActiveSettingAnswer
{
    bool ok = false;
    std::string error;
    bool hasActionResponse = false;
    std::string actionUrl;
    std::string messageToUser;
    bool hasSettings = false;
    SettingsAnswer settings;
};

/**
 * Receives what the host finds wrong with the plugin's handling of references (an object still
 * held by others at the host's last release, host objects the library never let go). By
 * default the text goes to standard error; the test binaries make it a test failure.
 */
void setHostCheckHandler(std::function<void(const std::string& problem)> handler);

class Library;
class HostPlugin;
class HostEngine;
class HostDeviceAgent;

/** The plugin library, loaded with dlopen or linked in. */
class Library
{
public:
    using EntryPoint = nx::sdk::IPlugin::MultiEntryPointFunc;

    /**
     * Loads the library as the server does: dlopen, nxLibContext()->setName() with the file's
     * name without "lib" and extension, createNxPluginByIndex found with dlsym.
     * @return Null with the reason in errorText when the library cannot be loaded.
     */
    static std::shared_ptr<Library> load(const std::string& path, std::string* errorText);

    /** The plugin code linked into this process, reached through its entry point all the same. */
    static std::shared_ptr<Library> linked(EntryPoint entryPoint);

    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    EntryPoint factory() const { return m_entryPoint; }

    /** The name given to the library's context; empty for a linked one. */
    const std::string& name() const { return m_name; }

    /** A symbol of the library; null for a linked one or when absent. */
    void* symbol(const char* name) const;

    /** Calls the entry point with 0, 1, 2... until null, as the host does. */
    std::vector<std::shared_ptr<HostPlugin>> loadPlugins(const std::string& homeDir = "");

    /**
     * One plugin by index, asked for nx::sdk::analytics::IPlugin, its utility provider set;
     * null when the entry point gives none (or no analytics plugin: said in errorText).
     */
    std::shared_ptr<HostPlugin> createPlugin(
        int index, const std::string& homeDir = "", std::string* errorText = nullptr);

    /** The host objects handed to this library's objects that are still alive. */
    int liveHostObjects() const { return m_hostObjects->live(); }

private:
    Library() = default;

    void* m_handle = nullptr;
    EntryPoint m_entryPoint = nullptr;
    std::string m_name;
    std::string m_path;
    const std::shared_ptr<HostObjectGroup> m_hostObjects = std::make_shared<HostObjectGroup>();
    std::weak_ptr<Library> m_self;
    friend class HostPlugin;
    friend class HostEngine;
    friend class HostDeviceAgent;
};

class HostPlugin
{
public:
    /**
     * Takes over the entry point's reference of `plugin` and the one of `analyticsPlugin`,
     * which is what the plugin answered for nx::sdk::analytics::IPlugin. `homeDir` goes to the
     * utility provider, given unless `withUtilityProvider` is false.
     */
    HostPlugin(std::shared_ptr<Library> library, nx::sdk::IPlugin* plugin,
        nx::sdk::Ptr<nx::sdk::analytics::IPlugin> analyticsPlugin, int refCountOnCreation,
        const std::string& homeDir, bool withUtilityProvider = true);
    ~HostPlugin();
    HostPlugin(const HostPlugin&) = delete;
    HostPlugin& operator=(const HostPlugin&) = delete;

    int index = -1;
    int refCountOnCreation() const { return m_refCountOnCreation; }
    nx::sdk::analytics::IPlugin* raw() const { return m_plugin.get(); }

    std::string manifest(std::string* errorText = nullptr) const;

    /**
     * A new engine, set up as the server does: setEngineInfo, setHandler, then setSettings
     * with `settings`.
     * @return Null with the reason in errorText when the plugin answers an error.
     */
    std::shared_ptr<HostEngine> createEngine(
        std::string* errorText = nullptr, const StringMap& settings = {});

private:
    std::shared_ptr<Library> m_library;
    nx::sdk::Ptr<nx::sdk::IPlugin> m_entryPointReference;
    nx::sdk::Ptr<nx::sdk::analytics::IPlugin> m_plugin;
    nx::sdk::Ptr<HostUtilityProvider> m_utilityProvider;
    int m_refCountOnCreation = 0;
    int m_engineCount = 0;
    std::weak_ptr<HostPlugin> m_self;
    friend class Library;
    friend class HostEngine;
    friend class HostDeviceAgent;
};

class HostEngine
{
public:
    /** Takes over the reference of `engine`. */
    HostEngine(std::shared_ptr<HostPlugin> plugin, nx::sdk::analytics::IEngine0* engine);
    ~HostEngine();
    HostEngine(const HostEngine&) = delete;
    HostEngine& operator=(const HostEngine&) = delete;

    /** Good for the slots of the first version; newer ones only through queryInterface. */
    nx::sdk::analytics::IEngine0* raw() const { return m_engine.get(); }

    std::string manifest(std::string* errorText = nullptr) const;
    SettingsAnswer setSettings(const StringMap& values);
    SettingsAnswer pluginSideSettings() const;
    /** Through IEngine1; an error when the engine is older. */
    ActiveSettingAnswer activeSettingChange(const std::string& activeSettingName,
        const StringMap& values, const std::string& model = "", const StringMap& params = {});

    /** What the engine's first setSettings, made at creation, answered. */
    const SettingsAnswer& initialSettingsAnswer() const { return m_initialSettings; }

    bool isCompatible(const DeviceSpec& device, std::string* errorText = nullptr) const;
    std::shared_ptr<HostDeviceAgent> obtainDeviceAgent(
        const DeviceSpec& device, std::string* errorText = nullptr);

    std::vector<DiagnosticRecord> diagnosticEvents() const;

private:
    std::shared_ptr<HostPlugin> m_plugin;
    nx::sdk::Ptr<nx::sdk::analytics::IEngine0> m_engine;
    nx::sdk::Ptr<HostEngineHandler> m_handler;
    SettingsAnswer m_initialSettings;
    std::weak_ptr<HostEngine> m_self;
    friend class HostPlugin;
    friend class HostDeviceAgent;
};

class HostDeviceAgent
{
public:
    /** Takes over the reference of `agent`; sets the host's handler. */
    HostDeviceAgent(std::shared_ptr<HostEngine> engine, nx::sdk::analytics::IDeviceAgent* agent);
    ~HostDeviceAgent();
    HostDeviceAgent(const HostDeviceAgent&) = delete;
    HostDeviceAgent& operator=(const HostDeviceAgent&) = delete;

    nx::sdk::analytics::IDeviceAgent* raw() const { return m_agent.get(); }

    std::string manifest(std::string* errorText = nullptr) const;
    SettingsAnswer setSettings(const StringMap& values);
    SettingsAnswer pluginSideSettings() const;
    /** Through the newest consuming agent; an error when the agent is older. */
    ActiveSettingAnswer activeSettingChange(const std::string& activeSettingName,
        const StringMap& values, const std::string& model = "", const StringMap& params = {});
    bool setNeededMetadataTypes(const std::vector<std::string>& eventTypeIds,
        const std::vector<std::string>& objectTypeIds = {});

    /**
     * Through pushDataPacket of the consuming agent (nx::sdk::analytics::IConsumingDeviceAgent).
     * @return Whether the agent accepted the packet; false for an agent that consumes nothing.
     */
    bool pushVideoFrame(int64_t timestampUs);
    bool pushMetadata(int64_t timestampUs, const std::string& text);
    bool pushPacket(nx::sdk::analytics::IDataPacket* packet);
    /** The error text of the last push that failed ("CODE: MESSAGE"). */
    std::string lastPushError() const;

    /** Everything the agent pushed so far, in order. */
    std::vector<PacketRecord> packets() const;
    void clearPackets();
    std::vector<DiagnosticRecord> diagnosticEvents() const;
    std::vector<std::string> pushedManifests() const;

    /** The host's handler the agent was given. */
    HostDeviceAgentHandler& handler() const { return *m_handler; }

private:
    std::shared_ptr<HostEngine> m_engine;
    nx::sdk::Ptr<nx::sdk::analytics::IDeviceAgent> m_agent;
    nx::sdk::Ptr<nx::sdk::analytics::IConsumingDeviceAgent0> m_consuming;
    nx::sdk::Ptr<HostDeviceAgentHandler> m_handler;
    mutable std::mutex m_mutex;
    std::string m_lastPushError;
};

/** Reads a settings response, newest version first; takes over the result's references. */
SettingsAnswer decodeSettingsResponse(
    const nx::sdk::Result<const nx::sdk::ISettingsResponse*>& result);

/**
 * The text of a failed call ("CODE: MESSAGE"), empty for success; takes over (and releases)
 * the reference of the error's message.
 */
std::string takeErrorText(const nx::sdk::Error& error);

/**
 * The host's utility provider, as HostPlugin gives it to its plugin: a fixed server SDK version
 * ("5.1.0 test host") and the plugin's home directory.
 */
nx::sdk::Ptr<nx::sdk::IUtilityProvider> makeUtilityProvider(const std::string& homeDir);

} // namespace test
