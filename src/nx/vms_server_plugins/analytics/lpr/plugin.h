/*
 * Declares the entry class through which the server gets the plugin's id, manifest and engine.
 */
#pragma once

#include <string>

#include <nx/sdk/analytics/plugin.h>

namespace nx::vms_server_plugins::analytics::lpr {

// Starts with a space because it is appended directly to the vendor.
static const std::string kPluginNameLPR = " LPR";

class Plugin: public nx::sdk::analytics::Plugin
{
protected:
    std::string instanceId() const override;
    void doObtainEngine(nx::sdk::Result<nx::sdk::analytics::IEngine*>* outResult) override;
    std::string manifestString() const override;
};

} // namespace nx::vms_server_plugins::analytics::lpr
