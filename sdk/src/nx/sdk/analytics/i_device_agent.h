/*
 * Defines a two-way contract for one device: the host calls the agent for settings, manifest and
 * wanted metadata types, and the agent reports back through the handler given to setHandler().
 * Calls that return a Result are public inline wrappers, which create it, pass its address to a
 * protected virtual method and return it. An agent implements the virtual methods; callers use the
 * wrappers.
 */
#pragma once

#include <nx/sdk/analytics/i_metadata_packet.h>
#include <nx/sdk/analytics/i_metadata_types.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>
#include <nx/sdk/i_settings_response.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/interface.h>
#include <nx/sdk/result.h>

namespace nx::sdk::analytics {

/** One device's analytics. */
class IDeviceAgent: public Interface<IDeviceAgent>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IDeviceAgent"); }

    /** Receives what the agent produces; everything passed in is borrowed for the call. */
    class IHandler0: public nx::sdk::Interface<IHandler0>
    {
    public:
        static auto interfaceId() { return makeId("nx::sdk::analytics::IDeviceAgent::IHandler"); }

        // A handler that needs the packet after returning must take its own reference to it.
        virtual void handleMetadata(IMetadataPacket* metadataPacket) = 0;
        virtual void handlePluginDiagnosticEvent(IPluginDiagnosticEvent* event) = 0;
    };

    // Newer link that adds pushManifest(). Since a handler may offer only IHandler0, code holding
    // one has to ask it for this id before calling the method; an older object has no such slot.
    class IHandler: public nx::sdk::Interface<IHandler, IHandler0>
    {
    public:
        static auto interfaceId()
        {
            return makeId("nx::sdk::analytics::IDeviceAgent::IHandler1");
        }

        /** Replaces the agent's manifest. */
        virtual void pushManifest(const IString* manifest) = 0;
    };

    Result<const ISettingsResponse*> setSettings(const IStringMap* settings)
    {
        Result<const ISettingsResponse*> result;
        doSetSettings(&result, settings);
        return result;
    }

    Result<const ISettingsResponse*> pluginSideSettings() const
    {
        Result<const ISettingsResponse*> result;
        getPluginSideSettings(&result);
        return result;
    }

    /** JSON text. */
    Result<const IString*> manifest() const
    {
        Result<const IString*> result;
        getManifest(&result);
        return result;
    }

    Result<void> setNeededMetadataTypes(const IMetadataTypes* neededMetadataTypes)
    {
        Result<void> result;
        doSetNeededMetadataTypes(&result, neededMetadataTypes);
        return result;
    }

protected:
    virtual void doSetSettings(
        Result<const ISettingsResponse*>* outResult, const IStringMap* settings) = 0;

    virtual void getPluginSideSettings(Result<const ISettingsResponse*>* outResult) const = 0;

    virtual void getManifest(Result<const IString*>* outResult) const = 0;

public:
    /** The handler may implement only an older link of its chain. */
    virtual void setHandler(IHandler* handler) = 0;

protected:
    // Stays behind setHandler() since slots follow declaration order; joining it to the protected
    // group above would move setHandler() to another slot.
    virtual void doSetNeededMetadataTypes(
        Result<void>* outResult, const IMetadataTypes* neededMetadataTypes) = 0;
};
using IDeviceAgent0 = IDeviceAgent;

} // namespace nx::sdk::analytics
