#pragma once

#include "field_table_page.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** The camera's MCU version and sequence number ("AIThermalVersionInfo"), shown only. */
class versionInformationSettingsBuilder: public FieldTablePage
{
public:
    versionInformationSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
