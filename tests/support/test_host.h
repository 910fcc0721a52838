#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nx/sdk/analytics/interfaces.h>
#include <nx/sdk/plugin.h>

/**
 * Plays the host: loads the plugin library, creates plugins, engines and device agents, feeds
 * them and records, as plain records, every packet they push back. Objects are released in the
 * host's order: device agents, then their engine, then the plugin, then the library.
 */
namespace test {

using StringMap = std::map<std::string, std::string>;

struct AttributeRecord
{
    std::string name;
    std::string value;
};

struct EventRecord
{
    std::string typeId;
    std::string caption;
    std::string description;
    std::string key;
    bool isActive = false;
    std::string trackId; //< Empty for a null track id.
    float confidence = 0;
    std::vector<AttributeRecord> attributes;
};

struct RectRecord
{
    float x = -1;
    float y = -1;
    float width = -1;
    float height = -1;
};

struct ObjectRecord
{
    std::string typeId;
    std::string subtype;
    std::string trackId;
    RectRecord boundingBox;
    float confidence = 0;
    std::vector<AttributeRecord> attributes;
};

struct BestShotRecord
{
    std::string trackId;
    RectRecord boundingBox;
    std::string imageUrl;
    std::string imageDataFormat;
    std::vector<char> imageData;
};

struct PacketRecord
{
    enum class Kind { event, object, bestShot };

    Kind kind = Kind::event;
    int64_t timestampUs = 0;
    int64_t durationUs = 0;
    std::vector<EventRecord> events;
    std::vector<ObjectRecord> objects;
    BestShotRecord bestShot;
    int refCountOnArrival = 0; //< References held by others while the handler ran.
};

std::string toString(PacketRecord::Kind kind);

/** One JSON object per packet, for the tools and for readable test failures. */
std::string toJsonLine(const PacketRecord& packet);

/** What the host passes on about a camera. */
struct DeviceSpec
{
    std::string id = "camera-1";
    std::string vendor = "Veltrix";
    std::string model = "QVM-F2000";
    std::string name = "Camera 1";
    std::string url;
    std::string login;
    std::string password;
    int channel = 0;
};

/** A settings answer turned into plain values. */
struct SettingsAnswer
{
    bool ok = false;
    std::string error;
    bool hasResponse = false;
    StringMap values;
    StringMap errors;
    std::string model;
};

struct ActiveSettingAnswer
{
    bool ok = false;
    std::string error;
    bool hasActionResponse = false;
    std::string messageToUser;
    bool hasSettings = false;
    SettingsAnswer settings;
};

class Library;
class HostPlugin;
class HostEngine;
class HostDeviceAgent;

/** The plugin library, loaded with dlopen or linked in. */
class Library
{
public:
    /** @return Null with the reason in errorText when the library cannot be loaded. */
    static std::shared_ptr<Library> load(const std::string& path, std::string* errorText);
    static std::shared_ptr<Library> linked(NxCreatePluginByIndexFunc factory);
    ~Library();

    NxCreatePluginByIndexFunc factory() const { return m_factory; }
    /** A symbol of the library; null for a linked one or when absent. */
    void* symbol(const char* name) const;

    /** Calls the factory with 0, 1, 2... until null, as the host does. */
    std::vector<std::shared_ptr<HostPlugin>> loadPlugins(const std::string& homeDir = "");

    /** One plugin by index; null when the factory gives none. */
    std::shared_ptr<HostPlugin> createPlugin(int index, const std::string& homeDir = "");

private:
    Library() = default;

    void* m_handle = nullptr;
    NxCreatePluginByIndexFunc m_factory = nullptr;
    std::weak_ptr<Library> m_self;
};

class HostPlugin
{
public:
    HostPlugin(std::shared_ptr<Library> library, nx::sdk::IPlugin* plugin, int refCountOnCreation,
        const std::string& homeDir, bool withUtilityProvider = true);
    ~HostPlugin();

    int index = -1;
    int refCountOnCreation() const { return m_refCountOnCreation; }
    nx::sdk::IPlugin* raw() const { return m_plugin.get(); }

    std::string manifest(std::string* errorText = nullptr) const;

    /** @return Null with the reason in errorText when the plugin answers an error. */
    std::shared_ptr<HostEngine> createEngine(std::string* errorText = nullptr);

private:
    std::shared_ptr<Library> m_library;
    nx::sdk::Ptr<nx::sdk::IPlugin> m_plugin;
    int m_refCountOnCreation = 0;
    std::weak_ptr<HostPlugin> m_self;
    friend class Library;
};

class HostEngine
{
public:
    HostEngine(std::shared_ptr<HostPlugin> plugin, nx::sdk::analytics::IEngine* engine);
    ~HostEngine();

    nx::sdk::analytics::IEngine* raw() const { return m_engine.get(); }

    std::string manifest(std::string* errorText = nullptr) const;
    bool isCompatible(const DeviceSpec& device, std::string* errorText = nullptr) const;
    std::shared_ptr<HostDeviceAgent> obtainDeviceAgent(
        const DeviceSpec& device, std::string* errorText = nullptr);

private:
    std::shared_ptr<HostPlugin> m_plugin;
    nx::sdk::Ptr<nx::sdk::analytics::IEngine> m_engine;
    std::weak_ptr<HostEngine> m_self;
    friend class HostPlugin;
};

class HostDeviceAgent
{
public:
    HostDeviceAgent(std::shared_ptr<HostEngine> engine, nx::sdk::analytics::IDeviceAgent* agent);
    ~HostDeviceAgent();

    nx::sdk::analytics::IDeviceAgent* raw() const { return m_agent.get(); }

    std::string manifest(std::string* errorText = nullptr) const;
    SettingsAnswer setSettings(const StringMap& values);
    SettingsAnswer pluginSideSettings() const;
    ActiveSettingAnswer activeSettingChange(const std::string& activeSettingName,
        const StringMap& values, const std::string& model = "", const StringMap& params = {});
    bool setNeededMetadataTypes(const std::vector<std::string>& eventTypeIds,
        const std::vector<std::string>& objectTypeIds = {});

    /** @return Whether the agent accepted the packet. */
    bool pushVideoFrame(int64_t timestampUs);
    bool pushMetadata(int64_t timestampUs, const std::string& text);

    /** Everything the agent pushed so far, in order. */
    std::vector<PacketRecord> packets() const;
    void clearPackets();

private:
    class Handler;

    std::shared_ptr<HostEngine> m_engine;
    nx::sdk::Ptr<nx::sdk::analytics::IDeviceAgent> m_agent;
    nx::sdk::Ptr<Handler> m_handler;
};

/** Decodes one packet; exposed for tests of the platform layer. */
PacketRecord decodePacket(const nx::sdk::analytics::IMetadataPacket* packet);

SettingsAnswer decodeSettingsResponse(const nx::sdk::Result<const nx::sdk::ISettingsResponse*>& result);

/**
 * The host's utility provider, as HostPlugin gives it to its plugin: a fixed server SDK version
 * ("5.1.0 test host") and the plugin's home directory.
 */
nx::sdk::Ptr<nx::sdk::IUtilityProvider> makeUtilityProvider(const std::string& homeDir);

} // namespace test
