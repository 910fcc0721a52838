// What the device agents and engines of the rule plugins (intelligent analysis, fire and
// smoke, thermal) share: the settings road (first delivery, later deliveries, plugin-side settings,
// active-setting changes), the metadata road up to the manager, and the manifest texts.
// The agents keep their own entry points and locking; these do the work in between.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/helpers/event_metadata_packet.h>
#include <nx/sdk/helpers/active_setting_changed_response.h>
#include <nx/sdk/helpers/settings_response.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/ptr.h>

#include "utils.h"

namespace nx::vms_server_plugins::analytics {

using SettingsValues = std::map<std::string, std::string>;

/** One event type of an engine manifest's type library. */
struct ManifestEventType
{
    const std::string& id;
    const char* name;
};

/** The entries of "eventTypes", stateful and region dependent, in the given order. */
std::string manifestEventTypes(const std::vector<ManifestEventType>& types);

/** An engine manifest: type library, capabilities, "metadata" stream, the settings model. */
std::string ruleEngineManifest(
    const std::string& eventTypes, const std::string& capabilities, const std::string& model);

/**
 * A device agent settings model: one group box (`reportCaption`) holding the rules' report
 * switches, then the rules' sections. The pieces are JSON array elements joined without a
 * trailing comma, so they go into the arrays as they are.
 */
std::string ruleSettingsModel(
    const std::string& reportCaption, const std::string& reportSwitches,
    const std::string& sections);

/** A device agent manifest offering the given "supportedTypes" entries. */
std::string ruleDeviceAgentManifest(const std::string& supportedTypes);

/** The text as the JSON writer puts it. */
std::string normalizedJson(const std::string& text);

/** A settings response with these values and this model, and an error per section id. */
nx::sdk::Ptr<nx::sdk::SettingsResponse> makeSettingsResponse(
    SettingsValues values, const std::string& model, const SettingsValues& errors = {});

/**
 * The first notification message of a metadata document of exactly `dataSize` bytes: the
 * root must be named exactly "MetadataStream"; below it names are matched without prefix and
 * letter case. Null when the text does not parse or the root is another (both logged under
 * `logPrefix`, the agent's own), or there is no "Event"; a document with an "Event" but no
 * message gives null with `hasEvent` set.
 */
tinyxml2::XMLElement* firstNotificationMessage(tinyxml2::XMLDocument& document,
    const char* data, int dataSize, const std::string& logPrefix, bool& hasEvent);

/** An event packet of the one event, stamped with the time and zero duration. */
nx::sdk::analytics::EventMetadataPacket* makeEventPacket(
    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> event, int64_t timestampUs);

/**
 * The event packet of the document's first notification message, stamped with the time:
 * `parse` turns the message into an event (null for none). Null when the document has no
 * "Event" or `parse` gives no event; reads exactly `dataSize` bytes of `data` and logs under
 * `logPrefix`, the agent's own.
 */
template<typename ParseFunc>
nx::sdk::analytics::EventMetadataPacket* firstMessageEventPacket(const char* data,
    int dataSize, int64_t timestampUs, const std::string& logPrefix, ParseFunc parse)
{
    tinyxml2::XMLDocument document(/*processEntities*/ true, tinyxml2::PRESERVE_WHITESPACE);
    bool hasEvent = false;
    tinyxml2::XMLElement* notificationMessage =
        firstNotificationMessage(document, data, dataSize, logPrefix, hasEvent);
    if (!hasEvent)
        return nullptr;
    const nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> event = parse(notificationMessage);
    return event ? makeEventPacket(event, timestampUs) : nullptr;
}

/**
 * A settings delivery. The first (`firstSettings` set, then cleared) shows the host the
 * camera's values read at creation instead of its defaults, and a rule the camera did not
 * answer then gets an error for its section, as its values are still the host's own; a later
 * delivery writes the host's values to the camera, and a rule the camera did not take gets an
 * error for its section.
 */
template<typename Manager, typename ModelFunc>
nx::sdk::Ptr<nx::sdk::SettingsResponse> deliverSettings(
    Manager& manager, bool& firstSettings, SettingsValues values, ModelFunc model)
{
    SettingsValues ruleErrors;
    if (firstSettings)
    {
        firstSettings = false;
        manager.updateCurrentSetting(values);
        ruleErrors = manager.unreadSections();
    }
    else
    {
        std::string err;
        manager.applyCurrentSetting(values, err, ruleErrors);
    }
    return makeSettingsResponse(std::move(values), model(), ruleErrors);
}

/** The camera's values read afresh; null when the read failed or left any error text. */
template<typename Manager, typename ModelFunc>
nx::sdk::Ptr<nx::sdk::SettingsResponse> readPluginSideSettings(
    const Manager& manager, SettingsValues values, ModelFunc model)
{
    // Stale values are worse than none: answer only after a complete read.
    std::string err;
    if (manager.postGetReqCommand(err) != 0 || !err.empty())
        return nullptr;
    manager.updateCurrentSetting(values);
    return makeSettingsResponse(std::move(values), model());
}

/** An active-setting change: the builders' answer, after which their changes are undone. */
template<typename Manager, typename ModelFunc>
nx::sdk::Ptr<nx::sdk::ActiveSettingChangedResponse> changeActiveSetting(
    Manager& manager, SettingsValues values, const std::string& activeSettingName,
    ModelFunc model)
{
    manager.applyActiveSetting(values, activeSettingName);
    auto response = nx::sdk::makePtr<nx::sdk::ActiveSettingChangedResponse>();
    response->setSettingsResponse(makeSettingsResponse(std::move(values), model()));
    // The builders' model changes last only as long as this one answer.
    manager.resetActiveSetting();
    return response;
}

/**
 * The settings entry points of a rule plugin's device agent, on its engine (for the settings
 * model) and its settings manager. Settings deliveries, plugin-side settings and
 * active-setting changes may come on different host threads and all touch the builders'
 * parameters, so they take turns under one mutex; the metadata road does not lock: it reads
 * only the builders' atomic flags and their fixed connection data.
 */
template<typename Engine, typename Manager>
class RuleDeviceAgent: public nx::sdk::analytics::ConsumingDeviceAgent
{
public:
    void getPluginSideSettings(
        nx::sdk::Result<const nx::sdk::ISettingsResponse*>* outResult) const override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (auto response = readPluginSideSettings(
            m_manager, currentSettings(), [this]() { return settingsModel(); }))
        {
            *outResult = response.releasePtr();
        }
    }

