#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Leave area: objects leaving one of the polygon regions. */
class leaveAreaSettingsBuilder: public AreaRuleBuilder
{
public:
    using LeaveAreaParam = AreaRuleParam;

    leaveAreaSettingsBuilder();

protected:
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
