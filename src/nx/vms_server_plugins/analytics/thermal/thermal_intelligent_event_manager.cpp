#include "thermal_intelligent_event_manager.h"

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
template<typename Piece>
std::string joinedPieces(
    const std::vector<std::unique_ptr<intelligentEventSetting>>& builders, Piece piece)
{
    std::string joined;
    for (const auto& builder: builders)
        joined += ((*builder).*piece)();
    if (const auto lastComma = joined.rfind(','); lastComma != std::string::npos)
        joined.erase(lastComma, 1);
    return joined;
}

/** The camera keeps twenty temperature alarm areas, area 0 the rectangle area. */
constexpr int kTemperatureAlarmAreaCount = 20;

} // namespace

thermalIntelligentEventSettingManager::thermalIntelligentEventSettingManager()
{
    baseBuilders.push_back(std::make_unique<temperatureParameterSettingsBuilder>());
    baseBuilders.push_back(std::make_unique<ambientTemperatureSettingsBuilder>());
    baseBuilders.push_back(std::make_unique<privacyZoneMaskingSettingsBuilder>());
    baseBuilders.push_back(std::make_unique<versionInformationSettingsBuilder>());

    linkageBuilders.push_back(std::make_unique<thresholdAlarmSettingsBuilder>());
    linkageBuilders.push_back(std::make_unique<thresholdWarningSettingsBuilder>());
    linkageBuilders.push_back(std::make_unique<temperatureDifferenceAlarmSettingsBuilder>());
    linkageBuilders.push_back(std::make_unique<temperatureDifferenceWarningSettingsBuilder>());
    linkageBuilders.push_back(std::make_unique<temperatureSectionAlarmSettingsBuilder>());
    linkageBuilders.push_back(std::make_unique<temperatureRiseAlarmSettingsBuilder>());
    linkageBuilders.push_back(std::make_unique<temperatureRiseWarningSettingsBuilder>());

    // The temperature alarm areas 0 to 19, in ascending order.
    for (int areaId = 0; areaId < kTemperatureAlarmAreaCount; ++areaId)
    {
        temperatureAlarmBuilders.push_back(
            std::make_unique<alarmConfigurationSettingsBuilder>(areaId));
    }

    ledControlBuilders.push_back(std::make_unique<ledControlSettingsBuilder>());
}

thermalIntelligentEventSettingManager::~thermalIntelligentEventSettingManager() = default;

template<typename Operation>
int thermalIntelligentEventSettingManager::forEachBuilder(Operation operation) const
{
    int result = -1;
    for (const BuilderList* list:
        {&baseBuilders, &linkageBuilders, &temperatureAlarmBuilders, &ledControlBuilders})
    {
        for (const auto& builder: *list)
            result = operation(*builder);
    }
    return result;
}

std::string thermalIntelligentEventSettingManager::getSupportModel() const
{
    return joinedPieces(linkageBuilders, &intelligentEventSetting::getSupportModel);
}

std::string thermalIntelligentEventSettingManager::getDefaultModel() const
{
    return joinedPieces(linkageBuilders, &intelligentEventSetting::getDefaultModel);
}

std::string thermalIntelligentEventSettingManager::getDefaultBaseSettingsModel() const
{
    return joinedPieces(baseBuilders, &intelligentEventSetting::getDefaultModel);
}

std::string thermalIntelligentEventSettingManager::getDefaultTemperatureAlarmModel() const
{
    return joinedPieces(temperatureAlarmBuilders, &intelligentEventSetting::getDefaultModel);
}

std::string thermalIntelligentEventSettingManager::getDefaultLedControlModel() const
{
    return joinedPieces(ledControlBuilders, &intelligentEventSetting::getDefaultModel);
}

void thermalIntelligentEventSettingManager::setDeviceInfo(const DeviceParam& deviceParam)
{
    forEachBuilder(
        [&](intelligentEventSetting& builder) { builder.setDeviceInfo(deviceParam); return 0; });
}

int thermalIntelligentEventSettingManager::postGetAbilityReqCommand(std::string& err)
{
    return forEachBuilder(
        [&](intelligentEventSetting& builder) { return builder.postGetAbilityReqCommand(err); });
}

int thermalIntelligentEventSettingManager::postGetReqCommand(std::string& err) const
{
    return forEachBuilder(
        [&](intelligentEventSetting& builder) { return builder.postGetReqCommand(err); });
}

int thermalIntelligentEventSettingManager::updateCurrentSetting(SettingValues& values) const
{
    return forEachBuilder(
        [&](intelligentEventSetting& builder) { return builder.updateCurrentSetting(values); });
}

int thermalIntelligentEventSettingManager::applyCurrentSetting(
    SettingValues& values, std::string& err)
{
    SettingValues sectionErrors;
    return applyCurrentSetting(values, err, sectionErrors);
}

int thermalIntelligentEventSettingManager::applyCurrentSetting(
    SettingValues& values, std::string& err, SettingValues& sectionErrors)
{
    return forEachBuilder(
        [&](intelligentEventSetting& builder)
        {
            const size_t errorStart = err.size();
            const int result = builder.applyCurrentSetting(values, err);
            const auto* page = dynamic_cast<const ThermalPageBuilder*>(&builder);
            if (result != 0 && page && err.size() > errorStart)
                sectionErrors[page->sectionId()] += err.substr(errorStart);
            return result;
        });
}

int thermalIntelligentEventSettingManager::applyActiveSetting(
    SettingValues& values, const std::string& activeSettingName)
{
    return forEachBuilder(
        [&](intelligentEventSetting& builder)
        {
            return builder.applyActiveSetting(values, activeSettingName);
        });
}

void thermalIntelligentEventSettingManager::resetActiveSetting()
{
    forEachBuilder([](intelligentEventSetting& builder) { builder.resetActiveSetting(); return 0; });
}

} // namespace nx::vms_server_plugins::analytics::thermal
