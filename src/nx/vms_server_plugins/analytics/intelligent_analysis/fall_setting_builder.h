#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Fall detection: a person falls inside one of up to eight polygon regions. */
class fallSettingsBuilder: public AreaRuleBuilder
{
public:
    using FallParam = AreaRuleParam;

    fallSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
