/*
 * Fills a camera's rule set with one builder per rule and tells the base class which settings
 * section belongs to which builder. The builders are created without any camera data, and the base
 * class takes ownership of each as it is added.
 */
#include "intelligent_event_manager.h"

#include <memory>

#include "double_lineCrossing_setting_builder.h"
#include "enterarea_setting_builder.h"
#include "fall_setting_builder.h"
#include "fight_setting_builder.h"
#include "instrusion_setting_builder.h"
#include "leavearea_setting_builder.h"
#include "lineCrossing_setting_builder.h"
#include "multi_loitering_setting_builder.h"
#include "noparking_setting_builder.h"
#include "peopleCount_setting_builder.h"
#include "periIntrus_setting_builder.h"
#include "quelen_setting_builder.h"
#include "retrograde_setting_builder.h"
#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>
#include "running_setting_builder.h"
#include "smart_motion_setting_builder.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

intelligentEventSettingManager::intelligentEventSettingManager()
{
    // The host shows the rules in this order.
    add(std::make_unique<InstrusionSettingsBuilder>());
    // The sequence matches kEventTypes in engine.cpp entry for entry. A rule added, removed or
    // moved here needs the same change there, or the two lists no longer run in the same order.
    add(std::make_unique<lineCrossingSettingsBuilder>());
    add(std::make_unique<doubleLineCrossingSettingsBuilder>());
    add(std::make_unique<multiLoiteringSettingsBuilder>());
    add(std::make_unique<retrogradeSettingsBuilder>());
    add(std::make_unique<peopleCountSettingsBuilder>());
    add(std::make_unique<enterAreaSettingsBuilder>());
    add(std::make_unique<leaveAreaSettingsBuilder>());
    add(std::make_unique<smartMotionSettingsBuilder>());
    add(std::make_unique<noparkingSettingsBuilder>());
    add(std::make_unique<fallSettingsBuilder>());
    add(std::make_unique<fightSettingsBuilder>());
    add(std::make_unique<runningSettingsBuilder>());
    add(std::make_unique<quelenSettingsBuilder>());
    add(std::make_unique<periIntrusSettingsBuilder>());
}

std::string intelligentEventSettingManager::sectionIdOf(
    const intelligentEventSetting& builder) const
{
    // The section id is reached through RuleBuilderCore, so the builder is cast to it. The pointer
    // form of the cast gives null for any other kind of builder instead of throwing.
    if (const auto* rule = dynamic_cast<const RuleBuilderCore*>(&builder))
        return rule->sectionId();
    // An empty id stands for a builder that is not based on RuleBuilderCore.
    return {};
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
