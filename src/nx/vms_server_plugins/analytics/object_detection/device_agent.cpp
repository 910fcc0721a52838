/*
 * Turns a camera's metadata texts into object packets for the server. Video frames contribute only
 * their timestamps, which pushCustomMetadataPacket() later puts on the objects, so metadata that
 * comes before the first frame is dropped. A text that passes a quick search goes to
 * generateObjectMetadataPacket(), which chooses between a video analytics frame, an object
 * notification and an empty packet. m_mutex keeps settings changes and conversion apart, since
 * both touch the switches and conversion also changes the track map and the last object time.
 */
#include "device_agent.h"

#include <limits>
#include <string_view>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/metadata_xml.h>

#include "analytics_plugin_object_detection_ini.h"
#include "plugin.h"

namespace nx::vms_server_plugins::analytics::object_detection {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

namespace {

// Used without object attribute support: three types, no attributes and no type library.
const std::string kDeviceAgentManifest = R"json({
    "capabilities": "disableStreamSelection",
    "supportedTypes": [
        {"objectTypeId": "AI.Person"},
        {"objectTypeId": "AI.Face"},
        {"objectTypeId": "AI.Vehicle"}
    ]
}
)json";

// Car, Bus, Truck and Motorcycle take their attributes from AI.Vehicle through "base". The "AI."
// subtypes named by attributes are defined in this same typeLibrary, so renaming one means
// changing both places; the "nx.base." ones are not defined here.
const std::string kDeviceAgentManifestAttribute = R"json({
    "capabilities": "disableStreamSelection",
    "supportedTypes": [
        {
            "objectTypeId": "AI.Person",
            "attributes": ["Gender", "Age", "Hat", "Glasses", "Top Clothing Color",
                "Top Clothing Length", "Bottom Clothing Color", "Bottom Clothing Type", "Bag",
                "ReflectiveVest"]
        },
        {"objectTypeId": "AI.Face"},
        {"objectTypeId": "AI.Vehicle", "attributes": ["VehicleColor", "VehicleOrientation", "VehicleBrand"]},
        {"objectTypeId": "AI.Car", "attributes": ["VehicleColor", "VehicleOrientation", "VehicleBrand"]},
        {"objectTypeId": "AI.Bus", "attributes": ["VehicleColor", "VehicleOrientation", "VehicleBrand"]},
        {"objectTypeId": "AI.Truck", "attributes": ["VehicleColor", "VehicleOrientation", "VehicleBrand"]},
        {"objectTypeId": "AI.Motorcycle", "attributes": ["VehicleColor", "VehicleOrientation", "VehicleBrand"]}
    ],
    "typeLibrary": {
        "objectTypes": [
            {
                "id": "AI.Person",
                "name": "Person",
                "icon": "nx.base.person",
                "attributes": [
                    {"type": "Enum", "subtype": "nx.base.Gender", "name": "Gender"},
                    {"type": "Enum", "subtype": "AI.AgeType", "name": "Age"},
                    {"type": "Object", "subtype": "AI.Hat", "name": "Hat"},
                    {"type": "Object", "subtype": "AI.Glasses", "name": "Glasses"},
                    {"type": "Color", "subtype": "AI.Color", "name": "Top Clothing Color"},
                    {"type": "Enum", "subtype": "nx.base.Length", "name": "Top Clothing Length"},
                    {"type": "Color", "subtype": "AI.Color", "name": "Bottom Clothing Color"},
                    {"type": "Enum", "subtype": "nx.base.BottomClothingType", "name": "Bottom Clothing Type"},
                    {"type": "Enum", "subtype": "AI.BagType", "name": "Bag"},
                    {"type": "Object", "subtype": "AI.ReflectiveVest", "name": "ReflectiveVest"}
                ]
            },
            {
                "id": "AI.Vehicle",
                "name": "Vehicle",
                "icon": "nx.base.vehicle",
                "attributes": [
                    {"type": "Color", "subtype": "AI.Color", "name": "VehicleColor"},
                    {"type": "Enum", "subtype": "AI.VehicleOrientation", "name": "VehicleOrientation"},
                    {"type": "String", "name": "VehicleBrand"}
                ]
            },
            {"id": "AI.Car", "name": "Car", "icon": "nx.base.car", "base": "AI.Vehicle"},
            {"id": "AI.Bus", "name": "Bus", "icon": "nx.base.bus", "base": "AI.Vehicle"},
            {"id": "AI.Truck", "name": "Truck", "icon": "nx.base.truck", "base": "AI.Vehicle"},
            {"id": "AI.Motorcycle", "name": "Motorcycle", "icon": "nx.base.bike", "base": "AI.Vehicle"},
            {"id": "AI.Hat", "name": "Hat"},
            {"id": "AI.Glasses", "name": "Glasses"},
            {"id": "AI.ReflectiveVest", "name": "ReflectiveVest"}
        ],
        "enumTypes": [
            {
                "id": "AI.VehicleOrientation",
                "name": "Enum Type from VehicleOrientation",
                "items": ["Foreward", "Backward", "Other"]
            },
            {
                "id": "AI.AgeType",
                "name": "Age.Type",
                "items": ["Young", "Adult", "Middle age", "Senior", "Other"]
            },
            {
                "id": "AI.BagType",
                "name": "Bag.Type",
                "items": ["Backpack", "SingleShoulderBag", "Handbag", "Gragbox", "NoBag", "Other"]
            }
        ],
        "colorTypes": [
            {
                "id": "AI.Color",
                "name": "Color Type from AiColor",
                "items": [
                    {"name": "Red", "rgb": "#FF0000"},
                    {"name": "Green", "rgb": "#00FF00"},
                    {"name": "Blue", "rgb": "#0000FF"},
                    {"name": "White", "rgb": "#FFFFFF"},
                    {"name": "Black", "rgb": "#000000"},
                    {"name": "Yellow", "rgb": "#FFFF00"},
                    {"name": "Grey", "rgb": "#808080"},
                    {"name": "Purple", "rgb": "#800080"},
                    {"name": "Pink", "rgb": "#FFC0CB"},
                    {"name": "Brown", "rgb": "#A52A2A"},
                    {"name": "Cyan", "rgb": "#00FFFF"},
                    {"name": "Orange", "rgb": "#FFA500"},
                    {"name": "Silvery", "rgb": "#C0C0C0"},
                    {"name": "Beige", "rgb": "#F5F5DC"},
                    {"name": "Golden", "rgb": "#FFD700"},
                    {"name": "Other", "rgb": "#3D3B4F"}
                ]
            }
        ]
    }
}
)json";

