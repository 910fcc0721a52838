/*
 * Turns the Data element of a camera notification into the name/value attributes and best-shot
 * images of one detected object. parse_object_attr picks a parser by class type; the body and
 * vehicle parsers then walk Data twice, first over its SimpleItem list for images and one closing
 * value, then over its ElementItem list for nested descriptions. The nested parsers descend with
 * null-tolerant lookups, so an absent branch just leaves its attribute out. Camera words pass
 * through small mappers before they are stored. The only state is the caller's map and vector,
 * which are added to and never cleared, so the caller passes fresh ones for each object.
 */
#include "intelligent_event_common.h"

#include <utility>

#include <nx/sdk/analytics/helpers/object_track_best_shot_packet.h>

#include "analytics_plugin_common.h"
#include "analytics_plugin_constants.h"
#include "log.h"
#include "number_text.h"
#include "utils.h"

namespace nx::vms_server_plugins::analytics {

using nx::sdk::analytics::IObjectTrackBestShotPacket;
using nx::sdk::analytics::ObjectTrackBestShotPacket;

namespace {

using Attributes = std::map<std::string, std::string>;
using BestShots = std::vector<nx::sdk::Ptr<IObjectTrackBestShotPacket>>;

const std::string kMulticolor = "Multicolor";
const std::string kItasha = "Itasha";
const std::string kUnknown = "Unknown";
const std::string kJpegImageFormat = "image/jpeg";

// The first value stored under a name wins, also against entries the caller stored before.
void store(Attributes& attributes, const std::string& name, std::string value)
{
    attributes.emplace(name, std::move(value));
}

tinyxml2::XMLElement* child(tinyxml2::XMLNode* node, const std::string& name)
{
    // Passing null through lets lookups be nested, as in child(child(body, ...), ...): one missing
    // level makes the whole chain null, and only the end result needs a check.
    return node ? xml_sub_element(node, name.c_str()) : nullptr;
}

/** The element's text, or null when the element is missing or has none. */
const char* textOf(tinyxml2::XMLElement* element)
{
    return element ? element->GetText() : nullptr;
}

/** Names and camera words: any prefix, any letter case. */
bool sameName(const char* text, const std::string& name)
{
    return check_str_equal(text, name.c_str()) == 0;
}

/** Value mappers compare exactly. */
bool equals(const char* text, const std::string& value)
{
    return text && value == text;
}

// Wraps one Base64 image in a packet labelled as JPEG; the format is assumed here, not detected
// from the decoded bytes.
void addBestShot(const char* base64Image, BestShots& bestShots)
{
    auto packet = nx::sdk::makePtr<ObjectTrackBestShotPacket>();
    packet->setImageDataFormat(kJpegImageFormat);
    packet->setImageData(base64_decode(base64Image));
    bestShots.push_back(std::move(packet));
}

/**
 * Reads the SimpleItem list of a Data element: every Image item gives a best shot until the
 * item named stopItem is found; that one is stored (through mapValue) and ends the walk.
 */
template<typename MapValue>
void walkSimpleItems(
    tinyxml2::XMLElement* data,
    const std::string& stopItem,
    const char* stopLogText,
    MapValue mapValue,
    Attributes& attributes,
    BestShots& bestShots)
{
    // The walk starts at the first SimpleItem but then takes every following sibling element,
    // whatever its tag. Elements without both a Name and a Value are passed over below.
    for (tinyxml2::XMLElement* item = child(data, kXmlNodeSimpleItem); item;
        item = item->NextSiblingElement())
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        const char* value = xml_attribute_value(item, kXmlNodeValue.c_str());
        if (!name || !value)
            continue;

        PLUGIN_LOG << "parse p_name:" << name << " p_value:" << value;
        // Checked before the image test, and it returns, so the order of items matters: for Image,
        // stopItem, Image only the first image becomes a best shot.
        if (sameName(name, stopItem))
        {
            // The key is the constant, not the camera's spelling of the name, so the host sees one
            // attribute name for all spellings sameName accepts.
            store(attributes, stopItem, mapValue(value));
            PLUGIN_LOG << stopLogText << value;
            return;
        }
        if (sameName(name, kXmlNodeValueImage))
            addBestShot(value, bestShots);
    }
}

/** Calls handle(element, name) for every ElementItem (and following sibling) with a Name. */
template<typename Handle>
void walkElementItems(tinyxml2::XMLElement* data, Handle handle)
{
    // Unlike walkSimpleItems nothing ends this walk early. If two items describe the same thing,
    // the second can only add names the first did not store.
    for (tinyxml2::XMLElement* item = child(data, kXmlNodeElementItemMessage); item;
        item = item->NextSiblingElement())
    {
        const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
        if (!name)
            continue;

        PLUGIN_LOG << "parse p_name:" << name;
        handle(item, name);
    }
}

} // namespace

