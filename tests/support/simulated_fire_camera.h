// A Veltrix "QVM-F" camera with fire analysis as the fake camera plays it for the fire and
// smoke plugin: its device information, its answer to "getSupportIntelligences", the ability
// and parameter groups of its smoker, smoke and flame and fire spot rules. Shared by the tests
// and by plugin-host; notifications are those of simulated_camera.h (ruleNotification with
// the rule's topic).
#pragma once

#include <string>
#include <vector>

#include "fake_camera.h"
#include "simulated_camera.h"

namespace test {

/** The three fire rules, in the order the plugin asks the camera about them. */
const std::vector<SimulatedRule>& simulatedFireRules();

/** The rule of that key ("Smoker", "SmokeFlame", "FireSpot"); throws for another key. */
const SimulatedRule& simulatedFireRule(const std::string& key);

/** The camera's answer to "getSupportIntelligences": fire analyses 28 and 30 among others. */
ParamList simulatedSupportIntelligences();

/** Makes the camera answer as a Veltrix "QVM-F" camera with the three fire rules. */
void playVeltrixFireCamera(FakeCamera& camera);

} // namespace test
