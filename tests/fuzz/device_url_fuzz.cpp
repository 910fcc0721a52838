// Device URLs from the host: each input is one URL, split for the camera connection and
// stripped of its user information for the log.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include "fuzz_support.h"

namespace {

using nx::vms_server_plugins::analytics::parseDeviceUrl;
using nx::vms_server_plugins::analytics::urlWithoutUserInfo;

struct Connection
{
    bool understood = false;
    std::string host;
    int port = 0;
    bool isHttps = false;
    int channel = 0;
};

Connection connectionOf(const std::string& url)
{
    Connection connection;
    connection.understood = parseDeviceUrl(
        url.c_str(), connection.host, connection.port, connection.isHttps, connection.channel);
    return connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    // The host hands the URL over as a C text: it ends at the first zero byte.
    const std::string url = fuzz::text(data, size).c_str();
    const Connection connection = connectionOf(url);
    const std::string logged = urlWithoutUserInfo(url);

    // The log names the very camera that is asked, or, where an "@" after the authority may
    // belong to a password, no camera at all ("..."); no user information is left in it.
    if (connection.understood)
    {
        if (connection.host.find('@') != std::string::npos)
            fuzz::fail("user information taken for the host", url);
        const size_t schemeEnd = logged.find("://");
        const bool hidden = schemeEnd != std::string::npos
            && logged.compare(schemeEnd + 3, 3, "...") == 0;
        if (schemeEnd == std::string::npos
            || (!hidden
                && logged.compare(schemeEnd + 3, connection.host.size(), connection.host) != 0))
        {
            fuzz::fail("the log names another camera than the one asked", url + " -> " + logged);
        }
    }
    if (urlWithoutUserInfo(logged) != logged)
        fuzz::fail("user information left in the logged URL", url + " -> " + logged);
    return 0;
}
