/*
 * Implements the host-facing calls of the plugin, engine and device agent base classes on top of
 * hooks such as manifestString() and doObtainDeviceAgent(). Calls that return a Result go through
 * the helpers at the top, which turn exceptions and refused arguments into error results. Settings
 * flow from the host through receiveSettings() into a map, which currentSettings() hands out as a
 * copy; metadata flows the other way, from pushMetadataPacket() to the handler given to
 * setHandler(). A mutex in each object guards what the host can replace, and it is not held while
 * hooks or the handler run.
 */
#include <exception>
#include <functional>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/consuming_device_agent.h>
#include <nx/sdk/analytics/engine.h>
#include <nx/sdk/analytics/plugin.h>

namespace nx::sdk::analytics {

namespace {

/**
 * Runs a host call; an exception becomes an error result, because nothing may be thrown
 * across the host boundary.
 */
template<typename Value>
Result<Value> guarded(const char* what, const std::function<Result<Value>()>& call)
{
    // The name of the call goes into both the log and the returned error, so a std::exception with
    // the text "no file" thrown in Engine::manifest comes back as "Engine::manifest: no file". The
    // second handler covers thrown values that carry no such text.
    try
    {
        return call();
    }
    catch (const std::exception& e)
    {
        NX_PRINT << what << ": exception: " << e.what();
        return error(ErrorCode::internalError, std::string(what) + ": " + e.what());
    }
    catch (...)
    {
        NX_PRINT << what << ": unknown exception";
        return error(ErrorCode::internalError, std::string(what) + ": unknown exception");
    }
}

/** A host call whose override fills a result in place. */
template<typename Value>
Result<Value> filled(const char* what, const std::function<void(Result<Value>*)>& fill)
{
    return guarded<Value>(what,
        [&]()
        {
            // Starts as a default result, which is what the host gets if the override leaves it
            // untouched. If the override throws after filling it, the content is dropped and
            // guarded() returns the error instead.
            Result<Value> result;
            fill(&result);
            return result;
        });
}

/** A host call that needs an argument: a null one is refused before the override runs. */
template<typename Value, typename Argument>
Result<Value> filledWith(const char* what, const Argument* argument,
    const std::function<void(Result<Value>*)>& fill)
{
    // The argument is passed here for this test alone; the fill callback captures it by itself. A
    // refusal returns invalidParams and is not printed.
    if (!argument)
        return error(ErrorCode::invalidParams, std::string(what) + ": no argument");
    return filled<Value>(what, fill);
}

void trace(bool enableOutput, const std::string& printPrefix, const char* what)
{
    if (enableOutput)
        NX_PRINT_WITH_PREFIX(printPrefix) << what;
}

/** Stores the host's values, then lets the owner react to them. */
Result<const ISettingsResponse*> receiveSettings(const char* what, std::mutex& mutex,
    std::map<std::string, std::string>& settings, const IStringMap* values,
    const std::function<Result<const ISettingsResponse*>()>& settingsReceived)
{
    return guarded<const ISettingsResponse*>(what,
        [&]()
        {
            // Converted before locking, which keeps the mutex held only for the move. If the
            // conversion throws, the previous settings stay in place.
            auto copy = toStdMap(values);
            {
                // The inner scope releases the mutex before settingsReceived() runs.
                // currentSettings() locks the same non-recursive mutex, so an override reading its
                // settings would otherwise deadlock. The new values remain stored even when the
                // override then reports an error or throws.
                const std::lock_guard<std::mutex> lock(mutex);
                settings = std::move(copy);
            }
            return settingsReceived();
        });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Plugin

Ptr<IUtilityProvider> Plugin::utilityProvider() const
{
    // The returned pointer is copied under the lock, so it cannot be read halfway through a
    // replacement by setUtilityProvider().
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_utilityProvider;
}

Result<std::string> Plugin::manifest() const
{
    return guarded<std::string>("Plugin::manifest", [this]() { return manifestString(); });
}

void Plugin::setUtilityProvider(IUtilityProvider* utilityProvider)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_utilityProvider = shareToPtr(utilityProvider);
}

Result<IEngine*> Plugin::createEngine()
{
    // The override delivers the new engine through the result pointer, so it can report an error
    // there as well as by throwing.
    return filled<IEngine*>("Plugin::createEngine",
        [this](Result<IEngine*>* result) { doObtainEngine(result); });
}

// ---------------------------------------------------------------------------------------------
// Engine

Engine::Engine(bool enableOutput, std::string printPrefix):
    m_enableOutput(enableOutput), m_printPrefix(std::move(printPrefix))
{
}

Result<const ISettingsResponse*> Engine::setSettings(const IStringMap* values)
{
    trace(m_enableOutput, m_printPrefix, "Engine::setSettings");
    // The mutex and the map are handed over by reference, which lets one helper serve both the
    // engine and the device agent.
    return receiveSettings("Engine::setSettings", m_mutex, m_settings, values,
        [this]() { return settingsReceived(); });
}

Result<const ISettingsResponse*> Engine::pluginSideSettings() const
{
    return filled<const ISettingsResponse*>("Engine::pluginSideSettings",
        [this](Result<const ISettingsResponse*>* result) { getPluginSideSettings(result); });
}

Result<std::string> Engine::manifest() const
{
    return guarded<std::string>("Engine::manifest", [this]() { return manifestString(); });
}

Result<bool> Engine::queryIsCompatible(const IDeviceInfo* deviceInfo) const
{
    return guarded<bool>("Engine::queryIsCompatible",
        [&]() -> Result<bool>
        {
            // A missing device info is reported as an error, which the host can tell apart from a
            // plain false, meaning an incompatible device. The explicit return type of the lambda
            // is needed because its two return statements have different types.
            if (!deviceInfo)
                return error(ErrorCode::invalidParams, "no device info");
            return isCompatible(deviceInfo);
        });
}

Result<IDeviceAgent*> Engine::obtainDeviceAgent(const IDeviceInfo* deviceInfo)
{
    // Traced ahead of the null check, so that a refused call shows up in the output too.
    trace(m_enableOutput, m_printPrefix, "Engine::obtainDeviceAgent");
    return filledWith<IDeviceAgent*>("Engine::obtainDeviceAgent", deviceInfo,
        [&](Result<IDeviceAgent*>* result) { doObtainDeviceAgent(result, deviceInfo); });
}

Result<const IActiveSettingChangedResponse*> Engine::getSettingsOnActiveSettingChange(
    const IActiveSettingChangedAction* action)
{
    // The action is checked for null before the override is entered, so
    // doGetSettingsOnActiveSettingChange() can use it directly.
    return filledWith<const IActiveSettingChangedResponse*>(
        "Engine::getSettingsOnActiveSettingChange", action,
        [&](Result<const IActiveSettingChangedResponse*>* result)
        {
            doGetSettingsOnActiveSettingChange(result, action);
        });
}

std::map<std::string, std::string> Engine::currentSettings() const
{
    // The map is copied while the lock is held; the caller's copy does not change when the host
    // sends new settings later.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

// ---------------------------------------------------------------------------------------------
// ConsumingDeviceAgent

ConsumingDeviceAgent::ConsumingDeviceAgent(
    const IDeviceInfo* deviceInfo, bool enableOutput, std::string printPrefix):
    m_enableOutput(enableOutput),
    m_printPrefix(std::move(printPrefix)),
    m_deviceInfo(shareToPtr(deviceInfo))
{
}

void ConsumingDeviceAgent::setHandler(IHandler* handler)
{
    // Shares the mutex with pushMetadataPacket(), so the handler can be replaced while another
    // thread is pushing; a packet already on its way still goes to the handler picked up before.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = shareToPtr(handler);
}

Result<const ISettingsResponse*> ConsumingDeviceAgent::setSettings(const IStringMap* values)
{
    trace(m_enableOutput, m_printPrefix, "DeviceAgent::setSettings");
    return receiveSettings("DeviceAgent::setSettings", m_mutex, m_settings, values,
        [this]() { return settingsReceived(); });
}

Result<const ISettingsResponse*> ConsumingDeviceAgent::pluginSideSettings() const
{
    return filled<const ISettingsResponse*>("DeviceAgent::pluginSideSettings",
        [this](Result<const ISettingsResponse*>* result) { getPluginSideSettings(result); });
}

Result<std::string> ConsumingDeviceAgent::manifest() const
{
    return guarded<std::string>("DeviceAgent::manifest", [this]() { return manifestString(); });
}

Result<void> ConsumingDeviceAgent::setNeededMetadataTypes(const IMetadataTypes* neededMetadataTypes)
{
    return filled<void>("DeviceAgent::setNeededMetadataTypes",
        [&](Result<void>* result) { doSetNeededMetadataTypes(result, neededMetadataTypes); });
}

Result<void> ConsumingDeviceAgent::pushDataPacket(IDataPacket* dataPacket)
{
    return guarded<void>("DeviceAgent::pushDataPacket",
        [&]() -> Result<void>
        {
            if (!dataPacket)
                return error(ErrorCode::invalidParams, "no data packet");
            // Stays false both when an override declines the packet and when its kind matches
            // neither case, so either way the host gets otherError.
            bool accepted = false;
            // The casts below are unchecked and rely on kind() alone: a packet must really
            // implement the interface that its kind announces.
            switch (dataPacket->kind())
            {
                case IDataPacket::Kind::compressedVideo:
                    accepted = pushCompressedVideoFrame(
                        static_cast<const ICompressedVideoPacket*>(dataPacket));
                    break;
                case IDataPacket::Kind::customMetadata:
                    accepted = pushCustomMetadataPacket(
                        static_cast<const ICustomMetadataPacket*>(dataPacket));
                    break;
            }
            if (!accepted)
                return error(ErrorCode::otherError, "the data packet was not processed");
            return {};
        });
}

Result<const IActiveSettingChangedResponse*> ConsumingDeviceAgent::getSettingsOnActiveSettingChange(
    const IActiveSettingChangedAction* action)
{
    return filledWith<const IActiveSettingChangedResponse*>(
        "DeviceAgent::getSettingsOnActiveSettingChange", action,
        [&](Result<const IActiveSettingChangedResponse*>* result)
        {
            doGetSettingsOnActiveSettingChange(result, action);
        });
}

void ConsumingDeviceAgent::pushMetadataPacket(IMetadataPacket* metadataPacket)
{
    // Null carries no reference to take over, so it is ignored without a trace.
    if (!metadataPacket)
        return;
    // Taken before anything else, so the reference is released on return whether the packet is
    // delivered or dropped. The caller must not use its pointer afterwards unless it holds another
    // reference.
    Ptr<IMetadataPacket> packet(metadataPacket); //< Takes over the caller's reference.
    Ptr<IHandler> handler;
    {
        // Only the copying of the pointer is locked. The handler is called after the mutex is
        // free, so it may call back into this agent, and the local pointer keeps it alive if
        // setHandler() replaces it in the meantime.
        const std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    if (handler)
        handler->handleMetadata(packet.get());
    else
        trace(m_enableOutput, m_printPrefix, "DeviceAgent: no handler, packet dropped");
}

std::map<std::string, std::string> ConsumingDeviceAgent::currentSettings() const
{
    // Uses the mutex that receiveSettings() holds while storing, so the copy is one complete set
    // of values and not a mix of old and new.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

} // namespace nx::sdk::analytics
