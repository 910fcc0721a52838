// The licence plate device agent's metadata road: each input is one custom metadata packet
// from the camera, after a video frame.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::pushMetadata<fuzz::kLprPlugin>(data, size, /*withVideoFrames*/ true);
}
