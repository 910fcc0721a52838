#pragma once

#include <string>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include "field_table_page.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** The thermal camera's LED: display mode, brightness, flicker interval, timer schedule. */
class ledControlSettingsBuilder: public FieldTablePage
{
public:
    ledControlSettingsBuilder();

    /** Host value of the LED number. */
    std::string getLedIDType() const;
    /** Host value of the display mode; codes without a choice of their own show as "open". */
    std::string getLedDisplayType() const;

    int scheduleCount() const { return m_scheduleCount; }

protected:
    /** The timer schedule, when the answer gives one, adds up. */
    std::string recordFault(const CameraAnswer& answer) const override;
    void readParamAnswer(const CameraAnswer& answer) override;
    void takeHostValues(const SettingValues& values) override;
    std::string setQueryParams() const override;

private:
    std::string hostValueOf(const std::string& suffix) const;

    int m_scheduleCount = 0;
    scheduleConfig m_schedules[kMaxScheduleCount];
};

} // namespace nx::vms_server_plugins::analytics::thermal
