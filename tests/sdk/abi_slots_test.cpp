// The binary interface the host and the plugin share: the virtual-table slot of every member,
// the members each helper base adds after its interface, and the layout of the value types that
// cross the boundary. Slots are read from pointers to virtual members, which under the Itanium
// C++ ABI hold 1 + the member's byte offset in the virtual table.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <gtest/gtest.h>

#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/engine.h>
#include <nx/sdk/analytics/helpers/plugin.h>
#include <nx/sdk/analytics/i_action.h>
#include <nx/sdk/analytics/i_compressed_video_packet.h>
#include <nx/sdk/analytics/i_consuming_device_agent.h>
#include <nx/sdk/analytics/i_custom_metadata_packet.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_engine_info.h>
#include <nx/sdk/analytics/i_event_metadata.h>
#include <nx/sdk/analytics/i_event_metadata_packet.h>
#include <nx/sdk/analytics/i_media_context.h>
#include <nx/sdk/analytics/i_metadata_types.h>
#include <nx/sdk/analytics/i_object_metadata.h>
#include <nx/sdk/analytics/i_object_metadata_packet.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/analytics/i_object_track_info.h>
#include <nx/sdk/analytics/i_plugin.h>
#include <nx/sdk/analytics/i_timestamped_object_metadata.h>
#include <nx/sdk/analytics/i_uncompressed_media_frame.h>
#include <nx/sdk/analytics/i_uncompressed_video_frame.h>
#include <nx/sdk/analytics/point.h>
#include <nx/sdk/analytics/rect.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/i_action_response.h>
#include <nx/sdk/i_active_setting_changed_action.h>
#include <nx/sdk/i_active_setting_changed_response.h>
#include <nx/sdk/i_attribute.h>
#include <nx/sdk/i_device_info.h>
#include <nx/sdk/i_list.h>
#include <nx/sdk/i_plugin.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>
#include <nx/sdk/i_settings_response.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_list.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>
#include <nx/sdk/uuid.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

using SdkPlugin = nx::sdk::IPlugin;
using AnalyticsPlugin = nx::sdk::analytics::IPlugin;
using MetadataPacketList = IList<IMetadataPacket>;
using HttpRequestCompletionHandler = IUtilityProvider::IHttpRequestCompletionHandler;

