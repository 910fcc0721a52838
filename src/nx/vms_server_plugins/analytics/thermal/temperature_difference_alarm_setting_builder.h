#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Temperature difference alarm: the spread of an area's temperatures above its alarm value. */
class temperatureDifferenceAlarmSettingsBuilder: public AlarmLinkageBuilder
{
public:
    temperatureDifferenceAlarmSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
