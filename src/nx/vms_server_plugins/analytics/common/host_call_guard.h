// Nothing may be thrown into the host: the SDK's helper bases let an exception of an override
// pass through them, so every object the host calls is made as one of these most-derived
// guards. Each overrides the interface's own entry slots, runs the sub-plugin's code inside a
// try block and turns an exception into the slot's failure (an error result, false, or
// nothing), with one log line. Arguments the SDK bases would only assert on are refused here.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include <nx/sdk/helpers/error.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_consuming_device_agent.h>

#include "log.h"

namespace nx::vms_server_plugins::analytics {

namespace host_call_guard_detail {

/** The text of the exception being handled. */
inline std::string currentExceptionText()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        return std::string("exception: ") + e.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

/** Runs the call; an exception becomes an internal error in the result. */
template<typename Value, typename Call>
void fill(const char* what, nx::sdk::Result<Value>* outResult, Call call) noexcept
{
    try
    {
        call();
    }
    catch (...)
    {
        try
        {
            const std::string message = std::string(what) + ": " + currentExceptionText();
            PLUGIN_LOG << message;
            if (outResult)
                *outResult = nx::sdk::error(nx::sdk::ErrorCode::internalError, message);
        }
        catch (...)
        {
            // Out of memory while reporting: the result stays as the call left it.
        }
    }
}

/** Runs the call; an exception is logged and `fallback` returned. */
template<typename Value, typename Call>
Value run(const char* what, Value fallback, Call call) noexcept
{
    try
    {
        return call();
    }
    catch (...)
    {
        try
        {
            PLUGIN_LOG << what << ": " << currentExceptionText();
        }
        catch (...)
        {
        }
        return fallback;
    }
}

template<typename Value>
void refuseNull(const char* what, nx::sdk::Result<Value>* outResult) noexcept
{
    try
    {
        *outResult = nx::sdk::error(nx::sdk::ErrorCode::invalidParams,
            std::string(what) + ": no argument");
    }
    catch (...)
    {
    }
}

} // namespace host_call_guard_detail

/** A sub-plugin's Plugin as the library hands it to the host. */
template<typename Plugin>
class GuardedPlugin final: public Plugin
{
public:
    using Plugin::Plugin;

    void setUtilityProvider(nx::sdk::IUtilityProvider* utilityProvider) override
    {
        host_call_guard_detail::run("setUtilityProvider", 0,
            [&]() { Plugin::setUtilityProvider(utilityProvider); return 0; });
    }

protected:
    void getManifest(nx::sdk::Result<const nx::sdk::IString*>* outResult) const override
    {
        host_call_guard_detail::fill("manifest", outResult,
            [&]() { Plugin::getManifest(outResult); });
    }

    void doCreateEngine(nx::sdk::Result<nx::sdk::analytics::IEngine*>* outResult) override
    {
        host_call_guard_detail::fill("createEngine", outResult,
            [&]() { Plugin::doCreateEngine(outResult); });
    }
};

/** The settings, manifest and active-setting slots, which engines and device agents share. */
template<typename Base>
class GuardedSettingsSlots: public Base
{
public:
    using Base::Base;

protected:
    void doSetSettings(nx::sdk::Result<const nx::sdk::ISettingsResponse*>* outResult,
        const nx::sdk::IStringMap* settings) override
    {
        if (!settings)
            return host_call_guard_detail::refuseNull("setSettings", outResult);
        host_call_guard_detail::fill("setSettings", outResult,
            [&]() { Base::doSetSettings(outResult, settings); });
    }

    void getPluginSideSettings(
        nx::sdk::Result<const nx::sdk::ISettingsResponse*>* outResult) const override
    {
        host_call_guard_detail::fill("pluginSideSettings", outResult,
            [&]() { Base::getPluginSideSettings(outResult); });
    }

    void getManifest(nx::sdk::Result<const nx::sdk::IString*>* outResult) const override
    {
        host_call_guard_detail::fill("manifest", outResult,
            [&]() { Base::getManifest(outResult); });
    }

    void doGetSettingsOnActiveSettingChange(
        nx::sdk::Result<const nx::sdk::IActiveSettingChangedResponse*>* outResult,
        const nx::sdk::IActiveSettingChangedAction* action) override
    {
        if (!action)
            return host_call_guard_detail::refuseNull("getSettingsOnActiveSettingChange", outResult);
        host_call_guard_detail::fill("getSettingsOnActiveSettingChange", outResult,
            [&]() { Base::doGetSettingsOnActiveSettingChange(outResult, action); });
    }
};

/** A sub-plugin's Engine as its Plugin hands it to the host. */
template<typename Engine>
class GuardedEngine final: public GuardedSettingsSlots<Engine>
{
public:
    using GuardedSettingsSlots<Engine>::GuardedSettingsSlots;

    void setEngineInfo(const nx::sdk::analytics::IEngineInfo* engineInfo) override
    {
        if (!engineInfo)
            return;
        host_call_guard_detail::run("setEngineInfo", 0,
            [&]() { Engine::setEngineInfo(engineInfo); return 0; });
    }

    bool isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const override
    {
        if (!deviceInfo)
            return false;
        return host_call_guard_detail::run("isCompatible", false,
            [&]() { return Engine::isCompatible(deviceInfo); });
    }

    void setHandler(nx::sdk::analytics::IEngine::IHandler* handler) override
    {
        host_call_guard_detail::run("setHandler", 0,
            [&]() { Engine::setHandler(handler); return 0; });
    }

protected:
    void doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
        const nx::sdk::IDeviceInfo* deviceInfo) override
    {
        if (!deviceInfo)
            return host_call_guard_detail::refuseNull("obtainDeviceAgent", outResult);
        host_call_guard_detail::fill("obtainDeviceAgent", outResult,
            [&]() { Engine::doObtainDeviceAgent(outResult, deviceInfo); });
    }

    void doExecuteAction(nx::sdk::Result<nx::sdk::analytics::IAction::Result>* outResult,
        const nx::sdk::analytics::IAction* action) override
    {
        host_call_guard_detail::fill("executeAction", outResult,
            [&]() { Engine::doExecuteAction(outResult, action); });
    }
};

/** A sub-plugin's DeviceAgent as its Engine hands it to the host. */
template<typename DeviceAgent>
class GuardedDeviceAgent final: public GuardedSettingsSlots<DeviceAgent>
{
public:
    using GuardedSettingsSlots<DeviceAgent>::GuardedSettingsSlots;

    void setHandler(nx::sdk::analytics::IDeviceAgent::IHandler* handler) override
    {
        host_call_guard_detail::run("setHandler", 0,
            [&]() { DeviceAgent::setHandler(handler); return 0; });
    }

    void finalize() override
    {
        host_call_guard_detail::run("finalize", 0, [&]() { DeviceAgent::finalize(); return 0; });
    }

protected:
    void doSetNeededMetadataTypes(nx::sdk::Result<void>* outResult,
        const nx::sdk::analytics::IMetadataTypes* neededMetadataTypes) override
    {
        host_call_guard_detail::fill("setNeededMetadataTypes", outResult,
            [&]() { DeviceAgent::doSetNeededMetadataTypes(outResult, neededMetadataTypes); });
    }

    void doPushDataPacket(
        nx::sdk::Result<void>* outResult, nx::sdk::analytics::IDataPacket* dataPacket) override
    {
        host_call_guard_detail::fill("pushDataPacket", outResult,
            [&]() { DeviceAgent::doPushDataPacket(outResult, dataPacket); });
    }
};

} // namespace nx::vms_server_plugins::analytics
