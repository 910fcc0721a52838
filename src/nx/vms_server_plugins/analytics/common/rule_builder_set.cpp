#include "rule_builder_set.h"

#include <utility>

namespace nx::vms_server_plugins::analytics {

namespace {

/** Joined pieces, each ending in a comma: the last comma goes, what follows it stays. */
std::string joinPieces(std::string joined)
{
    const auto lastComma = joined.rfind(',');
    if (lastComma != std::string::npos)
        joined.erase(lastComma, 1);
    return joined;
}

} // namespace

RuleBuilderSet::RuleBuilderSet() = default;

RuleBuilderSet::~RuleBuilderSet() = default;

void RuleBuilderSet::add(std::unique_ptr<intelligentEventSetting> builder)
{
    m_builders.push_back(std::move(builder));
}

std::string RuleBuilderSet::getSupportModel() const
{
    std::string joined;
    for (const auto& builder: m_builders)
        joined += builder->getSupportModel();
    return joinPieces(std::move(joined));
}

std::string RuleBuilderSet::getDefaultModel() const
{
    std::string joined;
    for (const auto& builder: m_builders)
        joined += builder->getDefaultModel();
    return joinPieces(std::move(joined));
}

std::string RuleBuilderSet::buildEventSupport() const
{
    std::string joined;
    for (const auto& builder: m_builders)
        joined += builder->buildEventSupport();
    return joinPieces(std::move(joined));
}

void RuleBuilderSet::setDeviceInfo(const DeviceParam& deviceParam)
{
    for (const auto& builder: m_builders)
        builder->setDeviceInfo(deviceParam);
}

int RuleBuilderSet::postGetAbilityReqCommand(std::string& err)
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->postGetAbilityReqCommand(err);
    return result;
}

int RuleBuilderSet::postGetReqCommand(std::string& err) const
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->postGetReqCommand(err);
    return result;
}

int RuleBuilderSet::applyCurrentSetting(Values& values, std::string& err)
{
    Values ruleErrors;
    return applyCurrentSetting(values, err, ruleErrors);
}

int RuleBuilderSet::applyCurrentSetting(Values& values, std::string& err, Values& ruleErrors)
{
    int result = -1;
    for (const auto& builder: m_builders)
    {
        const auto errorStart = err.size();
        result = builder->applyCurrentSetting(values, err);
        if (result != 0 && err.size() > errorStart)
        {
            const std::string sectionId = sectionIdOf(*builder);
            if (!sectionId.empty())
                ruleErrors[sectionId] = err.substr(errorStart);
        }
    }
    return result;
}

int RuleBuilderSet::updateCurrentSetting(Values& values) const
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->updateCurrentSetting(values);
    return result;
}

int RuleBuilderSet::applyActiveSetting(Values& values, const std::string& activeSettingName)
{
    int result = -1;
    for (const auto& builder: m_builders)
        result = builder->applyActiveSetting(values, activeSettingName);
    return result;
}

void RuleBuilderSet::resetActiveSetting()
{
    for (const auto& builder: m_builders)
        builder->resetActiveSetting();
}

nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> RuleBuilderSet::parseNotifyMessagePacket(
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

} // namespace nx::vms_server_plugins::analytics
