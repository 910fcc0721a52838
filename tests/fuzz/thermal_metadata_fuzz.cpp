// The thermal device agent's metadata road: each input is one custom metadata packet from
// the camera.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::pushMetadata<fuzz::kThermalPlugin>(data, size, /*withVideoFrames*/ false);
}
