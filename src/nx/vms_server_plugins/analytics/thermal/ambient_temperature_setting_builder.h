#pragma once

#include "field_table_page.h"

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * The camera's ambient temperature ("environmentTemperature") and, shown only, its
 * self-adaptive one.
 */
class ambientTemperatureSettingsBuilder: public FieldTablePage
{
public:
    ambientTemperatureSettingsBuilder();
};

} // namespace nx::vms_server_plugins::analytics::thermal
