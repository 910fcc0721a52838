#include "device_agent.h"

#include <string_view>

#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_intelligent_ini.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

using nx::sdk::Ptr;
using BestShots = std::vector<Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;

DeviceAgent::DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo):
    RuleDeviceAgent(engine, deviceInfo, ini().enableOutput)
{
    DeviceParam deviceParam;
    // A URL that does not parse was refused by the engine before the agent was asked for.
    readDeviceParam(deviceInfo, deviceParam);
    m_manager.setDeviceInfo(deviceParam);

    // What the camera answers decides which rules are offered; a rule it does not answer
    // stays unread (the host keeps its own values for it) and is read again before a write.
    std::string err;
    m_manager.readCamera(err);
}

DeviceAgent::~DeviceAgent() = default;

std::string DeviceAgent::manifestString() const
{
    const std::string manifest = ruleDeviceAgentManifest(m_manager.buildEventSupport());
    PLUGIN_LOG << "=======>DeviceAgent::manifestString result :" << manifest;
    return manifest;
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
    if (metadata.find(kXmlNodeNotificationMessage) == std::string_view::npos
        || metadata.find(kObjectTopic) != std::string_view::npos
        || metadata.find(kLPRObjectTopic) != std::string_view::npos)
    {
        return true; //< Objects and licence plates belong to the other plugins.
    }

    PLUGIN_LOG << metadata;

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
    return firstMessageEventPacket(data, dataSize, timestampUs,
        logPrefixOf(__FILE__),
        [&](tinyxml2::XMLElement* message)
        {
            return m_manager.parseNotifyMessagePacket(message, bestShots);
        });
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