// The class types are tried in turn and the first match decides. Apart from the null and build
// checks at the top, every path returns 0, so 0 does not mean that an attribute was stored.
int parse_object_attr(
    const char* classType,
    tinyxml2::XMLElement* data,
    std::map<std::string, std::string>& attributes,
    std::vector<nx::sdk::Ptr<IObjectTrackBestShotPacket>>& bestShots)
{
    if (!data || !checkSupportObjectAttritube())
        return -1;

    // A face object gets its type only: Data is not read, so gender, age and images are not taken
    // here. Face details are read when they come inside a Human object, through parse_body_attr.
    if (sameName(classType, kHumanFace))
    {
        store(attributes, kXmlNodeValueObjectType, kHumanFace);
        return 0;
    }
    if (sameName(classType, kHuman))
        return parse_body_attr(data, attributes, bestShots);
    if (sameName(classType, kVehicle))
        return parse_vehicle_attr(data, attributes, bestShots);
    if (sameName(classType, kFire))
        store(attributes, kXmlNodeValueObjectType, kFire);
    // Also reached for a class type that matches none of the above; the map and the best shots are
    // then as the caller passed them.
    return 0;
}

int parse_body_attr(
    tinyxml2::XMLElement* data,
    std::map<std::string, std::string>& attributes,
    std::vector<nx::sdk::Ptr<IObjectTrackBestShotPacket>>& bestShots)
{
    // Stored before any walk, so the object has its type even when Data holds no usable item.
    store(attributes, kXmlNodeValueObjectType, kHuman);

    // The lambda passes the camera's value on unchanged, so the attribute holds the camera's own
    // word.
    walkSimpleItems(data, kXmlNodeValueIsReflectiveVest, "parse IsReflectiveVest:",
        [](const char* value) { return std::string(value); },
        attributes, bestShots);

    // This walk starts again from the first child of Data, so ElementItems are found even when the
    // walk above stopped early.
    walkElementItems(data,
        [&attributes](tinyxml2::XMLElement* item, const char* name)
        {
            // The parser gets the ElementItem itself, since it looks for the HumanFace or
            // HumanBody child on its own. An item with the right Name but without that child
            // stores nothing, and the false result is ignored.
            if (sameName(name, kHumanFace))
                parse_human_face_attr(item, attributes);
            else if (sameName(name, kXmlNodeValueHumanBody))
                parse_human_body_attr(item, attributes);
        });
    return 0;
}

int parse_vehicle_attr(
    tinyxml2::XMLElement* data,
    std::map<std::string, std::string>& attributes,
    std::vector<nx::sdk::Ptr<IObjectTrackBestShotPacket>>& bestShots)
{
    store(attributes, kXmlNodeValueObjectType, kVehicle);

    // getVehicleOrientation maps the value before it is stored; the log line still shows the
    // camera's own word.
    walkSimpleItems(data, kXmlNodeValueVehicleOrientation, "VehicleOrientation:",
        getVehicleOrientation, attributes, bestShots);

    walkElementItems(data,
        [&attributes](tinyxml2::XMLElement* item, const char* name)
        {
            if (sameName(name, kXmlNodeValueVehicleColor))
            {
                parse_color(item, kXmlNodeValueVehicleColor, attributes);
            }
            else if (sameName(name, kXmlNodeValueVehicleInfo))
            {
                // Only there to satisfy the out parameter. The type reaches the map because
                // withVehicleType is true, and this copy is dropped.
                std::string typeText;
                parse_vehicle_info_attr(item, attributes, typeText, /*withVehicleType*/ true);
            }
        });
    return 0;
}

