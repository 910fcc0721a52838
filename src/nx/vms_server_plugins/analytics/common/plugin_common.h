#pragma once

#include <string>

#include <nx/kit/ini_config.h>

namespace nx::vms_server_plugins::analytics {

/** The two options every sub-plugin reads from its own ini file. */
class PluginIni: public nx::kit::IniConfig
{
public:
    explicit PluginIni(const char* iniFile): nx::kit::IniConfig(iniFile) { reload(); }

    NX_INI_FLAG(false, enableOutput, "");
    NX_INI_FLAG(false, deviceDependent, "Respective capability in the manifest.");
};

/** The plugin manifest: id, name, description, version and vendor, in this order. */
std::string buildPluginManifest(
    const std::string& id, const std::string& name, const std::string& description);

/** "deviceDependent" when the option is on, else empty. */
std::string capabilitiesText(bool deviceDependent);

} // namespace nx::vms_server_plugins::analytics
