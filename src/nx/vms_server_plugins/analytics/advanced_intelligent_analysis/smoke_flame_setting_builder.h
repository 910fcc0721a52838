#pragma once

#include "fire_rule_builder.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

/**
 * Smoke and flame: smoke or flames seen inside one of up to eight polygon regions. The
 * reference of the three fire and smoke rules.
 */
class smokeFlameSettingsBuilder: public FireRuleBuilder
{
public:
    using SmokeFlameParam = AreaRuleParam;

    smokeFlameSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
