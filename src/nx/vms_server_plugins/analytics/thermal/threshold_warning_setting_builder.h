#pragma once

#include "alarm_linkage_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** Threshold warning: a temperature above the area's warning value. */
class thresholdWarningSettingsBuilder: public AlarmLinkageBuilder
{
public:
    thresholdWarningSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
