/*
 * Builds the manifest and settings-model texts by joining JSON pieces, and takes a camera's
 * metadata document to its first notification message and an event to its packet. Single values
 * such as ids, names and captions are quoted here; the larger pieces, such as eventTypes, model
 * and sections, go in raw and must already be valid JSON. The header's templates call the
 * response, packet and message helpers, which keep no state between calls.
 */
#include "rule_agent_roads.h"

#include <nx/kit/json.h>
#include <nx/kit/utils.h>

#include "analytics_plugin_constants.h"
#include "log.h"
#include "utils.h"

namespace nx::vms_server_plugins::analytics {

std::string manifestEventTypes(const std::vector<ManifestEventType>& types)
{
    using nx::kit::utils::toString;
    std::string result;
    for (const auto& type: types)
    {
        // The comma goes before each entry but the first, so two types give one comma between them
        // and an empty list gives an empty text, which still leaves a valid array.
        if (!result.empty())
            result += ",\n";
        result += "            {\n"
            "                \"id\": " + toString(type.id) + ",\n"
            "                \"name\": " + toString(type.name) + ",\n"
            "                \"flags\": \"stateDependent|regionDependent\"\n"
            "            }";
    }
    return result;
}

std::string ruleEngineManifest(
    const std::string& eventTypes, const std::string& capabilities, const std::string& model)
{
    return "{\n"
        "    \"typeLibrary\": {\n"
        "        \"eventTypes\": [\n" + eventTypes + "\n"
        "        ]\n"
        "    },\n"
        "    \"capabilities\": " + nx::kit::utils::toString(capabilities) + ",\n"
        "    \"streamTypeFilter\": \"metadata\",\n"
        "    \"deviceAgentSettingsModel\": " + model + "\n"
        "}\n";
}

std::string ruleSettingsModel(
    const std::string& reportCaption, const std::string& reportSwitches,
    const std::string& sections)
{
    return "{\n"
        "    \"type\": \"Settings\",\n"
        "    \"items\": [\n"
        "        {\n"
        "            \"type\": \"GroupBox\",\n"
        "            \"caption\": " + nx::kit::utils::toString(reportCaption) + ",\n"
        "            \"items\": [\n" + reportSwitches + "\n"
        "            ]\n"
        "        }\n"
        "    ],\n"
        "    \"sections\": [\n" + sections + "\n"
        "    ]\n"
        "}";
}

std::string ruleDeviceAgentManifest(const std::string& supportedTypes)
{
    return "{\n"
        "    \"capabilities\": \"disableStreamSelection\",\n"
        "    \"supportedTypes\": [\n" + supportedTypes + "\n"
        "    ]\n"
        "}\n";
}

std::string normalizedJson(const std::string& text)
{
    std::string parseError;
    // Parsing and writing again drops the line breaks and indents that the pieces were joined
    // with.
    return nx::kit::detail::json11::Json::parse(text, parseError).dump();
}

nx::sdk::Ptr<nx::sdk::SettingsResponse> makeSettingsResponse(
    SettingsValues values, const std::string& model, const SettingsValues& errors)
{
    auto response = nx::sdk::makePtr<nx::sdk::SettingsResponse>();
    for (const auto& [settingId, message]: errors)
        response->setError(settingId, message);
    response->setModel(model);
    response->setValues(nx::sdk::makePtr<nx::sdk::StringMap>(std::move(values)));
    return response;
}

tinyxml2::XMLElement* firstNotificationMessage(tinyxml2::XMLDocument& document,
    const char* data, int dataSize, const std::string& logPrefix, bool& hasEvent)
{
    hasEvent = false;
    // The size is checked before the cast: -1 would become a huge size_t and let the parser read
    // past the data.
    if (!data || dataSize < 0)
        return nullptr;
    if (document.Parse(data, (size_t) dataSize) != tinyxml2::XML_SUCCESS)
    {
        PLUGIN_LOG_WITH_PREFIX(logPrefix) << __LINE__ << "parse xml doc error!";
        return nullptr;
    }

    // The root is matched by its exact name; the elements below it by local name.
    tinyxml2::XMLElement* metadataStream =
        document.FirstChildElement(kXmlNodeMetadataStream.c_str());
    if (!metadataStream)
    {
        PLUGIN_LOG_WITH_PREFIX(logPrefix) << __LINE__ << "parse xml, no find Parameters!";
        return nullptr;
    }
    tinyxml2::XMLElement* event = xml_sub_element(metadataStream, kXmlNodeEvent.c_str());
    if (!event)
        return nullptr;
    hasEvent = true;
    // The element belongs to `document`, so it can be used only as long as the caller keeps that
    // document alive and unchanged.
    return xml_sub_element(event, kXmlNodeNotificationMessage.c_str());
}

nx::sdk::analytics::EventMetadataPacket* makeEventPacket(
    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> event, int64_t timestampUs)
{
    // The new packet's one reference passes to the caller, which has to release it or hand it on
    // to the host.
    auto* packet = new nx::sdk::analytics::EventMetadataPacket();
    packet->setTimestampUs(timestampUs);
    packet->setDurationUs(0);
    packet->addItem(event.get());
    return packet;
}

} // namespace nx::vms_server_plugins::analytics
