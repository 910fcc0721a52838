#include "rule_builder_set.h"

#include "camera_transport.h"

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

/** Whether the host is offered the builder's section: a rule the camera lacks has none. */
bool offersSection(const intelligentEventSetting& builder)
{
    return !builder.getDefaultModel().empty();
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

template<typename Query>
bool RuleBuilderSet::queryPass(Query query, int& result) const
{
    for (const auto& builder: m_builders)
    {
        result = query(*builder);
        if (builder->lastQueryUnanswered())
            return false;
    }
    return true;
}

int RuleBuilderSet::postGetAbilityReqCommand(std::string& err)
{
    const camera_transport::OperationScope operation;
    int result = -1;
    queryPass([&err](intelligentEventSetting& builder)
        { return builder.postGetAbilityReqCommand(err); }, result);
    return result;
}

int RuleBuilderSet::postGetReqCommand(std::string& err) const
{
    const camera_transport::OperationScope operation;
    int result = -1;
    queryPass([&err](intelligentEventSetting& builder)
        { return builder.postGetReqCommand(err); }, result);
    return result;
}

int RuleBuilderSet::readCamera(std::string& err)
{
    const camera_transport::OperationScope operation;
    int result = -1;
    if (queryPass([&err](intelligentEventSetting& builder)
        { return builder.postGetAbilityReqCommand(err); }, result))
    {
        result = postGetReqCommand(err);
    }
    return result;
}

bool RuleBuilderSet::readAgain(
    intelligentEventSetting& builder, std::string& err, bool& unreachable) const
{
    if (unreachable)
    {
        err += kPostGetRequestFail;
        return false;
    }
    // A camera that answered beyond the size the client reads would answer the same again.
    if (builder.readAnswerTooLarge())
    {
        err += builder.readFailureText();
        return false;
    }
    // A builder whose ability query went unanswered too asks for its ability first.
    if (!builder.abilityAnswered())
    {
        builder.postGetAbilityReqCommand(err);
        unreachable = builder.lastQueryUnanswered();
        if (unreachable)
            return false;
    }
    builder.postGetReqCommand(err);
    unreachable = builder.lastQueryUnanswered();
    // An answer about something else than what was asked is no reading either.
    return !unreachable && builder.holdsCameraValues();
}

void RuleBuilderSet::takeCameraValues(intelligentEventSetting& builder, Values& values) const
{
    Values cameraValues = values;
    builder.updateCurrentSetting(cameraValues);
    for (const auto& [id, cameraValue]: cameraValues)
    {
        // What the host sends other than it was left is the user's change: that stays.
        const auto hostValue = values.find(id);
        const auto leftValue = m_valuesLeftToHost.find(id);
        const bool changedByUser = hostValue != values.end()
            && leftValue != m_valuesLeftToHost.end() && hostValue->second != leftValue->second;
        if (!changedByUser)
            values[id] = cameraValue;
    }
}

int RuleBuilderSet::applyCurrentSetting(Values& values, std::string& err)
{
    Values ruleErrors;
    return applyCurrentSetting(values, err, ruleErrors);
}

int RuleBuilderSet::applyCurrentSetting(Values& values, std::string& err, Values& ruleErrors)
{
    const camera_transport::OperationScope operation;
    int result = -1;
    // A request of this delivery got no answer at all (a read, or a write): the camera is
    // asked nothing more, each further request would cost another time-out.
    bool unreachable = false;
    for (const auto& builder: m_builders)
    {
        const auto errorStart = err.size();
        builder->setWritesHeld(unreachable);
        // Construction defaults must never go to the camera: a rule is written only on top
        // of values the camera gave it. A rule the camera lacks is neither read nor written.
        const bool readNow = !builder->holdsCameraValues() && offersSection(*builder);
        if (readNow && !readAgain(*builder, err, unreachable))
        {
            result = -1;
        }
        else
        {
            if (readNow)
                takeCameraValues(*builder, values);
            result = builder->applyCurrentSetting(values, err);
            unreachable = unreachable || builder->lastWriteUnanswered();
        }
        if (result != 0 && err.size() > errorStart)
        {
            const std::string sectionId = sectionIdOf(*builder);
            if (!sectionId.empty())
                ruleErrors[sectionId] += err.substr(errorStart);
        }
    }
    return result;
}

int RuleBuilderSet::updateCurrentSetting(Values& values) const
{
    int result = -1;
    bool someLeftToHost = false;
    for (const auto& builder: m_builders)
    {
        // A builder without camera values has only its defaults: the host keeps its own.
        if (!builder->holdsCameraValues())
        {
            someLeftToHost = true;
            continue;
        }
        result = builder->updateCurrentSetting(values);
    }
    if (someLeftToHost)
        m_valuesLeftToHost = values;
    return result;
}

RuleBuilderSet::Values RuleBuilderSet::unreadSections() const
{
    Values sections;
    for (const auto& builder: m_builders)
    {
        // A rule the camera does not have has no section to tell it in.
        if (builder->holdsCameraValues() || !offersSection(*builder))
            continue;
        const std::string sectionId = sectionIdOf(*builder);
        if (!sectionId.empty())
            sections[sectionId] = builder->readFailureText();
    }
    return sections;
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
