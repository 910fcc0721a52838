#pragma once

#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/ptr.h>

namespace nx::vms_server_plugins::analytics {

// Every parser keeps an entry the map already holds: the first value stored under a name wins.

/**
 * Fills the attributes (and best shots) of the object a notification's Data element describes,
 * by its class type ("HumanFace", "Human", "Vehicle", "Fire").
 * @return -1 when the element is null or object attributes are off in this build; else 0.
 */
int parse_object_attr(
    const char* classType,
    tinyxml2::XMLElement* data,
    std::map<std::string, std::string>& attributes,
    std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);

/** Person description of a Data element. Always returns 0. */
int parse_body_attr(
    tinyxml2::XMLElement* data,
    std::map<std::string, std::string>& attributes,
    std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);

/** Vehicle description of a Data element. Always returns 0. */
int parse_vehicle_attr(
    tinyxml2::XMLElement* data,
    std::map<std::string, std::string>& attributes,
    std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);

/** Reads element > HumanFace. @return false when there is no HumanFace child. */
bool parse_human_face_attr(
    tinyxml2::XMLElement* element, std::map<std::string, std::string>& attributes);

/** Reads element > HumanBody. @return false when there is no HumanBody child. */
bool parse_human_body_attr(
    tinyxml2::XMLElement* element, std::map<std::string, std::string>& attributes);

/**
 * Reads element > VehicleInfo: "Brand" always, "VehicleType" only when withVehicleType; the
 * Type text also goes to typeText. @return false when there is no VehicleInfo child.
 */
bool parse_vehicle_info_attr(
    tinyxml2::XMLElement* element,
    std::map<std::string, std::string>& attributes,
    std::string& typeText,
    bool withVehicleType);

/**
 * Stores the colour name of element > Color > ColorCluster under key.
 * @return -1 when the element is null or Color, ColorCluster or its inner Color is missing.
 */
int parse_color(
    tinyxml2::XMLElement* element,
    const std::string& key,
    std::map<std::string, std::string>& attributes);

/** "Male" -> "Man", "Female" -> "Woman", anything else (null too) -> "Other". */
std::string getGenderType(const char* text);

/** "LongSleeve" -> "Long", "ShortSleeve" and "Sleeveless" -> "Short", else "Other". */
std::string getTopClothLength(const char* text);

/** Exact age bands: (0,16), (16,45), (45,60), (60,100); any other pair gives "Other". */
std::string getAgeType(int min, int max);

/** "True" -> "true"; anything else (null too) -> "false". */
std::string getReflectiveVest(const char* text);

/**
 * A camera colour as the host names it: "Multicolor" and "Itasha" (any prefix, any letter
 * case) and null -> "Other"; any other colour as it is.
 */
std::string getColorName(const char* text);

/** A vehicle orientation: "Unknown" (any prefix, any letter case) and null -> "Other". */
std::string getVehicleOrientation(const char* text);

} // namespace nx::vms_server_plugins::analytics
