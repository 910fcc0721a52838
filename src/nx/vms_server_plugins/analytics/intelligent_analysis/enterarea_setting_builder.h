#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Enter area: objects entering one of the polygon regions. */
class enterAreaSettingsBuilder: public AreaRuleBuilder
{
public:
    using EnterAreaParam = AreaRuleParam;

    enterAreaSettingsBuilder();

protected:
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
