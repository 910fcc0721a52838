#pragma once

#include <string>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

namespace nx::vms_server_plugins::analytics::event {

/**
 * What the lamp control plugin knows of one camera: how to reach it and which lamps it has.
 * Writes the "Manual Control" page and the manifest's event types, and turns a button press
 * into the camera command. All state is written by setDeviceInfo() before the owning agent is
 * handed to the host; afterwards it is only read, so concurrent calls need no lock.
 */
class generalEventSettingManager
{
public:
    generalEventSettingManager();

    /** Keeps the connection and asks the camera which lamps it has. */
    void setDeviceInfo(const DeviceParam& deviceParam);

    /** Clears the support flag of every lamp the camera does not confirm. */
    void checkAbility();

    std::string getWhiteSupportModel() const;
    std::string getRedBuleSupportModel() const;
    /** The "Manual Control" group box with the groups of the supported lamps. */
    std::string getSupportModel() const;

    std::string getWhiteSupportEvent() const;
    std::string getRedBuleSupportEvent() const;
    /** JSON array of the event types of the supported lamps. */
    std::string buildEventSupport() const;

    /**
     * Sends the camera command of the pressed button.
     * @return false with errorText replaced by the reason when the camera did not take it.
     */
    bool postReqCommand(const std::string& name, std::string& errorText) const;

private:
    /** The request over the camera's scheme; 0 when the camera answered. */
    int sendRequest(const std::string& path, std::string& answer, int timeoutSec) const;

private:
    DeviceParam deviceParam;
    bool whiteSupport = true;
    bool redBlueSupport = true;
};

} // namespace nx::vms_server_plugins::analytics::event
