// A Veltrix "QVM-F" camera as the fake camera plays it for the intelligent analysis plugin:
// its device information, the ability and parameter groups of its fifteen rules, and its
// rule notifications. Shared by the tests and by plugin-host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fake_camera.h"
#include "log_capture.h"
#include "test_host.h"

namespace test {

/** One rule of the simulated camera. */
struct SimulatedRule
{
    std::string key;         //< Rule key of the plugin's setting ids ("Intrusion").
    std::string eventTypeId; //< "intelligent.intrusion"
    std::string abilityType; //< CGI type= of the ability group.
    std::string paramType;   //< CGI type= of the parameter group.
    std::string topic;       //< Rule-engine topic of its notifications.
    std::string stateItem;   //< Data item that tells whether the alarm is on.
    ParamList ability;
    ParamList params;
    /** CGI type= of the set command when it is not that of the parameter group. */
    std::string setType = {};

    const std::string& setTypeOrParamType() const { return setType.empty() ? paramType : setType; }
};

/** The fifteen rules, in the order the plugin asks the camera about them. */
const std::vector<SimulatedRule>& simulatedRules();

/** The rule of that key; throws std::out_of_range for another key. */
const SimulatedRule& simulatedRule(const std::string& key);

/** The camera's answer to the device-information request. */
ParamList simulatedDeviceInfo();

/** Makes the camera answer as a Veltrix "QVM-F" camera with the fifteen rules. */
void playVeltrixCamera(FakeCamera& camera);

/** What the host knows of the camera: vendor, model, URL (channel 1 unless given), login. */
DeviceSpec simulatedDevice(const FakeCamera& camera, bool https = false, int channel = 0);

/** One rule notification as the camera streams it. */
struct Notification
{
    std::string topic = "tns1:RuleEngine/FieldDetector/ObjectsInside";
    std::string operation = "Changed";
    /** First Source item: name and value; an empty name leaves the Source out. */
    std::string sourceName = "VideoSourceConfigurationToken";
    std::string sourceValue = "videosource_config_cam1";
    /** Data items in order, as (name, value). */
    std::vector<std::pair<std::string, std::string>> data = {{"IsInside", "true"}};
    /** Names below the root carry ONVIF namespace prefixes ("tt:", "wsnt:"). */
    bool prefixed = true;
    /** The root is written "tt:MetadataStream" instead of "MetadataStream". */
    bool prefixedRoot = false;
};

/** The metadata document holding the notification. */
std::string notificationXml(const Notification& notification);

/** The text with "&", "<", ">" and '"' written as XML entities. */
std::string xmlEscape(const std::string& text);

/** One SimpleItem line per (name, value), after `indent`; `tt` is "tt:" or "". */
std::string simpleItems(const std::string& tt,
    const std::vector<std::pair<std::string, std::string>>& items, const std::string& indent);

/**
 * The metadata document of one notification of `topic` around its Message elements
 * (`messages`, whole lines). Names below the root carry ONVIF namespace prefixes when
 * `prefixed`; the root is written "tt:MetadataStream" when `prefixedRoot`.
 */
std::string notificationDocument(const std::string& topic, const std::string& messages,
    bool prefixed, bool prefixedRoot);

/** The notification of a rule's alarm going on or off on channel 1. */
Notification ruleNotification(const SimulatedRule& rule, bool active);

} // namespace test
