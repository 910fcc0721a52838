#pragma once

#include <string>
#include <string_view>

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Illegal parking: a vehicle stays inside one of up to eight polygon regions. Its alarm
 * interval, "draw" and "minLeftTime" are the camera's own: read from its answer and sent back
 * as they were, never offered to the host.
 */
class noparkingSettingsBuilder: public AreaRuleBuilder
{
public:
    noparkingSettingsBuilder();

    int parseGetAbilityReqCommand(const std::string& answer) override;

protected:
    QueryParams ownParamsAfterEnable() const override;
    QueryParams ownParamsAfterAlarmInterval() const override;
    void readOwnValues(const CameraAnswer& answer) override;
    void onOwnTopic() override;
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;

private:
    bool draw = false;
    int minLeftTime = 5;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