// Half a second. Past this gap since the last video analytics frame, object notifications are not
// converted.
constexpr int64_t kStaleDocumentUs = 500000;
// Five seconds. Past this gap the track map is emptied.
constexpr int64_t kForgetTracksUs = 5000000;

/** later > earlier + gap, without overflowing on extreme timestamps from the host. */
bool isLaterBy(int64_t later, int64_t earlier, int64_t gap)
{
    // With a gap of 500000 and earlier at the maximum minus 10, the sum below would overflow. No
    // later value could exceed that sum, so false is the true answer too. The gap must not be
    // negative, or this subtraction could overflow itself.
    if (earlier > std::numeric_limits<int64_t>::max() - gap)
        return false;
    // The comparison is strict: for earlier 1000000 and gap 500000, 1500000 is not later but
    // 1500001 is.
    return later > earlier + gap;
}

} // namespace

DeviceAgent::DeviceAgent(const IDeviceInfo* deviceInfo):
    ConsumingDeviceAgent(deviceInfo, ini().enableOutput, "")
{
    std::string host;
    int port = 0;
    bool isHttps = false;
    // Of the parsed URL only the channel is kept; host, port and scheme are local and dropped.
    // Without device info the channel stays 1.
    if (deviceInfo)
        parseDeviceUrl(deviceInfo->url(), host, port, isHttps, m_channel);
    m_supportObjectAttribute = checkSupportObjectAttritube();
}

// The requested types are ignored, so they do not narrow what is sent.
void DeviceAgent::doSetNeededMetadataTypes(
    Result<void>* /*outValue*/, const IMetadataTypes* /*neededMetadataTypes*/)
{
}

std::string DeviceAgent::manifestString() const
{
    return m_supportObjectAttribute ? kDeviceAgentManifestAttribute : kDeviceAgentManifest;
}

bool DeviceAgent::pushCompressedVideoFrame(const ICompressedVideoPacket* videoFrame)
{
    // Stored without taking m_mutex, which is why the field is atomic: a frame need not wait for a
    // metadata text being converted.
    if (videoFrame)
        m_lastVideoFrameTimestampUs = videoFrame->timestampUs();
    return true;
}

bool DeviceAgent::pushCustomMetadataPacket(const ICustomMetadataPacket* customMetadataPacket)
{
    if (!customMetadataPacket)
    {
        PLUGIN_LOG << "ERROR: Received Custom Metadata packet, contrary to streamTypeFilter in Manifest.";
        return false;
    }
    if (m_lastVideoFrameTimestampUs == 0)
        return true; //< Objects are stamped with video time: nothing to stamp them with yet.

    // The host's data is not zero-terminated: every look at it stays within its size.
    const char* data = customMetadataPacket->data();
    const int size = customMetadataPacket->dataSize();
    if (!data || size <= 0)
        return true;
    const std::string_view text(data, (size_t) size);
    // A cheap search before the lock and the XML parse: a text that mentions neither a frame nor
    // the object topic cannot yield objects. One of the two is enough to go on.
    if (text.find(kXmlNodeFrame) == std::string_view::npos
        && text.find(kObjectTopic) == std::string_view::npos)
    {
        return true;
    }

    // Held until the packets are pushed, so a settings change cannot fall in the middle of one
    // text.
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Read once, so that the object packet and its best shots carry the same time even if a new
    // video frame arrives meanwhile.
    const int64_t timestampUs = m_lastVideoFrameTimestampUs;
    BestShotList bestShots;
    auto packet = generateObjectMetadataPacket(data, size, timestampUs, bestShots);
    // The objects go out before the best shots that refer to their tracks. releasePtr() gives up
    // this side's reference.
    if (packet)
        pushMetadataPacket(packet.releasePtr());
    for (auto& bestShot: bestShots)
        pushMetadataPacket(bestShot.releasePtr());
    return true;
}

