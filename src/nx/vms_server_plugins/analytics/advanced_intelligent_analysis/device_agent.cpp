#include "device_agent.h"

#include <string_view>
#include <vector>

#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_advanced_intelligent_ini.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

using nx::sdk::Ptr;

namespace {

const char* text(const char* value)
{
    return value ? value : "";
}

} // namespace

DeviceAgent::DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo):
    RuleDeviceAgent(engine, deviceInfo, ini().enableOutput)
{
    DeviceParam deviceParam;
    // A URL that does not parse was refused by the engine before the agent was asked for.
    readDeviceParam(deviceInfo, deviceParam);

    // The URL may carry "user:password@": neither goes to the log.
    PLUGIN_LOG << "====>Engine::doObtainDeviceAgent:"
        << urlWithoutUserInfo(text(deviceInfo ? deviceInfo->url() : nullptr))
        << " Vendor:" << text(deviceInfo ? deviceInfo->vendor() : nullptr)
        << " login:" << deviceParam.login;
    PLUGIN_LOG << "Host:" << deviceParam.host << " Port:" << deviceParam.port
        << " isHttps:" << (deviceParam.isHttps ? 1 : 0) << " ChannelID:" << deviceParam.channel;

    m_manager.setDeviceInfo(deviceParam);
    // What the camera answers decides which rules are offered; a rule it does not answer
    // stays unread (the host keeps its own values for it) and is read again before a write.
    std::string err;
    m_manager.readCamera(err);
    m_settings.firstSettings = true;
}

DeviceAgent::~DeviceAgent() = default;

std::string DeviceAgent::manifestString() const
{
    return ruleDeviceAgentManifest(m_manager.buildEventSupport());
}

bool DeviceAgent::pushCustomMetadataPacket(
    const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket)
{
    if (!customMetadataPacket)
    {
        PLUGIN_LOG << "ERROR: Intelligent Received Metadata packet, contrary to streamTypeFilter "
            "in Manifest.";
        return false;
    }

    const char* data = customMetadataPacket->data();
    const int dataSize = customMetadataPacket->dataSize();
    if (!data || dataSize <= 0)
        return true;

    // The packet's text is not terminated: every look at it stays within its size.
    const std::string_view metadata(data, (size_t) dataSize);
    if (metadata.find(kXmlNodeNotificationMessage) == std::string_view::npos)
        return true;

    PLUGIN_LOG << metadata;

    if (auto* eventPacket =
        generateEventMetadataPacket(data, dataSize, customMetadataPacket->timestampUs()))
    {
        pushMetadataPacket(eventPacket);
    }
    return true;
}

nx::sdk::analytics::EventMetadataPacket* DeviceAgent::generateEventMetadataPacket(
    const char* text, int size, int64_t timestampUs)
{
    return firstMessageEventPacket(text, size, timestampUs,
        logPrefixOf(__FILE__),
        [this](tinyxml2::XMLElement* message)
        {
            // This plugin's rules make no best shots.
            std::vector<Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>> bestShots;
            return m_manager.parseNotifyMessagePacket(message, bestShots);
        });
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
