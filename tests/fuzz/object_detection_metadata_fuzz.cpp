// The object detection device agent's metadata road: each input is one custom metadata
// packet from the camera, after a video frame. Every object type is reported.

#include <cstddef>
#include <cstdint>

#include <nx/vms_server_plugins/analytics/object_detection/plugin.h>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using nx::vms_server_plugins::analytics::object_detection::Plugin;
    return fuzz::pushMetadata<Plugin>(data, size, /*withVideoFrames*/ true,
        {{"ai.attribute.enable", "true"}, {"ai.person.enable", "true"},
            {"ai.face.enable", "true"}, {"ai.vehicle.enable", "true"}});
}
