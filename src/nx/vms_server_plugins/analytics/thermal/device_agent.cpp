/*
 * Connects one thermal camera to the host: it reads the camera on construction, answers settings
 * deliveries and turns temperature alarm notifications into host events. The two roads meet in
 * four type gates, which settingsReceived stores under m_mutex and the metadata road reads as
 * atomics without that lock. A packet passes from pushCustomMetadataPacket through
 * generateEventMetadataPacket to parseNotifyMessagePacket, which gets an event index from
 * getEventTypeByTopic and uses it to pick a row of kEventsToFire. The indexes and the row order of
 * that table must therefore change together.
 */
#include "device_agent.h"

#include <iterator>
#include <map>
#include <string_view>

#include <nx/kit/json.h>
#include <nx/kit/utils.h>
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/i_device_info.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/rule_agent_roads.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_thermal_ini.h"
#include "event_descriptor.h"

namespace nx::vms_server_plugins::analytics::thermal {

using nx::sdk::makePtr;
using nx::sdk::Ptr;
using nx::sdk::analytics::EventMetadata;

namespace {

// The camera's temperature alarm topics; these hide the shared constants of the same names,
// which name other topics.
const std::string kThresholdWarningTopic = "tns1:RuleEngine/TemperatureAlarm/ThreadWarning";
const std::string kThresholdAlarmTopic = "tns1:RuleEngine/TemperatureAlarm/ThreadAlarm";
// The two "Shold" topics answer to the threshold gate in getEventTypeByTopic; the "Thread" pair
// above, despite its constants' names, answers to the temperature difference gate.
const std::string kSholdWarningTopic = "tns1:RuleEngine/TemperatureAlarm/SholdWarning";
const std::string kSholdAlarmTopic = "tns1:RuleEngine/TemperatureAlarm/SholdAlarm";
const std::string kRangeAlarmTopic = "tns1:RuleEngine/TemperatureAlarm/RangeAlarm";
const std::string kRiseWarningTopic = "tns1:RuleEngine/TemperatureAlarm/RiseWarning";
const std::string kRiseAlarmTopic = "tns1:RuleEngine/TemperatureAlarm/RiseAlarm";

// Looked up in the message's key part, not its data part: it goes into the track id and is not
// passed on as an attribute.
const std::string kXmlNodeValueAreaId = "AreaId";
const std::string kXmlNodeValueMaxCordinateX = "MaxTemperatureCoordinateX";
const std::string kXmlNodeValueMaxCordinateY = "MaxTemperatureCoordinateY";
const std::string kXmlNodeValueMaxTempture = "MaxTemperature";
const std::string kXmlNodeValueMinTempture = "MinTemperature";
const std::string kXmlNodeValueThreshould = "TemperatureThreshold";
const std::string kXmlNodeValueWarnValue = "WarningValue";

/** Data items passed on as event attributes, in the order of the manifest. */
const std::string* const kAttributeItems[] = {
    &kXmlNodeValueMaxCordinateX,
    &kXmlNodeValueMaxCordinateY,
    &kXmlNodeValueMaxTempture,
    &kXmlNodeValueMinTempture,
    &kXmlNodeValueThreshould,
    &kXmlNodeValueWarnValue,
};

// Every type the decoder raises; the section warning has no topic. Each may carry every
// attribute item: the decoder passes on whatever the camera sends, whatever the type.
const std::string* const kSupportedTypes[] = {
    &kTheralDiffWarnEventType,
    &kTheralDiffEventType,
    &kTheralThresholdWarnEventType,
    &kTheralThresholdEventType,
    &kTheralSectionEventType,
    &kTheralRiseWarnEventType,
    &kTheralRiseEventType,
};

// Turns a null string into an empty one, so that a device field left unset can still be written to
// the log.
const char* text(const char* value)
{
    return value ? value : "";
}

} // namespace

DeviceAgent::DeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo):
    RuleDeviceAgent(engine, deviceInfo, ini().enableOutput)
{
    DeviceParam deviceParam;
    // A URL that does not parse leaves no host: the first camera request below fails, and
    // the pages stay unread (the host keeps its own values for them).
    readDeviceParam(deviceInfo, deviceParam);

    // The password stays out of the log, and so does anything written before a "@" in the URL.
    PLUGIN_LOG << "====>Engine::doObtainDeviceAgent:"
        << urlWithoutUserInfo(deviceInfo ? text(deviceInfo->url()) : "")
        << " Vendor:" << (deviceInfo ? text(deviceInfo->vendor()) : "")
        << " login:" << deviceParam.login;
    PLUGIN_LOG << "Host:" << deviceParam.host << " Port:" << deviceParam.port
        << " isHttps:" << (deviceParam.isHttps ? 1 : 0) << " ChannelID:" << deviceParam.channel;

    // The manager needs the address and login before readCamera can send its first request. The
    // error text is not examined, so the agent is created whether or not the camera answers.
    m_manager.setDeviceInfo(deviceParam);
    std::string err;
    m_manager.readCamera(err);
    m_settings.firstSettings = true;
}

