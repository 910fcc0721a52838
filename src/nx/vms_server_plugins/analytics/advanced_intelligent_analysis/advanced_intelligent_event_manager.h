#pragma once

#include <string>

#include <nx/vms_server_plugins/analytics/common/rule_builder_set.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

/**
 * One camera's three fire and smoke rule builders in their fixed order: smoker, smoke and
 * flame, fire spot. That order is the order of the report switches, the settings sections,
 * the supported event types, the camera requests and the search for a notification's event.
 */
class advancedIntelligentEventSettingManager: public RuleBuilderSet
{
public:
    advancedIntelligentEventSettingManager();

protected:
    std::string sectionIdOf(const intelligentEventSetting& builder) const override;
};

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
