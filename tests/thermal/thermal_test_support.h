// What the thermal tests share: a thermal page talking to the fake camera, and the camera's
// requests without the Digest challenges.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <support/fake_camera.h>
#include <support/simulated_thermal_camera.h>

namespace test {

const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";

/** The connection of the fake camera on channel 1 over HTTP. */
inline nx::vms_server_plugins::analytics::DeviceParam deviceParamOf(const FakeCamera& camera)
{
    nx::vms_server_plugins::analytics::DeviceParam param;
    param.channel = 1;
    param.port = camera.httpPort();
    param.host = camera.host();
    param.login = camera.login();
    param.password = camera.password();
    return param;
}

/** The answered requests since the last call, in order; the camera forgets them. */
inline std::vector<std::string> takeAnsweredTargets(FakeCamera& camera)
{
    std::vector<std::string> targets;
    for (const auto& request: camera.requests())
    {
        if (request.status != 401)
            targets.push_back(request.target);
    }
    camera.clearRequests();
    return targets;
}

/**
 * A CGI list as the set commands write it: the items' texts, each but the last followed by
 * "&" `nextKey` "=" and the number of the item after it, the last by "&" `endKey` "=" and
 * the count.
 */
inline std::string cgiList(
    const std::vector<std::string>& items, const std::string& nextKey, const std::string& endKey)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
    {
        text += items[i];
        text += i + 1 < items.size() ? "&" + nextKey + "=" + std::to_string(i + 2)
            : "&" + endKey + "=" + std::to_string(items.size());
    }
    return text;
}

/**
 * What a host sends back after it was shown a page's values: those values (or none at all)
 * with the user's changes, and the set command that must follow.
 */
struct HostReply
{
    const char* name;
    std::map<std::string, std::string> changes;
    bool sendShown = true;
    std::string expected;

    std::map<std::string, std::string> valuesAfter(std::map<std::string, std::string> shown) const
    {
        if (!sendShown)
            shown.clear();
        for (const auto& [id, value]: changes)
            shown[id] = value;
        return shown;
    }
};

/** A page connected to a thermal camera that does not ask for authentication. */
template<typename Page>
struct PageOnCamera
{
    using Values = std::map<std::string, std::string>;

    PageOnCamera()
    {
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        camera.setAuthenticationEnabled(false);
        playThermalCamera(camera);
        page.setDeviceInfo(deviceParamOf(camera));
    }

    /** Ability and parameter query; false if either failed. */
    bool read()
    {
        std::string err;
        const bool ok = page.postGetAbilityReqCommand(err) == 0 && page.postGetReqCommand(err) == 0;
        camera.clearRequests();
        return ok && err.empty();
    }

    /** The page's values as the host is given them. */
    Values update()
    {
        Values values;
        page.updateCurrentSetting(values);
        return values;
    }

    /**
     * The values the host is shown go back unchanged: `expected` is the one set command they
     * make; empty, the page holds no camera values, writes nothing and says it could not read.
     */
    void expectShownValuesWritten(const std::string& expected)
    {
        Values values = update();
        std::string err;
        page.applyCurrentSetting(values, err);
        const auto targets = takeAnsweredTargets(camera);
        EXPECT_EQ(err, expected.empty() ? "Post Get Request Fail" : "");
        EXPECT_EQ(targets, expected.empty()
            ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }

    /** Applies the values and gives back the one set command sent. */
    std::string apply(Values values)
    {
        std::string err;
        page.applyCurrentSetting(values, err);
        const auto targets = takeAnsweredTargets(camera);
        return targets.size() == 1 ? targets[0] : "";
    }

    FakeCamera camera;
    Page page;
};

} // namespace test
