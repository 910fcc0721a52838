#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Perimeter: objects entering the perimeter regions; can take a snapshot on an alarm. */
class periIntrusSettingsBuilder: public AreaRuleBuilder
{
public:
    using PeriIntrusParam = AreaRuleParam;

    periIntrusSettingsBuilder();

protected:
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
