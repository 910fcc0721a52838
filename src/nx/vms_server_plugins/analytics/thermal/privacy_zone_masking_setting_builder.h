#pragma once

#include <string>
#include <string_view>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include "field_table_page.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** The camera's privacy masks ("shieldArea"): two switches and up to eight mask polygons. */
class privacyZoneMaskingSettingsBuilder: public FieldTablePage
{
public:
    privacyZoneMaskingSettingsBuilder();

    int maxRegionNumber() const { return maxRegionNum; }
    int regionCount() const { return m_regionCount; }
    const regionConfig& region(int index) const { return m_regions[index]; }

    /** Figure value to region: its point count, 0 for no polygon, -1 for a text not JSON. */
    int getReginPoint(const std::string& figureText, regionConfig& region, std::string& err) const;
    /** Region to the figure value of polygon `number`; a negative number: the empty value. */
    int setReginPoint(int number, std::string& figureText, const regionConfig& region) const;

protected:
    std::string figureItems() const override;
    void readAbilityLine(const std::string& key, std::string_view value) override;
    /** The mask list adds up, its points are numbers. */
    std::string recordFault(const CameraAnswer& answer) const override;
    void readParamAnswer(const CameraAnswer& answer) override;
    /** The mask list. */
    bool reportsOwnValues(const CameraAnswer& answer) const override;
    void giveHostValues(SettingValues& values) const override;
    int takeHostFigures(const SettingValues& values, std::string& err) override;
    std::string setQueryParams() const override;

private:
    int maxRegionNum = 1;
    int m_regionCount = 0;
    regionConfig m_regions[kMaxRegionCount];
    /** The camera has reported its mask list, or the user has changed a mask. */
    bool m_masksKnown = false;
};

} // namespace nx::vms_server_plugins::analytics::thermal
