#pragma once

#include <string>

#include <nx/sdk/device_info.h>
#include <nx/sdk/plugin.h>
#include <nx/sdk/result.h>
#include <nx/sdk/settings_response.h>
#include <nx/sdk/string_map.h>
#include <nx/sdk/analytics/data_packets.h>
#include <nx/sdk/analytics/metadata.h>

namespace nx::sdk::analytics {

/** One camera's analytics, as the host sees them. */
class IDeviceAgent: public IRefCountable
{
public:
    /** Receives what the agent produces. */
    class IHandler: public IRefCountable
    {
    public:
        /** The packet stays the caller's: a handler that keeps it adds a reference. */
        virtual void handleMetadata(IMetadataPacket* metadataPacket) = 0;
    };

    virtual void setHandler(IHandler* handler) = 0;
    virtual Result<const ISettingsResponse*> setSettings(const IStringMap* values) = 0;
    virtual Result<const ISettingsResponse*> pluginSideSettings() const = 0;
    virtual Result<std::string> manifest() const = 0;
    virtual Result<void> setNeededMetadataTypes(const IMetadataTypes* neededMetadataTypes) = 0;
    virtual Result<void> pushDataPacket(IDataPacket* dataPacket) = 0;
    virtual Result<const IActiveSettingChangedResponse*> getSettingsOnActiveSettingChange(
        const IActiveSettingChangedAction* action) = 0;
};

/** One sub-plugin's service: decides which cameras it serves and makes their agents. */
class IEngine: public IRefCountable
{
public:
    virtual Result<const ISettingsResponse*> setSettings(const IStringMap* values) = 0;
    virtual Result<const ISettingsResponse*> pluginSideSettings() const = 0;
    virtual Result<std::string> manifest() const = 0;
    virtual Result<bool> queryIsCompatible(const IDeviceInfo* deviceInfo) const = 0;
    virtual Result<IDeviceAgent*> obtainDeviceAgent(const IDeviceInfo* deviceInfo) = 0;
    virtual Result<const IActiveSettingChangedResponse*> getSettingsOnActiveSettingChange(
        const IActiveSettingChangedAction* action) = 0;
};

class IPlugin: public nx::sdk::IPlugin
{
public:
    virtual Result<IEngine*> createEngine() = 0;
};

} // namespace nx::sdk::analytics
