#include "test_host.h"

#include <dlfcn.h>

#include <nlohmann/json.hpp>


namespace test {

using namespace nx::sdk;
using namespace nx::sdk::analytics;
using nx::sdk::IPlugin;

namespace {

std::string errorText(const Error& error)
{
    return std::to_string((int) error.errorCode()) + ": " + error.errorMessage();
}

template<typename T>
void setError(std::string* out, const Result<T>& result)
{
    if (out)
        *out = result.isOk() ? "" : errorText(result.error());
}

RectRecord toRecord(const Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

std::string trackIdText(const Uuid& uuid)
{
    return uuid.isNull() ? "" : UuidHelper::toStdString(uuid);
}

std::vector<AttributeRecord> attributesOf(const IMetadata* metadata)
{
    std::vector<AttributeRecord> result;
    for (int i = 0; i < metadata->attributeCount(); ++i)
    {
        if (const IAttribute* attribute = metadata->attribute(i))
            result.push_back({attribute->name(), attribute->value()});
    }
    return result;
}

Ptr<nx::sdk::StringMap> toStringMap(const test::StringMap& values)
{
    return makePtr<nx::sdk::StringMap>(values);
}

class UtilityProvider: public RefCountable<IUtilityProvider>
{
public:
    explicit UtilityProvider(std::string homeDir): m_homeDir(std::move(homeDir)) {}
    const char* serverSdkVersion() const override { return "5.1.0 test host"; }
    const char* homeDir() const override { return m_homeDir.c_str(); }

private:
    std::string m_homeDir;
};

nlohmann::json toJson(const RectRecord& rect)
{
    return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

nlohmann::json toJson(const std::vector<AttributeRecord>& attributes)
{
    nlohmann::json result = nlohmann::json::array();
    for (const auto& attribute: attributes)
        result.push_back({{"name", attribute.name}, {"value", attribute.value}});
    return result;
}

} // namespace

Ptr<IUtilityProvider> makeUtilityProvider(const std::string& homeDir)
{
    return makePtr<UtilityProvider>(homeDir);
}

std::string toString(PacketRecord::Kind kind)
{
    switch (kind)
    {
        case PacketRecord::Kind::event: return "event";
        case PacketRecord::Kind::object: return "object";
        case PacketRecord::Kind::bestShot: return "bestShot";
    }
    return "unknown";
}

std::string toJsonLine(const PacketRecord& packet)
{
    nlohmann::ordered_json json;
    json["kind"] = toString(packet.kind);
    json["timestampUs"] = packet.timestampUs;
    switch (packet.kind)
    {
        case PacketRecord::Kind::event:
        {
            json["durationUs"] = packet.durationUs;
            nlohmann::ordered_json events = nlohmann::ordered_json::array();
            for (const auto& event: packet.events)
            {
                nlohmann::ordered_json item;
                item["typeId"] = event.typeId;
                item["caption"] = event.caption;
                item["description"] = event.description;
                item["isActive"] = event.isActive;
                item["attributes"] = toJson(event.attributes);
                events.push_back(item);
            }
            json["events"] = events;
            break;
        }
        case PacketRecord::Kind::object:
        {
            json["durationUs"] = packet.durationUs;
            nlohmann::ordered_json objects = nlohmann::ordered_json::array();
            for (const auto& object: packet.objects)
            {
                nlohmann::ordered_json item;
                item["typeId"] = object.typeId;
                item["trackId"] = object.trackId;
                item["boundingBox"] = toJson(object.boundingBox);
                item["confidence"] = object.confidence;
                item["attributes"] = toJson(object.attributes);
                objects.push_back(item);
            }
            json["objects"] = objects;
            break;
        }
        case PacketRecord::Kind::bestShot:
            json["trackId"] = packet.bestShot.trackId;
            json["boundingBox"] = toJson(packet.bestShot.boundingBox);
            json["imageDataFormat"] = packet.bestShot.imageDataFormat;
            json["imageDataSize"] = packet.bestShot.imageData.size();
            break;
    }
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

PacketRecord decodePacket(const IMetadataPacket* packet)
{
    PacketRecord record;
    record.timestampUs = packet->timestampUs();
    switch (packet->kind())
    {
        case IMetadataPacket::Kind::event:
        {
            record.kind = PacketRecord::Kind::event;
            const auto events = static_cast<const IEventMetadataPacket*>(packet);
            record.durationUs = events->durationUs();
            for (int i = 0; i < events->count(); ++i)
            {
                const IEventMetadata* event = events->at(i);
                if (!event)
                    continue;
                EventRecord item;
                item.typeId = event->typeId();
                item.caption = event->caption();
                item.description = event->description();
                item.key = event->key();
                item.isActive = event->isActive();
                item.trackId = trackIdText(event->trackId());
                item.confidence = event->confidence();
                item.attributes = attributesOf(event);
                record.events.push_back(std::move(item));
            }
            break;
        }
        case IMetadataPacket::Kind::object:
        {
            record.kind = PacketRecord::Kind::object;
            const auto objects = static_cast<const IObjectMetadataPacket*>(packet);
            record.durationUs = objects->durationUs();
            for (int i = 0; i < objects->count(); ++i)
            {
                const IObjectMetadata* object = objects->at(i);
                if (!object)
                    continue;
                ObjectRecord item;
                item.typeId = object->typeId();
                item.subtype = object->subtype();
                item.trackId = trackIdText(object->trackId());
                item.boundingBox = toRecord(object->boundingBox());
                item.confidence = object->confidence();
                item.attributes = attributesOf(object);
                record.objects.push_back(std::move(item));
            }
            break;
        }
        case IMetadataPacket::Kind::objectTrackBestShot:
        {
            record.kind = PacketRecord::Kind::bestShot;
            const auto bestShot = static_cast<const IObjectTrackBestShotPacket*>(packet);
            record.bestShot.trackId = trackIdText(bestShot->trackId());
            record.bestShot.boundingBox = toRecord(bestShot->boundingBox());
            record.bestShot.imageUrl = bestShot->imageUrl();
            record.bestShot.imageDataFormat = bestShot->imageDataFormat();
            if (bestShot->imageDataSize() > 0 && bestShot->imageData())
            {
                record.bestShot.imageData.assign(
                    bestShot->imageData(), bestShot->imageData() + bestShot->imageDataSize());
            }
            break;
        }
    }
    return record;
}

SettingsAnswer decodeSettingsResponse(const Result<const ISettingsResponse*>& result)
{
    SettingsAnswer answer;
    answer.ok = result.isOk();
    if (!result.isOk())
    {
        answer.error = errorText(result.error());
        return answer;
    }
    const Ptr<const ISettingsResponse> response(result.value()); //< Takes the reference over.
    if (!response)
        return answer;
    answer.hasResponse = true;
    answer.values = toStdMap(response->values());
    answer.errors = toStdMap(response->errors());
    answer.model = response->model() ? response->model() : "";
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Library

std::shared_ptr<Library> Library::load(const std::string& path, std::string* errorText)
{
    // RTLD_NOW: a symbol that no library provides fails here rather than at first use.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        if (errorText)
            *errorText = dlerror();
        return nullptr;
    }
    auto factory = (NxCreatePluginByIndexFunc) dlsym(handle, "createNxPluginByIndex");
    if (!factory)
    {
        if (errorText)
            *errorText = "no createNxPluginByIndex in " + path;
        dlclose(handle);
        return nullptr;
    }
    std::shared_ptr<Library> library(new Library());
    library->m_handle = handle;
    library->m_factory = factory;
    library->m_self = library;
    return library;
}

std::shared_ptr<Library> Library::linked(NxCreatePluginByIndexFunc factory)
{
    std::shared_ptr<Library> library(new Library());
    library->m_factory = factory;
    library->m_self = library;
    return library;
}

Library::~Library()
{
    if (m_handle)
        dlclose(m_handle);
}

void* Library::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

std::shared_ptr<HostPlugin> Library::createPlugin(int index, const std::string& homeDir)
{
    IPlugin* plugin = m_factory(index);
    if (!plugin)
        return nullptr;
    const int refCount = plugin->refCountThreadUnsafe();
    auto result = std::make_shared<HostPlugin>(m_self.lock(), plugin, refCount, homeDir);
    result->m_self = result;
    result->index = index;
    return result;
}

std::vector<std::shared_ptr<HostPlugin>> Library::loadPlugins(const std::string& homeDir)
{
    std::vector<std::shared_ptr<HostPlugin>> plugins;
    for (int index = 0;; ++index)
    {
        auto plugin = createPlugin(index, homeDir);
        if (!plugin)
            break;
        plugins.push_back(std::move(plugin));
    }
    return plugins;
}

// ---------------------------------------------------------------------------------------------
// HostPlugin

HostPlugin::HostPlugin(std::shared_ptr<Library> library, IPlugin* plugin, int refCountOnCreation,
    const std::string& homeDir, bool withUtilityProvider):
    m_library(std::move(library)), m_plugin(plugin), m_refCountOnCreation(refCountOnCreation)
{
    if (withUtilityProvider)
    {
        const auto provider = makeUtilityProvider(homeDir);
        m_plugin->setUtilityProvider(provider.get());
    }
}

HostPlugin::~HostPlugin()
{
    m_plugin.reset(); //< Before the library may be closed.
}

std::string HostPlugin::manifest(std::string* errorText) const
{
    const auto result = m_plugin->manifest();
    setError(errorText, result);
    return result.isOk() ? result.value() : "";
}

std::shared_ptr<HostEngine> HostPlugin::createEngine(std::string* errorText)
{
    // Every plugin of this library is an analytics plugin.
    const auto result = static_cast<nx::sdk::analytics::IPlugin*>(m_plugin.get())->createEngine();
    setError(errorText, result);
    if (!result.isOk() || !result.value())
        return nullptr;
    auto engine = std::make_shared<HostEngine>(m_self.lock(), result.value());
    engine->m_self = engine;
    return engine;
}

// ---------------------------------------------------------------------------------------------
// HostEngine

HostEngine::HostEngine(std::shared_ptr<HostPlugin> plugin, IEngine* engine):
    m_plugin(std::move(plugin)), m_engine(engine)
{
}

HostEngine::~HostEngine()
{
    m_engine.reset(); //< Before the plugin.
}

std::string HostEngine::manifest(std::string* errorText) const
{
    const auto result = m_engine->manifest();
    setError(errorText, result);
    return result.isOk() ? result.value() : "";
}

namespace {

Ptr<DeviceInfo> toDeviceInfo(const DeviceSpec& device)
{
    auto info = makePtr<DeviceInfo>();
    info->setId(device.id);
    info->setVendor(device.vendor);
    info->setModel(device.model);
    info->setName(device.name);
    info->setUrl(device.url);
    info->setLogin(device.login);
    info->setPassword(device.password);
    info->setChannelNumber(device.channel);
    return info;
}

} // namespace

bool HostEngine::isCompatible(const DeviceSpec& device, std::string* errorText) const
{
    const auto info = toDeviceInfo(device);
    const auto result = m_engine->queryIsCompatible(info.get());
    setError(errorText, result);
    return result.isOk() && result.value();
}

std::shared_ptr<HostDeviceAgent> HostEngine::obtainDeviceAgent(
    const DeviceSpec& device, std::string* errorText)
{
    const auto info = toDeviceInfo(device);
    const auto result = m_engine->obtainDeviceAgent(info.get());
    setError(errorText, result);
    if (!result.isOk() || !result.value())
        return nullptr;
    return std::make_shared<HostDeviceAgent>(m_self.lock(), result.value());
}

// ---------------------------------------------------------------------------------------------
// HostDeviceAgent

class HostDeviceAgent::Handler: public RefCountable<IDeviceAgent::IHandler>
{
public:
    void handleMetadata(IMetadataPacket* packet) override
    {
        if (!packet)
            return;
        PacketRecord record = decodePacket(packet);
        record.refCountOnArrival = packet->refCountThreadUnsafe();
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.push_back(std::move(record));
    }

    std::vector<PacketRecord> packets() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<PacketRecord> m_packets;
};

HostDeviceAgent::HostDeviceAgent(std::shared_ptr<HostEngine> engine, IDeviceAgent* agent):
    m_engine(std::move(engine)), m_agent(agent), m_handler(makePtr<Handler>())
{
    m_agent->setHandler(m_handler.get());
}

HostDeviceAgent::~HostDeviceAgent()
{
    m_agent.reset(); //< Before the engine.
}

std::string HostDeviceAgent::manifest(std::string* errorText) const
{
    const auto result = m_agent->manifest();
    setError(errorText, result);
    return result.isOk() ? result.value() : "";
}

SettingsAnswer HostDeviceAgent::setSettings(const StringMap& values)
{
    const auto map = toStringMap(values);
    return decodeSettingsResponse(m_agent->setSettings(map.get()));
}

SettingsAnswer HostDeviceAgent::pluginSideSettings() const
{
    return decodeSettingsResponse(m_agent->pluginSideSettings());
}

ActiveSettingAnswer HostDeviceAgent::activeSettingChange(const std::string& activeSettingName,
    const StringMap& values, const std::string& model, const StringMap& params)
{
    auto action = makePtr<ActiveSettingChangedAction>();
    action->setActiveSettingName(activeSettingName);
    action->setSettingsModel(model);
    action->setSettingsValues(toStringMap(values));
    action->setParams(toStringMap(params));

    ActiveSettingAnswer answer;
    const auto result = m_agent->getSettingsOnActiveSettingChange(action.get());
    answer.ok = result.isOk();
    if (!result.isOk())
    {
        answer.error = errorText(result.error());
        return answer;
    }
    const Ptr<const IActiveSettingChangedResponse> response(result.value());
    if (!response)
        return answer;
    if (const IActionResponse* actionResponse = response->actionResponse())
    {
        answer.hasActionResponse = true;
        answer.messageToUser = actionResponse->messageToUser();
    }
    if (const ISettingsResponse* settings = response->settingsResponse())
    {
        answer.hasSettings = true;
        answer.settings = decodeSettingsResponse(shareToPtr(settings).releasePtr());
    }
    return answer;
}

bool HostDeviceAgent::setNeededMetadataTypes(
    const std::vector<std::string>& eventTypeIds, const std::vector<std::string>& objectTypeIds)
{
    auto types = makePtr<MetadataTypes>();
    for (const auto& id: eventTypeIds)
        types->addEventTypeId(id);
    for (const auto& id: objectTypeIds)
        types->addObjectTypeId(id);
    return m_agent->setNeededMetadataTypes(types.get()).isOk();
}

bool HostDeviceAgent::pushVideoFrame(int64_t timestampUs)
{
    const auto frame = makePtr<CompressedVideoPacket>(timestampUs);
    return m_agent->pushDataPacket(frame.get()).isOk();
}

bool HostDeviceAgent::pushMetadata(int64_t timestampUs, const std::string& text)
{
    const auto packet = makePtr<CustomMetadataPacket>(timestampUs, text);
    return m_agent->pushDataPacket(packet.get()).isOk();
}

std::vector<PacketRecord> HostDeviceAgent::packets() const
{
    return m_handler->packets();
}

void HostDeviceAgent::clearPackets()
{
    m_handler->clear();
}

} // namespace test
