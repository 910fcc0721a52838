#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Intrusion: objects come to be inside, or cease to be inside, one of up to eight polygon
 * regions, optionally only persons, cars or both. The reference for every other rule.
 */
class InstrusionSettingsBuilder: public AreaRuleBuilder
{
public:
    using InstrusionParam = AreaRuleParam;

    InstrusionSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
