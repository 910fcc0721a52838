#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Temperature rise alarm: an area warming faster than its alarm value. */
class temperatureRiseAlarmSettingsBuilder: public AlarmLinkageBuilder
{
public:
    temperatureRiseAlarmSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
