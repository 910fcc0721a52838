#pragma once

#include <string>

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Area people limit: more people than the camera's limit are inside the polygon regions. The
 * limit itself is set on the camera only. Events are captioned "Area People Detect".
 */
class quelenSettingsBuilder: public AreaRuleBuilder
{
public:
    using QuelenParam = AreaRuleParam;

    quelenSettingsBuilder();

    int postGetReqCommand(std::string& err) override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
