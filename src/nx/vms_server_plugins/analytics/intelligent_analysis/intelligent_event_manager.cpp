#include "intelligent_event_manager.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>

#include "double_lineCrossing_setting_builder.h"
#include "enterarea_setting_builder.h"
#include "fall_setting_builder.h"
#include "fight_setting_builder.h"
#include "instrusion_setting_builder.h"
#include "leavearea_setting_builder.h"
#include "lineCrossing_setting_builder.h"
#include "multi_loitering_setting_builder.h"
#include "noparking_setting_builder.h"
#include "peopleCount_setting_builder.h"
#include "periIntrus_setting_builder.h"
#include "quelen_setting_builder.h"
#include "retrograde_setting_builder.h"
#include "rule_builder_core.h"
#include "running_setting_builder.h"
#include "smart_motion_setting_builder.h"

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

using Values = std::map<std::string, std::string>;

/** Joined pieces, each ending in a comma: the last comma goes, what follows it stays. */
std::string joinPieces(std::string joined)
{
    const auto lastComma = joined.rfind(',');
    if (lastComma != std::string::npos)
        joined.erase(lastComma, 1);
    return joined;
}

/** The id of the rule's settings section, when the builder is one of the rule builders. */
std::string ruleSettingsId(const intelligentEventSetting& builder)
{
    if (const auto* rule = dynamic_cast<const RuleBuilderCore*>(&builder))
        return kIntelligent + rule->ruleKey();
    return {};
}

} // namespace

intelligentEventSettingManager::intelligentEventSettingManager()
{
    // The host shows the rules in this order.
    m_builders.push_back(std::make_unique<InstrusionSettingsBuilder>());
    m_builders.push_back(std::make_unique<lineCrossingSettingsBuilder>());
    m_builders.push_back(std::make_unique<doubleLineCrossingSettingsBuilder>());
    m_builders.push_back(std::make_unique<multiLoiteringSettingsBuilder>());
    m_builders.push_back(std::make_unique<retrogradeSettingsBuilder>());
    m_builders.push_back(std::make_unique<peopleCountSettingsBuilder>());
    m_builders.push_back(std::make_unique<enterAreaSettingsBuilder>());
    m_builders.push_back(std::make_unique<leaveAreaSettingsBuilder>());
    m_builders.push_back(std::make_unique<smartMotionSettingsBuilder>());
    m_builders.push_back(std::make_unique<noparkingSettingsBuilder>());
    m_builders.push_back(std::make_unique<fallSettingsBuilder>());
    m_builders.push_back(std::make_unique<fightSettingsBuilder>());
    m_builders.push_back(std::make_unique<runningSettingsBuilder>());
    m_builders.push_back(std::make_unique<quelenSettingsBuilder>());
    m_builders.push_back(std::make_unique<periIntrusSettingsBuilder>());
}

intelligentEventSettingManager::~intelligentEventSettingManager() = default;

std::string intelligentEventSettingManager::getSupportModel() const
{
    std::string joined;
    for (const auto& builder: m_builders)
        joined += builder->getSupportModel();
    return joinPieces(std::move(joined));
}

std::string intelligentEventSettingManager::getDefaultModel() const
{
    std::string joined;
    for (const auto& builder: m_builders)
        joined += builder->getDefaultModel();
    return joinPieces(std::move(joined));
}

std::string intelligentEventSettingManager::buildEventSupport() const
{
    std::string joined;
    for (const auto& builder: m_builders)
        joined += builder->buildEventSupport();
    return joinPieces(std::move(joined));
}

void intelligentEventSettingManager::setDeviceInfo(const DeviceParam& deviceParam)
{
    for (const auto& builder: m_builders)
        builder->setDeviceInfo(deviceParam);
}

int intelligentEventSettingManager::postGetAbilityReqCommand(std::string& err)
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->postGetAbilityReqCommand(err);
    return result;
}

int intelligentEventSettingManager::postGetReqCommand(std::string& err) const
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->postGetReqCommand(err);
    return result;
}

int intelligentEventSettingManager::applyCurrentSetting(Values& values, std::string& err)
{
    Values ruleErrors;
    return applyCurrentSetting(values, err, ruleErrors);
}

int intelligentEventSettingManager::applyCurrentSetting(
    Values& values, std::string& err, Values& ruleErrors)
{
    int result = -1;
    for (const auto& builder: m_builders)
    {
        const auto errorStart = err.size();
        result = builder->applyCurrentSetting(values, err);
        if (result != 0 && err.size() > errorStart)
        {
            const std::string settingsId = ruleSettingsId(*builder);
            if (!settingsId.empty())
                ruleErrors[settingsId] = err.substr(errorStart);
        }
    }
    return result;
}

int intelligentEventSettingManager::updateCurrentSetting(Values& values) const
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->updateCurrentSetting(values);
    return result;
}

int intelligentEventSettingManager::applyActiveSetting(
    Values& values, const std::string& activeSettingName)
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->applyActiveSetting(values, activeSettingName);
    return result;
}

void intelligentEventSettingManager::resetActiveSetting()
{
    for (const auto& builder: m_builders)
        builder->resetActiveSetting();
}

nx::sdk::Ptr<nx::sdk::analytics::EventMetadata>
    intelligentEventSettingManager::parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage,
        std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots)
{
    for (const auto& builder: m_builders)
    {
        if (auto event = builder->parseNotifyMessagePacket(notificationMessage, bestShots))
            return event;
    }
    return nullptr;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
