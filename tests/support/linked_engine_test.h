// A fixture for the engine tests of a sub-plugin linked into the test binary: the plugin as
// the host sees it, its engine, and a fake camera for the engine to ask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "fake_camera.h"
#include "test_host.h"

namespace test {

class LinkedEngineTest: public ::testing::Test
{
protected:
    /** `factory` creates the sub-plugin for index 0. */
    explicit LinkedEngineTest(Library::EntryPoint factory): m_factory(factory) {}

    /** Plugin 0 and its engine; the camera client starts without a cached challenge. */
    void SetUp() override
    {
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        m_library = Library::linked(m_factory);
        m_plugin = m_library->createPlugin(0);
        ASSERT_TRUE(m_plugin);
        m_engine = m_plugin->createEngine();
        ASSERT_TRUE(m_engine);
    }

    /** The fake camera as the host describes it, over HTTP or HTTPS; `query` ends the URL. */
    DeviceSpec device(const std::string& query = "", bool https = false) const
    {
        DeviceSpec info;
        info.url = std::string(https ? "https" : "http") + "://127.0.0.1:"
            + std::to_string(https ? m_camera.httpsPort() : m_camera.httpPort())
            + "/onvif/device_service" + query;
        info.login = m_camera.login();
        info.password = m_camera.password();
        return info;
    }

    /** Requests the camera answered (not the challenges). */
    std::vector<RecordedRequest> answeredRequests() const
    {
        std::vector<RecordedRequest> answered;
        for (const auto& request: m_camera.requests())
        {
            if (request.status != 401)
                answered.push_back(request);
        }
        return answered;
    }

    /** The same as path with query. */
    std::vector<std::string> answeredTargets() const
    {
        std::vector<std::string> targets;
        for (const auto& request: answeredRequests())
            targets.push_back(request.target);
        return targets;
    }

    /** A change of the camera's description that makes it none of the plugin's. */
    struct Stranger
    {
        const char* name;
        void (*change)(DeviceSpec& device);
    };

    /** Each changed description is refused without a request to the camera. */
    void expectRefusedWithoutAsking(const std::vector<Stranger>& strangers)
    {
        for (const auto& stranger: strangers)
        {
            SCOPED_TRACE(stranger.name);
            m_camera.clearRequests();
            auto info = device();
            stranger.change(info);
            EXPECT_FALSE(m_engine->isCompatible(info));
            EXPECT_TRUE(m_camera.requests().empty());
        }
    }

    FakeCamera m_camera;
    std::shared_ptr<Library> m_library;
    std::shared_ptr<HostPlugin> m_plugin;
    std::shared_ptr<HostEngine> m_engine;

private:
    const Library::EntryPoint m_factory;
};

} // namespace test
