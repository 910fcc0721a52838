/*
 * Gives the plugin under test the inputs a server would pass it and turns what the plugin sends
 * back into plain records. Input objects keep their own copies of texts and data and hand nested
 * objects out as new references. Packets coming back enter through the device agent handler, which
 * either passes them to a callback or has decodePacket probe their interfaces and copy the
 * contents, so a record outlives its packet. toJsonLine prints such a record as one line.
 * Construction and destruction of host objects move a process-wide counter, which lets a test
 * notice references that were never released.
 */
#include "host_objects.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include <nx/sdk/analytics/i_event_metadata_packet.h>
#include <nx/sdk/analytics/i_object_metadata_packet.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/helpers/uuid_helper.h>

namespace test {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

namespace {

// Atomic because objects may be created and released on different threads. HostObjectCount is what
// changes it.
std::atomic<int> g_liveHostObjects{0};

/** A text the plugin handed over; null (a plugin's mistake) reads as empty. */
std::string text(const char* value)
{
    return value ? value : "";
}

// A null id becomes an empty string instead of a text of zeros, so a test can check for "no track"
// with empty().
std::string trackIdText(const Uuid& uuid)
{
    return uuid.isNull() ? "" : UuidHelper::toStdString(uuid);
}

RectRecord toRecord(const Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

// A template because metadata items and best-shot packets offer the same two attribute calls
// without sharing a type here. A null attribute is skipped, so the result can be shorter than
// attributeCount(), and indexes need not match.
template<typename Item>
std::vector<AttributeRecord> attributesOf(const Item* item)
{
    std::vector<AttributeRecord> result;
    const int count = item->attributeCount();
    for (int i = 0; i < count; ++i)
    {
        if (const auto attribute = item->attribute(i))
            result.push_back({text(attribute->name()), text(attribute->value())});
    }
    return result;
}

void readMetadata(const IMetadata* item, std::string* typeId, float* confidence,
    std::vector<AttributeRecord>* attributes)
{
    *typeId = text(item->typeId());
    *confidence = item->confidence();
    *attributes = attributesOf(item);
}

/** False when the item answers no version of the event chain. */
bool readEvent(const IMetadata* item, EventRecord* record)
{
    const IEventMetadata0* event = nullptr;
    // Versions are tried newest first, and an older one is asked for only when the newer gave
    // null. The three smart pointers stay at function scope on purpose: they hold the reference
    // that keeps the raw pointer "event" valid until the return.
    const auto event2 = item->queryInterface<IEventMetadata2>();
    const auto event1 = event2 ? nullptr : item->queryInterface<IEventMetadata1>();
    const auto event0 = (event2 || event1) ? nullptr : item->queryInterface<IEventMetadata0>();
    if (event2)
        event = event2.get();
    else if (event1)
        event = event1.get();
    else if (event0)
        event = event0.get();
    else
        return false;

    readMetadata(event, &record->typeId, &record->confidence, &record->attributes);
    record->caption = text(event->caption());
    record->description = text(event->description());
    record->isActive = event->isActive();
    // Only the slots that the answered version has may be called. Version 2 fills the track id and
    // key, version 1 the track id alone, and version 0 leaves both empty.
    if (event2)
    {
        record->trackId = trackIdText(event2->trackId());
        record->key = text(event2->key());
    }
    else if (event1)
    {
        record->trackId = trackIdText(event1->trackId());
    }
    return true;
}

// Serves both packet versions, so the caller sets interfaceId and flags itself. Items that are
// null or answer no event interface are dropped: a packet with count() 3 and one null item gives
// two records.
void readEvents(const IEventMetadataPacket0* packet, PacketRecord* record)
{
    record->kind = PacketRecord::Kind::event;
    record->durationUs = packet->durationUs();
    const int count = packet->count();
    for (int i = 0; i < count; ++i)
    {
        const auto item = packet->at(i);
        EventRecord event;
        if (item && readEvent(item.get(), &event))
            record->events.push_back(std::move(event));
    }
}

void readObjects(const IObjectMetadataPacket0* packet, PacketRecord* record)
{
    record->kind = PacketRecord::Kind::object;
    record->durationUs = packet->durationUs();
    const int count = packet->count();
    for (int i = 0; i < count; ++i)
    {
        const auto item = packet->at(i);
        // The null check on the item comes first because at() may return null; such an item, or
        // one that is not an object, is passed over.
        const auto object = item ? item->queryInterface<IObjectMetadata0>() : nullptr;
        if (!object)
            continue;
        ObjectRecord result;
        readMetadata(object.get(), &result.typeId, &result.confidence, &result.attributes);
        result.subtype = text(object->subtype());
        result.trackId = trackIdText(object->trackId());
        result.boundingBox = toRecord(object->boundingBox());
        record->objects.push_back(std::move(result));
    }
}

// withImage is the same packet seen through version 1 or newer, or null when only version 0
// answered. In the null case the image fields and the attributes stay empty, as version 0 is read
// for the track id and box alone.
void readBestShot(const IObjectTrackBestShotPacket0* packet,
    const IObjectTrackBestShotPacket1* withImage, PacketRecord* record)
{
    record->kind = PacketRecord::Kind::bestShot;
    BestShotRecord& bestShot = record->bestShot;
    bestShot.trackId = trackIdText(packet->trackId());
    bestShot.boundingBox = toRecord(packet->boundingBox());
    if (!withImage)
        return;
    bestShot.imageUrl = text(withImage->imageUrl());
    bestShot.imageDataFormat = text(withImage->imageDataFormat());
    const char* const data = withImage->imageData();
    const int size = withImage->imageDataSize();
    // The image is copied by its size because it is binary and may contain zero bytes. A null
    // pointer or a size of zero or less leaves imageData empty.
    if (data && size > 0)
        bestShot.imageData.assign(data, data + size);
    bestShot.attributes = attributesOf(withImage);
}

// The id is read as a C string, so this relies on interfaceId() pointing to NUL-terminated text.
template<typename Interface>
std::string idOf()
{
    return reinterpret_cast<const char*>(Interface::interfaceId());
}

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

// ---------------------------------------------------------------------------------------------
// Counting

int liveHostObjects()
{
    return g_liveHostObjects;
}

namespace detail {

HostObjectCount::HostObjectCount()
{
    ++g_liveHostObjects;
}

// Runs after the members of the concrete class are destroyed, so nested host objects that nobody
// else holds have already left the count. A HostMetadataTypes accounts for three objects: itself
// and its two lists.
HostObjectCount::~HostObjectCount()
{
    if (m_group)
        --m_group->m_live;
    --g_liveHostObjects;
}

// The first group wins: a null group or a second call changes nothing, so an object is counted at
// most once and its destructor undoes exactly that. Holding the shared pointer keeps the group
// alive for the decrement. m_group has no lock, so join before other threads can release the
// object.
void HostObjectCount::joinGroup(std::shared_ptr<HostObjectGroup> group)
{
    if (m_group || !group)
        return;
    m_group = std::move(group);
    ++m_group->m_live;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Inputs

HostStringMap::HostStringMap(StringMap items): m_items(std::move(items))
{
    // The index stores addresses of map entries. They stay valid because m_items is const and
    // std::map does not move its nodes; walking the map in order is what makes index order equal
    // key order.
    for (const auto& item: m_items)
        m_byIndex.push_back(&item);
}

int HostStringMap::count() const
{
    return (int) m_byIndex.size();
}

const char* HostStringMap::key(int i) const
{
    // The text belongs to the map object, so the pointer is good only while the caller holds a
    // reference to it. An index outside 0..count()-1 gives null.
    return (i >= 0 && i < count()) ? m_byIndex[(size_t) i]->first.c_str() : nullptr;
}

const char* HostStringMap::value(int i) const
{
    return (i >= 0 && i < count()) ? m_byIndex[(size_t) i]->second.c_str() : nullptr;
}

const char* HostStringMap::value(const char* key) const
{
    // Must come before find(), which builds a std::string from the pointer, and that is undefined
    // for null.
    if (!key)
        return nullptr;
    const auto found = m_items.find(key);
    return found == m_items.end() ? nullptr : found->second.c_str();
}

const char* HostStringList::at(int index) const
{
    return (index >= 0 && index < count()) ? m_items[(size_t) index].c_str() : nullptr;
}

HostMetadataTypes::HostMetadataTypes(
    std::vector<std::string> eventTypeIds, std::vector<std::string> objectTypeIds):
    m_eventTypeIds(makePtr<HostStringList>(std::move(eventTypeIds))),
    m_objectTypeIds(makePtr<HostStringList>(std::move(objectTypeIds)))
{
}

bool HostMetadataTypes::isEmpty() const
{
    return m_eventTypeIds->count() == 0 && m_objectTypeIds->count() == 0;
}

// shareToPtr adds a reference and releasePtr hands it over without dropping it, so the caller owns
// one and must release it. Returning the bare pointer of the member would let the caller's release
// destroy a list this object still uses.
const IStringList* HostMetadataTypes::getEventTypeIds() const
{
    return shareToPtr(m_eventTypeIds).releasePtr();
}

const IStringList* HostMetadataTypes::getObjectTypeIds() const
{
    return shareToPtr(m_objectTypeIds).releasePtr();
}

HostActiveSettingChangedAction::HostActiveSettingChangedAction(std::string activeSettingName,
    std::string settingsModel, StringMap settingsValues, StringMap params):
    m_activeSettingName(std::move(activeSettingName)),
    m_settingsModel(std::move(settingsModel)),
    m_settingsValues(makePtr<HostStringMap>(std::move(settingsValues))),
    m_params(makePtr<HostStringMap>(std::move(params)))
{
}

const IStringMap* HostActiveSettingChangedAction::getSettingsValues() const
{
    return shareToPtr(m_settingsValues).releasePtr();
}

const IStringMap* HostActiveSettingChangedAction::getParams() const
{
    return shareToPtr(m_params).releasePtr();
}

int64_t HostUtilityProvider::vmsSystemTimeSinceEpochMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A new object starts with one reference, and that one passes to the caller. The empty string
// stands for no cloud, so the caller still gets an object and not null.
IString* HostUtilityProvider::cloudSystemId() const
{
    return new HostString(); //< Not in a cloud.
}

IString* HostUtilityProvider::cloudAuthKey() const
{
    return new HostString();
}

const IString* HostUtilityProvider::getHomeDir() const
{
    return new HostString(m_homeDir);
}

const IString* HostUtilityProvider::getServerSdkVersion() const
{
    return new HostString(kServerSdkVersion);
}

// The callback runs on the calling thread before this method returns, so a caller that holds a
// lock its completion handler also takes would deadlock.
void HostUtilityProvider::doSendHttpRequest(HttpDomainName /*requestDomainName*/,
    const char* /*url*/, const char* /*httpMethod*/, const char* /*mimeType*/,
    const char* /*requestBody*/, IHttpRequestCompletionHandler* callback) const
{
    // The test host reaches no server or cloud: the request fails at once.
    if (callback)
    {
        callback->execute(Error(ErrorCode::networkError,
            new HostString("The test host sends no HTTP requests")));
    }
}

// Copying the range into a vector leaves out the string's terminator: "abc" gives a dataSize() of
// 3 with no zero after it. A reader that ignores the size runs past the end.
HostCustomMetadataPacket::HostCustomMetadataPacket(int64_t timestampUs, const std::string& data,
    std::string codec, const std::string& contextData):
    m_timestampUs(timestampUs),
    m_data(data.begin(), data.end()),
    m_codec(std::move(codec)),
    m_contextData(contextData.begin(), contextData.end())
{
}

// The packet has no data until setData() is called; before that dataSize() is 0.
HostCompressedVideoPacket::HostCompressedVideoPacket(int64_t timestampUs, std::string codec,
    int width, int height, Ptr<HostMediaContext> context):
    m_timestampUs(timestampUs),
    m_codec(std::move(codec)),
    m_width(width),
    m_height(height),
    m_context(std::move(context))
{
}

const IMediaContext* HostCompressedVideoPacket::getContext() const
{
    return shareToPtr(m_context).releasePtr();
}

IList<IMetadataPacket>* HostCompressedVideoPacket::getMetadataList() const
{
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Records

std::string toString(PacketRecord::Kind kind)
{
    // There is no default label, so a compiler can warn when a new kind is not handled. The return
    // after the switch covers a value outside the enumeration.
    switch (kind)
    {
        case PacketRecord::Kind::event: return "event";
        case PacketRecord::Kind::object: return "object";
        case PacketRecord::Kind::bestShot: return "bestShot";
        case PacketRecord::Kind::unknown: return "unknown";
    }
    return "unknown";
}

std::string toJsonLine(const PacketRecord& packet)
{
    // The ordered type keeps keys as inserted, so "kind" and "timestampUs" lead each line. Boxes
    // and attributes come from the plain json type, which sorts its keys: a box prints as height,
    // width, x, y.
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
                // Confidence, track id and key are not printed for events, nor is the subtype for
                // objects. A test that needs them has to look at the record.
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
            // Only the size is printed, which keeps the line short and free of binary data.
            json["imageDataSize"] = packet.bestShot.imageData.size();
            break;
        case PacketRecord::Kind::unknown:
            break;
    }
    // An indent of -1 keeps everything on one line. The replace handler puts U+FFFD in place of
    // invalid UTF-8 from the plugin, where the default handler would throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

PacketRecord decodePacket(const IMetadataPacket* packet)
{
    PacketRecord record;
    if (!packet)
    {
        // Has to be set explicitly, because a fresh record's kind is event.
        record.kind = PacketRecord::Kind::unknown;
        return record;
    }
    record.timestampUs = packet->timestampUs();

    // The order matters: an object of a newer version normally answers the older ids too, so
    // asking for version 0 first would lose the flags. A packet that answered several families
    // would be recorded as the first match, events before objects before best shots.
    if (const auto events = packet->queryInterface<IEventMetadataPacket1>())
    {
        record.interfaceId = idOf<IEventMetadataPacket1>();
        record.flags = (uint32_t) events->flags();
        readEvents(events.get(), &record);
    }
    else if (const auto events0 = packet->queryInterface<IEventMetadataPacket0>())
    {
        record.interfaceId = idOf<IEventMetadataPacket0>();
        readEvents(events0.get(), &record);
    }
    else if (const auto objects = packet->queryInterface<IObjectMetadataPacket1>())
    {
        record.interfaceId = idOf<IObjectMetadataPacket1>();
        record.flags = (uint32_t) objects->flags();
        readObjects(objects.get(), &record);
    }
    else if (const auto objects0 = packet->queryInterface<IObjectMetadataPacket0>())
    {
        record.interfaceId = idOf<IObjectMetadataPacket0>();
        readObjects(objects0.get(), &record);
    }
    else if (const auto bestShot = packet->queryInterface<IObjectTrackBestShotPacket2>())
    {
        record.interfaceId = idOf<IObjectTrackBestShotPacket2>();
        record.flags = (uint32_t) bestShot->flags();
        readBestShot(bestShot.get(), bestShot.get(), &record);
    }
    else if (const auto bestShot1 = packet->queryInterface<IObjectTrackBestShotPacket1>())
    {
        record.interfaceId = idOf<IObjectTrackBestShotPacket1>();
        readBestShot(bestShot1.get(), bestShot1.get(), &record);
    }
    else if (const auto bestShot0 = packet->queryInterface<IObjectTrackBestShotPacket0>())
    {
        record.interfaceId = idOf<IObjectTrackBestShotPacket0>();
        readBestShot(bestShot0.get(), nullptr, &record);
    }
    else
    {
        // The timestamp is already filled in here, while interfaceId stays empty.
        record.kind = PacketRecord::Kind::unknown;
    }
    return record;
}

// A null event gives the default record: level info and empty texts.
DiagnosticRecord toRecord(const IPluginDiagnosticEvent* event)
{
    DiagnosticRecord record;
    if (!event)
        return record;
    record.level = event->level();
    record.caption = text(event->caption());
    record.description = text(event->description());
    return record;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void HostDeviceAgentHandler::handleMetadata(IMetadataPacket* metadataPacket)
{
    if (!metadataPacket)
        return;
    // Before any reference of the host's own.
    const int refCount = metadataPacket->refCountThreadUnsafe();
    // The callback is copied under the lock and called without it, so it may itself call packets()
    // or setPacketCallback() although the mutex is not recursive. The price is that a callback
    // just replaced can still be running after setPacketCallback() has returned.
    PacketCallback callback;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    if (callback)
    {
        // The host adds no reference for the callback, so one that keeps the packet beyond the
        // call must take its own.
        callback(metadataPacket);
        return;
    }
    // Decoding calls into the plugin's objects, so it is done before locking. With several threads
    // pushing, records are stored in the order they finish decoding, which may differ from the
    // order of arrival.
    PacketRecord record = decodePacket(metadataPacket);
    // A packet held only by its sender shows 1; the references decodePacket takes for itself are
    // not in this number.
    record.refCountOnArrival = refCount;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_packets.push_back(std::move(record));
}

void HostDeviceAgentHandler::handlePluginDiagnosticEvent(IPluginDiagnosticEvent* event)
{
    if (!event)
        return;
    DiagnosticRecord record = toRecord(event);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_diagnosticEvents.push_back(std::move(record));
}

void HostDeviceAgentHandler::pushManifest(const IString* manifest)
{
    if (!manifest)
        return;
    // The qualification is needed because the local variable hides the function of the same name,
    // even within its own initializer.
    std::string text = test::text(manifest->str());
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_manifests.push_back(std::move(text));
}

void HostDeviceAgentHandler::setPacketCallback(PacketCallback callback)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

// Returns a copy, so a test can go through it while the plugin keeps pushing; later packets show
// up only in a new call.
std::vector<PacketRecord> HostDeviceAgentHandler::packets() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets;
}

// Diagnostic events and manifests are kept. A packet still being decoded during this call is added
// afterwards, so stop the source first if the list has to stay empty.
void HostDeviceAgentHandler::clearPackets()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_packets.clear();
}

std::vector<DiagnosticRecord> HostDeviceAgentHandler::diagnosticEvents() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_diagnosticEvents;
}

std::vector<std::string> HostDeviceAgentHandler::pushedManifests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_manifests;
}

// Like the device agent's handler, it copies the event's texts before taking the lock, so plugin
// code does not run while the mutex is held.
void HostEngineHandler::handlePluginDiagnosticEvent(IPluginDiagnosticEvent* event)
{
    if (!event)
        return;
    DiagnosticRecord record = toRecord(event);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_diagnosticEvents.push_back(std::move(record));
}

std::vector<DiagnosticRecord> HostEngineHandler::diagnosticEvents() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_diagnosticEvents;
}

} // namespace test
