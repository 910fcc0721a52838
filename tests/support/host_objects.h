// The host's own objects, as a server hands them to a plugin library: each is reference counted
// and answers queryInterface for the whole versioned chain of its interface. Also what the host
// reads out of the metadata packets it gets back, as plain records.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nx/sdk/analytics/i_compressed_video_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_engine_info.h>
#include <nx/sdk/analytics/i_media_context.h>
#include <nx/sdk/analytics/i_metadata_packet.h>
#include <nx/sdk/analytics/i_metadata_types.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_active_setting_changed_action.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_list.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/ptr.h>

namespace test {

using StringMap = std::map<std::string, std::string>;

// ---------------------------------------------------------------------------------------------
// Counting the host's objects

namespace detail { class HostObjectCount; }

/** Live objects of one group (the objects a library was handed, say). */
class HostObjectGroup
{
public:
    int live() const { return m_live; }

private:
    friend class detail::HostObjectCount;
    std::atomic<int> m_live{0};
};

/** Host objects alive in the process. */
int liveHostObjects();

namespace detail {

/** Counts an object in the process and, when given one, in its group. */
class HostObjectCount
{
public:
    HostObjectCount();
    ~HostObjectCount();
    HostObjectCount(const HostObjectCount&) = delete;
    HostObjectCount& operator=(const HostObjectCount&) = delete;

    /** Counts the object in the group too, until it is destroyed. */
    void joinGroup(std::shared_ptr<HostObjectGroup> group);

private:
    std::shared_ptr<HostObjectGroup> m_group;
};

} // namespace detail

/**
 * Base of every host object: the SDK's reference counting (one reference at construction,
 * deleted at zero) on the interface, which stays the primary base, so that the object's pointer
 * is the same for every interface of its chain.
 */
template<class Interface>
class HostObject: public nx::sdk::RefCountable<Interface>, public detail::HostObjectCount
{
};

// ---------------------------------------------------------------------------------------------
// Inputs the host hands over

class HostString: public HostObject<nx::sdk::IString>
{
public:
    explicit HostString(std::string text = {}): m_text(std::move(text)) {}
    const char* str() const override { return m_text.c_str(); }

private:
    const std::string m_text;
};

/** Items in key order. */
class HostStringMap: public HostObject<nx::sdk::IStringMap>
{
public:
    explicit HostStringMap(StringMap items = {});

    int count() const override;
    const char* key(int i) const override;
    const char* value(int i) const override;
    const char* value(const char* key) const override;

private:
    const StringMap m_items;
    std::vector<const std::pair<const std::string, std::string>*> m_byIndex;
};

class HostStringList: public HostObject<nx::sdk::IStringList>
{
public:
    explicit HostStringList(std::vector<std::string> items = {}): m_items(std::move(items)) {}

    int count() const override { return (int) m_items.size(); }
    const char* at(int index) const override;

private:
    const std::vector<std::string> m_items;
};

/** What the host passes on about a camera. */
struct DeviceSpec
{
    std::string id = "camera-1";
    std::string vendor = "Veltrix";
    std::string model = "QVM-F2000";
    std::string firmware;
    std::string name = "Camera 1";
    std::string url;
    std::string login;
    std::string password;
    std::string sharedId;
    std::string logicalId;
    int channel = 0; //< Zero-based.
};

class HostDeviceInfo: public HostObject<nx::sdk::IDeviceInfo>
{
public:
    explicit HostDeviceInfo(DeviceSpec device): m_device(std::move(device)) {}

    const char* id() const override { return m_device.id.c_str(); }
    const char* vendor() const override { return m_device.vendor.c_str(); }
    const char* model() const override { return m_device.model.c_str(); }
    const char* firmware() const override { return m_device.firmware.c_str(); }
    const char* name() const override { return m_device.name.c_str(); }
    const char* url() const override { return m_device.url.c_str(); }
    const char* login() const override { return m_device.login.c_str(); }
    const char* password() const override { return m_device.password.c_str(); }
    const char* sharedId() const override { return m_device.sharedId.c_str(); }
    const char* logicalId() const override { return m_device.logicalId.c_str(); }
    int channelNumber() const override { return m_device.channel; }

private:
    const DeviceSpec m_device;
};

class HostMetadataTypes: public HostObject<nx::sdk::analytics::IMetadataTypes>
{
public:
    HostMetadataTypes(
        std::vector<std::string> eventTypeIds, std::vector<std::string> objectTypeIds);

