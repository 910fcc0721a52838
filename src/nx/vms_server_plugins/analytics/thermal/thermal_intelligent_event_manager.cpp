/*
 * Builds one camera's set of thermal pages and composes the settings model from them. The
 * constructor hands each page to the RuleBuilderSet base and also keeps a plain pointer to it in
 * one of four lists. The base works on the whole set, while the four model getters each join the
 * sections of one list. The order of the addPage calls is therefore both the order of the whole
 * set and the order of the sections within a list.
 */
#include "thermal_intelligent_event_manager.h"

#include <memory>
#include <utility>

#include "alarm_configuration_setting_builder.h"
#include "ambient_temperature_setting_builder.h"
#include "led_control_setting_builder.h"
#include "privacy_zone_masking_setting_builder.h"
#include "temperature_parameter_setting_builder.h"
#include "temperature_difference_alarm_setting_builder.h"
#include "temperature_difference_warning_setting_builder.h"
#include "temperature_rise_alarm_setting_builder.h"
#include "temperature_rise_warning_setting_builder.h"
#include "temperature_section_alarm_setting_builder.h"
#include "thermal_page_builder.h"
#include "threshold_alarm_setting_builder.h"
#include "threshold_warning_setting_builder.h"
#include "version_information_setting_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

/** The pieces of a list, each ending in a comma, joined; the very last comma goes. */
std::string joinedSections(const std::vector<const intelligentEventSetting*>& builders)
{
    std::string joined;
    for (const auto* builder: builders)
        joined += builder->getDefaultModel();
    // A section piece ends in a comma and a newline, so the comma is searched for from the end
    // instead of cutting the last character. Pieces "a," and "b," become "a,b"; when no page gives
    // a section there is no comma and the text stays empty.
    if (const auto lastComma = joined.rfind(','); lastComma != std::string::npos)
        joined.erase(lastComma, 1);
    return joined;
}

/** The camera keeps twenty temperature alarm areas, area 0 the rectangle area. */
constexpr int kTemperatureAlarmAreaCount = 20;

} // namespace

thermalIntelligentEventSettingManager::thermalIntelligentEventSettingManager()
{
    addPage(baseBuilders, std::make_unique<temperatureParameterSettingsBuilder>());
    addPage(baseBuilders, std::make_unique<ambientTemperatureSettingsBuilder>());
    addPage(baseBuilders, std::make_unique<privacyZoneMaskingSettingsBuilder>());
    addPage(baseBuilders, std::make_unique<versionInformationSettingsBuilder>());

    addPage(linkageBuilders, std::make_unique<thresholdAlarmSettingsBuilder>());
    addPage(linkageBuilders, std::make_unique<thresholdWarningSettingsBuilder>());
    addPage(linkageBuilders, std::make_unique<temperatureDifferenceAlarmSettingsBuilder>());
    addPage(linkageBuilders, std::make_unique<temperatureDifferenceWarningSettingsBuilder>());
    addPage(linkageBuilders, std::make_unique<temperatureSectionAlarmSettingsBuilder>());
    addPage(linkageBuilders, std::make_unique<temperatureRiseAlarmSettingsBuilder>());
    addPage(linkageBuilders, std::make_unique<temperatureRiseWarningSettingsBuilder>());

    // The temperature alarm areas 0 to 19, in ascending order.
    for (int areaId = 0; areaId < kTemperatureAlarmAreaCount; ++areaId)
    {
        // The area number is the only thing that tells these pages apart at construction; the loop
        // passes 0 to 19.
        addPage(temperatureAlarmBuilders,
            std::make_unique<alarmConfigurationSettingsBuilder>(areaId));
    }

    addPage(ledControlBuilders, std::make_unique<ledControlSettingsBuilder>());
}

thermalIntelligentEventSettingManager::~thermalIntelligentEventSettingManager() = default;

void thermalIntelligentEventSettingManager::addPage(
    PageList& list, std::unique_ptr<intelligentEventSetting> page)
{
    // The pointer must be taken before the move, which gives the unique_ptr away. It stays good
    // afterwards because the page object itself does not move, only its ownership.
    list.push_back(page.get());
    add(std::move(page));
}

std::string thermalIntelligentEventSettingManager::sectionIdOf(
    const intelligentEventSetting& builder) const
{
    // A builder of another kind has no thermal section id and yields an empty text.
    if (const auto* page = dynamic_cast<const ThermalPageBuilder*>(&builder))
        return page->sectionId();
    return {};
}

std::string thermalIntelligentEventSettingManager::getDefaultModel() const
{
    // ThermalPageBuilder::getDefaultModel gives an empty text for an unsupported page, so such a
    // page leaves no stray comma in the joined list.
    return joinedSections(linkageBuilders);
}

std::string thermalIntelligentEventSettingManager::getDefaultBaseSettingsModel() const
{
    return joinedSections(baseBuilders);
}

std::string thermalIntelligentEventSettingManager::getDefaultTemperatureAlarmModel() const
{
    return joinedSections(temperatureAlarmBuilders);
}

std::string thermalIntelligentEventSettingManager::getDefaultLedControlModel() const
{
    return joinedSections(ledControlBuilders);
}

} // namespace nx::vms_server_plugins::analytics::thermal
