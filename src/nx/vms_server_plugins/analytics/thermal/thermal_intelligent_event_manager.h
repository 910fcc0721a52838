#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * Owns one camera's thermal settings pages in four lists, always visited in this order: the
 * base pages, the alarm linkages, the temperature alarm areas and the LED page. A page that
 * comes joins its list. Every operation goes to every page: texts are joined, an int result
 * is the last page's, error texts gather in the caller's text.
 */
class thermalIntelligentEventSettingManager
{
public:
    using SettingValues = std::map<std::string, std::string>;

    thermalIntelligentEventSettingManager();
    ~thermalIntelligentEventSettingManager();

    thermalIntelligentEventSettingManager(const thermalIntelligentEventSettingManager&) = delete;
    thermalIntelligentEventSettingManager& operator=(
        const thermalIntelligentEventSettingManager&) = delete;

    /** The alarm linkages' report check boxes. */
    std::string getSupportModel() const;
    /** The alarm linkages' sections. */
    std::string getDefaultModel() const;
    std::string getDefaultBaseSettingsModel() const;
    std::string getDefaultTemperatureAlarmModel() const;
    std::string getDefaultLedControlModel() const;

    void setDeviceInfo(const DeviceParam& deviceParam);
    int postGetAbilityReqCommand(std::string& err);
    int postGetReqCommand(std::string& err) const;
    int updateCurrentSetting(SettingValues& values) const;
    int applyCurrentSetting(SettingValues& values, std::string& err);

    /**
     * The same, and for every page whose write failed, its section id mapped to what that page
     * appended to the error text, so that the host can tell the user which page failed.
     */
    int applyCurrentSetting(
        SettingValues& values, std::string& err, SettingValues& sectionErrors);

    int applyActiveSetting(SettingValues& values, const std::string& activeSettingName);
    void resetActiveSetting();

private:
    using BuilderList = std::vector<std::unique_ptr<intelligentEventSetting>>;

    /** Calls `operation` on every page in order; the result is the last call's, or -1. */
    template<typename Operation>
    int forEachBuilder(Operation operation) const;

    BuilderList baseBuilders;
    BuilderList linkageBuilders;
    BuilderList temperatureAlarmBuilders;
    BuilderList ledControlBuilders;
};

} // namespace nx::vms_server_plugins::analytics::thermal
