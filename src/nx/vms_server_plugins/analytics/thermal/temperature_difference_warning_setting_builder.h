#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Temperature difference warning: the spread of an area's temperatures above its warning value. */
class temperatureDifferenceWarningSettingsBuilder: public AlarmLinkageBuilder
{
public:
    temperatureDifferenceWarningSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
