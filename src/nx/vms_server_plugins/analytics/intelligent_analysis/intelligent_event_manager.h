#pragma once

#include <string>

#include <nx/vms_server_plugins/analytics/common/rule_builder_set.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Owns one camera's fifteen rule builders in their fixed order (the order the host shows the
 * rules in) and passes every builder operation to all of them.
 */
class intelligentEventSettingManager: public RuleBuilderSet
{
public:
    intelligentEventSettingManager();

protected:
    std::string sectionIdOf(const intelligentEventSetting& builder) const override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
