#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Retrograde: objects moving against the allowed direction inside the polygon regions. */
class retrogradeSettingsBuilder: public AreaRuleBuilder
{
public:
    using retrogradeParam = AreaRuleParam;

    retrogradeSettingsBuilder();

protected:
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
