#pragma once

#include <string>
#include <string_view>

#include "field_table_page.h"

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * The thermal imager's own parameters ("thermalImagerConfigureParam"): measurement, units,
 * on-screen display, alarm timing, overheat protection, dimming and the three colour bands.
 */
class temperatureParameterSettingsBuilder: public FieldTablePage
{
public:
    temperatureParameterSettingsBuilder();

protected:
    void readParamAnswer(std::string_view answer) override;
    void readParamLine(const std::string& key, std::string_view value) override;
    /** The measuring range, which the page shows but does not send. */
    bool reportsOwnValue(const std::string& key, std::string_view value) const override;
};

} // namespace nx::vms_server_plugins::analytics::thermal
