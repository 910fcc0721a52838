// Camera answers to the line rules' queries (single and double line crossing, people
// counting): each input is one answer, read by every rule.

#include <cstddef>
#include <cstdint>

#include <nx/vms_server_plugins/analytics/intelligent_analysis/double_lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/peopleCount_setting_builder.h>

#include "builder_roads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace nx::vms_server_plugins::analytics::intelligent_analysis;
    fuzz::quietLog();
    fuzz::answerRoads<lineCrossingSettingsBuilder, doubleLineCrossingSettingsBuilder,
        peopleCountSettingsBuilder>(fuzz::text(data, size));
    return 0;
}
