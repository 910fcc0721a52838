// Video analytics frames: the objects the camera currently sees, and the ones it dropped.

#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_common.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/metadata_xml.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

#include "device_agent.h"
#include "plugin.h"

namespace nx::vms_server_plugins::analytics::object_detection {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

namespace {

/** Camera coordinates (-1 to 1, y up) to frame units inside the frame; unset unless finite. */
Rect readFrameBoundingBox(const tinyxml2::XMLElement* boundingBox)
{
    // A frame's edges are read as formatted stream input, unlike a notification's.
    const auto edge =
        [boundingBox](const std::string& name) -> std::optional<float>
        {
            float value = 0;
            if (xml_attribute_float_value(boundingBox, name.c_str(), value) != 0)
                return std::nullopt;
            return value;
        };
    CameraBoxEdges edges;
    edges.left = edge(kXmlNodeValueLeft);
    edges.top = edge(kXmlNodeValueTop);
    edges.right = edge(kXmlNodeValueRight);
    edges.bottom = edge(kXmlNodeValueBottom);
    if (edges.left)
        PLUGIN_LOG << "x:" << *edges.left;
    if (edges.top)
        PLUGIN_LOG << "y:" << *edges.top;
    if (edges.right)
        PLUGIN_LOG << "right:" << *edges.right;
    if (edges.bottom)
        PLUGIN_LOG << "bottom:" << *edges.bottom;

    const Rect box = frameRectOf(edges);
    PLUGIN_LOG << "x:" << box.x << " y:" << box.y << " width:" << box.width
        << " boundingBox.Height" << box.height;

    // Inside the frame; extreme camera values overflow the arithmetic, and such a box is no
    // box at all.
    return frameBoxOf(edges);
}

using OverlayIndex = std::unordered_map<std::string_view, tinyxml2::XMLElement*>;

/**
 * The Overlays of the frame's Extension by the object id they describe (the first one of an id
 * wins), so that each object finds its own without a walk over all of them.
 */
OverlayIndex indexOverlays(tinyxml2::XMLElement* frame)
{
    OverlayIndex index;
    auto* extension = xml_sub_element(frame, kXmlNodeValueExtension.c_str());
    for (auto* overlay = xml_sub_element(extension, kXmlNodeValueOverlay.c_str()); overlay;
        overlay = overlay->NextSiblingElement())
    {
        const auto* id = xml_sub_element(overlay, kXmlNodeValueObjectId.c_str());
        if (const char* idText = id ? id->GetText() : nullptr)
            index.emplace(idText, overlay);
    }
    return index;
}

/** Text of parent > first > second, or null. */
const char* childText(tinyxml2::XMLElement* parent, const std::string& first, const std::string& second = {})
{
    const tinyxml2::XMLElement* element = xml_sub_element(parent, first.c_str());
    if (element && !second.empty())
        element = xml_sub_element(element, second.c_str());
    return element ? element->GetText() : nullptr;
}

} // namespace

std::string DeviceAgent::getObjectType(const char* classText, bool vehicleFallback) const
{
    if (!classText)
        return {};

    struct Row
    {
        const std::string& classText;
        const std::string& typeId;
        bool enabled;
    };
    const Row rows[] = {
        {kHuman, kObjectPersonEventType, m_personEnabled},
        {kPerson, kObjectPersonEventType, m_personEnabled},
        {kHumanFace, kObjectFaceEventType, m_faceEnabled},
        {kFace, kObjectFaceEventType, m_faceEnabled},
        {kVehicle, kObjectVehicleEventType, m_vehicleEnabled},
        {kMotorcycle, kObjectMotorcycleEventType, m_vehicleEnabled},
        {kCar, kObjectCarEventType, m_vehicleEnabled},
        {kBus, kObjectBusEventType, m_vehicleEnabled},
        {kTruck, kObjectTruckEventType, m_vehicleEnabled},
    };
    for (const auto& row: rows)
    {
        if (row.enabled && row.classText == classText)
            return row.typeId;
    }
    if (vehicleFallback && m_vehicleEnabled)
        return kObjectVehicleEventType;
    return {};
}

ObjectList DeviceAgent::parseVideoAnalyticsPacket(
    tinyxml2::XMLElement* frame, int64_t timestampUs, BestShotList& bestShots)
{
    ObjectList result;
    m_uuidMapper.nextFrame();
    auto* firstObject = xml_sub_element(frame, kXmlNodeValueObject.c_str());
    std::optional<OverlayIndex> overlays; //< Made for the first object that needs them.

    for (auto* element = firstObject; element; element = element->NextSiblingElement())
    {
        auto* appearance = xml_sub_element(element, kXmlNodeValueAppearance.c_str());
        if (!appearance)
            break; //< In practice the first element after the objects.
        auto* shape = xml_sub_element(appearance, kXmlNodeShape.c_str());
        auto* classElement = xml_sub_element(appearance, kXmlNodeClass.c_str());
        auto* boundingBox = xml_sub_element(shape, kXmlNodeValueBoundingBox.c_str());
        if (!boundingBox)
        {
            PLUGIN_LOG << "parse xml, no find BoundingBox!";
            break;
        }
        const Rect box = readFrameBoundingBox(boundingBox);

        auto* type = xml_sub_element(classElement, kXmlNodeType.c_str());
        if (!type)
        {
            PLUGIN_LOG << "parse xml, no find Type!";
            break;
        }
        std::string typeId = getObjectType(type->GetText(), /*vehicleFallback*/ false);
        if (typeId.empty())
            continue; //< Not reported: a class we do not know or one the user switched off.

        auto object = makePtr<ObjectMetadata>();
        object->setBoundingBox(box);
        if (const char* likelihood = xml_attribute_value(type, kXmlNodeValueLikelihood.c_str()))
            object->setConfidence(readDecimal(likelihood));

        const char* objectId = xml_attribute_value(element, kXmlNodeValueObjectId.c_str());
        if (!objectId)
        {
            PLUGIN_LOG << "parse xml, no find ObjectId!";
            break;
        }

        // A stored track always has its type text, so an empty one marks a new track.
        std::string storedType;
        const Uuid trackId = m_uuidMapper.get(objectId, storedType);
        object->setTrackId(trackId);
        if (storedType.empty())
            PLUGIN_LOG << "Frame New strTrackId:" << objectId << " ObjectId:" << typeId;
        else
            PLUGIN_LOG << "Frame strTrackId:" << objectId << " strObjectId:" << storedType;

        std::map<std::string, std::string> attributes;
        if (m_objectAttributeEnabled)
        {
            if (!overlays)
                overlays = indexOverlays(frame);
            const auto found = overlays->find(objectId);
            tinyxml2::XMLElement* overlay = found != overlays->end() ? found->second : nullptr;
            if (typeId == kObjectPersonEventType)
            {
                parse_human_face_attr(appearance, attributes);
                parse_human_body_attr(appearance, attributes);
                if (const char* wear = childText(
                    overlay, kXmlNodeValueReflectiveVest, kXmlNodeValueWear))
                {
                    attributes.emplace(kXmlNodeValueReflectiveVest, getReflectiveVest(wear));
                }
            }
            else if (typeId == kObjectVehicleEventType)
            {
                parse_color(appearance, kXmlNodeValueVehicleColor, attributes);
                std::string vehicleType;
                parse_vehicle_info_attr(appearance, attributes, vehicleType,
                    /*withVehicleType*/ false);
                if (xml_sub_element(appearance, kXmlNodeValueVehicleInfo.c_str()))
                {
                    const std::string refinedType =
                        getObjectType(vehicleType.c_str(), /*vehicleFallback*/ true);
                    if (refinedType != typeId)
                    {
                        typeId = refinedType;
                        PLUGIN_LOG << "Type New strTrackId:" << objectId
                            << " strObjectId:" << refinedType;
                    }
                }
                if (const char* orientation =
                    childText(overlay, kXmlNodeValueVehicleOrientation))
                {
                    attributes.emplace(kXmlNodeValueVehicleOrientation, orientation);
                }
            }
        }

        m_uuidMapper.set(objectId, typeId);
        object->setTypeId(typeId);
        for (const auto& [name, value]: attributes)
            object->addAttribute(makePtr<Attribute>(IAttribute::Type::string, name, value));
        result.push_back(object);

        bestShots.push_back(makePtr<ObjectTrackBestShotPacket>(
            trackId, timestampUs, Rect(0, 0, 1, 1)));
    }

    auto* objectTree = xml_sub_element(frame, kXmlNodeValueObjectTree.c_str());
    if (!firstObject && !objectTree)
    {
        PLUGIN_LOG << "parseVideoAnalyticsPacket fail! ";
        m_uuidMapper.clean_all();
        return result;
    }

    // Deletions count in every frame, with objects or without: a camera that never sends an
    // empty frame would otherwise have its dropped tracks kept forever.
    if (objectTree)
    {
        for (auto* deleted = xml_sub_element(objectTree, kXmlNodeValueDelete.c_str()); deleted;
            deleted = deleted->NextSiblingElement())
        {
            if (const char* id = xml_attribute_value(deleted, kXmlNodeValueObjectId.c_str()))
            {
                PLUGIN_LOG << "Delete Id:" << id;
                m_uuidMapper.remove(id);
            }
        }
    }
    return result;
}

} // namespace nx::vms_server_plugins::analytics::object_detection
