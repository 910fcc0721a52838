// The demo of the intelligent analysis plugin against the simulated camera.

#include <support/simulated_camera.h>

#include "demo.h"

namespace plugin_host {

namespace {

/** The intrusion polygon the demo draws in place of the camera's: five points. */
const char* const kDemoPolygon =
    R"({"figure":{"color":"#e040fb","points":[[0.125,0.25],[0.5,0.125],[0.875,0.25],)"
    R"([0.75,0.875],[0.25,0.875]]},"label":"Intrusion#1#","showOnCamera":true})";

} // namespace

DemoScenario intelligentDemo()
{
    DemoScenario scenario;
    scenario.plugin = "intelligent";
    scenario.pluginIndex = 0;
    scenario.unit = "rule";
    scenario.playCamera = test::playVeltrixCamera;
    scenario.cameraText = "fifteen rules: intrusion, single line crossing, double line "
        "crossing, multi-loitering, retrograde, people counting, enter area, leave area, smart "
        "motion, illegal parking, fall, fight, running, area people limit, perimeter.";
    scenario.changeTitle = "the user redraws the intrusion polygon and turns its audible "
        "alarm on.";
    scenario.changes = {
        {"Intrusion.polygon1.figure", kDemoPolygon},
        {"Intrusion.audibleAlarm", "true"},
    };
    scenario.notificationTitle = "The camera raises its intrusion alarm; the notification "
        "reaches the agent.";
    scenario.notification = test::notificationXml(
        test::ruleNotification(test::simulatedRule("Intrusion"), /*active*/ true));
    return scenario;
}

} // namespace plugin_host