    bool isEmpty() const override;

protected:
    const nx::sdk::IStringList* getEventTypeIds() const override;
    const nx::sdk::IStringList* getObjectTypeIds() const override;

private:
    const nx::sdk::Ptr<HostStringList> m_eventTypeIds;
    const nx::sdk::Ptr<HostStringList> m_objectTypeIds;
};

class HostActiveSettingChangedAction: public HostObject<nx::sdk::IActiveSettingChangedAction>
{
public:
    HostActiveSettingChangedAction(std::string activeSettingName, std::string settingsModel,
        StringMap settingsValues, StringMap params);

    const char* activeSettingName() const override { return m_activeSettingName.c_str(); }
    const char* settingsModel() const override { return m_settingsModel.c_str(); }

protected:
    const nx::sdk::IStringMap* getSettingsValues() const override;
    const nx::sdk::IStringMap* getParams() const override;

private:
    const std::string m_activeSettingName;
    const std::string m_settingsModel;
    const nx::sdk::Ptr<HostStringMap> m_settingsValues;
    const nx::sdk::Ptr<HostStringMap> m_params;
};

class HostEngineInfo: public HostObject<nx::sdk::analytics::IEngineInfo>
{
public:
    HostEngineInfo(std::string id, std::string name):
        m_id(std::move(id)), m_name(std::move(name))
    {
    }

    const char* id() const override { return m_id.c_str(); }
    const char* name() const override { return m_name.c_str(); }

private:
    const std::string m_id;
    const std::string m_name;
};

/**
 * The server's services, newest version of the chain: a fixed server SDK version
 * (kServerSdkVersion), the plugin's home directory, no cloud; an HTTP request is answered at
 * once with an error.
 */
class HostUtilityProvider: public HostObject<nx::sdk::IUtilityProvider>
{
public:
    static constexpr const char* kServerSdkVersion = "5.1.0 test host";
    static constexpr const char* kServerId = "{5E87A5A0-0000-4000-8000-000000000001}";

    explicit HostUtilityProvider(std::string homeDir): m_homeDir(std::move(homeDir)) {}

    int64_t vmsSystemTimeSinceEpochMs() const override;
    const char* serverId() const override { return kServerId; }
    nx::sdk::IString* cloudSystemId() const override;
    nx::sdk::IString* cloudAuthKey() const override;

protected:
    const nx::sdk::IString* getHomeDir() const override;
    const nx::sdk::IString* getServerSdkVersion() const override;
    void doSendHttpRequest(HttpDomainName requestDomainName, const char* url,
        const char* httpMethod, const char* mimeType, const char* requestBody,
        IHttpRequestCompletionHandler* callback) const override;

private:
    const std::string m_homeDir;
};

class HostMediaContext: public HostObject<nx::sdk::analytics::IMediaContext>
{
public:
    explicit HostMediaContext(std::string extradata): m_extradata(std::move(extradata)) {}

    const char* extradata() const override { return m_extradata.data(); }
    int extradataSize() const override { return (int) m_extradata.size(); }

private:
    const std::string m_extradata;
};

/** Metadata of the camera's own stream; the data are deliberately not NUL-terminated. */
class HostCustomMetadataPacket: public HostObject<nx::sdk::analytics::ICustomMetadataPacket>
{
public:
    HostCustomMetadataPacket(int64_t timestampUs, const std::string& data,
        std::string codec = "xml", const std::string& contextData = {});

    int64_t timestampUs() const override { return m_timestampUs; }
    const char* codec() const override { return m_codec.c_str(); }
    const char* data() const override { return m_data.data(); }
    int dataSize() const override { return (int) m_data.size(); }
    const char* contextData() const override { return m_contextData.data(); }
    int contextDataSize() const override { return (int) m_contextData.size(); }

private:
    const int64_t m_timestampUs;
    const std::vector<char> m_data;
    const std::string m_codec;
    const std::vector<char> m_contextData;
};

/** A key frame of the camera's video, newest version of the chain; no attached metadata. */
class HostCompressedVideoPacket: public HostObject<nx::sdk::analytics::ICompressedVideoPacket>
{
public:
    explicit HostCompressedVideoPacket(int64_t timestampUs, std::string codec = "h264",
        int width = 1920, int height = 1080, nx::sdk::Ptr<HostMediaContext> context = nullptr);

