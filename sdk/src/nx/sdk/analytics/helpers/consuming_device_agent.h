#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nx/sdk/analytics/i_compressed_video_packet.h>
#include <nx/sdk/analytics/i_consuming_device_agent.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/analytics/i_metadata_packet.h>
#include <nx/sdk/analytics/i_uncompressed_video_frame.h>
#include <nx/sdk/helpers/log_utils.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>

namespace nx::sdk::analytics {

/**
 * Base of a device agent the host feeds with data packets: keeps the host's settings and
 * handler and dispatches each packet by its kind; the derived class supplies the manifest and
 * whatever it makes of the packets.
 */
class ConsumingDeviceAgent: public RefCountable<IConsumingDeviceAgent>
{
protected:
    /**
     * @param deviceInfo Read for the log prefix only; no pointer is kept.
     * @param enableOutput Lets the base print what the host sends.
     */
    ConsumingDeviceAgent(
        const IDeviceInfo* deviceInfo, bool enableOutput, const std::string& pluginInstanceId = "");

public:
    virtual ~ConsumingDeviceAgent() override;

    virtual void setHandler(IHandler* handler) override;

protected:
    /** The host's call, through the interface. */
    virtual void finalize() override;

    virtual void doSetSettings(
        Result<const ISettingsResponse*>* outResult, const IStringMap* settings) override;

    virtual void getPluginSideSettings(
        Result<const ISettingsResponse*>* outResult) const override;

    virtual void getManifest(Result<const IString*>* outResult) const override;

    virtual void doPushDataPacket(Result<void>* outResult, IDataPacket* dataPacket) override;

    virtual void doGetSettingsOnActiveSettingChange(
        Result<const IActiveSettingChangedResponse*>* outResult,
        const IActiveSettingChangedAction* activeSettingChangedAction) override;

    /** Called by every getManifest(). */
    virtual std::string manifestString() const = 0;

    /** @return False to fail the host's pushDataPacket() call. */
    virtual bool pushCompressedVideoFrame(const ICompressedVideoPacket* videoFrame);
    virtual bool pushUncompressedVideoFrame(const IUncompressedVideoFrame* videoFrame);
    virtual bool pushCustomMetadataPacket(const ICustomMetadataPacket* customMetadataPacket);

    /**
     * Called after each pushed packet; each packet added carries one reference, which goes to
     * the host's handler.
     * @return False to fail the host's call: the packets added are then neither delivered nor
     *     released.
     */
    virtual bool pullMetadataPackets(std::vector<IMetadataPacket*>* metadataPackets);

    /** Called after the host's settings are stored; may return a response for the host. */
    virtual Result<const ISettingsResponse*> settingsReceived();

    /**
     * Hands the packet to the host's handler (without one, logs it whatever enableOutput says)
     * and releases the one reference passed in.
     */
    void pushMetadataPacket(IMetadataPacket* metadataPacket);

    /** Replaces the agent's manifest on the host; setHandler() must have been called. */
    void pushManifest(const std::string& manifest);

    /** Empty (and an error logged) when the host never sent the setting. */
    std::string settingValue(const std::string& settingName) const;

    std::map<std::string, std::string> currentSettings() const;

    void pushPluginDiagnosticEvent(
        IPluginDiagnosticEvent::Level level, std::string caption, std::string description) const;

protected:
    const LogUtils logUtils;

private:
    Ptr<IHandler> handler() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_settings;
    Ptr<IHandler> m_handler;
};

} // namespace nx::sdk::analytics
