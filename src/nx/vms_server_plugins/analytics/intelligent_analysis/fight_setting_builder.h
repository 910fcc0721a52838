#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Fight detection: people fight inside one of up to eight polygon regions. */
class fightSettingsBuilder: public AreaRuleBuilder
{
public:
    using FightParam = AreaRuleParam;

    fightSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
