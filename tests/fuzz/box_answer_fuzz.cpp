// Camera answers to the fire spot rule's queries, whose figures are boxes on the camera's
// 384 by 240 grid: each input is one answer.

#include <cstddef>
#include <cstdint>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/fire_spot_setting_builder.h>

#include "builder_roads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using nx::vms_server_plugins::analytics::advanced_intelligent_analysis::fireSpotSettingsBuilder;
    fuzz::quietLog();
    fuzz::answerRoads<fireSpotSettingsBuilder>(fuzz::text(data, size));
    return 0;
}
