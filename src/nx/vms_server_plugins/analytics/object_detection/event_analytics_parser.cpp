// Object notifications: one analysed object with its attributes and a snapshot.

#include <map>
#include <utility>

#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>
#include <nx/sdk/helpers/uuid_helper.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_common.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/metadata_xml.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

#include "device_agent.h"

namespace nx::vms_server_plugins::analytics::object_detection {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

namespace {

// Stored as the brand when vehicle information names none.
const std::string kBrandUnknown = "Brand_Unknown";
const std::string kJpegFormat = "image/jpeg";

// The comparison result is 0 for a match.
bool isNamed(const char* name, const std::string& wanted)
{
    return check_str_equal(name, wanted.c_str()) == 0;
}

/** Camera coordinates (-1 to 1, y up) to frame units inside the frame; unset unless finite. */
Rect readNotificationBoundingBox(const tinyxml2::XMLElement* rectangle)
{
    // The edges as the camera wrote them, for the log.
    const std::pair<const char*, const std::string*> edges[] = {
        {"left:", &kXmlNodeValueLeft},
        {"top:", &kXmlNodeValueTop},
        {"right:", &kXmlNodeValueRight},
        {"bottom:", &kXmlNodeValueBottom},
    };
    // Only logs the raw texts, skipping edges that are absent; the box itself comes from
    // readRectangleBox() below.
    for (const auto& [label, name]: edges)
    {
        if (const char* text = xml_attribute_value(rectangle, name->c_str()))
            PLUGIN_LOG << label << text;
    }
    return readRectangleBox(rectangle);
}

} // namespace

// Checks topic and channel, collects type, track and attributes in two passes over Data, then
// builds the best shot and the object. Each rejection returns an empty list before bestShots is
// touched, so the caller does not get a best shot without its object. The type depends on the
// current switches, so the caller holds m_mutex.
ObjectList DeviceAgent::parseEventAnalyticsPacket(
    int channel,
    int64_t timestampUs,
    tinyxml2::XMLElement* notificationMessage,
    BestShotList& bestShots)
{
    auto* topic = xml_sub_element(notificationMessage, kXmlNodeTopic.c_str());
    if (!topic)
    {
        PLUGIN_LOG << "parseNotifyMessagePacket fail:" << kXmlNodeTopic;
        return {};
    }
    const char* topicText = topic->GetText();
    // The whole topic text must match, whereas the search in pushCustomMetadataPacket() accepts
    // the topic anywhere in the text.
    if (!topicText || !isNamed(topicText, kObjectTopic))
    {
        PLUGIN_LOG << "parse Topic fail";
        return {};
    }

    // Two elements of the same name are nested: the outer one wraps the inner one that holds
    // Source and Data.
    auto* outerMessage = xml_sub_element(notificationMessage, kXmlNodeMessage.c_str());
    auto* message = xml_sub_element(outerMessage, kXmlNodeMessage.c_str());
    if (!message)
        return {};

    auto object = makePtr<ObjectMetadata>();

    auto* source = xml_sub_element(message, kXmlNodeSource.c_str());
    if (auto* sourceItem = xml_sub_element(source, kXmlNodeSimpleItem.c_str()))
    {
        const char* name = xml_attribute_value(sourceItem, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(sourceItem, kXmlNodeValue.c_str());
        // The channel is checked only when the first source item carries one of these two names; a
        // message without such a token is accepted.
        if (name && value
            && (isNamed(name, kXmlNodeValueVS) || isNamed(name, kXmlNodeValueVSConfigToken)))
        {
            const int tokenChannel = parseChannelIdByVsToken(value);
            // A notification about another channel is dropped, so that its object does not appear
            // on this camera. With channel 1, a token that parses to 2 ends here.
            if (tokenChannel != channel)
            {
                PLUGIN_LOG << "parseNotifyMessagePacket nChannelId:" << tokenChannel
                    << " module.channelID:" << channel;
                return {};
            }
        }
    }

    // Without Data the object would have no type: nothing the host could show.
    auto* data = xml_sub_element(message, kXmlNodeData.c_str());
    if (!data)
        return {};

    std::string typeId;
    Uuid trackId;
    std::map<std::string, std::string> attributes;

    // Every element up to the first one without a Name and a Value, whatever its own name.
    for (auto* item = xml_sub_element(data, kXmlNodeSimpleItem.c_str()); item;
        item = item->NextSiblingElement())
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(item, kXmlNodeValue.c_str());
        if (!name || !value)
            break;

        const auto store =
            [&](const char* label, const std::string& key, const std::string& attribute)
            {
                PLUGIN_LOG << label << value;
                // emplace() does not overwrite: if an item is repeated, the first value stays.
                attributes.emplace(key, attribute);
            };

        if (isNamed(name, kXmlNodeValueObjectId))
        {
            // The camera's own id is not used. Each notification gets a fresh random track, so two
            // notifications about one object make two tracks, unconnected to those of the video
            // analytics frames.
            trackId = UuidHelper::randomUuid();
        }
        else if (isNamed(name, kXmlNodeValueClassTypes))
        {
            typeId = getObjectType(value, /*vehicleFallback*/ false);
            // An unreported class drops the whole notification at once, including attributes
            // already collected.
            if (typeId.empty())
                return {};
        }
        else if (isNamed(name, kXmlNodeValueLikelihood))
        {
            object->setConfidence(readDecimal(value));
        }
        else if (isNamed(name, kXmlNodeValueGender))
            store("Gender:", kXmlNodeValueGender, getGenderType(value));
        else if (isNamed(name, kXmlNodeValueIsBag))
            store("IsBag:", kXmlNodeValueBag, value);
        else if (isNamed(name, kXmlNodeValueBagCategory))
            store("BagCategory:", kXmlNodeValueBagType, value);
        else if (isNamed(name, kXmlNodeValueIsOpticals))
            store("IsOpticals:", kXmlNodeValueGlasses, value);
        else if (isNamed(name, kXmlNodeValueIsHat))
            store("IsHat:", kXmlNodeValueHat, value);
        else if (isNamed(name, kXmlNodeValueTopsCategory))
            store("TopsCategory:", kXmlNodeValueTopClothingLength, getTopClothLength(value));
        else if (isNamed(name, kXmlNodeValueTopsColor))
            store("TopsColor:", kXmlNodeValueTopClothingColor, getColorName(value));
        else if (isNamed(name, kXmlNodeValueBottomsCategory))
            store("BottomsCategory:", kXmlNodeValueBottomClothingType, value);
        else if (isNamed(name, kXmlNodeValueBottomsColor))
            store("BottomsColor:", kXmlNodeValueBottomClothingColor, getColorName(value));
        else if (isNamed(name, kXmlNodeValueIsReflectiveVest))
            store("IsReflectiveVest:", kXmlNodeValueReflectiveVest, value);
        else if (isNamed(name, kXmlNodeValueVehicleColor))
            store("VehicleColor:", kXmlNodeValueVehicleColor, getColorName(value));
        else if (isNamed(name, kXmlNodeValueVehicleOrientation))
        {
            store("VehicleOrientation:", kXmlNodeValueVehicleOrientation,
                getVehicleOrientation(value));
        }
    }

    // A second pass from the start of Data, this time over the structured items, matched by name
    // without namespace prefix. It stops at the first one without a Name.
    for (auto* item = firstChildElementByLocalName(data, kXmlNodeElementItemMessage.c_str()); item;
        item = nextSiblingElementByLocalName(item, kXmlNodeElementItemMessage.c_str()))
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        if (!name)
            break;

        if (isNamed(name, kXmlNodeValueAge))
        {
            const auto* range = xml_sub_element(item, kXmlNodeValueIntRange.c_str());
            const char* minText = xml_attribute_value(range, kXmlNodeValueMin.c_str());
            const char* maxText = xml_attribute_value(range, kXmlNodeValueMax.c_str());
            // A missing bound is logged as empty text, because streaming a null char pointer is
            // undefined.
            PLUGIN_LOG << "Age Min:" << (minText ? minText : "");
            PLUGIN_LOG << "Age Max:" << (maxText ? maxText : "");
            // The two bounds are reduced to one age group name, as the attribute is an enum and
            // not a range.
            attributes.emplace(kXmlNodeValueAge,
                getAgeType(readDecimalAsInt(minText), readDecimalAsInt(maxText)));
        }
        else if (isNamed(name, kXmlNodeValueVehicleInfo))
        {
            const auto* type = xml_sub_element(item, kXmlNodeType.c_str());
            if (const char* text = type ? type->GetText() : nullptr)
            {
                PLUGIN_LOG << "Type:" << text;
                // Replaces a type found in the first pass, so the more specific vehicle type wins.
                // An empty result does not return here but is caught after the loop.
                typeId = getObjectType(text, /*vehicleFallback*/ true);
            }
            const auto* brand = xml_sub_element(item, kXmlNodeValueBrand.c_str());
            if (const char* text = brand ? brand->GetText() : nullptr)
            {
                PLUGIN_LOG << "Brand:" << text;
                attributes.emplace(kXmlNodeValueVehicleBrand, text);
            }
            else
            {
                // With vehicle information present, the brand attribute is therefore always set.
                attributes.emplace(kXmlNodeValueVehicleBrand, kBrandUnknown);
            }
        }
        else if (isNamed(name, kXmlNodeValueBoundingBox))
        {
            // Without a rectangle the object keeps its default box and is still reported.
            if (auto* rectangle = firstChildElementByLocalName(
                item, kXmlNodeValueRectangle.c_str()))
            {
                object->setBoundingBox(readNotificationBoundingBox(rectangle));
            }
        }
    }

