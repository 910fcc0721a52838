// The three line rules (single line crossing, double line crossing, people counting) as the
// simulated Veltrix "QVM-F" camera plays them: ability and parameter answers, topics and
// state items.
#pragma once

#include <vector>

#include "simulated_camera.h"

namespace test {

/**
 * Single line crossing, double line crossing and people counting, in the order the plugin
 * asks the camera about them. People counting is read with the parameter type
 * "getStatisticsCfg" but written with "setStatisticsCfg".
 */
std::vector<SimulatedRule> simulatedLineRules();

} // namespace test
