/*
 * Turns a camera's plate notifications into object metadata and best shots for the host. Video
 * frames are used only for their timestamp, which is stored and later stamped on the plates. A
 * metadata packet is first searched for the plate topic, then parsed as XML down to its
 * notification, checked for topic and channel, and read item by item into one object. The object
 * packet is pushed before its best shot. Frames must arrive first: until one has set a nonzero
 * timestamp, metadata packets are dropped.
 */
#include "device_agent.h"

#include <map>
#include <string_view>

#include <nx/sdk/analytics/helpers/object_metadata.h>
#include <nx/sdk/analytics/helpers/object_metadata_packet.h>
#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>
#include <nx/sdk/analytics/i_compressed_video_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/helpers/uuid_helper.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/uuid.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_common.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/metadata_xml.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_lpr_ini.h"
#include "engine.h"

namespace nx::vms_server_plugins::analytics::lpr {

using namespace nx::sdk;
using namespace nx::sdk::analytics;
using tinyxml2::XMLElement;

namespace {

const std::string kUnknown = "Unknown";
const std::string kBrandUnknown = "Brand_Unknown";
const std::string kImageJpeg = "image/jpeg";

// The same type id constant goes into supportedTypes, the type library and each object's
// setTypeId(), so the three stay equal. A new attribute has to be added both to the supported list
// and to the object type.
const std::string kManifest = R"json({
"capabilities": "disableStreamSelection",
"supportedTypes": [{"objectTypeId": ")json" + kObjectLprEventType + R"json(",
    "attributes": ["PlateNumber", "Label", "VehicleColor", "VehicleOrientation", "VehicleType",
        "VehicleBrand"]}],
"typeLibrary": {
    "objectTypes": [{"id": ")json" + kObjectLprEventType + R"json(", "name": "LicensePlate",
        "attributes": [
            {"type": "String", "name": "PlateNumber"},
            {"type": "Enum", "subtype": "LPR.Label", "name": "Label"},
            {"type": "Color", "subtype": "LPR.Color", "name": "VehicleColor"},
            {"type": "Enum", "subtype": "LPR.VehicleOrientation", "name": "VehicleOrientation"},
            {"type": "Enum", "subtype": "LPR.VehicleType", "name": "VehicleType"},
            {"type": "String", "name": "VehicleBrand"}]}],
    "enumTypes": [
        {"id": "LPR.Label", "name": "Enum Type from Label",
            "items": ["Whitelisted", "Blacklisted", "Temporary"]},
        {"id": "LPR.VehicleOrientation", "name": "Enum Type from VehicleOrientation",
            "items": ["Foreward", "Backward", "Other"]},
        {"id": "LPR.VehicleType", "name": "Enum Type from VehicleType",
            "items": ["Car", "Bus", "Truck", "Motorcycle", "Other"]}],
    "colorTypes": [{"id": "LPR.Color", "name": "Color Type from VehicleColor", "items": [
        {"name": "Red", "rgb": "#FF0000"}, {"name": "Green", "rgb": "#00FF00"},
        {"name": "Blue", "rgb": "#0000FF"}, {"name": "White", "rgb": "#FFFFFF"},
        {"name": "Black", "rgb": "#000000"}, {"name": "Yellow", "rgb": "#FFFF00"},
        {"name": "Grey", "rgb": "#808080"}, {"name": "Purple", "rgb": "#800080"},
        {"name": "Pink", "rgb": "#FFC0CB"}, {"name": "Brown", "rgb": "#A52A2A"},
        {"name": "Cyan", "rgb": "#00FFFF"}, {"name": "Orange", "rgb": "#FFA500"},
        {"name": "Silvery", "rgb": "#C0C0C0"}, {"name": "Beige", "rgb": "#F5F5DC"},
        {"name": "Golden", "rgb": "#FFD700"}, {"name": "Other", "rgb": "#3D3B4F"}]}]
}
})json";

// check_str_equal() gives 0 for a match, which this turns into true. Callers test the text for
// null beforehand.
bool is(const char* text, const std::string& name)
{
    return check_str_equal(text, name.c_str()) == 0;
}

/** An element item's own child of its name, or the element item itself. */
XMLElement* innerOrSelf(XMLElement* elementItem, const std::string& name)
{
    // Lets the callers read both layouts, with the fields inside a named child or directly under
    // the element item.
    XMLElement* inner = xml_sub_element(elementItem, name.c_str());
    return inner ? inner : elementItem;
}

} // namespace

