// The demo of the thermal plugin against the simulated thermal camera.

#include <support/simulated_thermal_camera.h>

#include "demo.h"

namespace plugin_host {

namespace {

/** The polygon the demo draws for alarm area 1, and the privacy mask it draws. */
const char* const kDemoAreaPolygon =
    R"({"figure":{"color":"#e040fb","points":[[0.1,0.1],[0.4,0.1],[0.4,0.5],[0.1,0.5]]},)"
    R"("label":"","showOnCamera":true})";
// String literals last for the whole run, so these pointers stay valid in a scenario returned to a
// caller.
const char* const kDemoMaskPolygon =
    R"({"figure":{"color":"#536dfe","points":[[0.6,0.6],[0.9,0.6],[0.75,0.9]]},)"
    R"("label":"","showOnCamera":true})";

} // namespace

// Describes the demo as data: which plugin to open, how to set up the camera, what to change and
// what to notify. No session is opened and no settings are delivered here.
DemoScenario thermalDemo()
{
    DemoScenario scenario;
    scenario.plugin = "thermal";
    // The same number as kThermalIndex in thermal_commands.cpp; the two must stay equal for both
    // to address one plugin.
    scenario.pluginIndex = 2;
    scenario.unit = "page";
    // Stored as a function and not called here, so no camera is needed to build the scenario.
    scenario.playCamera = test::playThermalCamera;
    scenario.cameraText = "the imager parameters, twenty temperature alarm areas, privacy "
        "masks, the ambient temperature, the version, seven temperature alarm kinds with their "
        "linkages, one LED.";
    scenario.changeTitle = "the threshold alarm also switches output 2 and sounds the audible "
        "alarm; alarm area 1 is renamed and draws a new polygon; a privacy mask is drawn; the "
        "LED flickers.";
    // Each entry pairs a setting's id with its new value as text. Lists and figures are JSON
    // inside a string, hence the raw literals, while a name or a choice such as
    // "LedControl.ledDisplayType.flicker" is written bare.
    scenario.changes = {
        {"ThresholdAlarm.outputChannel",
            R"(["ThresholdAlarm.outputChannel1","ThresholdAlarm.outputChannel2"])"},
        {"ThresholdAlarm.audibleAlarm", R"(["ThresholdAlarm.audibleAlarm"])"},
        {"AlarmConfiguration1.Name", "Boiler room"},
        {"AlarmConfiguration1.areaType", "AlarmConfiguration1.areaType.polygon"},
        {"AlarmConfiguration1.polygon1.figure", kDemoAreaPolygon},
        {"PrivacyZoneMasking.polygon1.figure", kDemoMaskPolygon},
        {"LedControl.ledDisplayType", "LedControl.ledDisplayType.flicker"},
    };
    scenario.notificationTitle = "The camera raises a threshold alarm in area 1.";
    // The XML is built right here, so the scenario carries finished text with the alarm in its
    // active state.
    scenario.notification =
        test::thermalNotificationXml(test::thresholdAlarmNotification(/*active*/ true));
    return scenario;
}

} // namespace plugin_host
