#pragma once

#include <string>
#include <string_view>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include "field_table_page.h"

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * One of the camera's twenty temperature alarm areas ("temperAlarmParam"): its switches,
 * shape, alarm type and thresholds, and for areas 1 to 19 its line or polygon. Area 0 is the
 * rectangle area: it is always a rectangle and has no figure on the page.
 */
class alarmConfigurationSettingsBuilder: public FieldTablePage
{
public:
    explicit alarmConfigurationSettingsBuilder(int areaId);

    int areaId() const { return mConfigSerialNumber; }
    int maxRegionNumber() const { return maxRegionNum; }
    const lineConfig& line() const { return m_line; }
    const regionConfig& region() const { return m_region; }

protected:
    std::string figureItems() const override;
    void readAbilityLine(const std::string& key, std::string_view value) override;
    /**
     * The answer's first "areaId" names this area, its points add up and it reports a field
     * of it.
     */
    std::string recordFault(const CameraAnswer& answer) const override;
    void readParamAnswer(const CameraAnswer& answer) override;
    void giveHostValues(SettingValues& values) const override;
    int takeHostFigures(const SettingValues& values, std::string& err) override;
    std::string setQueryParams() const override;

private:
    int shape() const;
    /** The shape the answer gives the area, or the one it had when the answer gives none. */
    int shapeIn(const CameraAnswer& answer) const;
    /** The point list of the set command ("QZPointCoordinate..."), by the area's shape. */
    std::string pointList() const;

    int maxRegionNum = 1;
    lineConfig m_line;
    regionConfig m_region;
    // The camera has reported points of the figure, or the user has drawn it.
    bool m_lineKnown = false;
    bool m_regionKnown = false;
    const int mConfigSerialNumber;
};

} // namespace nx::vms_server_plugins::analytics::thermal
