#pragma once

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/** Smart motion: motion of persons or vehicles inside the polygon regions. */
class smartMotionSettingsBuilder: public AreaRuleBuilder
{
public:
    using SmartMotionParam = AreaRuleParam;

    smartMotionSettingsBuilder();

protected:
    void onOwnTopic() override;
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
