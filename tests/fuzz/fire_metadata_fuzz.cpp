// The fire and smoke device agent's metadata road: each input is one custom metadata packet
// from the camera.

#include <cstddef>
#include <cstdint>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/plugin.h>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using nx::vms_server_plugins::analytics::advanced_intelligent_analysis::Plugin;
    return fuzz::pushMetadata<Plugin>(data, size, /*withVideoFrames*/ false);
}
