// Memory driver, run by hand: a million object frames, each with an object id never seen
// before and never deleted, through the object detection device agent as the host drives it;
// the resident set size is printed every 100,000 frames and must stay flat after the first.
//
//     build/tests/track_memory_driver 2>/dev/null

#include <cstdio>
#include <fstream>
#include <string>

#include "object_detection_test_support.h"

namespace {

/** Resident set size in kB, from /proc/self/status; -1 when it cannot be read. */
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

int main()
{
    using namespace object_detection_test;
    constexpr int kFrames = 1000000;
    constexpr int kReportEvery = 100000;

    const auto agent = createAgent();
    if (!agent)
    {
        std::fprintf(stderr, "no agent\n");
        return 1;
    }

    std::printf("%10s %12s\n", "frames", "RSS kB");
    int64_t videoUs = 1000000;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        videoUs += 40000;
        agent->pushVideoFrame(videoUs);
        agent->pushMetadata(videoUs,
            frameDocument(objectXml("object-" + std::to_string(frame), "Human")));
        agent->clearPackets(); //< The host's records are not the agent's memory.
        if (frame % kReportEvery == 0)
        {
            std::printf("%10d %12ld\n", frame, residentKb());
            std::fflush(stdout);
        }
    }
    return 0;
}
