/*
 * Receives the host's calls for one device and turns each data packet into a call to the matching
 * virtual method of the derived class. After each accepted packet it pulls the metadata the
 * derived class has ready and hands it to the host's handler. Settings and the handler are shared
 * between calls and guarded by one mutex, which is not recursive, so the virtual methods are
 * called with it released. The handler has to be set before data packets are pushed.
 */
#include <nx/sdk/analytics/helpers/consuming_device_agent.h>

#include <nx/kit/debug.h>
#include <nx/kit/utils.h>
#include <nx/sdk/helpers/error.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/plugin_diagnostic_event.h>
#include <nx/sdk/helpers/string.h>

#undef NX_PRINT_PREFIX
// Both macros go through this->logUtils, so from here on the printing macros compile only inside
// methods of the class, and each agent prints with its own prefix.
#define NX_PRINT_PREFIX (this->logUtils.printPrefix)
#undef NX_DEBUG_ENABLE_OUTPUT
#define NX_DEBUG_ENABLE_OUTPUT (this->logUtils.enableOutput)

namespace nx::sdk::analytics {

namespace {

// For a library named "lib", instance "1" and device "cam" this gives "[lib_1_device_cam] ". It
// runs in the constructor's initializer list, before deviceInfo is asserted, so it has to cope
// with null itself.
std::string printPrefix(const IDeviceInfo* deviceInfo, const std::string& pluginInstanceId)
{
    std::string prefix = "[" + libContext().name();
    if (!pluginInstanceId.empty())
        prefix += "_" + pluginInstanceId;
    const char* const deviceId = deviceInfo ? deviceInfo->id() : nullptr;
    return prefix + "_device_" + (deviceId ? deviceId : "") + "] ";
}

} // namespace

ConsumingDeviceAgent::ConsumingDeviceAgent(
    const IDeviceInfo* deviceInfo, bool enableOutput, const std::string& pluginInstanceId)
    :
    logUtils(enableOutput, printPrefix(deviceInfo, pluginInstanceId))
{
    NX_KIT_ASSERT(deviceInfo);
    NX_PRINT << "Created " << nx::kit::utils::toString(this);
}

ConsumingDeviceAgent::~ConsumingDeviceAgent()
{
    NX_PRINT << "Destroyed " << nx::kit::utils::toString(this);
}

void ConsumingDeviceAgent::setHandler(IHandler* handler)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = shareToPtr(handler);
}

// Returns an owning pointer by value, so the caller can use the handler after the lock is released
// even if setHandler() replaces it meanwhile.
Ptr<IDeviceAgent::IHandler> ConsumingDeviceAgent::handler() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler;
}

void ConsumingDeviceAgent::finalize()
{
    NX_OUTPUT << "finalize()";
}

// On invalid settings the derived class is not notified; otherwise settingsReceived() supplies the
// answer to the host.
void ConsumingDeviceAgent::doSetSettings(
    Result<const ISettingsResponse*>* outResult, const IStringMap* settings)
{
    {
        // The lock ends with this block, before settingsReceived() runs: an override will
        // typically call settingValue() or currentSettings(), which lock the same mutex and would
        // deadlock.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Settings the host leaves out keep their values.
        if (!logUtils.convertAndOutputStringMap(&m_settings, settings, "Received settings"))
        {
            *outResult = error(ErrorCode::invalidParams, "Settings are invalid");
            return;
        }
    }
    *outResult = settingsReceived();
}

// Leaves the result as the caller initialized it; a derived class with settings of its own
// overrides this.
void ConsumingDeviceAgent::getPluginSideSettings(
    Result<const ISettingsResponse*>* /*outResult*/) const
{
}

void ConsumingDeviceAgent::getManifest(Result<const IString*>* outResult) const
{
    *outResult = new String(manifestString());
}