Result<const ISettingsResponse*> DeviceAgent::settingsReceived()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto values = currentSettings();
    // A setting that is absent counts as off. The defaults in the class therefore hold only until
    // the first settings arrive.
    const auto isOn =
        [&values](const std::string& name)
        {
            const auto it = values.find(name);
            return it != values.end() && toBool(it->second);
        };
    // Without attribute support the switch is not offered, and the flag keeps its initial false.
    if (m_supportObjectAttribute)
        m_objectAttributeEnabled = isOn(kObjectAttributeEnable);
    m_personEnabled = isOn(kPersonObjectTypeEnable);
    m_faceEnabled = isOn(kFaceObjectTypeEnable);
    m_vehicleEnabled = isOn(kVehicleObjectTypeEnable);
    return nullptr;
}

// Parses the text, updates the staleness state, then takes the first branch that fits: a
// VideoAnalytics element, the empty packet, or the notification. Null means that nothing is sent,
// while a packet without items is still sent. The caller must hold m_mutex, because the track map
// and m_lastObjectTimestampUs change here.
Ptr<IMetadataPacket> DeviceAgent::generateObjectMetadataPacket(
    const char* text, int size, int64_t timestampUs, BestShotList& bestShots)
{
    if (!text)
        return nullptr;
    // A negative size becomes an empty view, which is refused before parsing.
    const std::string_view view(text, size > 0 ? (size_t) size : 0);
    // Searched in the raw text, wherever it occurs, and used only when there is no VideoAnalytics
    // element.
    const bool hasColorCluster = view.find(kXmlNodeValueColorCluster) != std::string_view::npos;

    tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
    if (view.empty() || document.Parse(view.data(), view.size()) != tinyxml2::XML_SUCCESS)
    {
        PLUGIN_LOG << "parse xml doc error!";
        return nullptr;
    }

    auto* root = firstChildElementByLocalName(&document, kXmlNodeMetadataStream.c_str());
    if (!root)
    {
        PLUGIN_LOG << "parse xml, no find Parameters!";
        return nullptr;
    }

    // Measured from the last document that had a Frame, and computed before that time is updated
    // below. It starts at 0, so the first document normally counts as stale.
    const bool isStale = isLaterBy(timestampUs, m_lastObjectTimestampUs, kStaleDocumentUs);
    if (isStale)
    {
        PLUGIN_LOG << "m_lastVideoFrameTimestampUs:" << timestampUs / 1000000
            << " m_lastObjectTimestampUs:" << m_lastObjectTimestampUs / 1000000;
        // Emptied before the frame is parsed, so its objects cannot pick up tracks from before the
        // pause. For a last time of 10000000, 12000000 is stale but keeps the map, and 15000001
        // clears it.
        if (isLaterBy(timestampUs, m_lastObjectTimestampUs, kForgetTracksUs))
        {
            PLUGIN_LOG << "Clear All Object";
            m_uuidMapper.clean_all();
        }
    }

    ObjectList objects;
    if (auto* videoAnalytics = xml_sub_element(root, kXmlNodeVideoAnalytics.c_str()))
    {
        auto* frame = xml_sub_element(videoAnalytics, kXmlNodeFrame.c_str());
        // Returns before the time is updated, so a VideoAnalytics element without a Frame does not
        // end staleness.
        if (!frame)
            return nullptr;
        objects = parseVideoAnalyticsPacket(frame, timestampUs, bestShots);
        // Updated even when the frame held no reportable object. Notifications do not update it,
        // so they cannot keep themselves fresh.
        m_lastObjectTimestampUs = timestampUs;
    }
    else if (!m_objectAttributeEnabled || hasColorCluster)
    {
        // Sent as an empty object packet.
    }
    else if (isStale)
    {
        // Notifications count only while video analytics frames keep coming, the last at most half
        // a second ago.
        return nullptr;
    }
    else
    {
        auto* event = xml_sub_element(root, kXmlNodeEvent.c_str());
        auto* notificationMessage =
            xml_sub_element(event, kXmlNodeNotificationMessage.c_str());
        if (!notificationMessage)
            return nullptr;
        objects = parseEventAnalyticsPacket(m_channel, timestampUs, notificationMessage, bestShots);
    }

    // Also reached with no objects, for example when the notification was rejected; the packet
    // then goes out empty.
    auto packet = makePtr<ObjectMetadataPacket>();
    packet->setTimestampUs(timestampUs);
    for (const auto& object: objects)
        packet->addItem(object.get());
    return packet;
}

} // namespace nx::vms_server_plugins::analytics::object_detection
