// The demo of the fire and smoke plugin against the simulated fire camera.

#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>

#include "demo.h"

namespace plugin_host {

namespace {

/** The box the demo user draws for fire spot: a quarter of the picture, lower middle. */
const char* const kDemoBox =
    R"({"figure":{"color":"#ff4081","points":[[0.25,0.5],[0.75,1.0]]},)"
    R"("label":"FireSpot#1#","showOnCamera":true})";

} // namespace

DemoScenario fireDemo()
{
    DemoScenario scenario;
    scenario.plugin = "advanced_intelligent";
    scenario.pluginIndex = 3;
    scenario.unit = "rule";
    scenario.playCamera = test::playVeltrixFireCamera;
    scenario.cameraText = "fire analysis: smoker, smoke and flame, fire spot.";
    scenario.changeTitle = "a new fire spot box and the smoke and flame rule switched on.";
    scenario.changes = {
        {"FireSpot.box1.figure", kDemoBox},
        {"SmokeFlame.enable", "true"},
    };
    scenario.notificationTitle = "The camera reports smoke and flame on channel 1.";
    scenario.notification = test::notificationXml(
        test::ruleNotification(test::simulatedFireRule("SmokeFlame"), /*active*/ true));
    return scenario;
}

} // namespace plugin_host
