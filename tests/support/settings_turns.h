// Two settings calls of one device agent that overlap: a delivery that waits at the camera in
// a write the camera holds back, and a plugin-side read started meanwhile. The camera answers
// once the read has started, so whether the calls took turns shows in the order of the
// requests, with no timing bound.
#pragma once

#include <functional>
#include <future>
#include <string>

#include "support/fake_camera.h"
#include "support/test_host.h"

namespace test {

struct OverlappingSettings
{
    /** The camera held the delivery's write back: the read started while it was in flight. */
    bool overlapped = false;
    SettingsAnswer delivery;
    SettingsAnswer read;
};

/**
 * Delivers `values` and, while the camera holds back the delivery's write of `heldType`,
 * starts a plugin-side read and calls `whileHeld` with the delivery still pending.
 */
inline OverlappingSettings readWhileDelivering(HostDeviceAgent& agent, FakeCamera& camera,
    const std::string& heldType, const StringMap& values,
    const std::function<void(const std::future<SettingsAnswer>&)>& whileHeld = {})
{
    OverlappingSettings result;
    camera.holdAnswers(FakeCamera::kParamCgi, heldType);
    auto delivery = std::async(std::launch::async, [&]() { return agent.setSettings(values); });
    result.overlapped = camera.waitForHeldAnswers(1);

    std::promise<void> readStarts;
    auto read = std::async(std::launch::async,
        [&]()
        {
            readStarts.set_value();
            return agent.pluginSideSettings();
        });
    readStarts.get_future().wait();
    if (whileHeld)
        whileHeld(delivery);
    camera.releaseAnswers();
    result.delivery = delivery.get();
    result.read = read.get();
    return result;
}

} // namespace test