    void doSetNeededMetadataTypes(
        nx::sdk::Result<void>* /*outValue*/,
        const nx::sdk::analytics::IMetadataTypes* /*neededMetadataTypes*/) override
    {
    }

    void doGetSettingsOnActiveSettingChange(
        nx::sdk::Result<const nx::sdk::IActiveSettingChangedResponse*>* outResult,
        const nx::sdk::IActiveSettingChangedAction* action) override
    {
        if (!action)
            return;
        const char* name = action->activeSettingName();
        const std::lock_guard<std::mutex> lock(m_mutex);
        *outResult = changeActiveSetting(m_manager,
            toStdMap(action->settingsValues()), name ? name : "",
            [this]() { return settingsModel(); }).releasePtr();
    }

    nx::sdk::Result<const nx::sdk::ISettingsResponse*> settingsReceived() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return deliverSettings(m_manager, m_settings.firstSettings, currentSettings(),
            [this]() { return settingsModel(); }).releasePtr();
    }

protected:
    RuleDeviceAgent(Engine* engine, const nx::sdk::IDeviceInfo* deviceInfo, bool enableOutput):
        ConsumingDeviceAgent(deviceInfo, enableOutput, ""),
        m_engine(nx::sdk::shareToPtr(engine))
    {
    }

    struct DeviceAgentSettings
    {
        bool firstSettings = true;
    };

    /** The settings model for the host, as the JSON writer puts it. Call under m_mutex. */
    std::string settingsModel() const
    {
        return normalizedJson(m_engine->getDeviceAgentSettingsModel(m_manager));
    }

    /**
     * Held, so that the engine outlives its agents in whatever order the host releases them; the
     * engine holds no agent.
     */
    const nx::sdk::Ptr<Engine> m_engine;
    DeviceAgentSettings m_settings;
    Manager m_manager;
    mutable std::mutex m_mutex;
};

} // namespace nx::vms_server_plugins::analytics