/** -1 for a non-virtual member. */
template<typename MemberFunction>
int slotOf(MemberFunction memberFunction)
{
    static_assert(sizeof(MemberFunction) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t value = 0;
    std::memcpy(&value, &memberFunction, sizeof(value));
    if ((value & 1) == 0)
        return -1;
    return (int) ((value - 1) / (std::ptrdiff_t) sizeof(void*));
}

/** A virtual added after everything Base declares: its slot is the size of Base's table. */
template<class Base>
struct Next: Base
{
    virtual void nextVirtual() = 0;
};

template<class Base>
int nextSlot()
{
    return slotOf(&Next<Base>::nextVirtual);
}

template<class Interface>
struct QueryAccess: Interface
{
    using Interface::queryInterface;
};

template<class Interface>
int queryInterfaceSlot()
{
    using Query = IRefCountable* (QueryAccess<Interface>::*)(const IRefCountable::InterfaceId*);
    return slotOf(static_cast<Query>(&QueryAccess<Interface>::queryInterface));
}

// Open the protected virtuals for taking their addresses; never instantiated.

struct ListAccess: MetadataPacketList { using MetadataPacketList::getAt; };
struct AnalyticsPluginAccess: AnalyticsPlugin
{
    using AnalyticsPlugin::getManifest;
    using AnalyticsPlugin::doCreateEngine;
};
struct EngineAccess: IEngine
{
    using IEngine::doSetSettings;
    using IEngine::getPluginSideSettings;
    using IEngine::getManifest;
    using IEngine::doObtainDeviceAgent;
    using IEngine::doExecuteAction;
    using IEngine::doGetSettingsOnActiveSettingChange;
};
struct DeviceAgentAccess: IConsumingDeviceAgent
{
    using IConsumingDeviceAgent::doSetSettings;
    using IConsumingDeviceAgent::getPluginSideSettings;
    using IConsumingDeviceAgent::getManifest;
    using IConsumingDeviceAgent::doSetNeededMetadataTypes;
    using IConsumingDeviceAgent::doPushDataPacket;
    using IConsumingDeviceAgent::doGetSettingsOnActiveSettingChange;
};
struct MetadataTypesAccess: IMetadataTypes
{
    using IMetadataTypes::getEventTypeIds;
    using IMetadataTypes::getObjectTypeIds;
};
struct ActiveSettingChangedActionAccess: IActiveSettingChangedAction
{
    using IActiveSettingChangedAction::getSettingsValues;
    using IActiveSettingChangedAction::getParams;
};
struct ActionAccess: IAction
{
    using IAction::getObjectTrackId;
    using IAction::getDeviceId;
    using IAction::getObjectTrackInfo;
    using IAction::getParams;
};
struct UtilityProviderAccess: IUtilityProvider
{
    using IUtilityProvider::getHomeDir;
    using IUtilityProvider::getServerSdkVersion;
    using IUtilityProvider::doSendHttpRequest;
};
struct SettingsResponseAccess: ISettingsResponse
{
    using ISettingsResponse::getValues;
    using ISettingsResponse::getErrors;
    using ISettingsResponse::getModel;
};
struct ActiveSettingChangedResponseAccess: IActiveSettingChangedResponse
{
    using IActiveSettingChangedResponse::getActionResponse;
    using IActiveSettingChangedResponse::getSettingsResponse;
};
struct CompressedVideoPacketAccess: ICompressedVideoPacket
{
    using ICompressedVideoPacket::getContext;
    using ICompressedVideoPacket::getMetadataList;
};
struct UncompressedVideoFrameAccess: IUncompressedVideoFrame
{
    using IUncompressedVideoFrame::getPixelAspectRatio;
    using IUncompressedVideoFrame::getMetadataList;
};
struct EventMetadataAccess: IEventMetadata
{
    using IEventMetadata::getAttribute;
    using IEventMetadata::getTrackId;
};
struct ObjectMetadataAccess: ITimestampedObjectMetadata
{
    using ITimestampedObjectMetadata::getAttribute;
    using ITimestampedObjectMetadata::getTrackId;
    using ITimestampedObjectMetadata::getBoundingBox;
};
struct CompoundMetadataPacketAccess: ICompoundMetadataPacket
{
    using ICompoundMetadataPacket::getAt;
};
struct EventMetadataPacketAccess: IEventMetadataPacket { using IEventMetadataPacket::getAt; };
struct ObjectMetadataPacketAccess: IObjectMetadataPacket { using IObjectMetadataPacket::getAt; };
struct BestShotPacketAccess: IObjectTrackBestShotPacket
{
    using IObjectTrackBestShotPacket::getTrackId;
    using IObjectTrackBestShotPacket::getBoundingBox;
    using IObjectTrackBestShotPacket::getAttribute;
};
struct ObjectTrackInfoAccess: IObjectTrackInfo
{
    using IObjectTrackInfo::getTrack;
    using IObjectTrackInfo::getBestShotVideoFrame;
    using IObjectTrackInfo::getBestShotObjectMetadata;
};
struct PluginBaseAccess: Plugin
{
    using Plugin::doObtainEngine;
    using Plugin::manifestString;
};
struct EngineBaseAccess: Engine
{
    using Engine::manifestString;
    using Engine::settingsReceived;
    using Engine::executeAction;
};
struct DeviceAgentBaseAccess: ConsumingDeviceAgent
{
    using ConsumingDeviceAgent::manifestString;
    using ConsumingDeviceAgent::pushCompressedVideoFrame;
    using ConsumingDeviceAgent::pushUncompressedVideoFrame;
    using ConsumingDeviceAgent::pushCustomMetadataPacket;
    using ConsumingDeviceAgent::pullMetadataPackets;
    using ConsumingDeviceAgent::settingsReceived;
};

struct SlotCase
{
    const char* member;
    int slot;
    int expectedSlot;
};

#define SLOT(CLASS, MEMBER, EXPECTED) SlotCase{#CLASS "::" #MEMBER, slotOf(&CLASS::MEMBER), EXPECTED}

void checkSlots(const SlotCase* begin, const SlotCase* end)
{
    for (const SlotCase* c = begin; c != end; ++c)
    {
        SCOPED_TRACE(c->member);
        EXPECT_EQ(c->slot, c->expectedSlot);
    }
}

TEST(AbiSlots, EveryInterfaceHasTheRefCountableSlotsFirst)
{
    const SlotCase cases[] = {
        {"IRefCountable::queryInterface", queryInterfaceSlot<IRefCountable>(), 2},
        SLOT(IRefCountable, addRef, 3),
        SLOT(IRefCountable, releaseRef, 4),
        {"IString", queryInterfaceSlot<IString>(), 2},
        {"IStringMap", queryInterfaceSlot<IStringMap>(), 2},
        {"IStringList", queryInterfaceSlot<IStringList>(), 2},
        {"IList<IMetadataPacket>", queryInterfaceSlot<MetadataPacketList>(), 2},
        {"IAttribute", queryInterfaceSlot<IAttribute>(), 2},
        {"IDeviceInfo", queryInterfaceSlot<IDeviceInfo>(), 2},
        {"nx::sdk::IPlugin", queryInterfaceSlot<SdkPlugin>(), 2},
        {"analytics::IPlugin", queryInterfaceSlot<AnalyticsPlugin>(), 2},
        {"IEngine", queryInterfaceSlot<IEngine>(), 2},
        {"IEngine0::IHandler", queryInterfaceSlot<IEngine0::IHandler>(), 2},
        {"IConsumingDeviceAgent", queryInterfaceSlot<IConsumingDeviceAgent>(), 2},
        {"IDeviceAgent::IHandler", queryInterfaceSlot<IDeviceAgent::IHandler>(), 2},
        {"IUtilityProvider", queryInterfaceSlot<IUtilityProvider>(), 2},
        {"IHttpRequestCompletionHandler", queryInterfaceSlot<HttpRequestCompletionHandler>(), 2},
        {"ISettingsResponse", queryInterfaceSlot<ISettingsResponse>(), 2},
        {"IActionResponse", queryInterfaceSlot<IActionResponse>(), 2},
        {"IEventMetadataPacket", queryInterfaceSlot<IEventMetadataPacket>(), 2},
        {"IObjectTrackBestShotPacket", queryInterfaceSlot<IObjectTrackBestShotPacket>(), 2},
        {"IObjectTrackInfo", queryInterfaceSlot<IObjectTrackInfo>(), 2},
        {"ICompressedVideoPacket", queryInterfaceSlot<ICompressedVideoPacket>(), 2},
        {"IUncompressedVideoFrame", queryInterfaceSlot<IUncompressedVideoFrame>(), 2},
        SLOT(IEventMetadataPacket, addRef, 3),
        SLOT(IEventMetadataPacket, releaseRef, 4),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, SmallInterfaces)
{
    const SlotCase cases[] = {
        SLOT(IString, str, 5),
        SLOT(IStringMap, count, 5),
        SLOT(IStringMap, key, 6),
        {"IStringMap::value(int)",
            slotOf(static_cast<const char* (IStringMap::*)(int) const>(&IStringMap::value)), 7},
        {"IStringMap::value(const char*)",
            slotOf(static_cast<const char* (IStringMap::*)(const char*) const>(
                &IStringMap::value)), 8},
        SLOT(IStringList, count, 5),
        SLOT(IStringList, at, 6),
        SLOT(ListAccess, count, 5),
        SLOT(ListAccess, getAt, 6),
        SLOT(IAttribute, type, 5),
        SLOT(IAttribute, name, 6),
        SLOT(IAttribute, value, 7),
        SLOT(IAttribute, confidence, 8),
        SLOT(IDeviceInfo, id, 5),
        SLOT(IDeviceInfo, vendor, 6),
        SLOT(IDeviceInfo, model, 7),
        SLOT(IDeviceInfo, firmware, 8),
        SLOT(IDeviceInfo, name, 9),
        SLOT(IDeviceInfo, url, 10),
        SLOT(IDeviceInfo, login, 11),
        SLOT(IDeviceInfo, password, 12),
        SLOT(IDeviceInfo, sharedId, 13),
        SLOT(IDeviceInfo, logicalId, 14),
        SLOT(IDeviceInfo, channelNumber, 15),
        SLOT(IEngineInfo, id, 5),
        SLOT(IEngineInfo, name, 6),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, PluginEngineAndDeviceAgent)
{
    const SlotCase cases[] = {
        SLOT(SdkPlugin, setUtilityProvider, 5),
        SLOT(AnalyticsPluginAccess, setUtilityProvider, 5),
        SLOT(AnalyticsPluginAccess, getManifest, 6),
        SLOT(AnalyticsPluginAccess, doCreateEngine, 7),

        SLOT(EngineAccess, setEngineInfo, 5),
        SLOT(EngineAccess, doSetSettings, 6),
        SLOT(EngineAccess, getPluginSideSettings, 7),
        SLOT(EngineAccess, getManifest, 8),
        SLOT(EngineAccess, isCompatible, 9),
        SLOT(EngineAccess, doObtainDeviceAgent, 10),
        SLOT(EngineAccess, doExecuteAction, 11),
        SLOT(EngineAccess, setHandler, 12),
        SLOT(EngineAccess, doGetSettingsOnActiveSettingChange, 13),
        SLOT(IEngine0::IHandler, handlePluginDiagnosticEvent, 5),

        SLOT(DeviceAgentAccess, doSetSettings, 5),
        SLOT(DeviceAgentAccess, getPluginSideSettings, 6),
        SLOT(DeviceAgentAccess, getManifest, 7),
        SLOT(DeviceAgentAccess, setHandler, 8),
        SLOT(DeviceAgentAccess, doSetNeededMetadataTypes, 9),
        SLOT(DeviceAgentAccess, doPushDataPacket, 10),
        SLOT(DeviceAgentAccess, finalize, 11),
        SLOT(DeviceAgentAccess, doGetSettingsOnActiveSettingChange, 12),
        SLOT(IDeviceAgent::IHandler, handleMetadata, 5),
        SLOT(IDeviceAgent::IHandler, handlePluginDiagnosticEvent, 6),
        SLOT(IDeviceAgent::IHandler, pushManifest, 7),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, HostSideInputsAndResponses)
{
    const SlotCase cases[] = {
        SLOT(MetadataTypesAccess, getEventTypeIds, 5),
        SLOT(MetadataTypesAccess, getObjectTypeIds, 6),
        SLOT(MetadataTypesAccess, isEmpty, 7),

        SLOT(ActiveSettingChangedActionAccess, activeSettingName, 5),
        SLOT(ActiveSettingChangedActionAccess, settingsModel, 6),
        SLOT(ActiveSettingChangedActionAccess, getSettingsValues, 7),
        SLOT(ActiveSettingChangedActionAccess, getParams, 8),

        SLOT(ActionAccess, actionId, 5),
        SLOT(ActionAccess, getObjectTrackId, 6),
        SLOT(ActionAccess, getDeviceId, 7),
        SLOT(ActionAccess, getObjectTrackInfo, 8),
        SLOT(ActionAccess, timestampUs, 9),
        SLOT(ActionAccess, getParams, 10),

        SLOT(UtilityProviderAccess, vmsSystemTimeSinceEpochMs, 5),
        SLOT(UtilityProviderAccess, getHomeDir, 6),
        SLOT(UtilityProviderAccess, getServerSdkVersion, 7),
        SLOT(UtilityProviderAccess, serverId, 8),
        SLOT(UtilityProviderAccess, cloudSystemId, 9),
        SLOT(UtilityProviderAccess, cloudAuthKey, 10),
        SLOT(UtilityProviderAccess, doSendHttpRequest, 11),
        SLOT(HttpRequestCompletionHandler, execute, 5),

        SLOT(SettingsResponseAccess, getValues, 5),
        SLOT(SettingsResponseAccess, getErrors, 6),
        SLOT(SettingsResponseAccess, getModel, 7),
        SLOT(ActiveSettingChangedResponseAccess, getActionResponse, 5),
        SLOT(ActiveSettingChangedResponseAccess, getSettingsResponse, 6),
        SLOT(IActionResponse, actionUrl, 5),
        SLOT(IActionResponse, messageToUser, 6),
        SLOT(IActionResponse, useProxy, 7),
        SLOT(IActionResponse, useDeviceCredentials, 8),
        SLOT(IPluginDiagnosticEvent, level, 5),
        SLOT(IPluginDiagnosticEvent, caption, 6),
        SLOT(IPluginDiagnosticEvent, description, 7),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, DataPackets)
{
    const SlotCase cases[] = {
        SLOT(IDataPacket, timestampUs, 5),
        SLOT(IMetadataPacket, timestampUs, 5),
        SLOT(ICustomMetadataPacket, timestampUs, 5),
        SLOT(ICustomMetadataPacket, codec, 6),
        SLOT(ICustomMetadataPacket, data, 7),
        SLOT(ICustomMetadataPacket, dataSize, 8),
        SLOT(ICustomMetadataPacket, contextData, 9),
        SLOT(ICustomMetadataPacket, contextDataSize, 10),
        SLOT(CompressedVideoPacketAccess, timestampUs, 5),
        SLOT(CompressedVideoPacketAccess, codec, 6),
        SLOT(CompressedVideoPacketAccess, data, 7),
        SLOT(CompressedVideoPacketAccess, dataSize, 8),
        SLOT(CompressedVideoPacketAccess, getContext, 9),
        SLOT(CompressedVideoPacketAccess, flags, 10),
        SLOT(CompressedVideoPacketAccess, width, 11),
        SLOT(CompressedVideoPacketAccess, height, 12),
        SLOT(CompressedVideoPacketAccess, getMetadataList, 13),
        SLOT(IMediaContext, extradata, 5),
        SLOT(IMediaContext, extradataSize, 6),

        // A decoded frame: the planes first, as every medium has them, then the video's own.
        SLOT(IUncompressedMediaFrame, timestampUs, 5),
        SLOT(IUncompressedMediaFrame, planeCount, 6),
        SLOT(IUncompressedMediaFrame, dataSize, 7),
        SLOT(IUncompressedMediaFrame, data, 8),
        SLOT(UncompressedVideoFrameAccess, timestampUs, 5),
        SLOT(UncompressedVideoFrameAccess, planeCount, 6),
        SLOT(UncompressedVideoFrameAccess, dataSize, 7),
        SLOT(UncompressedVideoFrameAccess, data, 8),
        SLOT(UncompressedVideoFrameAccess, width, 9),
        SLOT(UncompressedVideoFrameAccess, height, 10),
        SLOT(UncompressedVideoFrameAccess, getPixelAspectRatio, 11),
        SLOT(UncompressedVideoFrameAccess, pixelFormat, 12),
        SLOT(UncompressedVideoFrameAccess, lineSize, 13),
        SLOT(UncompressedVideoFrameAccess, getMetadataList, 14),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, Metadata)
{
    const SlotCase cases[] = {
        SLOT(EventMetadataAccess, typeId, 5),
        SLOT(EventMetadataAccess, confidence, 6),
        SLOT(EventMetadataAccess, getAttribute, 7),
        SLOT(EventMetadataAccess, attributeCount, 8),
        SLOT(EventMetadataAccess, caption, 9),
        SLOT(EventMetadataAccess, description, 10),
        SLOT(EventMetadataAccess, isActive, 11),
        SLOT(EventMetadataAccess, getTrackId, 12),
        SLOT(EventMetadataAccess, key, 13),

        SLOT(ObjectMetadataAccess, typeId, 5),
        SLOT(ObjectMetadataAccess, confidence, 6),
        SLOT(ObjectMetadataAccess, getAttribute, 7),
        SLOT(ObjectMetadataAccess, attributeCount, 8),
        SLOT(ObjectMetadataAccess, getTrackId, 9),
        SLOT(ObjectMetadataAccess, subtype, 10),
        SLOT(ObjectMetadataAccess, getBoundingBox, 11),
        SLOT(ObjectMetadataAccess, timestampUs, 12),

        SLOT(CompoundMetadataPacketAccess, timestampUs, 5),
        SLOT(CompoundMetadataPacketAccess, durationUs, 6),
        SLOT(CompoundMetadataPacketAccess, count, 7),
        SLOT(CompoundMetadataPacketAccess, getAt, 8),
        SLOT(EventMetadataPacketAccess, getAt, 8), //< Covariant: the same slot.
        SLOT(EventMetadataPacketAccess, flags, 9),
        SLOT(ObjectMetadataPacketAccess, getAt, 8),
        SLOT(ObjectMetadataPacketAccess, flags, 9),

        SLOT(BestShotPacketAccess, timestampUs, 5),
        SLOT(BestShotPacketAccess, getTrackId, 6),
        SLOT(BestShotPacketAccess, getBoundingBox, 7),
        SLOT(BestShotPacketAccess, imageUrl, 8),
        SLOT(BestShotPacketAccess, imageData, 9),
        SLOT(BestShotPacketAccess, imageDataSize, 10),
        SLOT(BestShotPacketAccess, imageDataFormat, 11),
        SLOT(BestShotPacketAccess, getAttribute, 12),
        SLOT(BestShotPacketAccess, attributeCount, 13),
        SLOT(BestShotPacketAccess, flags, 14),

        SLOT(ObjectTrackInfoAccess, getTrack, 5),
        SLOT(ObjectTrackInfoAccess, getBestShotVideoFrame, 6),
        SLOT(ObjectTrackInfoAccess, getBestShotObjectMetadata, 7),
        SLOT(ObjectTrackInfoAccess, bestShotImageData, 8),
        SLOT(ObjectTrackInfoAccess, bestShotImageDataSize, 9),
        SLOT(ObjectTrackInfoAccess, bestShotImageDataFormat, 10),
        SLOT(ObjectTrackInfoAccess, titleText, 11),
        SLOT(ObjectTrackInfoAccess, titleImageData, 12),
        SLOT(ObjectTrackInfoAccess, titleImageDataSize, 13),
        SLOT(ObjectTrackInfoAccess, titleImageDataFormat, 14),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, LibContextAndRegistryAreNotRefCounted)
{
    const SlotCase cases[] = {
        SLOT(ILibContext, setName, 2),
        SLOT(ILibContext, setRefCountableRegistry, 3),
        SLOT(IRefCountableRegistry, notifyCreated, 2),
        SLOT(IRefCountableRegistry, notifyDestroyed, 3),
        {"ILibContext table size", nextSlot<ILibContext>(), 4},
        {"IRefCountableRegistry table size", nextSlot<IRefCountableRegistry>(), 4},
    };
    checkSlots(std::begin(cases), std::end(cases));
}

/** Each link of a chain adds exactly its own slots: nothing hidden between or after them. */
TEST(AbiSlots, TableSizeOfEveryLink)
{
    const SlotCase cases[] = {
        {"IRefCountable", nextSlot<IRefCountable>(), 5},
        {"IString", nextSlot<IString>(), 6},
        {"IStringMap", nextSlot<IStringMap>(), 9},
        {"IStringList", nextSlot<IStringList>(), 7},
        {"IList", nextSlot<MetadataPacketList>(), 7},
        {"IAttribute", nextSlot<IAttribute>(), 9},
        {"IDeviceInfo", nextSlot<IDeviceInfo>(), 16},
        {"IEngineInfo", nextSlot<IEngineInfo>(), 7},
        {"nx::sdk::IPlugin", nextSlot<SdkPlugin>(), 6},
        {"analytics::IPlugin", nextSlot<AnalyticsPlugin>(), 8},
        {"IEngine0", nextSlot<IEngine0>(), 13},
        {"IEngine1", nextSlot<IEngine1>(), 14},
        {"IEngine0::IHandler", nextSlot<IEngine0::IHandler>(), 6},
        {"IDeviceAgent", nextSlot<IDeviceAgent>(), 10},
        {"IConsumingDeviceAgent0", nextSlot<IConsumingDeviceAgent0>(), 11},
        {"IConsumingDeviceAgent1", nextSlot<IConsumingDeviceAgent1>(), 12},
        {"IConsumingDeviceAgent2", nextSlot<IConsumingDeviceAgent2>(), 13},
        {"IDeviceAgent::IHandler0", nextSlot<IDeviceAgent::IHandler0>(), 7},
        {"IDeviceAgent::IHandler", nextSlot<IDeviceAgent::IHandler>(), 8},
        {"IMetadataTypes", nextSlot<IMetadataTypes>(), 8},
        {"IActiveSettingChangedAction", nextSlot<IActiveSettingChangedAction>(), 9},
        {"IAction", nextSlot<IAction>(), 11},
        {"IUtilityProvider0", nextSlot<IUtilityProvider0>(), 7},
        {"IUtilityProvider1", nextSlot<IUtilityProvider1>(), 8},
        {"IUtilityProvider2", nextSlot<IUtilityProvider2>(), 9},
        {"IUtilityProvider3", nextSlot<IUtilityProvider3>(), 11},
        {"IUtilityProvider4", nextSlot<IUtilityProvider4>(), 12},
        {"IHttpRequestCompletionHandler", nextSlot<HttpRequestCompletionHandler>(), 6},
        {"ISettingsResponse0", nextSlot<ISettingsResponse0>(), 7},
        {"ISettingsResponse1", nextSlot<ISettingsResponse1>(), 8},
        {"IActiveSettingChangedResponse", nextSlot<IActiveSettingChangedResponse>(), 7},
        {"IActionResponse0", nextSlot<IActionResponse0>(), 7},
        {"IActionResponse1", nextSlot<IActionResponse1>(), 9},
        {"IPluginDiagnosticEvent", nextSlot<IPluginDiagnosticEvent>(), 8},
        {"IDataPacket", nextSlot<IDataPacket>(), 6},
        {"IMetadataPacket", nextSlot<IMetadataPacket>(), 6},
        {"ICustomMetadataPacket", nextSlot<ICustomMetadataPacket>(), 11},
        {"ICompressedMediaPacket", nextSlot<ICompressedMediaPacket>(), 11},
        {"ICompressedVideoPacket0", nextSlot<ICompressedVideoPacket0>(), 13},
        {"ICompressedVideoPacket1", nextSlot<ICompressedVideoPacket1>(), 14},
        {"IMediaContext", nextSlot<IMediaContext>(), 7},
        {"IUncompressedMediaFrame", nextSlot<IUncompressedMediaFrame>(), 9},
        {"IUncompressedVideoFrame0", nextSlot<IUncompressedVideoFrame0>(), 14},
        {"IUncompressedVideoFrame1", nextSlot<IUncompressedVideoFrame1>(), 15},
        {"IMetadata", nextSlot<IMetadata>(), 9},
        {"IEventMetadata0", nextSlot<IEventMetadata0>(), 12},
        {"IEventMetadata1", nextSlot<IEventMetadata1>(), 13},
        {"IEventMetadata2", nextSlot<IEventMetadata2>(), 14},
        {"IObjectMetadata", nextSlot<IObjectMetadata>(), 12},
        {"ITimestampedObjectMetadata", nextSlot<ITimestampedObjectMetadata>(), 13},
        {"ICompoundMetadataPacket", nextSlot<ICompoundMetadataPacket>(), 9},
        {"IEventMetadataPacket0", nextSlot<IEventMetadataPacket0>(), 9},
        {"IEventMetadataPacket1", nextSlot<IEventMetadataPacket1>(), 10},
        {"IObjectMetadataPacket0", nextSlot<IObjectMetadataPacket0>(), 9},
        {"IObjectMetadataPacket1", nextSlot<IObjectMetadataPacket1>(), 10},
        {"IObjectTrackBestShotPacket0", nextSlot<IObjectTrackBestShotPacket0>(), 8},
        {"IObjectTrackBestShotPacket1", nextSlot<IObjectTrackBestShotPacket1>(), 14},
        {"IObjectTrackBestShotPacket2", nextSlot<IObjectTrackBestShotPacket2>(), 15},
        {"IObjectTrackInfo0", nextSlot<IObjectTrackInfo0>(), 8},
        {"IObjectTrackInfo1", nextSlot<IObjectTrackInfo1>(), 11},
        {"IObjectTrackInfo2", nextSlot<IObjectTrackInfo2>(), 15},
    };
    checkSlots(std::begin(cases), std::end(cases));
}

/** What the helper bases add after their interface, which derived plugin classes rely on. */
TEST(AbiSlots, HelperBasesOwnVirtualOrder)
{
    const SlotCase cases[] = {
        SLOT(PluginBaseAccess, instanceId, 8),
        SLOT(PluginBaseAccess, doObtainEngine, 9),
        SLOT(PluginBaseAccess, manifestString, 10),
        {"Plugin table size", nextSlot<Plugin>(), 11},

        SLOT(EngineBaseAccess, manifestString, 14),
        SLOT(EngineBaseAccess, settingsReceived, 15),
        SLOT(EngineBaseAccess, executeAction, 16),
        {"Engine table size", nextSlot<Engine>(), 17},

        SLOT(DeviceAgentBaseAccess, manifestString, 13),
        SLOT(DeviceAgentBaseAccess, pushCompressedVideoFrame, 14),
        SLOT(DeviceAgentBaseAccess, pushUncompressedVideoFrame, 15),
        SLOT(DeviceAgentBaseAccess, pushCustomMetadataPacket, 16),
        SLOT(DeviceAgentBaseAccess, pullMetadataPackets, 17),
        SLOT(DeviceAgentBaseAccess, settingsReceived, 18),
        {"ConsumingDeviceAgent table size", nextSlot<ConsumingDeviceAgent>(), 19},
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(AbiSlots, PublicWrappersAreNotInTheTable)
{
    EXPECT_EQ(slotOf(&IEngine::setSettings), -1);
    EXPECT_EQ(slotOf(&IConsumingDeviceAgent::pushDataPacket), -1);
    EXPECT_EQ(slotOf(&IEventMetadata::trackId), -1);
    EXPECT_EQ(slotOf(&IRefCountable::refCountThreadUnsafe), -1);
}

// Versioned chains: each alias names the link it says, and every link derives from the one
// before it.
static_assert(std::is_same_v<IEngine1, IEngine>);
static_assert(std::is_base_of_v<IEngine0, IEngine>);
static_assert(std::is_same_v<IConsumingDeviceAgent2, IConsumingDeviceAgent>);
static_assert(std::is_base_of_v<IConsumingDeviceAgent1, IConsumingDeviceAgent>);
static_assert(std::is_base_of_v<IConsumingDeviceAgent0, IConsumingDeviceAgent1>);
static_assert(std::is_base_of_v<IDeviceAgent0, IConsumingDeviceAgent0>);
static_assert(std::is_base_of_v<IDeviceAgent::IHandler0, IDeviceAgent::IHandler>);
static_assert(std::is_same_v<IUtilityProvider4, IUtilityProvider>);
static_assert(std::is_base_of_v<IUtilityProvider3, IUtilityProvider>);
static_assert(std::is_base_of_v<IUtilityProvider0, IUtilityProvider1>);
static_assert(std::is_same_v<ISettingsResponse1, ISettingsResponse>);
static_assert(std::is_base_of_v<ISettingsResponse0, ISettingsResponse>);
static_assert(std::is_same_v<IActionResponse1, IActionResponse>);
static_assert(std::is_same_v<IEventMetadata2, IEventMetadata>);
static_assert(std::is_base_of_v<IEventMetadata1, IEventMetadata>);
static_assert(std::is_base_of_v<IMetadata0, IEventMetadata0>);
static_assert(std::is_same_v<IEventMetadataPacket1, IEventMetadataPacket>);
static_assert(std::is_base_of_v<ICompoundMetadataPacket0, IEventMetadataPacket0>);
static_assert(std::is_same_v<IObjectMetadataPacket1, IObjectMetadataPacket>);
static_assert(std::is_same_v<IObjectTrackBestShotPacket2, IObjectTrackBestShotPacket>);
static_assert(std::is_base_of_v<IObjectTrackBestShotPacket0, IObjectTrackBestShotPacket1>);
static_assert(std::is_base_of_v<IMetadataPacket0, IObjectTrackBestShotPacket0>);
static_assert(std::is_same_v<ICompressedVideoPacket1, ICompressedVideoPacket>);
static_assert(std::is_base_of_v<ICompressedMediaPacket0, ICompressedVideoPacket0>);
static_assert(std::is_same_v<IUncompressedVideoFrame1, IUncompressedVideoFrame>);
static_assert(std::is_base_of_v<IUncompressedVideoFrame0, IUncompressedVideoFrame>);
static_assert(std::is_base_of_v<IUncompressedMediaFrame0, IUncompressedVideoFrame0>);
static_assert(std::is_base_of_v<IDataPacket0, IUncompressedMediaFrame0>);
static_assert(std::is_base_of_v<IDataPacket0, IMetadataPacket0>);
static_assert(std::is_base_of_v<SdkPlugin, AnalyticsPlugin>);
static_assert(std::is_same_v<IObjectTrackInfo2, IObjectTrackInfo>);
static_assert(!std::is_base_of_v<IRefCountable, ILibContext>);

//-------------------------------------------------------------------------------------------------
// Layout of the values that cross the boundary.

template<typename Value>
Value fieldAt(const void* object, size_t offset)
{
    Value value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

TEST(AbiLayout, ErrorIsTheCodeThenTheMessage)
{
    static_assert(sizeof(Error) == 16 && alignof(Error) == 8);

    const IString* const message = reinterpret_cast<const IString*>(0x1234);
    const Error error(ErrorCode::ioError, message);
    EXPECT_EQ(fieldAt<int>(&error, 0), -31);
    EXPECT_EQ(fieldAt<const IString*>(&error, 8), message);
}

TEST(AbiLayout, ResultIsTheErrorThenTheValue)
{
    static_assert(sizeof(Result<const IString*>) == 24);
    static_assert(sizeof(Result<void>) == 16);
    static_assert(sizeof(Result<bool>) == 24);
    // Passed by value to IHttpRequestCompletionHandler::execute(): both sides must agree it is
    // trivially copyable.
    static_assert(std::is_trivially_copyable_v<Result<IString*>>);

    const IString* const value = reinterpret_cast<const IString*>(0x5678);
    const Result<const IString*> ok(value);
    EXPECT_EQ(fieldAt<int>(&ok, 0), 0);
    EXPECT_EQ(fieldAt<const IString*>(&ok, 8), nullptr);
    EXPECT_EQ(fieldAt<const IString*>(&ok, 16), value);

    const IString* const message = reinterpret_cast<const IString*>(0x9abc);
    const Result<const IString*> failed(Error(ErrorCode::invalidParams, message));
    EXPECT_EQ(fieldAt<int>(&failed, 0), -1001);
    EXPECT_EQ(fieldAt<const IString*>(&failed, 8), message);
    EXPECT_EQ(fieldAt<const IString*>(&failed, 16), nullptr);
}

TEST(AbiLayout, ErrorCodeValues)
{
    const struct
    {
        ErrorCode code;
        int value;
    } cases[] = {
        {ErrorCode::noError, 0},
        {ErrorCode::unauthorized, -1},
        {ErrorCode::notImplemented, -21},
        {ErrorCode::networkError, -22},
        {ErrorCode::ioError, -31},
        {ErrorCode::otherError, -100},
        {ErrorCode::noData, -101},
        {ErrorCode::internalError, -1000},
        {ErrorCode::invalidParams, -1001},
    };
    static_assert(sizeof(ErrorCode) == 4);
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ((int) c.code, c.value);
    }
}

TEST(AbiLayout, PlainValueTypes)
{
    static_assert(sizeof(Uuid) == 16 && Uuid::kSize == 16);
    static_assert(sizeof(IRefCountable::InterfaceId) == 16);
    static_assert(sizeof(Ptr<IString>) == sizeof(IString*));
    static_assert(sizeof(Point) == 8 && sizeof(Rect) == 16);
    static_assert(sizeof(IAttribute::Type) == 4 && sizeof(IDataPacket::Flags) == 4);
    static_assert(sizeof(ICompressedMediaPacket::MediaFlags) == 4);

    const Rect rect(0.25f, 0.5f, 0.125f, 0.0625f);
    EXPECT_EQ(fieldAt<float>(&rect, 0), 0.25f);
    EXPECT_EQ(fieldAt<float>(&rect, 4), 0.5f);
    EXPECT_EQ(fieldAt<float>(&rect, 8), 0.125f);
    EXPECT_EQ(fieldAt<float>(&rect, 12), 0.0625f);

    Uuid uuid;
    uuid[0] = 0xAB;
    uuid[15] = 0xCD;
    EXPECT_EQ(fieldAt<uint8_t>(&uuid, 0), 0xAB);
    EXPECT_EQ(fieldAt<uint8_t>(&uuid, 15), 0xCD);
}

} // namespace
