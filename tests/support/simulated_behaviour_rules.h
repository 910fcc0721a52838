// The simulated camera's polygon behaviour rules: fall, fight, running, area people limit,
// illegal parking and multi-loitering, with their ability and parameter groups.
#pragma once

#include <vector>

#include "simulated_camera.h"

namespace test {

/** The six behaviour rules, in the order the plugin asks the camera about them. */
std::vector<SimulatedRule> simulatedBehaviourRules();

} // namespace test