DeviceAgent::DeviceAgent(const IDeviceInfo* deviceInfo):
    ConsumingDeviceAgent(deviceInfo, ini().enableOutput, "")
{
    // Host, port and scheme are read only because parseDeviceUrl() gives them along with the
    // channel. The channel is kept, to be compared with the one in each notification's source
    // token.
    std::string host;
    int port = 0;
    bool isHttps = false;
    parseDeviceUrl(deviceInfo->url(), host, port, isHttps, m_channel);
}

// The host's choice of types is ignored, so plates are sent whatever it asks for.
void DeviceAgent::doSetNeededMetadataTypes(
    Result<void>* /*outValue*/, const IMetadataTypes* /*neededMetadataTypes*/)
{
}

std::string DeviceAgent::manifestString() const
{
    return kManifest;
}

bool DeviceAgent::pushCompressedVideoFrame(const ICompressedVideoPacket* videoFrame)
{
    // A null frame leaves the previous timestamp in place.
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
    // Without a frame there is no time to stamp a plate with, so the packet is dropped. True is
    // still returned, since this is no error.
    if (m_lastVideoFrameTimestampUs == 0)
        return true;

    // The packet's text is not terminated: every test keeps to its size.
    const char* text = customMetadataPacket->data();
    const int size = customMetadataPacket->dataSize();
    // A cheap search of the raw text spares the XML parser packets without the plate topic. The
    // topic may also stand elsewhere in the text, so the Topic element is tested again after
    // parsing.
    if (!text || size <= 0
        || std::string_view(text, (size_t) size).find(kLPRObjectTopic) == std::string_view::npos)
    {
        return true;
    }

    // Guards m_trackId, which parsing writes. Holding the lock through the pushes also keeps one
    // notification's object and best shot from mixing with those of another.
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Read once, so that the object packet and the best shot carry the same time even if a new
    // frame arrives meanwhile.
    const int64_t timestampUs = m_lastVideoFrameTimestampUs;
    BestShots bestShots;
    if (auto packet = generateObjectMetadataPacket(text, size, timestampUs, bestShots))
        pushMetadataPacket(packet.releasePtr());
    // Comes after the object packet, so the track is announced before its best shot. The list is
    // empty when no packet was made.
    for (auto& bestShot: bestShots)
        pushMetadataPacket(bestShot.releasePtr());
    return true;
}

Result<const ISettingsResponse*> DeviceAgent::settingsReceived()
{
    // The attribute switch changes nothing: plates always carry their attributes.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return nullptr;
}

// Walks from the metadata stream through one event to one notification message, so a document
// gives at most one plate. Null is returned when the XML is broken or one of these levels is
// absent.
Ptr<IObjectMetadataPacket> DeviceAgent::generateObjectMetadataPacket(
    const char* text, int size, int64_t timestampUs, BestShots& bestShots)
{
    if (!text || size <= 0)
        return nullptr;

    // The elements and texts used below belong to this document, so it has to live until the
    // parsing is over. Attribute values are copied into strings before that.
    tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text, (size_t) size) != tinyxml2::XML_SUCCESS)
    {
        PLUGIN_LOG << "parse xml doc error!";
        return nullptr;
    }

    XMLElement* metadataStream =
        firstChildElementByLocalName(&document, kXmlNodeMetadataStream.c_str());
    if (!metadataStream)
    {
        PLUGIN_LOG << "parse xml, no find Parameters!";
        return nullptr;
    }
    XMLElement* event = xml_sub_element(metadataStream, kXmlNodeEvent.c_str());
    XMLElement* notificationMessage =
        event ? xml_sub_element(event, kXmlNodeNotificationMessage.c_str()) : nullptr;
    if (!notificationMessage)
        return nullptr;

    const Objects objects = parseEventAnalyticsPacket(
        m_channel, notificationMessage, /*attachAttributes*/ true, timestampUs, bestShots);

    // A packet is made even when the notification gave no object, for example one for another
    // channel; it then holds no items.
    auto packet = makePtr<ObjectMetadataPacket>();
    packet->setTimestampUs(timestampUs);
    for (const auto& object: objects)
        packet->addItem(object.get());
    return packet;
}

