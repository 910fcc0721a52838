#pragma once

#include <map>
#include <mutex>
#include <string>

#include <nx/sdk/analytics/interfaces.h>

namespace nx::sdk::analytics {

/**
 * Base of a device agent that consumes the camera's video and metadata: stores the host's
 * settings and handler, dispatches the pushed packets and guards the host calls.
 */
class ConsumingDeviceAgent: public RefCountable<IDeviceAgent>
{
public:
    void setHandler(IHandler* handler) override;
    Result<const ISettingsResponse*> setSettings(const IStringMap* values) override;
    Result<const ISettingsResponse*> pluginSideSettings() const override;
    Result<std::string> manifest() const override;
    Result<void> setNeededMetadataTypes(const IMetadataTypes* neededMetadataTypes) override;
    Result<void> pushDataPacket(IDataPacket* dataPacket) override;
    Result<const IActiveSettingChangedResponse*> getSettingsOnActiveSettingChange(
        const IActiveSettingChangedAction* action) override;

protected:
    /** @param enableOutput Lets the base trace the host's calls on the debug stream. */
    ConsumingDeviceAgent(
        const IDeviceInfo* deviceInfo, bool enableOutput, std::string printPrefix = "");

    virtual void getPluginSideSettings(Result<const ISettingsResponse*>* /*outResult*/) const {}
    virtual void doSetNeededMetadataTypes(
        Result<void>* /*outValue*/, const IMetadataTypes* /*neededMetadataTypes*/)
    {
    }
    virtual void doGetSettingsOnActiveSettingChange(
        Result<const IActiveSettingChangedResponse*>* /*outResult*/,
        const IActiveSettingChangedAction* /*action*/)
    {
    }
    virtual std::string manifestString() const = 0;
    virtual bool pushCompressedVideoFrame(const ICompressedVideoPacket* /*videoFrame*/) { return true; }
    virtual bool pushCustomMetadataPacket(const ICustomMetadataPacket* /*customMetadataPacket*/)
    {
        return true;
    }
    /** Called after the host's values are stored; a null response keeps the host's values. */
    virtual Result<const ISettingsResponse*> settingsReceived() { return nullptr; }

    /** Hands the packet to the host's handler and takes over the one reference passed in. */
    void pushMetadataPacket(IMetadataPacket* metadataPacket);

    /** A copy of the values the host set last. */
    std::map<std::string, std::string> currentSettings() const;

    const IDeviceInfo* deviceInfo() const { return m_deviceInfo.get(); }
    bool enableOutput() const { return m_enableOutput; }
    const std::string& printPrefix() const { return m_printPrefix; }

private:
    const bool m_enableOutput;
    const std::string m_printPrefix;
    Ptr<const IDeviceInfo> m_deviceInfo;
    mutable std::mutex m_mutex;
    Ptr<IHandler> m_handler;
    std::map<std::string, std::string> m_settings;
};

} // namespace nx::sdk::analytics