DeviceAgent::~DeviceAgent() = default;

nx::sdk::Result<const nx::sdk::ISettingsResponse*> DeviceAgent::settingsReceived()
{
    // Held until the response is built, so two deliveries cannot interleave in the manager or in
    // m_settings.
    const std::lock_guard<std::mutex> lock(m_mutex);

    auto values = currentSettings();
    // An id missing from the values reads as false, so a type the host says nothing about raises
    // no events.
    const auto gateValue =
        [&values](const std::string& id)
        {
            const auto it = values.find(id);
            return it != values.end() && toBool(it->second);
        };
    // The gates are set before the delivery because values is moved from in that call and must not
    // be read after it.
    temperDiffTypeEnable = gateValue(kTemperDiffThermalTypeEnable);
    thresholdAlarmTypeEnable = gateValue(kThreshouldAlarmThermalTypeEnable);
    sectionAlarmTypeEnable = gateValue(kSectionAlarmThermalTypeEnable);
    temperRiseTypeEnable = gateValue(kTemperRiseThermalTypeEnable);

    return deliverSettings(m_manager, m_settings.firstSettings, std::move(values),
        [this] { return settingsModel(); }).releasePtr();
}

// Builds one manifest entry per supported type, all with the same attribute list, and lets
// ruleDeviceAgentManifest put them into the full manifest. The separators go in only before a
// second or later item, since JSON allows no trailing comma. No quotes are written around the
// names here because toString supplies them.
std::string DeviceAgent::manifestString() const
{
    using nx::kit::utils::toString;
    std::string attributes;
    for (const std::string* name: kAttributeItems)
    {
        if (!attributes.empty())
            attributes += ", ";
        attributes += toString(*name);
    }
    std::string types;
    for (const std::string* typeId: kSupportedTypes)
    {
        if (!types.empty())
            types += ",\n";
        types += "        {\"eventTypeId\": " + toString(*typeId) + ", \"attributes\": ["
            + attributes + "]}";
    }
    return ruleDeviceAgentManifest(types);
}

//-------------------------------------------------------------------------------------------------
// Metadata road: reads only the gates and the constant tables.

bool DeviceAgent::pushCustomMetadataPacket(
    const nx::sdk::analytics::ICustomMetadataPacket* customMetadataPacket)
{
    // A null packet is the one case answered with false; empty packets and packets of no interest
    // are passed over with true.
    if (!customMetadataPacket)
    {
        PLUGIN_LOG << "ERROR: Instrusion Received Metadata packet, contrary to streamTypeFilter "
            "in Manifest.";
        return false;
    }

    const char* data = customMetadataPacket->data();
    const int dataSize = customMetadataPacket->dataSize();
    if (!data || dataSize <= 0)
        return true;
    // The packet's text is not terminated: every look at it stays within its size.
    const std::string_view metadata(data, (size_t) dataSize);
    // A plain text search sorts out packets without a notification before any XML is parsed.
    if (metadata.find(kXmlNodeNotificationMessage) == std::string_view::npos)
        return true;

    if (auto* eventPacket =
        generateEventMetadataPacket(data, dataSize, customMetadataPacket->timestampUs()))
    {
        pushMetadataPacket(eventPacket);
    }
    return true;
}

nx::sdk::analytics::EventMetadataPacket* DeviceAgent::generateEventMetadataPacket(
    const char* data, int size, int64_t timestampUs) const
{
    return firstMessageEventPacket(data, size, timestampUs,
        logPrefixOf(__FILE__),
        [this](tinyxml2::XMLElement* message) { return parseNotifyMessagePacket(message); });
}

// Returns the event index of a topic, or -1 both for an unknown topic and for one whose gate is
// off, so the caller drops the two alike.
int DeviceAgent::getEventTypeByTopic(const char* topic) const
{
    if (!topic)
        return -1;
    // Pairs of references: an atomic cannot be copied, and this way the gate is read only once its
    // topic has matched.
    const std::pair<const std::string&, const std::atomic<bool>&> topics[] = {
        {kThresholdWarningTopic, temperDiffTypeEnable},
        {kThresholdAlarmTopic, temperDiffTypeEnable},
        {kSholdWarningTopic, thresholdAlarmTypeEnable},
        {kSholdAlarmTopic, thresholdAlarmTypeEnable},
        {kRangeAlarmTopic, sectionAlarmTypeEnable},
        {kRiseWarningTopic, temperRiseTypeEnable},
        {kRiseAlarmTopic, temperRiseTypeEnable},
    };
    // Runs parallel to topics, entry by entry. Index 4 is skipped because it belongs to the
    // section warning, which has no topic: kRangeAlarmTopic is at position 4 and gives 5.
    constexpr int kEventIndexes[] = {0, 1, 2, 3, 5, 6, 7};
    for (size_t i = 0; i < std::size(topics); ++i)
    {
        if (check_str_equal(topic, topics[i].first.c_str()) == 0)
            return topics[i].second ? kEventIndexes[i] : -1;
    }
    return -1;
}

