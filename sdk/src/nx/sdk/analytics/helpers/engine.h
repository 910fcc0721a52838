#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <nx/sdk/analytics/i_action.h>
#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_object_track_info.h>
#include <nx/sdk/helpers/log_utils.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

/**
 * Base of an analytics engine: keeps the host's settings and handler; the derived class supplies
 * the manifest and the device agents.
 */
class Engine: public RefCountable<IEngine>
{
protected:
    /** @param enableOutput Lets the base print what the host sends. */
    Engine(bool enableOutput, const std::string& pluginInstanceId = "");

public:
    virtual ~Engine() override;

    /** Only changes the log prefix: it gains the engine id. */
    virtual void setEngineInfo(const IEngineInfo* engineInfo) override;

    virtual bool isCompatible(const IDeviceInfo* deviceInfo) const override;

    virtual void setHandler(IHandler* handler) override;

protected:
    IHandler* handler() const;

    virtual void doSetSettings(
        Result<const ISettingsResponse*>* outResult, const IStringMap* settings) override;

    virtual void getPluginSideSettings(
        Result<const ISettingsResponse*>* outResult) const override;

    virtual void getManifest(Result<const IString*>* outResult) const override;

    virtual void doExecuteAction(
        Result<IAction::Result>* outResult, const IAction* action) override;

    virtual void doGetSettingsOnActiveSettingChange(
        Result<const IActiveSettingChangedResponse*>* outResult,
        const IActiveSettingChangedAction* activeSettingChangedAction) override;

    /** Called by every getManifest(). */
    virtual std::string manifestString() const = 0;

    /** Called after the host's settings are stored; may return a response for the host. */
    virtual Result<const ISettingsResponse*> settingsReceived();

    virtual Result<IAction::Result> executeAction(
        const std::string& actionId,
        Uuid objectTrackId,
        Uuid deviceId,
        int64_t timestampUs,
        Ptr<IObjectTrackInfo> trackInfo,
        const std::map<std::string, std::string>& params);

    /** Empty (and an error logged) when the host never sent the setting. */
    std::string settingValue(const std::string& settingName) const;

    std::map<std::string, std::string> currentSettings() const;

    void pushPluginDiagnosticEvent(
        IPluginDiagnosticEvent::Level level, std::string caption, std::string description) const;

protected:
    LogUtils logUtils;

private:
    const std::string m_pluginInstanceId;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_settings;
    Ptr<IHandler> m_handler;
};

} // namespace nx::sdk::analytics
