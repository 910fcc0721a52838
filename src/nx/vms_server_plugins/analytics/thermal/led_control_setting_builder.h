#pragma once

#include <string>
#include <string_view>

#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>

#include "thermal_page_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** The thermal camera's LED: display mode, brightness, flicker interval, timer schedule. */
class ledControlSettingsBuilder: public ThermalPageBuilder
{
public:
    struct ledControlParam
    {
        int ledId = 0;
        int displayMode = 0;
        int brightness = 0;
        int flickerInterval = 0; //< Milliseconds; 0: not set.
        /** The timer mode's schedule; the rules' schedule reader fills a RuleParam. */
        nx::vms_server_plugins::analytics::RuleParam timer;
    };

    ledControlSettingsBuilder();

    const ledControlParam& led() const { return param; }

    /** Host value of the LED number. */
    std::string getLedIDType() const;
    /** Host value of the display mode; codes without a choice of their own show as "open". */
    std::string getLedDisplayType() const;

protected:
    std::string sectionItems() const override;
    void readParamAnswer(std::string_view answer) override;
    void takeHostValues(const SettingValues& values) override;
    void giveHostValues(SettingValues& values) const override;
    std::string setQueryParams() const override;

private:
    ledControlParam param;
};

} // namespace nx::vms_server_plugins::analytics::thermal
