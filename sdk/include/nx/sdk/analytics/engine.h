#pragma once

#include <map>
#include <mutex>
#include <string>

#include <nx/sdk/analytics/interfaces.h>

namespace nx::sdk::analytics {

/** Base of a sub-plugin's engine: stores engine settings and guards the host calls. */
class Engine: public RefCountable<IEngine>
{
public:
    Result<const ISettingsResponse*> setSettings(const IStringMap* values) override;
    Result<const ISettingsResponse*> pluginSideSettings() const override;
    Result<std::string> manifest() const override;
    Result<bool> queryIsCompatible(const IDeviceInfo* deviceInfo) const override;
    Result<IDeviceAgent*> obtainDeviceAgent(const IDeviceInfo* deviceInfo) override;
    Result<const IActiveSettingChangedResponse*> getSettingsOnActiveSettingChange(
        const IActiveSettingChangedAction* action) override;

protected:
    /** @param enableOutput Lets the base trace the host's calls on the debug stream. */
    Engine(bool enableOutput, std::string printPrefix = "");

    virtual void getPluginSideSettings(Result<const ISettingsResponse*>* /*outResult*/) const {}
    virtual bool isCompatible(const IDeviceInfo* deviceInfo) const = 0;
    virtual void doObtainDeviceAgent(
        Result<IDeviceAgent*>* outResult, const IDeviceInfo* deviceInfo) = 0;
    virtual void doGetSettingsOnActiveSettingChange(
        Result<const IActiveSettingChangedResponse*>* /*outResult*/,
        const IActiveSettingChangedAction* /*action*/)
    {
    }
    virtual std::string manifestString() const = 0;
    /** Called after the host's values are stored; a null response keeps the host's values. */
    virtual Result<const ISettingsResponse*> settingsReceived() { return nullptr; }

    /** A copy of the values the host set last. */
    std::map<std::string, std::string> currentSettings() const;

    bool enableOutput() const { return m_enableOutput; }
    const std::string& printPrefix() const { return m_printPrefix; }

private:
    const bool m_enableOutput;
    const std::string m_printPrefix;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_settings;
};

} // namespace nx::sdk::analytics
