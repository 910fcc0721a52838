#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Running detection: a person runs inside one of up to eight polygon regions. */
class runningSettingsBuilder: public AreaRuleBuilder
{
public:
    using RunningParam = AreaRuleParam;

    runningSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
