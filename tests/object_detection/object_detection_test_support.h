// What the object detection tests share: the plugin linked in as the host sees it, and the
// camera's metadata documents.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/object_detection/plugin.h>
#include <support/metadata_test_support.h>
#include <support/test_host.h>

namespace object_detection_test {

extern "C" inline nx::sdk::IPlugin* createObjectDetectionPluginForTests(int index)
{
    using namespace nx::vms_server_plugins::analytics;
    return index == 0 ? new GuardedPlugin<object_detection::Plugin>() : nullptr;
}

inline std::shared_ptr<test::HostEngine> createEngine()
{
    const auto library = test::Library::linked(&createObjectDetectionPluginForTests);
    const auto plugin = library->createPlugin(0);
    return plugin ? plugin->createEngine() : nullptr;
}

/** An agent for a camera on channel 1, obtained as the host does after accepting the camera. */
inline std::shared_ptr<test::HostDeviceAgent> createAgent(
    const std::string& url = "http://192.0.2.10/onvif/device_service")
{
    const auto engine = createEngine();
    if (!engine)
        return nullptr;
    test::DeviceSpec device;
    device.url = url;
    return engine->obtainDeviceAgent(device);
}

/** Object attributes supported while it lives, as a build with them would be. */
class AttributeSupport
{
public:
    AttributeSupport()
    {
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(true);
    }
    ~AttributeSupport()
    {
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(
            std::nullopt);
    }
    AttributeSupport(const AttributeSupport&) = delete;
    AttributeSupport& operator=(const AttributeSupport&) = delete;
};

inline test::StringMap switches(
    bool person = true, bool face = true, bool vehicle = true, bool attributes = false)
{
    return {
        {"ai.attribute.enable", attributes ? "true" : "false"},
        {"ai.person.enable", person ? "true" : "false"},
        {"ai.face.enable", face ? "true" : "false"},
        {"ai.vehicle.enable", vehicle ? "true" : "false"},
    };
}

inline std::string metadataStream(const std::string& content)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<tt:MetadataStream xmlns:tt="http://www.onvif.org/ver10/schema" )"
        R"(xmlns:wsnt="http://docs.oasis-open.org/wsn/b-2" )"
        R"(xmlns:tns1="http://www.onvif.org/ver10/topics">)"
        + content + "</tt:MetadataStream>";
}

inline std::string frameDocument(const std::string& frameContent)
{
    return metadataStream(R"(<tt:VideoAnalytics><tt:Frame UtcTime="2024-05-06T10:15:30.120Z">)"
        + frameContent + "</tt:Frame></tt:VideoAnalytics>");
}

const std::string kCentreBox = R"(left="-0.5" top="0.5" right="0.5" bottom="-0.5")";

/** One Object of a Frame; an empty id leaves the ObjectId attribute out. */
inline std::string objectXml(const std::string& id, const std::string& classText,
    const std::string& boxAttributes = kCentreBox, const std::string& appearanceExtra = "",
    const std::string& typeAttributes = R"(Likelihood="0.75")")
{
    const std::string idAttribute = id.empty() ? "" : " ObjectId=\"" + id + "\"";
    return "<tt:Object" + idAttribute + "><tt:Appearance><tt:Shape><tt:BoundingBox "
        + boxAttributes + "/></tt:Shape><tt:Class><tt:Type " + typeAttributes + ">" + classText
        + "</tt:Type></tt:Class>" + appearanceExtra + "</tt:Appearance></tt:Object>";
}

/**
 * A frame of `count` vehicles whose overlays (a vehicle orientation each) follow all objects, in
 * reverse order: a walk over the overlays per object would pass nearly all of them each time.
 */
inline std::string overlaidVehicleFrame(int count)
{
    std::string objects;
    std::string overlays;
    for (int i = 0; i < count; ++i)
        objects += objectXml(std::to_string(i), "Vehicle");
    for (int i = count - 1; i >= 0; --i)
    {
        overlays += "<tt:Overlay><tt:ObjectId>" + std::to_string(i)
            + "</tt:ObjectId><tt:VehicleOrientation>Backward</tt:VehicleOrientation>"
              "</tt:Overlay>";
    }
    return frameDocument(objects + "<tt:Extension>" + overlays + "</tt:Extension>");
}

inline std::string deleteTree(const std::vector<std::string>& ids)
{
    std::string result = "<tt:ObjectTree>";
    for (const auto& id: ids)
        result += "<tt:Delete ObjectId=\"" + id + "\"/>";
    return result + "</tt:ObjectTree>";
}

const std::string kObjectTopicText = "tns1:RuleEngine/ObjectDetection/Object";
using test::kChannel1Source;

/** An object notification; the parts are the Topic text and the Source and Data contents. */
inline std::string notificationDocument(const std::string& data,
    const std::string& source = kChannel1Source, const std::string& topic = kObjectTopicText)
{
    return metadataStream("<tt:Event><wsnt:NotificationMessage><wsnt:Topic>" + topic
        + "</wsnt:Topic><wsnt:Message>"
        R"(<tt:Message UtcTime="2024-05-06T10:15:30.120Z" PropertyOperation="Changed">)"
        "<tt:Source>" + source + "</tt:Source><tt:Data>" + data + "</tt:Data>"
        "</tt:Message></wsnt:Message></wsnt:NotificationMessage></tt:Event>");
}

using test::simpleItem;

inline std::vector<test::PacketRecord> ofKind(
    const std::vector<test::PacketRecord>& packets, test::PacketRecord::Kind kind)
{
    std::vector<test::PacketRecord> result;
    for (const auto& packet: packets)
    {
        if (packet.kind == kind)
            result.push_back(packet);
    }
    return result;
}

using test::AttributeList;
using test::attributesOf;

/** All packets as JSON lines, for readable failures. */
inline std::string describe(const std::vector<test::PacketRecord>& packets)
{
    std::string result;
    for (const auto& packet: packets)
        result += test::toJsonLine(packet) + "\n";
    return result;
}

} // namespace object_detection_test