bool parse_human_face_attr(
    tinyxml2::XMLElement* element, std::map<std::string, std::string>& attributes)
{
    tinyxml2::XMLElement* face = child(element, kHumanFace);
    if (!face)
        return false;

    // A Gender element without text still stores a value: the empty text matches neither known
    // word, so getGenderType gives "Other". Without the element there is no gender attribute at
    // all.
    if (tinyxml2::XMLElement* gender = child(face, kXmlNodeValueGender))
    {
        const char* text = textOf(gender);
        if (!text)
            text = "";
        PLUGIN_LOG << "parse Gender:" << text;
        store(attributes, kXmlNodeValueGender, getGenderType(text));
    }

    if (tinyxml2::XMLElement* age = child(face, kXmlNodeValueAge))
    {
        // If either bound is missing both stay 0, and the pair (0, 0) matches no band, so the age
        // is stored as "Other".
        int min = 0;
        int max = 0;
        const char* minText = textOf(child(age, kXmlNodeValueMin));
        const char* maxText = textOf(child(age, kXmlNodeValueMax));
        if (minText && maxText)
        {
            // Saturated: a huge age can never wrap around into an age band.
            min = readSaturatedInt(minText);
            max = readSaturatedInt(maxText);
        }
        PLUGIN_LOG << "parse Age min:" << min << " max:" << max;
        store(attributes, kXmlNodeValueAge, getAgeType(min, max));
    }

    tinyxml2::XMLElement* accessory = child(face, kXmlNodeValueAccessory);
    if (!accessory)
        return true;

    // The wearing text is stored as the camera gives it, under the glasses name rather than the
    // element's own name.
    if (const char* text = textOf(child(child(accessory, kXmlNodeValueOpticals), kXmlNodeValueWear)))
    {
        PLUGIN_LOG << "parse Glass:" << text;
        store(attributes, kXmlNodeValueGlasses, text);
    }
    if (const char* text = textOf(child(child(accessory, kXmlNodeValueHat), kXmlNodeValueWear)))
    {
        PLUGIN_LOG << "parse Hat:" << text;
        store(attributes, kXmlNodeValueHat, text);
    }
    return true;
}

bool parse_human_body_attr(
    tinyxml2::XMLElement* element, std::map<std::string, std::string>& attributes)
{
    tinyxml2::XMLElement* body = child(element, kXmlNodeValueHumanBody);
    if (!body)
        return false;

    if (tinyxml2::XMLElement* clothing = child(body, kXmlNodeValueClothing))
    {
        if (tinyxml2::XMLElement* tops = child(clothing, kXmlNodeValueTops))
        {
            if (const char* text = textOf(child(tops, kXmlNodeValueCategory)))
            {
                PLUGIN_LOG << "parse Top Type:" << text;
                store(attributes, kXmlNodeValueTopClothingLength, getTopClothLength(text));
            }
            // Read even when Category is missing. The result is ignored because a garment without
            // a colour is not an error.
            parse_color(tops, kXmlNodeValueTopClothingColor, attributes);
        }
        if (tinyxml2::XMLElement* bottoms = child(clothing, kXmlNodeValueBottoms))
        {
            if (const char* text = textOf(child(bottoms, kXmlNodeValueCategory)))
            {
                // The one camera word replaced here is the NoSkirt constant, which becomes
                // "Other"; any other category is kept as it is.
                store(attributes, kXmlNodeValueBottomClothingType,
                    sameName(text, kXmlNodeValueNoSkirt) ? kXmlNodeValueOther : std::string(text));
                PLUGIN_LOG << "parse Bottom Type:" << text;
            }
            parse_color(bottoms, kXmlNodeValueBottomClothingColor, attributes);
        }
    }

    tinyxml2::XMLElement* bag = child(child(body, kXmlNodeValueBelonging), kXmlNodeValueBag);
    if (!bag)
        return true;

    if (const char* text = textOf(child(bag, kXmlNodeValueCategory)))
    {
        PLUGIN_LOG << "parse Bag Type:" << text;
        store(attributes, kXmlNodeValueBagType, text);
    }
    return true;
}

