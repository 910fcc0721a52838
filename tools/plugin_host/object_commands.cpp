// plugin-host feed for the object detection and licence plate plugins.

#include <iostream>

#include "commands.h"
#include "host_session.h"

namespace plugin_host {

namespace {

constexpr int kObjectDetectionIndex = 1;
constexpr int kLprIndex = 4;

} // namespace

int runFeedObjects(const std::string& plugin, const std::vector<std::string>& files)
{
    Session session;
    if (!openSession(plugin == "lpr" ? kLprIndex : kObjectDetectionIndex, session))
        return 1;

    // These plugins ask the camera nothing once attached, but their acceptance test does: the
    // agent is obtained directly, as the host may do for a camera it accepted before.
    test::DeviceSpec device;
    device.url = "http://192.0.2.10/onvif/device_service";
    std::string errorText;
    const auto agent = session.engine->obtainDeviceAgent(device, &errorText);
    if (!agent)
    {
        std::cerr << "No device agent: " << errorText << "\n";
        return 1;
    }
    // Objects are stamped with video time: a frame goes before each packet.
    return feedFiles(*agent, files, /*withVideoFrames*/ true);
}

} // namespace plugin_host