    // A vehicle type whose switch is off, or no class at all: no object without a type id.
    if (typeId.empty())
        return {};

    // Bound to the object by the same track id and timestamp. It is kept local until the last
    // check has passed.
    auto bestShot = makePtr<ObjectTrackBestShotPacket>(trackId, timestampUs);
    // Only the last simple item is examined for the snapshot; an image placed earlier is not
    // found.
    if (auto* last = lastChildElementByLocalName(data, kXmlNodeSimpleItem.c_str()))
    {
        const char* name = xml_attribute_value(last, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(last, kXmlNodeValue.c_str());
        // An incomplete last item rejects the object as well, not just its best shot.
        if (!name || !value)
            return {};
        // The value is base64 text and is decoded to the JPEG bytes. Any other last item gives a
        // best shot without an image, whose box from (0, 0) with size 1 by 1 covers the whole
        // frame.
        if (isNamed(name, kXmlNodeValueImage))
            bestShot->setImage(kJpegFormat, base64_decode(value));
        else
            bestShot->setBoundingBox(Rect(0, 0, 1, 1));
    }
    else
    {
        bestShot->setBoundingBox(Rect(0, 0, 1, 1));
    }
    // No rejection follows this point, so the best shot and the returned object go together.
    bestShots.push_back(bestShot);

    object->setTypeId(typeId);
    object->setTrackId(trackId);
    // Each value is sent as a string, even those that the manifest declares as Enum, Color or
    // Object.
    for (const auto& [name, value]: attributes)
        object->addAttribute(makePtr<Attribute>(IAttribute::Type::string, name, value));
    return {object};
}

} // namespace nx::vms_server_plugins::analytics::object_detection
