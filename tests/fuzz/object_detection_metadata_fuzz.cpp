// The object detection device agent's metadata road: each input is one custom metadata
// packet from the camera, after a video frame. Every object type is reported.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::pushMetadata<fuzz::kObjectDetectionPlugin>(data, size, /*withVideoFrames*/ true,
        {{"ai.attribute.enable", "true"}, {"ai.person.enable", "true"},
            {"ai.face.enable", "true"}, {"ai.vehicle.enable", "true"}});
}
