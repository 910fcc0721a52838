#pragma once

#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/rule_builder_set.h>

namespace nx::vms_server_plugins::analytics::thermal {

/**
 * Owns one camera's thermal settings pages in four lists, always visited in this order: the
 * base pages, the alarm linkages, the temperature alarm areas and the LED page. Every
 * operation goes to every page in that order, as the shared builder list does it; the
 * settings model is composed list by list.
 */
class thermalIntelligentEventSettingManager: public RuleBuilderSet
{
public:
    using SettingValues = Values;

    thermalIntelligentEventSettingManager();
    ~thermalIntelligentEventSettingManager() override;

    // getSupportModel (the alarm linkages' report check boxes, the only pages that have
    // any) is the whole list's.

    /** The alarm linkages' sections: hides the whole list's sections on purpose. */
    std::string getDefaultModel() const;
    std::string getDefaultBaseSettingsModel() const;
    std::string getDefaultTemperatureAlarmModel() const;
    std::string getDefaultLedControlModel() const;

protected:
    std::string sectionIdOf(const intelligentEventSetting& builder) const override;

private:
    using PageList = std::vector<const intelligentEventSetting*>;

    /** Adds the page to the whole list and to `list`. */
    void addPage(PageList& list, std::unique_ptr<intelligentEventSetting> page);

    PageList baseBuilders;
    PageList linkageBuilders;
    PageList temperatureAlarmBuilders;
    PageList ledControlBuilders;
};

} // namespace nx::vms_server_plugins::analytics::thermal
