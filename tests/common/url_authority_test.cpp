// Device URLs: the log form and parseDeviceUrl find one and the same authority.

#include <string>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

namespace nx::vms_server_plugins::analytics {
namespace {

TEST(UrlAuthority, LogLinesNameOnlyTheHostRequestsGoTo)
{
    struct Case
    {
        std::string url;
        std::string logged;
        bool accepted;    //< By parseDeviceUrl.
        std::string host; //< Where requests go when accepted.
        int port;
    };
    const Case cases[] = {
        // Requested at admin:8080: the log must not name 127.0.0.1, nor carry the password.
        {"http://admin:8080/S3cretPW@127.0.0.1/x", "http://.../...", true, "admin", 8080},
        // A password holding "://".
        {"http://admin:pa://ss@10.0.0.5/", "http://.../...", false, "", 0},
        {"http://admin:pa%3A%2F%2Fss@10.0.0.5/", "http://10.0.0.5/", false, "", 0},
        // The authority ends at "?" and at "#" as well as at "/".
        {"http://cam?user=a@b/", "http://...?...", false, "", 0},
        {"http://cam#frag@x/", "http://...#...", false, "", 0},
        {"http://u:p@cam?channel=2", "http://cam?channel=2", false, "", 0},
        // User information ends at the last "@" of the authority.
        {"http://a@b:c@cam:81/", "http://cam:81/", false, "", 0},
        {"https://cam:8443/onvif?channel=2", "https://cam:8443/onvif?channel=2", true, "cam",
            8443},
        {"http://cam/", "http://cam/", true, "cam", 80},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.logged, urlWithoutUserInfo(c.url));
        std::string host;
        int port = 0;
        bool isHttps = false;
        int channel = 0;
        EXPECT_EQ(c.accepted, parseDeviceUrl(c.url.c_str(), host, port, isHttps, channel));
        if (c.accepted)
        {
            EXPECT_EQ(c.host, host);
            EXPECT_EQ(c.port, port);
        }
    }
}

TEST(UrlAuthority, ParseDeviceUrlEndsTheAuthorityAtQueryAndFragmentToo)
{
    // Before, "cam#x" and "cam?x" were taken whole for the host.
    for (const char* url: {"http://cam#x/", "http://cam?x/", "http://cam:80?x/"})
    {
        SCOPED_TRACE(url);
        std::string host = "unset";
        int port = 0;
        bool isHttps = false;
        int channel = 0;
        EXPECT_FALSE(parseDeviceUrl(url, host, port, isHttps, channel));
        EXPECT_EQ("unset", host);
    }
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