// Stops at the first failure, which goes to *outResult; on success *outResult is not touched. The
// derived class sees the packet first and is asked for metadata only afterwards, so it can answer
// with results for the packet just pushed.
void ConsumingDeviceAgent::doPushDataPacket(Result<void>* outResult, IDataPacket* dataPacket)
{
    if (!dataPacket)
    {
        *outResult = error(ErrorCode::invalidParams, "Null data packet supplied; ignored.");
        return;
    }
    // Zero is accepted; only negative timestamps are refused.
    if (dataPacket->timestampUs() < 0)
    {
        *outResult = error(ErrorCode::invalidParams,
            "Data packet with negative timestamp supplied; ignored.");
        return;
    }

    // The kinds are tried in order and the first match wins, so a packet is dispatched once. The
    // derived class gets a plain pointer, covered by the reference held here only during the call;
    // to keep the frame longer it must take its own reference.
    if (const auto compressedFrame = dataPacket->queryInterface<ICompressedVideoPacket>())
    {
        if (!pushCompressedVideoFrame(compressedFrame.get()))
        {
            *outResult = error(ErrorCode::otherError, "pushCompressedVideoFrame() failed.");
            return;
        }
    }
    else if (const auto uncompressedFrame = dataPacket->queryInterface<IUncompressedVideoFrame>())
    {
        if (!pushUncompressedVideoFrame(uncompressedFrame.get()))
        {
            *outResult = error(ErrorCode::otherError, "pushUncompressedVideoFrame() failed.");
            return;
        }
    }
    else if (const auto customMetadata = dataPacket->queryInterface<ICustomMetadataPacket>())
    {
        if (!pushCustomMetadataPacket(customMetadata.get()))
        {
            *outResult = error(ErrorCode::otherError, "pushCustomMetadataPacket() failed.");
            return;
        }
    }
    else
    {
        *outResult = error(ErrorCode::invalidParams, "Unsupported frame supplied; ignored.");
        return;
    }

    // Checked before pulling, so without a handler no metadata is taken from the derived class.
    // The frame itself has already been handed over by then.
    if (!handler())
    {
        *outResult = error(ErrorCode::internalError, "setHandler() was not called.");
        return;
    }

    std::vector<IMetadataPacket*> metadataPackets;
    if (!pullMetadataPackets(&metadataPackets))
    {
        // What was pulled stays with the derived class: it is neither delivered nor released.
        *outResult = error(ErrorCode::otherError, "pullMetadataPackets() failed.");
        return;
    }
    for (IMetadataPacket* const metadataPacket: metadataPackets)
    {
        // Null entries are skipped here because pushMetadataPacket() dereferences its argument.
        if (metadataPacket)
            pushMetadataPacket(metadataPacket);
    }
}

void ConsumingDeviceAgent::doGetSettingsOnActiveSettingChange(
    Result<const IActiveSettingChangedResponse*>* /*outResult*/,
    const IActiveSettingChangedAction* /*activeSettingChangedAction*/)
{
}

// This default and the two below accept the packet and drop it, so a derived class overrides only
// the kinds it processes. Returning false here would make the host's call fail for all the others.
bool ConsumingDeviceAgent::pushCompressedVideoFrame(const ICompressedVideoPacket* /*videoFrame*/)
{
    return true;
}

bool ConsumingDeviceAgent::pushUncompressedVideoFrame(
    const IUncompressedVideoFrame* /*videoFrame*/)
{
    return true;
}

bool ConsumingDeviceAgent::pushCustomMetadataPacket(
    const ICustomMetadataPacket* /*customMetadataPacket*/)
{
    return true;
}

// Success with nothing added: an agent that produces metadata at other times can call
// pushMetadataPacket() itself.
bool ConsumingDeviceAgent::pullMetadataPackets(
    std::vector<IMetadataPacket*>* /*metadataPackets*/)
{
    return true;
}

// No response object: the settings are accepted and there is nothing to tell the host.
Result<const ISettingsResponse*> ConsumingDeviceAgent::settingsReceived()
{
    return nullptr;
}

void ConsumingDeviceAgent::pushMetadataPacket(IMetadataPacket* metadataPacket)
{
    // Held during the handler's call too, so packets from several threads are delivered one at a
    // time, and setHandler() waits until a delivery in progress has finished.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handler)
    {
        m_handler->handleMetadata(metadataPacket);
    }
    else
    {
        NX_PRINT << "processMetadataPacket(): INTERNAL ERROR: "
            "setHandler() was not called; ignoring the packet";
    }
    // Reached with or without a handler, so the caller's reference is used up either way and the
    // caller must not touch the packet afterwards.
    metadataPacket->releaseRef();
}

void ConsumingDeviceAgent::pushManifest(const std::string& manifest)
{
    // Both temporary pointers live until the end of the statement, so the handler and the string
    // stay alive throughout the call.
    handler()->pushManifest(makePtr<String>(manifest).get());
}

// A setting stored with an empty value also returns "", but without the error line, so only the
// log tells the two apart.
std::string ConsumingDeviceAgent::settingValue(const std::string& settingName) const
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_settings.find(settingName);
        if (found != m_settings.end())
            return found->second;
    }
    // Printed after the lock is released, so slow output does not block other threads that need
    // the settings.
    NX_PRINT << "ERROR: Requested setting " << nx::kit::utils::toString(settingName)
        << " is missing; implying empty string.";
    return "";
}

// A copy taken under the lock: a consistent snapshot that later doSetSettings() calls do not
// change.
std::map<std::string, std::string> ConsumingDeviceAgent::currentSettings() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void ConsumingDeviceAgent::pushPluginDiagnosticEvent(
    IPluginDiagnosticEvent::Level level, std::string caption, std::string description) const
{
    const auto event = makePtr<PluginDiagnosticEvent>(
        level, std::move(caption), std::move(description));
    NX_OUTPUT << "Producing plugin diagnostic event: " << event->toString();

    // A local owning copy, so the handler is called without the mutex, unlike in
    // pushMetadataPacket(), and cannot be destroyed midway by setHandler().
    const auto handler = this->handler();
    if (!handler)
    {
        NX_PRINT << "INTERNAL ERROR: setHandler() was not called; ignoring "
            << event->toString();
        return;
    }
    handler->handlePluginDiagnosticEvent(event.get());
}

} // namespace nx::sdk::analytics
