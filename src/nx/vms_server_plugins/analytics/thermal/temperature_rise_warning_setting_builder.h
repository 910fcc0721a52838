#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Temperature rise warning: an area warming faster than its warning value. */
class temperatureRiseWarningSettingsBuilder: public AlarmLinkageBuilder
{
public:
    temperatureRiseWarningSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