    void setData(std::vector<char> data) { m_data = std::move(data); }

    int64_t timestampUs() const override { return m_timestampUs; }
    const char* codec() const override { return m_codec.c_str(); }
    const char* data() const override { return m_data.data(); }
    int dataSize() const override { return (int) m_data.size(); }
    MediaFlags flags() const override { return MediaFlags::keyFrame; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }

protected:
    const nx::sdk::analytics::IMediaContext* getContext() const override;
    nx::sdk::IList<nx::sdk::analytics::IMetadataPacket>* getMetadataList() const override;

private:
    const int64_t m_timestampUs;
    const std::string m_codec;
    const int m_width;
    const int m_height;
    const nx::sdk::Ptr<HostMediaContext> m_context;
    std::vector<char> m_data;
};

// ---------------------------------------------------------------------------------------------
// What comes back, as plain records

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
    std::string key; //< Empty when the item is older than its key.
    bool isActive = false;
    std::string trackId; //< Empty for a null track id or an item older than its track id.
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
    std::vector<AttributeRecord> attributes;
};

struct PacketRecord
{
    enum class Kind { event, object, bestShot, unknown };

    Kind kind = Kind::event;
    /** Id of the newest interface of the packet's chain that it answered. */
    std::string interfaceId;
    int64_t timestampUs = 0;
    int64_t durationUs = 0;
    uint32_t flags = 0; //< 0 when the answered version has no flags.
    std::vector<EventRecord> events;
    std::vector<ObjectRecord> objects;
    BestShotRecord bestShot;
    int refCountOnArrival = 0; //< References held by others while the handler ran.
};

std::string toString(PacketRecord::Kind kind);

/** One JSON object per packet, for the tools and for readable test failures. */
std::string toJsonLine(const PacketRecord& packet);

/**
 * Reads a packet as the server does: asks for the event, object and best-shot interfaces,
 * newest version first, and reads only the slots of the version that answered.
 */
PacketRecord decodePacket(const nx::sdk::analytics::IMetadataPacket* packet);

struct DiagnosticRecord
{
    nx::sdk::IPluginDiagnosticEvent::Level level = nx::sdk::IPluginDiagnosticEvent::Level::info;
    std::string caption;
    std::string description;
};

// ---------------------------------------------------------------------------------------------
// Handlers

/**
 * What a device agent pushes, newest version of the handler chain: packets decoded into
 * records, plugin diagnostic events and manifests. Each packet may also go to a callback (in
 * place of being recorded).
 */
class HostDeviceAgentHandler: public HostObject<nx::sdk::analytics::IDeviceAgent::IHandler>
{
public:
    using PacketCallback = std::function<void(nx::sdk::analytics::IMetadataPacket*)>;

    void handleMetadata(nx::sdk::analytics::IMetadataPacket* metadataPacket) override;
    void handlePluginDiagnosticEvent(nx::sdk::IPluginDiagnosticEvent* event) override;
    void pushManifest(const nx::sdk::IString* manifest) override;

    /** Packets go to the callback instead of the records from now on; null: recorded again. */
    void setPacketCallback(PacketCallback callback);

    std::vector<PacketRecord> packets() const;
    void clearPackets();
    std::vector<DiagnosticRecord> diagnosticEvents() const;
    std::vector<std::string> pushedManifests() const;

private:
    mutable std::mutex m_mutex;
    PacketCallback m_callback;
    std::vector<PacketRecord> m_packets;
    std::vector<DiagnosticRecord> m_diagnosticEvents;
    std::vector<std::string> m_manifests;
};

class HostEngineHandler: public HostObject<nx::sdk::analytics::IEngine::IHandler>
{
public:
    void handlePluginDiagnosticEvent(nx::sdk::IPluginDiagnosticEvent* event) override;

    std::vector<DiagnosticRecord> diagnosticEvents() const;

private:
    mutable std::mutex m_mutex;
    std::vector<DiagnosticRecord> m_diagnosticEvents;
};

/** The event read through the newest version of its chain the object answers. */
DiagnosticRecord toRecord(const nx::sdk::IPluginDiagnosticEvent* event);

} // namespace test
