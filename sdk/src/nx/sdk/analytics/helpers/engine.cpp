/*
 * Handles the host's calls to an analytics engine: it stores what the host hands over and passes
 * plain C++ values to hooks that a derived class overrides. Settings enter through
 * doSetSettings(), which stores them and then calls settingsReceived(); actions enter through
 * doExecuteAction(), which unpacks them for executeAction(). One mutex guards both the settings
 * and the handler, and it is released before hooks or the handler run. Diagnostic events reach the
 * host only once setHandler() has supplied a handler.
 */
#include <nx/sdk/analytics/helpers/engine.h>

#include <nx/kit/debug.h>
#include <nx/kit/utils.h>
#include <nx/sdk/helpers/error.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/plugin_diagnostic_event.h>
#include <nx/sdk/helpers/string.h>

#undef NX_PRINT_PREFIX
// Expands to a member access, so NX_PRINT and NX_OUTPUT work here only inside methods of a class
// that has logUtils, not in the free function below.
#define NX_PRINT_PREFIX (this->logUtils.printPrefix)
#undef NX_DEBUG_ENABLE_OUTPUT
#define NX_DEBUG_ENABLE_OUTPUT (this->logUtils.enableOutput)

namespace nx::sdk::analytics {

namespace {

// Empty parts are left out together with their underscore. For a library named "sample", instance
// "a" and engine "7" give "[sample_a_engine_7] ", while two empty ids give "[sample_engine] ".
std::string printPrefix(const std::string& pluginInstanceId, const std::string& engineId = "")
{
    std::string prefix = "[" + libContext().name();
    if (!pluginInstanceId.empty())
        prefix += "_" + pluginInstanceId;
    prefix += "_engine";
    if (!engineId.empty())
        prefix += "_" + engineId;
    return prefix + "] ";
}

} // namespace

// The prefix is built from the parameter, not from m_pluginInstanceId: logUtils is declared first
// in the class, so it is initialized while that member does not exist yet. The engine id joins the
// prefix later, in setEngineInfo().
Engine::Engine(bool enableOutput, const std::string& pluginInstanceId):
    logUtils(enableOutput, printPrefix(pluginInstanceId)),
    m_pluginInstanceId(pluginInstanceId)
{
    NX_PRINT << "Created IEngine @" << nx::kit::utils::toString(this) << " of "
        << libContext().name();
}

Engine::~Engine()
{
    NX_PRINT << "Destroyed " << nx::kit::utils::toString(this);
}

void Engine::setEngineInfo(const IEngineInfo* engineInfo)
{
    // A null id must not reach the std::string parameter. The prefix is rebuilt from scratch, so a
    // repeated call replaces the engine id instead of appending another.
    if (engineInfo && engineInfo->id())
        logUtils.setPrintPrefix(printPrefix(m_pluginInstanceId, engineInfo->id()));
}

// Accepts any device by default; override it to narrow the choice.
bool Engine::isCompatible(const IDeviceInfo* /*deviceInfo*/) const
{
    return true;
}

void Engine::setHandler(IHandler* handler)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Takes a reference of the engine's own, and the assignment lets go of the handler set before.
    m_handler = shareToPtr(handler);
}

// Adds no reference: the pointer is good only while the engine still holds this handler, so it
// must not be kept across a later setHandler().
IEngine::IHandler* Engine::handler() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_handler.get();
}

void Engine::doSetSettings(Result<const ISettingsResponse*>* outResult, const IStringMap* settings)
{
    {
        // The lock ends with this block because settingsReceived() may call settingValue() or
        // currentSettings(), which lock the same non-recursive mutex and would deadlock.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Settings the host leaves out keep their values.
        if (!logUtils.convertAndOutputStringMap(&m_settings, settings, "Received settings"))
        {
            *outResult = error(ErrorCode::invalidParams, "Unable to convert the input string map");
            // A failed conversion ends the call here, so settingsReceived() does not run for it.
            return;
        }
    }
    *outResult = settingsReceived();
}

void Engine::getPluginSideSettings(Result<const ISettingsResponse*>* /*outResult*/) const
{
}

void Engine::getManifest(Result<const IString*>* outResult) const
{
    *outResult = new String(manifestString());
}

// Turns the action into C++ values for executeAction(). A null action is refused with
// invalidParams, and a null action id becomes an empty string, since std::string cannot be built
// from null.
void Engine::doExecuteAction(Result<IAction::Result>* outResult, const IAction* action)
{
    if (!action)
    {
        *outResult = error(ErrorCode::invalidParams, "Action is null");
        return;
    }

    std::map<std::string, std::string> params;
    // An action without parameters is valid and yields an empty map.
    if (const auto actionParams = action->params())
    {
        for (int i = 0; i < actionParams->count(); ++i)
        {
            const char* const key = actionParams->key(i);
            const char* const value = actionParams->value(i);
            // Pairs with a null key are skipped, a null value becomes empty, and a repeated key
            // keeps its last value: (a, 1), (null, 2), (a, null) end as a single entry, a with an
            // empty string.
            if (key)
                params[key] = value ? value : "";
        }
    }

    *outResult = executeAction(action->actionId() ? action->actionId() : "",
        action->objectTrackId(), action->deviceId(), action->timestampUs(),
        action->objectTrackInfo(), params);
}

void Engine::doGetSettingsOnActiveSettingChange(
    Result<const IActiveSettingChangedResponse*>* /*outResult*/,
    const IActiveSettingChangedAction* /*activeSettingChangedAction*/)
{
}

Result<const ISettingsResponse*> Engine::settingsReceived()
{
    return nullptr;
}

Result<IAction::Result> Engine::executeAction(
    const std::string& /*actionId*/,
    Uuid /*objectTrackId*/,
    Uuid /*deviceId*/,
    int64_t /*timestampUs*/,
    Ptr<IObjectTrackInfo> /*trackInfo*/,
    const std::map<std::string, std::string>& /*params*/)
{
    // An engine that does not override this ignores the action and answers with a default result.
    return IAction::Result();
}

std::string Engine::settingValue(const std::string& settingName) const
{
    {
        // The value is copied out under the lock, which ends before the message below is printed.
        // A setting stored as an empty string is returned without that message.
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_settings.find(settingName);
        if (found != m_settings.end())
            return found->second;
    }
    NX_PRINT << "ERROR: Requested setting " << nx::kit::utils::toString(settingName)
        << " is missing; implying empty string.";
    return "";
}

std::map<std::string, std::string> Engine::currentSettings() const
{
    // The caller gets a copy, so it can walk through it while doSetSettings() changes the
    // original.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void Engine::pushPluginDiagnosticEvent(
    IPluginDiagnosticEvent::Level level, std::string caption, std::string description) const
{
    const auto event = makePtr<PluginDiagnosticEvent>(
        level, std::move(caption), std::move(description));
    NX_OUTPUT << "Producing plugin diagnostic event: " << event->toString();

    // A second reference is taken under the lock and used after it. It keeps the handler alive if
    // setHandler() replaces it meanwhile, and lets the handler call back into the engine without a
    // deadlock.
    Ptr<IHandler> handler;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    if (!handler)
    {
        NX_PRINT << "INTERNAL ERROR: setHandler() was not called; ignoring "
            << event->toString();
        // The event is dropped, not queued for a handler that is set later.
        return;
    }
    handler->handlePluginDiagnosticEvent(event.get());
}

} // namespace nx::sdk::analytics
