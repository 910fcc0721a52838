/*
 * Extends a device agent with the path for incoming data: the host calls pushDataPacket(), which
 * creates a Result, lets a protected virtual method fill it and returns it by value. Three
 * interfaces form a chain, adding in turn the packets, finalize() and the reaction to a changed
 * setting. Each has its own id, so an agent may stop at an earlier link.
 */
#pragma once

#include <nx/sdk/analytics/i_data_packet.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/i_active_setting_changed_action.h>
#include <nx/sdk/i_active_setting_changed_response.h>
#include <nx/sdk/result.h>

namespace nx::sdk::analytics {

/** A device agent the host feeds with the device's data packets. */
class IConsumingDeviceAgent0: public Interface<IConsumingDeviceAgent0, IDeviceAgent0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IConsumingDeviceAgent"); }

    Result<void> pushDataPacket(IDataPacket* dataPacket)
    {
        Result<void> result;
        // Only pointers cross the virtual call. The Result is built and returned by inline code on
        // the caller's side, so the slot does not depend on how a compiler returns classes by
        // value.
        doPushDataPacket(&result, dataPacket);
        return result;
    }

protected:
    virtual void doPushDataPacket(Result<void>* outResult, IDataPacket* dataPacket) = 0;
};

class IConsumingDeviceAgent1: public Interface<IConsumingDeviceAgent1, IConsumingDeviceAgent0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IConsumingDeviceAgent1"); }

    /** Called before the host releases the agent. */
    virtual void finalize() = 0;
};

class IConsumingDeviceAgent: public Interface<IConsumingDeviceAgent, IConsumingDeviceAgent1>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IConsumingDeviceAgent2"); }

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
using IConsumingDeviceAgent2 = IConsumingDeviceAgent;

} // namespace nx::sdk::analytics
