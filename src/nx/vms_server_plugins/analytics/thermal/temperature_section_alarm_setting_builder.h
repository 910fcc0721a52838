#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Temperature section alarm: a temperature inside the area's alarm range. */
class temperatureSectionAlarmSettingsBuilder: public AlarmLinkageBuilder
{
public:
    temperatureSectionAlarmSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
