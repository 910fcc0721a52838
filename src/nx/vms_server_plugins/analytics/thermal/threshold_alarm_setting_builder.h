#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Threshold alarm: a temperature above the area's alarm value. */
class thresholdAlarmSettingsBuilder: public AlarmLinkageBuilder
{
public:
    thresholdAlarmSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
