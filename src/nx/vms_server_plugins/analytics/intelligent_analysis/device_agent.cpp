#include "device_agent.h"

#include <map>
#include <string_view>

#include <tinyxml2.h>

#include <nx/kit/debug.h>
#include <nx/kit/json.h>
#include <nx/sdk/string_map.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_intelligent_ini.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

using nx::sdk::makePtr;
using nx::sdk::Ptr;
using BestShots = std::vector<Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;

namespace {

const char* text(const char* value)
{
    return value ? value : "";
}

} // namespace

DeviceAgent::DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo):
    ConsumingDeviceAgent(deviceInfo, ini().enableOutput, ""),
    m_engine(engine)
{
    DeviceParam deviceParam;
    // A URL that does not parse was refused by the engine before the agent was asked for.
    readDeviceParam(deviceInfo, deviceParam);
    m_manager.setDeviceInfo(deviceParam);

    // What the camera answers decides which rules are offered; failures only leave rules out
    // or at their defaults.
    std::string err;
    m_manager.postGetAbilityReqCommand(err);
    m_manager.postGetReqCommand(err);
}

DeviceAgent::~DeviceAgent() = default;

std::string DeviceAgent::settingsModel() const
{
    std::string parseError;
    const auto model = nx::kit::detail::json11::Json::parse(
        m_engine->getDeviceAgentSettingsModel(m_manager), parseError);
    return model.dump();
}

nx::sdk::Result<const nx::sdk::ISettingsResponse*> DeviceAgent::settingsReceived()
{
    const std::lock_guard<std::mutex> lock(m_mutex);

    auto response = makePtr<nx::sdk::SettingsResponse>();
    auto values = currentSettings();
    if (m_settings.firstSettings)
    {
        // The host's first values are its defaults: show what the camera holds instead.
        m_settings.firstSettings = false;
        m_manager.updateCurrentSetting(values);
    }
    else
    {
        std::string err;
        std::map<std::string, std::string> ruleErrors;
        m_manager.applyCurrentSetting(values, err, ruleErrors);
        // The user must see that the camera did not take the change of that rule.
        for (const auto& [settingId, message]: ruleErrors)
            response->setError(settingId, message);
    }
    response->setModel(settingsModel());
    response->setValues(makePtr<nx::sdk::StringMap>(std::move(values)));
    return response.releasePtr();
}

void DeviceAgent::getPluginSideSettings(
    nx::sdk::Result<const nx::sdk::ISettingsResponse*>* outResult) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);

    // Stale values are worse than none: answer only after a complete read.
    std::string err;
    if (m_manager.postGetReqCommand(err) != 0 || !err.empty())
        return;

    auto values = currentSettings();
    m_manager.updateCurrentSetting(values);
    auto response = makePtr<nx::sdk::SettingsResponse>();
    response->setValues(makePtr<nx::sdk::StringMap>(std::move(values)));
    response->setModel(settingsModel());
    *outResult = response.releasePtr();
}

void DeviceAgent::doSetNeededMetadataTypes(
    nx::sdk::Result<void>* /*outValue*/,
    const nx::sdk::analytics::IMetadataTypes* /*neededMetadataTypes*/)
{
}

void DeviceAgent::doGetSettingsOnActiveSettingChange(
    nx::sdk::Result<const nx::sdk::IActiveSettingChangedResponse*>* outResult,
    const nx::sdk::IActiveSettingChangedAction* action)
{
    if (!action)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);

    auto values = toStdMap(nx::sdk::shareToPtr(action->settingsValues()));
    m_manager.applyActiveSetting(values, text(action->activeSettingName()));

    const auto settingsResponse = makePtr<nx::sdk::SettingsResponse>();
    settingsResponse->setValues(makePtr<nx::sdk::StringMap>(std::move(values)));
    settingsResponse->setModel(settingsModel());
    auto response = makePtr<nx::sdk::ActiveSettingChangedResponse>();
    response->setSettingsResponse(settingsResponse);
    *outResult = response.releasePtr();

    // The builders' model changes last only as long as this one answer.
    m_manager.resetActiveSetting();
}

std::string DeviceAgent::manifestString() const
{
    const std::string manifest = "{\n"
        "    \"capabilities\": \"disableStreamSelection\",\n"
        "    \"supportedTypes\": [\n" + m_manager.buildEventSupport() + "\n"
        "    ]\n"
        "}\n";
    NX_PRINT << "=======>DeviceAgent::manifestString result :" << manifest;
    return manifest;
}

bool DeviceAgent::pushCustomMetadataPacket(
    const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket)
{
    if (!customMetadataPacket)
    {
        NX_PRINT << "ERROR: Intelligent Received Metadata packet, contrary to streamTypeFilter "
            "in Manifest.";
        return false;
    }

    const char* data = customMetadataPacket->data();
    const int dataSize = customMetadataPacket->dataSize();
    if (!data || dataSize <= 0)
        return true;

    // The packet's text is not terminated: every look at it stays within its size.
    const std::string_view metadata(data, (size_t) dataSize);
    if (metadata.find(kXmlNodeNotificationMessage) == std::string_view::npos
        || metadata.find(kObjectTopic) != std::string_view::npos
        || metadata.find(kLPRObjectTopic) != std::string_view::npos)
    {
        return true; //< Objects and licence plates belong to the other plugins.
    }

    NX_PRINT << metadata;

    BestShots bestShots;
    if (auto* eventPacket = generateEventMetadataPacket(
        data, dataSize, customMetadataPacket->timestampUs(), bestShots))
    {
        pushMetadataPacket(eventPacket);
    }
    for (auto& bestShot: bestShots)
        pushMetadataPacket(bestShot.releasePtr());
    return true;
}

nx::sdk::analytics::EventMetadataPacket* DeviceAgent::generateEventMetadataPacket(
    const char* data, int dataSize, int64_t timestampUs, BestShots& bestShots)
{
    if (!data || dataSize < 0)
        return nullptr;

    tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(data, (size_t) dataSize) != tinyxml2::XML_SUCCESS)
    {
        NX_PRINT << __LINE__ << "parse xml doc error!";
        return nullptr;
    }

    // The root is matched by its exact name; the elements below it by local name.
    tinyxml2::XMLElement* metadataStream =
        document.FirstChildElement(kXmlNodeMetadataStream.c_str());
    if (!metadataStream)
    {
        NX_PRINT << __LINE__ << "parse xml, no find Parameters!";
        return nullptr;
    }
    tinyxml2::XMLElement* event = xml_sub_element(metadataStream, kXmlNodeEvent.c_str());
    if (!event)
        return nullptr;
    tinyxml2::XMLElement* notificationMessage =
        xml_sub_element(event, kXmlNodeNotificationMessage.c_str());

    const auto eventMetadata = m_manager.parseNotifyMessagePacket(notificationMessage, bestShots);
    if (!eventMetadata)
        return nullptr;

    auto* packet = new nx::sdk::analytics::EventMetadataPacket();
    packet->setTimestampUs(timestampUs);
    packet->setDurationUs(0);
    packet->addItem(eventMetadata);
    return packet;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