// Checks topic and channel first, then collects simple items, then element items, and finally
// picks the picture. Simple items are read first and emplace() keeps the first value, so they win
// over element items of the same name. The best shot is appended only after the last early return,
// so it never goes without its object.
DeviceAgent::Objects DeviceAgent::parseEventAnalyticsPacket(int channel,
    XMLElement* notificationMessage,
    bool attachAttributes,
    int64_t timestampUs,
    BestShots& bestShots)
{
    XMLElement* topic = xml_sub_element(notificationMessage, kXmlNodeTopic.c_str());
    if (!topic)
    {
        PLUGIN_LOG << "parseNotifyMessagePacket fail:" << kXmlNodeTopic;
        return {};
    }
    if (!topic->GetText() || !is(topic->GetText(), kLPRObjectTopic))
    {
        PLUGIN_LOG << "parse Topic fail";
        return {};
    }

    XMLElement* outerMessage = xml_sub_element(notificationMessage, kXmlNodeMessage.c_str());
    // The outer Message wraps an inner element of the same name, which holds Source and Data.
    XMLElement* message =
        outerMessage ? xml_sub_element(outerMessage, kXmlNodeMessage.c_str()) : nullptr;
    if (!message)
        return {};

    // Whatever items the notification holds, its topic makes it a plate: no object goes to
    // the host without a type id.
    auto object = makePtr<ObjectMetadata>();
    object->setTypeId(kObjectLprEventType);

    XMLElement* source = xml_sub_element(message, kXmlNodeSource.c_str());
    // Only one source item is looked at. A notification without it, or with another name in it,
    // passes without a channel check.
    if (XMLElement* item = source ? xml_sub_element(source, kXmlNodeSimpleItem.c_str()) : nullptr)
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(item, kXmlNodeValue.c_str());
        if (name && value && (is(name, kXmlNodeValueVS) || is(name, kXmlNodeValueVSConfigToken)))
        {
            const int tokenChannel = parseChannelIdByVsToken(value);
            // With m_channel 1, a token that reads as channel 2 ends here without an object.
            if (tokenChannel != channel)
            {
                PLUGIN_LOG << "parseNotifyMessagePacket nChannelId:" << tokenChannel
                    << " module.channelID:" << channel;
                return {};
            }
        }
    }

    // Every plate is a track of its own; the camera's object id is not kept.
    Uuid trackId;

    XMLElement* data = xml_sub_element(message, kXmlNodeData.c_str());
    if (!data)
    {
        // Without Data the plate is still reported, with a fresh track id but no attributes, box
        // or best shot.
        m_trackId = UuidHelper::randomUuid();
        object->setTrackId(m_trackId);
        return {object};
    }

    std::map<std::string, std::string> attributes; //< The first value of a name wins.

    // The step goes to the next sibling of whatever element name, and the walk ends at the first
    // one lacking a Name or a Value.
    for (XMLElement* item = xml_sub_element(data, kXmlNodeSimpleItem.c_str()); item;
        item = item->NextSiblingElement())
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(item, kXmlNodeValue.c_str());
        if (!name || !value)
            break;

        if (is(name, kXmlNodeValueObjectId))
        {
            trackId = UuidHelper::randomUuid();
        }
        else if (is(name, kXmlNodeValueLikelihood))
        {
            // Confidence is a property of the object itself and does not go into the attributes.
            object->setConfidence(readDecimal(value));
        }
        else if (is(name, kXmlNodeValuePlateNumber))
        {
            attributes.emplace(kXmlNodeValuePlateNumber, value);
            PLUGIN_LOG << "PlateNumber:" << value;
        }
        else if (is(name, kXmlNodeValueLabel) || is(name, kXmlNodeValueLicensePlateLabel))
        {
            // Both item names are stored under the one Label attribute; if both are sent, the
            // earlier one stays.
            attributes.emplace(kXmlNodeValueLabel, value);
            PLUGIN_LOG << "Label:" << value;
        }
        else if (is(name, kXmlNodeValueVehicleColor))
        {
            // The attribute gets the name converted by getColorName(), while the log shows the
            // camera's own word.
            attributes.emplace(kXmlNodeValueVehicleColor, getColorName(value));
            PLUGIN_LOG << "VehicleColor:" << value;
        }
        else if (is(name, kXmlNodeValueVehicleOrientation))
        {
            attributes.emplace(kXmlNodeValueVehicleOrientation, getVehicleOrientation(value));
            PLUGIN_LOG << "VehicleOrientation:" << value;
        }
    }

    // This second walk visits element items only. One without a Name ends it.
    for (XMLElement* item = xml_sub_element(data, kXmlNodeElementItemMessage.c_str()); item;
        item = nextSiblingElementByLocalName(item, kXmlNodeElementItemMessage.c_str()))
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        if (!name)
            break;

        if (is(name, kXmlNodeValueLicensePlateInfo))
        {
            XMLElement* info = innerOrSelf(item, kXmlNodeValueLicensePlateInfo);
            const XMLElement* plate = xml_sub_element(info, kXmlNodeValuePlateNumber.c_str());
            if (plate && plate->GetText())
            {
                attributes.emplace(kXmlNodeValuePlateNumber, plate->GetText());
                PLUGIN_LOG << "PlateNumber:" << plate->GetText();
            }
            else
            {
                // Used only if no plate number is known yet: after a simple item with "ABC123"
                // this emplace() changes nothing and "ABC123" stays.
                attributes.emplace(kXmlNodeValuePlateNumber, kUnknown);
            }
        }
        else if (is(name, kXmlNodeValueVehicleColor))
        {
            // The name lies three levels down, in Color, ColorCluster and ColorName. If a level is
            // missing, the attribute is left out, unlike plate number, type and brand, which get a
            // substitute value.
            XMLElement* color = xml_sub_element(item, kXmlNodeValueColor.c_str());
            XMLElement* cluster =
                color ? xml_sub_element(color, kXmlNodeValueColorCluster.c_str()) : nullptr;
            const XMLElement* colorNameElement =
                cluster ? xml_sub_element(cluster, kXmlNodeValueColorName.c_str()) : nullptr;
            if (colorNameElement && colorNameElement->GetText())
            {
                attributes.emplace(
                    kXmlNodeValueVehicleColor, getColorName(colorNameElement->GetText()));
                PLUGIN_LOG << "VehicleColor:" << colorNameElement->GetText();
            }
        }
        else if (is(name, kXmlNodeValueVehicleInfo))
        {
            XMLElement* info = innerOrSelf(item, kXmlNodeValueVehicleInfo);
            const XMLElement* type = xml_sub_element(info, kXmlNodeType.c_str());
            if (type && type->GetText())
            {
                attributes.emplace(kXmlNodeValueVehicleType, type->GetText());
                PLUGIN_LOG << "Type:" << type->GetText();
            }
            else
            {
                attributes.emplace(kXmlNodeValueVehicleType, kXmlNodeValueOther);
            }
            const XMLElement* brand = xml_sub_element(info, kXmlNodeValueBrand.c_str());
            if (brand && brand->GetText())
            {
                attributes.emplace(kXmlNodeValueVehicleBrand, brand->GetText());
                PLUGIN_LOG << "Brand:" << brand->GetText();
            }
            else
            {
                attributes.emplace(kXmlNodeValueVehicleBrand, kBrandUnknown);
            }
        }
        else if (is(name, kXmlNodeValueBoundingBox))
        {
            if (const XMLElement* rectangle =
                firstChildElementByLocalName(item, kXmlNodeValueRectangle.c_str()))
            {
                // This is the plate object's box; the best shot below gets its own picture or box.
                object->setBoundingBox(readRectangleBox(rectangle));
            }
        }
    }

    // The picture: an "Image" item at the end of Data, else the whole frame.
    const XMLElement* lastItem = lastChildElementByLocalName(data, kXmlNodeSimpleItem.c_str());
    const char* lastName = lastItem ? xml_attribute_value(lastItem, kXmlNodeName.c_str()) : nullptr;
    const char* lastValue =
        lastItem ? xml_attribute_value(lastItem, kXmlNodeValue.c_str()) : nullptr;
    // A last simple item without a Name or a Value drops the whole notification, including what
    // was already collected.
    if (lastItem && (!lastName || !lastValue))
        return {};

    // No object id item was read, so the id is made here. Object and best shot must share it to
    // belong to the same track.
    if (trackId.isNull())
        trackId = UuidHelper::randomUuid();
    m_trackId = trackId;

    auto bestShot = makePtr<ObjectTrackBestShotPacket>(trackId, timestampUs);
    // Only the last simple item is tested for an image, which is decoded from Base64 to JPEG
    // bytes. Otherwise the box 0, 0, 1, 1 in relative coordinates covers the whole frame of that
    // timestamp.
    if (lastItem && is(lastName, kXmlNodeValueImage))
        bestShot->setImage(kImageJpeg, base64_decode(lastValue));
    else
        bestShot->setBoundingBox(Rect(0, 0, 1, 1));
    bestShots.push_back(bestShot);

    object->setTrackId(trackId);
    if (attachAttributes)
    {
        // The map gives the attributes sorted by name, not in the camera's order, and each is sent
        // as a string.
        for (const auto& [name, value]: attributes)
            object->addAttribute(makePtr<Attribute>(IAttribute::Type::string, name, value));
    }
    return {object};
}

} // namespace nx::vms_server_plugins::analytics::lpr
