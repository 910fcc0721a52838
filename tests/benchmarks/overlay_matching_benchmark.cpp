// What matching object detection overlays to their objects costs as the frame grows: the
// agent linked in, its log muted, one frame of N vehicles whose overlays follow all objects in
// reverse order. The fitted complexity ("BigO") should stay N, not N squared.

#include <benchmark/benchmark.h>

#include <object_detection/object_detection_test_support.h>
#include <support/log_capture.h>

namespace {

void BM_objectDetectionOverlays(benchmark::State& state)
{
    using namespace object_detection_test;
    const test::MutedLog mutedLog;
    const AttributeSupport support;
    const auto agent = createAgent();
    if (!agent || !agent->setSettings(switches(true, true, true, /*attributes*/ true)).ok)
    {
        state.SkipWithError("no object detection agent with object attributes");
        return;
    }
    const int count = (int) state.range(0);
    const std::string document = overlaidVehicleFrame(count);
    int64_t videoUs = 1000000;
    for (auto _: state)
    {
        videoUs += 40000;
        agent->pushVideoFrame(videoUs);
        agent->pushMetadata(videoUs, document);
        state.PauseTiming();
        agent->clearPackets();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

BENCHMARK(BM_objectDetectionOverlays)->Name("objectDetectionOverlays")
    ->Arg(375)->Arg(1500)->Arg(6000)->Complexity(benchmark::oN);

} // namespace