bool parse_vehicle_info_attr(
    tinyxml2::XMLElement* element,
    std::map<std::string, std::string>& attributes,
    std::string& typeText,
    bool withVehicleType)
{
    tinyxml2::XMLElement* info = child(element, kXmlNodeValueVehicleInfo);
    if (!info)
        return false;

    // typeText is written only when there is a Type text, so the caller's string keeps its earlier
    // content otherwise. With withVehicleType false it is the only way the type gets out.
    if (const char* text = textOf(child(info, kXmlNodeType)))
    {
        PLUGIN_LOG << "Type:" << text;
        if (withVehicleType)
            store(attributes, kXmlNodeValueVehicleType, text);
        typeText = text;
    }
    if (const char* text = textOf(child(info, kXmlNodeValueBrand)))
    {
        PLUGIN_LOG << "Bramd:" << text;
        store(attributes, kXmlNodeValueBrand, text);
    }
    return true;
}

int parse_color(
    tinyxml2::XMLElement* element,
    const std::string& key,
    std::map<std::string, std::string>& attributes)
{
    tinyxml2::XMLElement* cluster = child(child(element, kXmlNodeValueColor), kXmlNodeValueColorCluster);
    // The inner Color must be present although its content is not used: a cluster that carries
    // just a name is rejected.
    if (!cluster || !child(cluster, kXmlNodeValueColor))
        return -1;

    // A cluster with an inner Color but no name still returns 0, with nothing stored under key.
    if (const char* text = textOf(child(cluster, kXmlNodeValueColorName)))
    {
        store(attributes, key, getColorName(text));
        PLUGIN_LOG << "strName:" << key << ",p_value:" << text;
    }
    return 0;
}

std::string getGenderType(const char* text)
{
    // The comparison is exact, so "male" in lower case falls through to "Other".
    if (equals(text, kXmlNodeValueMale))
        return kXmlNodeValueMan;
    if (equals(text, kXmlNodeValueFemale))
        return kXmlNodeValueWoman;
    return kXmlNodeValueOther;
}

std::string getTopClothLength(const char* text)
{
    if (equals(text, kXmlNodeValueLongSleever))
        return kXmlNodeValueLong;
    if (equals(text, kXmlNodeValueShortSleeve) || equals(text, kXmlNodeValueSleeveless))
        return kXmlNodeValueShort;
    return kXmlNodeValueOther;
}

std::string getAgeType(int min, int max)
{
    struct AgeBand
    {
        int min;
        int max;
        const std::string& name;
    };
    // Neighbouring bands share a bound without overlapping, because the pair is compared as a
    // whole and no age is looked up in a range. (16, 45) gives the adult name, while (20, 30) lies
    // inside that band and still gives "Other".
    static const AgeBand kBands[] = {
        {0, 16, kXmlNodeValueYoung},
        {16, 45, kXmlNodeValueAdult},
        {45, 60, kXmlNodeValueMiddleAged},
        {60, 100, kXmlNodeValueSenior},
    };
    for (const AgeBand& band: kBands)
    {
        if (band.min == min && band.max == max)
            return band.name;
    }
    return kXmlNodeValueOther;
}

std::string getReflectiveVest(const char* text)
{
    return equals(text, "True") ? kTrue : kFalse;
}

std::string getColorName(const char* text)
{
    // The null test has to come first: the final return builds a std::string from text, which is
    // undefined for a null pointer.
    if (!text || sameName(text, kMulticolor) || sameName(text, kItasha))
        return kXmlNodeValueOther;
    return text;
}

std::string getVehicleOrientation(const char* text)
{
    // walkSimpleItems never passes null here, as it skips items without a value; the test serves
    // other callers.
    if (!text || sameName(text, kUnknown))
        return kXmlNodeValueOther;
    return text;
}

} // namespace nx::vms_server_plugins::analytics
