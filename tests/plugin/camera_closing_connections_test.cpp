// The intelligent analysis plugin of the built library, loaded with dlopen, on a camera that
// closes every connection after its answer without saying so: a query that meets the close on
// the kept-alive connection goes again on a new one, and each set command goes on a connection
// of its own, so the agent reads every rule and a settings delivery writes every rule, each
// set command sent once.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/fake_camera.h>
#include <support/plugin_test_support.h>
#include <support/simulated_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;
using test::RecordedRequest;

const std::string kGet = "/cgi-bin/param.cgi?action=get&type=";
const std::string kSet = "/cgi-bin/param.cgi?action=set&type=";

class CameraClosingConnections: public test::BuiltPluginTest
{
protected:
    CameraClosingConnections(): BuiltPluginTest(0, test::playVeltrixCamera) {}

    /** The requests the camera received since the last call, which it then forgets. */
    std::vector<RecordedRequest> takeRecorded()
    {
        const auto requests = camera.requests();
        camera.clearRequests();
        return requests;
    }
};

bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

/** How many of the requests starting with `head` the camera answered, and dropped. */
struct Taken
{
    size_t answered = 0;
    size_t dropped = 0;
};

Taken taken(const std::vector<RecordedRequest>& requests, const std::string& head)
{
    Taken result;
    for (const auto& request: requests)
    {
        if (!startsWith(request.target, head))
            continue;
        if (request.status > 0)
            ++result.answered;
        else if (request.status == 0)
            ++result.dropped;
    }
    return result;
}

size_t connections(const std::vector<RecordedRequest>& requests)
{
    std::vector<std::uint64_t> used;
    for (const auto& request: requests)
        used.push_back(request.connection);
    std::sort(used.begin(), used.end());
    return (size_t) (std::unique(used.begin(), used.end()) - used.begin());
}

/** Each connection carried exactly one answer: none was left unused, none carried two. */
void expectOneAnswerPerConnection(const std::vector<RecordedRequest>& requests)
{
    std::vector<std::uint64_t> answeredOn;
    for (const auto& request: requests)
    {
        if (request.status > 0)
            answeredOn.push_back(request.connection);
    }
    std::sort(answeredOn.begin(), answeredOn.end());
    EXPECT_EQ(answeredOn.end(), std::adjacent_find(answeredOn.begin(), answeredOn.end()));
    for (const auto& request: requests)
    {
        EXPECT_TRUE(
            std::binary_search(answeredOn.begin(), answeredOn.end(), request.connection))
            << request.target << " went on a connection that carried no answer";
    }
}

TEST_F(CameraClosingConnections, AgentReadsAndWritesEveryRule)
{
    const auto& rules = test::simulatedRules();
    for (const bool https: {false, true})
    {
        SCOPED_TRACE(https ? "https" : "http");
        test::playVeltrixCamera(camera); //< The rules as before the other scheme's writes.
        camera.setAuthenticationEnabled(true);
        camera.setOneAnswerPerConnection(true);
        camera.clearRequests();
        const auto device = test::simulatedDevice(camera, https);

        ASSERT_TRUE(engine->isCompatible(device));
        const auto agent = engine->obtainDeviceAgent(device);
        ASSERT_TRUE(agent);
        const auto first = agent->setSettings({});
        ASSERT_TRUE(first.hasResponse);
        EXPECT_TRUE(first.errors.empty()) << first.errors.begin()->second;
        ASSERT_EQ(first.values.count("Intrusion.enable"), 1u);
        EXPECT_EQ(first.values.find("Intrusion.enable")->second, "true");
        const auto reading = takeRecorded();
        for (const auto& rule: rules)
        {
            SCOPED_TRACE(rule.key);
            EXPECT_EQ(1u, taken(reading, kGet + rule.abilityType + "&").answered);
            EXPECT_EQ(1u, taken(reading, kGet + rule.paramType + "&").answered);
        }
        expectOneAnswerPerConnection(reading);

        auto changed = first.values;
        changed["Intrusion.enable"] = "false";
        const auto second = agent->setSettings(changed);
        EXPECT_TRUE(second.errors.empty()) << second.errors.begin()->second;
        const auto delivery = takeRecorded();
        for (const auto& rule: rules)
        {
            SCOPED_TRACE(rule.key);
            const Taken sets = taken(delivery, kSet + rule.setTypeOrParamType() + "&");
            EXPECT_EQ(1u, sets.answered);
            EXPECT_EQ(0u, sets.dropped);
        }
        // One new connection per set, which no close of the camera's met.
        EXPECT_EQ(rules.size(), connections(delivery));
        expectOneAnswerPerConnection(delivery);
        EXPECT_EQ(camera.param(FakeCamera::kParamCgi, "perimeterParam", "enableFlag"), "0");
        camera.setOneAnswerPerConnection(false);
    }
}

} // namespace
