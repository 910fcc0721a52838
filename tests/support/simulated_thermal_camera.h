// A Veltrix "QVM-F" thermal camera as the fake camera plays it for the thermal plugin: its
// device information, its thermal ability, the alarm deployment records of its seven alarm
// kinds, its LED, and its temperature alarm notifications. Shared by the tests and by
// plugin-host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fake_camera.h"
#include "simulated_camera.h"

namespace test {

/** One alarm kind of the thermal camera. */
struct SimulatedAlarmKind
{
    std::string key;          //< Rule key of the plugin's setting ids ("ThresholdAlarm").
    int sourceType = 0;       //< The camera's code of the kind in "alarmDeploymentParam".
    std::string topic;        //< Topic of its notifications.
    std::string eventTypeId;  //< Host event type of its notifications.
    std::string caption;      //< Event caption without ":STARTED" or ":FINISHED".
    int eventIndex = 0;       //< Event index of its topic.
};

/** The seven alarm kinds, in the order the plugin keeps their linkages. */
const std::vector<SimulatedAlarmKind>& simulatedAlarmKinds();

/** The kind of that rule key; throws std::out_of_range for another key. */
const SimulatedAlarmKind& simulatedAlarmKind(const std::string& key);

/** The camera's answer to the thermal ability request. */
ParamList simulatedThermalAbility();

/** The alarm deployment records of all seven kinds, each from its "sourceType" line on. */
std::vector<ParamList> simulatedAlarmDeploymentRecords();

/** What stands before and after the records in the answer. */
ParamList simulatedAlarmDeploymentHeader();
ParamList simulatedAlarmDeploymentTrailer();

/** The alarm deployment answer: the header, the seven records one after the other, the trailer. */
ParamList simulatedAlarmDeployment();

/** The LED group: open, brightness 50, no schedule. */
ParamList simulatedLedControl();

/** Makes the camera answer as a thermal camera. */
void playThermalCamera(FakeCamera& camera);

/** Number of thermal pages: four base pages, seven linkages, twenty alarm areas, the LED page. */
constexpr int kThermalPageCount = 32;

/** The parameter queries of every thermal page of channel 1, in the plugin's order. */
std::vector<std::string> thermalParameterTargets();

/** One message of a temperature alarm notification. */
struct ThermalMessage
{
    std::string operation = "Changed";
    /** Key items as (name, value); no Key element when `withKey` is false. */
    std::vector<std::pair<std::string, std::string>> key = {{"AreaId", "1"}};
    bool withKey = true;
    /** Data items as (name, value); no Data element when `withData` is false. */
    std::vector<std::pair<std::string, std::string>> data;
    bool withData = true;
};

/** A temperature alarm notification: the first message and the ones after it. */
struct ThermalNotification
{
    std::string topic;
    std::vector<ThermalMessage> messages;
    /** Names below the root carry ONVIF namespace prefixes ("tt:", "wsnt:"). */
    bool prefixed = true;
    /** The root is written "tt:MetadataStream" instead of "MetadataStream". */
    bool prefixedRoot = false;
};

std::string thermalNotificationXml(const ThermalNotification& notification);

/** A threshold alarm of area 1 with its temperatures: 38.5 at (120, 80), 20.1 at the least. */
ThermalNotification thresholdAlarmNotification(bool active);

} // namespace test
