// Camera answers to the polygon rules' queries (intelligent analysis area and behaviour rules,
// the fire and smoke region rules): each input is one answer, read by every rule.

#include <cstddef>
#include <cstdint>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoke_flame_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoker_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/fall_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/instrusion_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/multi_loitering_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/noparking_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/quelen_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/retrograde_setting_builder.h>

#include "builder_roads.h"

// Hands the whole input, as one string, to eight settings builders from two namespaces. No byte is
// set aside to pick a rule, so a plain text camera answer can serve as a corpus file as it stands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace nx::vms_server_plugins::analytics;
    // Runs for each input, and has to come before the builders do, or their log lines would still
    // be written.
    fuzz::quietLog();
    // The size goes along with the pointer because the input has no terminating zero.
    fuzz::answerRoads<intelligent_analysis::InstrusionSettingsBuilder,
        intelligent_analysis::retrogradeSettingsBuilder,
        intelligent_analysis::fallSettingsBuilder,
        intelligent_analysis::multiLoiteringSettingsBuilder,
        intelligent_analysis::noparkingSettingsBuilder,
        intelligent_analysis::quelenSettingsBuilder,
        advanced_intelligent_analysis::smokerSettingsBuilder,
        advanced_intelligent_analysis::smokeFlameSettingsBuilder>(fuzz::text(data, size));
    // Zero tells libFuzzer the input was accepted; a failed check aborts in fuzz::fail and does
    // not get here.
    return 0;
}
