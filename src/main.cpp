/*
 * Exports the library's entry point, which creates one of six analytics plugins by index. Each
 * plugin is wrapped in GuardedPlugin, and the new object goes to the host as a plain IPlugin
 * pointer.
 */
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/plugin.h>
#include <nx/vms_server_plugins/analytics/common/host_call_guard.h>
#include <nx/vms_server_plugins/analytics/event/plugin.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/plugin.h>
#include <nx/vms_server_plugins/analytics/lpr/plugin.h>
#include <nx/vms_server_plugins/analytics/object_detection/plugin.h>
#include <nx/vms_server_plugins/analytics/thermal/plugin.h>

namespace analytics = nx::vms_server_plugins::analytics;

/** The host asks for 0, 1, 2... until it gets null. */
extern "C" NX_PLUGIN_API nx::sdk::IPlugin* createNxPluginByIndex(int instanceIndex)
{
    // One unsigned comparison turns away negative indexes too.
    if ((unsigned) instanceIndex > 5)
        return nullptr;
    try
    {
        // Indexes must run without gaps, because the host stops at the first null. A further
        // plugin needs the next case here and a higher bound in the check above.
        switch (instanceIndex)
        {
            case 0: return new analytics::GuardedPlugin<analytics::intelligent_analysis::Plugin>();
            case 1: return new analytics::GuardedPlugin<analytics::object_detection::Plugin>();
            case 2: return new analytics::GuardedPlugin<analytics::thermal::Plugin>();
            case 3:
                return new analytics::GuardedPlugin<
                    analytics::advanced_intelligent_analysis::Plugin>();
            case 4: return new analytics::GuardedPlugin<analytics::lpr::Plugin>();
            case 5: return new analytics::GuardedPlugin<analytics::event::Plugin>();
        }
    }
    catch (...)
    {
        // Out of memory: nothing may be thrown into the host.
    }
    // Reached after a caught exception: the host sees the same null as past the last plugin and
    // asks for no later index.
    return nullptr;
}
