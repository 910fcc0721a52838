/*
 * Fills the set with its fire and smoke rule builders and tells the base class which settings
 * section a builder belongs to.
 */
#include "advanced_intelligent_event_manager.h"

#include <memory>

#include "fire_spot_setting_builder.h"
#include "smoke_flame_setting_builder.h"
#include "smoker_setting_builder.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

advancedIntelligentEventSettingManager::advancedIntelligentEventSettingManager()
{
    add(std::make_unique<smokerSettingsBuilder>());
    add(std::make_unique<smokeFlameSettingsBuilder>());
    add(std::make_unique<fireSpotSettingsBuilder>());
}

std::string advancedIntelligentEventSettingManager::sectionIdOf(
    const intelligentEventSetting& builder) const
{
    // The cast gives null for a builder not derived from RuleBuilderCore, and such a builder gets
    // an empty section id.
    if (const auto* rule = dynamic_cast<const nx::vms_server_plugins::analytics::RuleBuilderCore*>(&builder))
        return rule->sectionId();
    return {};
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
