#pragma once

#include "fire_rule_builder.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

/**
 * Smoker: a person smoking inside one of up to eight polygon regions. Its sensitivity is kept
 * on the plugin's side: the camera neither takes nor reports one.
 */
class smokerSettingsBuilder: public FireRuleBuilder
{
public:
    using smokerParam = AreaRuleParam;

    smokerSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
