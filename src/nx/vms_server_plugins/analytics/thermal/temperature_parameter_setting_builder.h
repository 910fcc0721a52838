#pragma once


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
    void readParamAnswer(const CameraAnswer& answer) override;
    /** The measuring range, which the page shows but does not send. */
    bool reportsOwnValues(const CameraAnswer& answer) const override;
};

} // namespace nx::vms_server_plugins::analytics::thermal
