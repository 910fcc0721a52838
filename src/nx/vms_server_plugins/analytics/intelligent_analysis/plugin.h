/*
 * Declares the plugin class, which answers the host through protected overrides.
 */
#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/plugin.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

// The leading space separates this suffix from the vendor name put in front of it.
static const std::string kPluginNameIntelligentAnalysis = " Intelligent Analysis";

class Plugin: public nx::sdk::analytics::Plugin
{
protected:
    std::string instanceId() const override;
    nx::sdk::Result<nx::sdk::analytics::IEngine*> doObtainEngine() override;
    std::string manifestString() const override;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
