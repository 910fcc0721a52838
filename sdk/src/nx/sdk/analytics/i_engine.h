/*
 * Connects a host with a plugin's analytics: settings and device descriptions go in, manifests,
 * device agents and action results come out, and diagnostic events flow back through the handler.
 * Calls that return a Result share one shape: an inline wrapper owns it, a protected virtual
 * method fills it through a pointer, and the wrapper returns it. The plain virtual calls, such as
 * setEngineInfo() and setHandler(), have no way to return an error. IEngine adds the reaction to a
 * changed setting under an id of its own.
 */
#pragma once

#include <nx/sdk/analytics/i_action.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/analytics/i_engine_info.h>
#include <nx/sdk/i_active_setting_changed_action.h>
#include <nx/sdk/i_active_setting_changed_response.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>
#include <nx/sdk/i_settings_response.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/interface.h>
#include <nx/sdk/result.h>

namespace nx::sdk::analytics {

/**
 * A plugin's service for all devices. The host calls setEngineInfo() first, setSettings()
 * before manifest(), and setHandler(); then isCompatible() and obtainDeviceAgent() per device.
 */
class IEngine0: public Interface<IEngine0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEngine"); }

    // Carries diagnostic events only; metadata goes to the device agent's handler, not to this
    // one.
    class IHandler: public nx::sdk::Interface<IHandler>
    {
    public:
        static auto interfaceId() { return makeId("nx::sdk::analytics::IEngine::IHandler"); }

        virtual void handlePluginDiagnosticEvent(IPluginDiagnosticEvent* event) = 0;
    };

    virtual void setEngineInfo(const IEngineInfo* engineInfo) = 0;

    /** The response may be null. */
    Result<const ISettingsResponse*> setSettings(const IStringMap* settings)
    {
        Result<const ISettingsResponse*> result;
        doSetSettings(&result, settings);
        return result;
    }

    Result<const ISettingsResponse*> pluginSideSettings() const
    {
        Result<const ISettingsResponse*> result;
        getPluginSideSettings(&result);
        return result;
    }

    /** JSON text. */
    Result<const IString*> manifest() const
    {
        Result<const IString*> result;
        getManifest(&result);
        return result;
    }

    /** A null value without an error means the engine has no agent for that device. */
    Result<IDeviceAgent*> obtainDeviceAgent(const IDeviceInfo* deviceInfo)
    {
        Result<IDeviceAgent*> result;
        doObtainDeviceAgent(&result, deviceInfo);
        return result;
    }

    // The answer is a struct held by value in the Result, not an interface pointer. Its two texts
    // are held by Ptr, so they stay alive as long as the struct does.
    Result<IAction::Result> executeAction(const IAction* action)
    {
        Result<IAction::Result> result;
        doExecuteAction(&result, action);
        return result;
    }

protected:
    virtual void doSetSettings(
        Result<const ISettingsResponse*>* outResult, const IStringMap* settings) = 0;

    virtual void getPluginSideSettings(Result<const ISettingsResponse*>* outResult) const = 0;

    virtual void getManifest(Result<const IString*>* outResult) const = 0;

public:
    // Keeps its slot between getManifest() and doObtainDeviceAgent(). Slots follow declaration
    // order, so regrouping the methods by access would make existing binaries call the wrong one.
    virtual bool isCompatible(const IDeviceInfo* deviceInfo) const = 0;

protected:
    virtual void doObtainDeviceAgent(
        Result<IDeviceAgent*>* outResult, const IDeviceInfo* deviceInfo) = 0;

    virtual void doExecuteAction(Result<IAction::Result>* outResult, const IAction* action) = 0;

public:
    virtual void setHandler(IHandler* handler) = 0;
};

// Newest link, under the unnumbered name. A further method belongs in another derived interface
// rather than in IEngine0, whose table is fixed by its id.
class IEngine: public Interface<IEngine, IEngine0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEngine1"); }

    Result<const IActiveSettingChangedResponse*> getSettingsOnActiveSettingChange(
        const IActiveSettingChangedAction* activeSettingChangedAction)
    {
        Result<const IActiveSettingChangedResponse*> result;
        doGetSettingsOnActiveSettingChange(&result, activeSettingChangedAction);
        return result;
    }

protected:
    virtual void doGetSettingsOnActiveSettingChange(
        Result<const IActiveSettingChangedResponse*>* outResult,
        const IActiveSettingChangedAction* activeSettingChangedAction) = 0;
};
using IEngine1 = IEngine;

} // namespace nx::sdk::analytics
