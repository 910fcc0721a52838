#include "engine.h"

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "analytics_plugin_lpr_ini.h"
#include "device_agent.h"

namespace nx::vms_server_plugins::analytics::lpr {

namespace {

constexpr int kAbilityTimeoutSec = 1;

std::string textOf(const char* text)
{
    return text ? text : "";
}

} // namespace

std::string buildCapabilities()
{
    return capabilitiesText(ini().deviceDependent);
}

Engine::Engine(): nx::sdk::analytics::Engine(ini().enableOutput, "")
{
}

bool Engine::isCompatible(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    return checkAbility(deviceInfo);
}

bool Engine::checkAbility(const nx::sdk::IDeviceInfo* deviceInfo) const
{
    if (!checkProductModelAndVendor(deviceInfo->model(), deviceInfo->vendor()))
        return false;

    std::string host;
    int port = 0;
    bool isHttps = false;
    int channel = 0;
    // A URL that cannot be read is refused before anything is sent: what was read of it may
    // be the user name of its user information.
    if (!parseDeviceUrl(deviceInfo->url(), host, port, isHttps, channel))
        return false;

    const std::string login = textOf(deviceInfo->login());
    const std::string password = textOf(deviceInfo->password());
    const std::string path = "/cgi-bin/param.cgi?action=get&type=LprLinkParam";
    std::string answer;
    const int result = isHttps
        ? https_post(host, port, login, password, path, answer, kAbilityTimeoutSec)
        : http_post(host, port, login, password, path, answer, kAbilityTimeoutSec);
    if (result != 0 || answer.find("Error,return=") != std::string::npos)
    {
        NX_PRINT << "Host:" << host << " Not Support Object, urlResponse:" << answer;
        return false;
    }
    return answer.find("WhiteListOpen=1") != std::string::npos;
}

void Engine::doObtainDeviceAgent(nx::sdk::Result<nx::sdk::analytics::IDeviceAgent*>* outResult,
    const nx::sdk::IDeviceInfo* deviceInfo)
{
    *outResult = new DeviceAgent(deviceInfo);
}

std::string Engine::getDeviceAgentSettingsModel() const
{
    return R"json({"type": "Settings", "items": [{"type": "GroupBox", "items": [)json"
        R"json({"type": "CheckBox", "caption": "Send object attributes", "name": ")json"
        + kSendAttritubeTypeEnable + R"json(", "defaultValue": true}]}]})json";
}

std::string Engine::manifestString() const
{
    const std::string manifest =
        R"json({"typeLibrary": {"objectTypes": [{"id": ")json" + kObjectLprEventType
        + R"json(", "name": "LicensePlate", "icon": "nx.base.LicensePlate"}]}, )json"
        R"json("capabilities": ")json" + buildCapabilities() + R"json(", )json"
        R"json("streamTypeFilter": "compressedVideo | metadata", )json"
        R"json("deviceAgentSettingsModel": )json" + getDeviceAgentSettingsModel() + "}";
    NX_PRINT << "=======>Engine::manifestString result :" << manifest;
    return manifest;
}

} // namespace nx::vms_server_plugins::analytics::lpr