// Builds one event from one notification, or returns null when there is nothing to raise. The
// topic settles the kind of event first, so closed gates cost no further parsing; the messages
// then supply track id, state and attributes.
Ptr<EventMetadata> DeviceAgent::parseNotifyMessagePacket(
    tinyxml2::XMLElement* notificationMessage) const
{
    const tinyxml2::XMLElement* topic =
        xml_sub_element(notificationMessage, kXmlNodeTopic.c_str());
    if (!topic)
    {
        PLUGIN_LOG << "parseNotifyMessagePacket fail:" << kXmlNodeTopic;
        return nullptr;
    }
    if (!topic->GetText())
    {
        PLUGIN_LOG << "parse Topic fail";
        return nullptr;
    }
    const int eventIndex = getEventTypeByTopic(topic->GetText());
    if (eventIndex < 0)
        return nullptr;

    const auto event = makePtr<EventMetadata>();
    bool hasState = false;
    // The message element is nested in another of the same name, hence the double lookup. The loop
    // then walks the inner one and its siblings, all of which fill the same event.
    for (tinyxml2::XMLElement* message = xml_sub_element(
            xml_sub_element(notificationMessage, kXmlNodeMessage.c_str()),
            kXmlNodeMessage.c_str());
        message; message = message->NextSiblingElement())
    {
        // check_str_equal gives 0 for a match, so this skips messages whose operation is not a
        // change.
        if (check_str_equal(xml_attribute_value(message, kXmlNodePropertyOperation.c_str()),
            kXmlNodeChanged.c_str()) != 0)
        {
            continue;
        }

        tinyxml2::XMLElement* key = xml_sub_element(message, kXmlNodeKey.c_str());
        // A changed message without a key, or without data further down, discards the whole event,
        // including what earlier messages have put into it.
        if (!key)
        {
            PLUGIN_LOG << "parse key fail";
            return nullptr;
        }
        const tinyxml2::XMLElement* keyItem = xml_sub_element(key, kXmlNodeSimpleItem.c_str());
        const char* keyName = xml_attribute_value(keyItem, kXmlNodeName.c_str());
        const char* keyValue = xml_attribute_value(keyItem, kXmlNodeValue.c_str());
        if (keyName && keyValue && check_str_equal(keyName, kXmlNodeValueAreaId.c_str()) == 0)
        {
            PLUGIN_LOG << "parse areaId:" << keyValue;
            // The track id is made from the event index together with the area, not from the area
            // alone.
            event->setTrackId(getEventUuidByTrack(eventIndex, keyValue));
        }

        tinyxml2::XMLElement* data = xml_sub_element(message, kXmlNodeData.c_str());
        if (!data)
        {
            PLUGIN_LOG << "parse data fail";
            return nullptr;
        }

        // Sorted by name as the host lists them; the first value of a name wins.
        std::map<std::string, std::string> attributes;
        // Steps over siblings of whatever element name; those lacking a name or a value are
        // skipped below.
        for (const tinyxml2::XMLElement* item = xml_sub_element(data, kXmlNodeSimpleItem.c_str());
            item; item = item->NextSiblingElement())
        {
            const char* name = xml_attribute_value(item, kXmlNodeName.c_str());
            const char* value = xml_attribute_value(item, kXmlNodeValue.c_str());
            if (!name || !value)
                continue;
            if (check_str_equal(name, kXmlNodeValueState.c_str()) == 0)
            {
                const bool on = check_str_equal(value, "true") == 0;
                // Each index owns two neighbouring rows, on first and off second. For a range
                // alarm, index 5, "true" picks row 10 and another value row 11. If several
                // messages carry a state, the last one stands.
                const EventDescriptor& row = kEventsToFire[2 * eventIndex + (on ? 0 : 1)];
                event->setTypeId(row.typeId);
                event->setCaption(row.caption);
                event->setDescription(row.description);
                event->setIsActive(row.isActive == EventIsActive::active);
                event->setKey(row.key);
                hasState = true;
                continue;
            }
            // Items whose names are not in the table are left out of the event without a log line.
            for (const std::string* attributeName: kAttributeItems)
            {
                if (check_str_equal(name, attributeName->c_str()) == 0)
                    attributes.emplace(*attributeName, value);
            }
        }
        // Added after all items are read so that the map's order applies: MaxTemperature comes
        // before MaxTemperatureCoordinateX, although the table lists the coordinate first. The map
        // is new for each message, so sorting and the first-value rule do not reach across
        // messages.
        for (const auto& [name, value]: attributes)
        {
            event->addAttribute(
                makePtr<nx::sdk::Attribute>(nx::sdk::Attribute::Type::undefined, name, value));
        }
    }

    // Without a state the event has no type and no caption: nothing to tell the host.
    if (!hasState)
        return nullptr;
    return event;
}

} // namespace nx::vms_server_plugins::analytics::thermal
