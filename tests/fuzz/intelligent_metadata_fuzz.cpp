// The intelligent analysis device agent's metadata road: each input is one custom metadata
// packet from the camera.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::pushMetadata<fuzz::kIntelligentPlugin>(data, size, /*withVideoFrames*/ false);
}
