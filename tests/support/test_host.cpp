/*
 * Plays the server's side of the plugin SDK: it loads a library or takes a linked entry point,
 * creates plugins, engines and device agents, and turns their answers into plain values. Each
 * wrapper holds its parent, so teardown runs from agent to engine to plugin to library. Objects
 * handed to plugin code through these wrappers join one group per library, whose live count is
 * checked when the library goes. References left over at a last release are reported to the check
 * handler or, without one, to standard error.
 */
#include "test_host.h"

#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <utility>

#include <nx/sdk/helpers/lib_context.h>

namespace test {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

namespace {

// Guards g_checkHandler, which may be replaced while another thread reports.
std::mutex g_checkMutex;
std::function<void(const std::string&)> g_checkHandler;

// Copies the handler under the lock and calls it after unlocking, so a handler may itself set
// another handler or cause a further report without a deadlock.
void reportProblem(const std::string& problem)
{
    std::function<void(const std::string&)> handler;
    {
        const std::lock_guard<std::mutex> lock(g_checkMutex);
        handler = g_checkHandler;
    }
    if (handler)
        handler(problem);
    else
        std::cerr << "test host: " << problem << std::endl;
}

/** Gives up the host's reference, which must have been the last one. */
template<class Interface>
void releaseLast(Ptr<Interface>& ptr, const std::string& what)
{
    // Nothing was ever held, for example when no utility provider was made.
    if (!ptr)
        return;
    // releasePtr() empties the smart pointer without releasing, so that releaseRef() can be called
    // by hand and its remaining count read. A count of 1 means that someone else still holds the
    // object.
    const int remaining = ptr.releasePtr()->releaseRef();
    if (remaining != 0)
    {
        reportProblem(what + ": " + std::to_string(remaining)
            + " reference(s) left at the host's last release");
    }
}

/** The value of a result, with its reference; null and the error's text for a failure. */
template<class Interface>
Ptr<Interface> takeValue(const Result<Interface*>& result, std::string* errorText)
{
    // Takes over the reference that came with the result before success is checked, so it is
    // released on the failure path too.
    Ptr<Interface> value(result.value());
    const bool ok = result.isOk();
    const std::string error = takeErrorText(result.error());
    // Written on success as well, so an old text in the caller's string is replaced by an empty
    // one.
    if (errorText)
        *errorText = error;
    return ok ? value : nullptr;
}

// Turns null into an empty string, as constructing std::string from null is undefined.
std::string text(const char* value)
{
    return value ? value : "";
}

// A null map gives an empty one, entries with a null key are skipped, and a null value becomes an
// empty string. If a key is repeated, its last value wins.
StringMap toStdMap(const IStringMap* map)
{
    StringMap result;
    if (!map)
        return result;
    const int count = map->count();
    for (int i = 0; i < count; ++i)
    {
        if (const char* key = map->key(i))
            result[key] = text(map->value(i));
    }
    return result;
}

/** "libname.so" -> "name", as the server names a library's context. */
std::string libraryName(const std::string& path)
{
    // "build/libdemo.so.2" becomes "libdemo.so.2", then "demo.so.2", then "demo". A path without a
    // slash is used whole.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searching backwards from position 0 can only match at the very start, so a "lib" further
    // inside the name stays.
    if (name.rfind("lib", 0) == 0)
        name = name.substr(3);
    // Cuts at the first dot, which also drops a version suffix; without a dot the whole name
    // remains.
    return name.substr(0, name.find('.'));
}

// Decodes the two optional parts of the answer independently, so a response may carry an action,
// settings, both or neither. A failure or a null response leaves only the status and the error
// text.
ActiveSettingAnswer decodeActiveSettingResponse(
    const Result<const IActiveSettingChangedResponse*>& result)
{
    ActiveSettingAnswer answer;
    answer.ok = result.isOk();
    const auto response = takeValue(result, &answer.error);
    if (!response)
        return answer;
    if (const auto actionResponse = response->actionResponse())
    {
        // Both texts are slots of the first version.
        const IActionResponse0* action = actionResponse.get();
        answer.hasActionResponse = true;
        answer.actionUrl = text(action->actionUrl());
        answer.messageToUser = text(action->messageToUser());
    }
    if (const auto settings = response->settingsResponse())
    {
        answer.hasSettings = true;
        // The decoder takes over the reference inside the result it is given. One is therefore
        // added for it, while `settings` keeps and releases its own.
        answer.settings = decodeSettingsResponse(Result<const ISettingsResponse*>(
            shareToPtr(settings).releasePtr()));
    }
    return answer;
}

// The object joins the library's group before the caller can pass it on, so one that a plugin
// keeps too long is counted when the library is destroyed.
template<class Object, typename... Args>
Ptr<Object> makeHostObject(const std::shared_ptr<HostObjectGroup>& group, Args&&... args)
{
    auto object = makePtr<Object>(std::forward<Args>(args)...);
    object->joinGroup(group);
    return object;
}

} // namespace

// An empty function brings back the output to standard error.
void setHostCheckHandler(std::function<void(const std::string& problem)> handler)
{
    const std::lock_guard<std::mutex> lock(g_checkMutex);
    g_checkHandler = std::move(handler);
}

// Gives "code: message", or an empty string for success; callers rely on empty meaning success. A
// failure with a null message still gives the code and a colon. The message's reference is taken
// over here, so call this only once for a returned error.
std::string takeErrorText(const Error& error)
{
    if (error.isOk())
        return "";
    const Ptr<const IString> message(error.errorMessage());
    return std::to_string((int) error.errorCode()) + ": " + (message ? text(message->str()) : "");
}

// This provider joins no group, so no library's live count includes it.
Ptr<IUtilityProvider> makeUtilityProvider(const std::string& homeDir)
{
    return makePtr<HostUtilityProvider>(homeDir);
}

// Takes over the response's reference and copies everything out, so the answer stays usable after
// the plugin is gone. `hasResponse` tells a successful null response from one with empty maps.
SettingsAnswer decodeSettingsResponse(const Result<const ISettingsResponse*>& result)
{
    SettingsAnswer answer;
    answer.ok = result.isOk();
    const auto response = takeValue(result, &answer.error);
    if (!response)
        return answer;
    answer.hasResponse = true;
    // Values and errors are slots of the first version, the model of the second.
    const ISettingsResponse0* first = response.get();
    answer.values = toStdMap(first->values().get());
    answer.errors = toStdMap(first->errors().get());
    // A response that only has the first version leaves the model empty.
    if (const auto second = response->queryInterface<ISettingsResponse1>())
    {
        if (const auto model = second->model())
            answer.model = text(model->str());
    }
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Library

std::shared_ptr<Library> Library::load(const std::string& path, std::string* errorText)
{
    // RTLD_NOW: a symbol that no library provides fails here rather than at first use.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Nothing has been opened yet, so there is nothing to close.
    if (!handle)
    {
        if (errorText)
            *errorText = dlerror();
        return nullptr;
    }
    std::shared_ptr<Library> library(new Library());
    library->m_handle = handle;
    library->m_path = path;
    // Lets createPlugin() hand each plugin a shared pointer to the library, which keeps the code
    // loaded while a plugin lives.
    library->m_self = library;

    // Named right after loading, before any of its objects exists: the name is in its log.
    library->m_name = libraryName(path);
    // The context function is optional: a library without it still loads, only unnamed.
    if (const auto libContext = (NxLibContextFunc) dlsym(handle, kNxLibContextFuncName))
    {
        if (ILibContext* const context = libContext())
            context->setName(library->m_name.c_str());
    }

    library->m_entryPoint =
        (EntryPoint) dlsym(handle, nx::sdk::IPlugin::kMultiEntryPointFuncName);
    // Returning null drops the last pointer to the library, and its destructor closes the handle.
    if (!library->m_entryPoint)
    {
        if (errorText)
        {
            *errorText = std::string("no ") + nx::sdk::IPlugin::kMultiEntryPointFuncName
                + " in " + path;
        }
        return nullptr;
    }
    return library;
}

// There is no handle here, so symbol() answers null and the destructor closes nothing.
std::shared_ptr<Library> Library::linked(EntryPoint entryPoint)
{
    std::shared_ptr<Library> library(new Library());
    library->m_entryPoint = entryPoint;
    library->m_self = library;
    return library;
}

// Runs once the caller and all plugins have let go of the library. The count is taken before
// dlclose(), while the code that may still hold the objects is loaded.
Library::~Library()
{
    const int held = m_hostObjects->live();
    if (held != 0)
    {
        reportProblem(std::to_string(held) + " host object(s) handed to "
            + (m_path.empty() ? std::string("the linked plugin code") : m_path)
            + " still held after every plugin was released");
    }
    if (m_handle)
        dlclose(m_handle);
}

void* Library::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

// Returns null in two cases that the text tells apart: empty when the entry point has no plugin at
// that index, filled when the plugin is not an analytics one.
std::shared_ptr<HostPlugin> Library::createPlugin(
    int index, const std::string& homeDir, std::string* errorText)
{
    if (errorText)
        errorText->clear();
    nx::sdk::IPlugin* const plugin = m_entryPoint(index);
    if (!plugin)
        return nullptr;
    // Read before queryInterface(), which adds a reference of its own and would raise the count.
    const int refCount = plugin->refCountThreadUnsafe();
    auto analyticsPlugin = plugin->queryInterface<nx::sdk::analytics::IPlugin>();
    if (!analyticsPlugin)
    {
        if (errorText)
            *errorText = "plugin " + std::to_string(index) + " is not an analytics plugin";
        // Takes over the entry point's reference, the only one here, so that it is released and
        // checked as for a plugin that is kept.
        Ptr<nx::sdk::IPlugin> owner(plugin);
        releaseLast(owner, "plugin " + std::to_string(index));
        return nullptr;
    }
    auto result = std::make_shared<HostPlugin>(
        m_self.lock(), plugin, std::move(analyticsPlugin), refCount, homeDir);
    result->m_self = result;
    result->index = index;
    return result;
}

// Asks for indexes 0, 1, 2 and so on until createPlugin() answers null, for whichever reason.
std::vector<std::shared_ptr<HostPlugin>> Library::loadPlugins(const std::string& homeDir)
{
    std::vector<std::shared_ptr<HostPlugin>> plugins;
    for (int index = 0;; ++index)
    {
        auto plugin = createPlugin(index, homeDir);
        if (!plugin)
            break;
        plugins.push_back(std::move(plugin));
    }
    return plugins;
}

// ---------------------------------------------------------------------------------------------
// HostPlugin

HostPlugin::HostPlugin(std::shared_ptr<Library> library, nx::sdk::IPlugin* plugin,
    Ptr<nx::sdk::analytics::IPlugin> analyticsPlugin, int refCountOnCreation,
    const std::string& homeDir, bool withUtilityProvider):
    m_library(std::move(library)),
    m_entryPointReference(plugin),
    m_plugin(std::move(analyticsPlugin)),
    m_refCountOnCreation(refCountOnCreation)
{
    // The host keeps its own reference to the provider, so that the destructor can check that the
    // plugin gave up its references.
    if (withUtilityProvider)
    {
        m_utilityProvider = makeHostObject<HostUtilityProvider>(m_library->m_hostObjects, homeDir);
        m_plugin->setUtilityProvider(m_utilityProvider.get());
    }
}

// The order matters. The analytics pointer is a second reference to the plugin and has to go
// first, or the check would count it. The provider comes last, because the plugin may hold it
// until it is destroyed itself.
HostPlugin::~HostPlugin()
{
    const std::string what = "plugin " + std::to_string(index);
    m_plugin.reset();
    releaseLast(m_entryPointReference, what); //< Before the library may be closed.
    releaseLast(m_utilityProvider, "utility provider of " + what);
}

std::string HostPlugin::manifest(std::string* errorText) const
{
    const auto manifest = takeValue(m_plugin->manifest(), errorText);
    return manifest ? text(manifest->str()) : "";
}

// Creates the engine, then gives it its information, its handler and its first settings, in that
// order. With the handler in place before the settings, events raised while they are applied are
// recorded.
std::shared_ptr<HostEngine> HostPlugin::createEngine(
    std::string* errorText, const StringMap& settings)
{
    std::string error;
    auto engine = takeValue(m_plugin->createEngine(), &error);
    if (errorText)
        *errorText = error;
    if (!engine)
        return nullptr;

    // The engine's reference passes to the wrapper, which leaves `engine` empty.
    auto result = std::make_shared<HostEngine>(m_self.lock(), engine.releasePtr());
    result->m_self = result;
    const auto& group = m_library->m_hostObjects;
    // Engines are numbered from 1 within their plugin.
    const int number = ++m_engineCount;
    // The server's engine id is a uuid of its own.
    char id[48];
    // The last twelve digits are the plugin index in four hex digits and the engine number in
    // eight: plugin 2, engine 10 ends in 00020000000A. The mask keeps the index to four digits, so
    // the text always fits the buffer.
    std::snprintf(id, sizeof(id), "{E0E0E0E0-0000-4000-8000-%04X%08X}",
        (unsigned) (index & 0xFFFF), (unsigned) number);
    const auto engineInfo = makeHostObject<HostEngineInfo>(
        group, id, "Engine " + std::to_string(number) + " of plugin " + std::to_string(index));
    result->m_engine->setEngineInfo(engineInfo.get());
    result->m_handler = makeHostObject<HostEngineHandler>(group);
    result->m_engine->setHandler(result->m_handler.get());
    result->m_initialSettings = result->setSettings(settings);
    return result;
}

// ---------------------------------------------------------------------------------------------
// HostEngine

HostEngine::HostEngine(std::shared_ptr<HostPlugin> plugin, IEngine0* engine):
    m_plugin(std::move(plugin)), m_engine(engine)
{
}

// The engine goes before its handler, since it may hold the handler until its own end, and that
// reference would otherwise be reported as left over.
HostEngine::~HostEngine()
{
    const std::string what = "engine of plugin " + std::to_string(m_plugin->index);
    releaseLast(m_engine, what); //< Before the plugin.
    releaseLast(m_handler, "handler of the " + what);
}

std::string HostEngine::manifest(std::string* errorText) const
{
    const auto manifest = takeValue(m_engine->manifest(), errorText);
    return manifest ? text(manifest->str()) : "";
}

// The host's reference to the map ends with this call; a plugin that needs the map longer has to
// hold its own.
SettingsAnswer HostEngine::setSettings(const StringMap& values)
{
    const auto map = makeHostObject<HostStringMap>(m_plugin->m_library->m_hostObjects, values);
    return decodeSettingsResponse(m_engine->setSettings(map.get()));
}

SettingsAnswer HostEngine::pluginSideSettings() const
{
    return decodeSettingsResponse(m_engine->pluginSideSettings());
}

ActiveSettingAnswer HostEngine::activeSettingChange(const std::string& activeSettingName,
    const StringMap& values, const std::string& model, const StringMap& params)
{
    // The call exists only from this interface version on, so an older engine gets an error answer
    // instead of a call it does not have.
    const auto engine = m_engine->queryInterface<IEngine1>();
    if (!engine)
    {
        ActiveSettingAnswer answer;
        answer.error = "the engine is older than getSettingsOnActiveSettingChange";
        return answer;
    }
    const auto action = makeHostObject<HostActiveSettingChangedAction>(
        m_plugin->m_library->m_hostObjects, activeSettingName, model, values, params);
    return decodeActiveSettingResponse(engine->getSettingsOnActiveSettingChange(action.get()));
}

bool HostEngine::isCompatible(const DeviceSpec& device, std::string* errorText) const
{
    if (errorText)
        errorText->clear(); //< The answer carries no reason.
    const auto info = makeHostObject<HostDeviceInfo>(m_plugin->m_library->m_hostObjects, device);
    return m_engine->isCompatible(info.get());
}

std::shared_ptr<HostDeviceAgent> HostEngine::obtainDeviceAgent(
    const DeviceSpec& device, std::string* errorText)
{
    const auto info = makeHostObject<HostDeviceInfo>(m_plugin->m_library->m_hostObjects, device);
    auto agent = takeValue(m_engine->obtainDeviceAgent(info.get()), errorText);
    if (!agent)
        return nullptr;
    // The agent gets a shared pointer to this engine, so the engine outlives it even if the caller
    // drops the engine first.
    return std::make_shared<HostDeviceAgent>(m_self.lock(), agent.releasePtr());
}

std::vector<DiagnosticRecord> HostEngine::diagnosticEvents() const
{
    // The handler is set by createEngine(), so before that the list is empty.
    return m_handler ? m_handler->diagnosticEvents() : std::vector<DiagnosticRecord>();
}

// ---------------------------------------------------------------------------------------------
// HostDeviceAgent

HostDeviceAgent::HostDeviceAgent(std::shared_ptr<HostEngine> engine, IDeviceAgent* agent):
    m_engine(std::move(engine)),
    m_agent(agent),
    m_consuming(m_agent->queryInterface<IConsumingDeviceAgent0>()),
    m_handler(makeHostObject<HostDeviceAgentHandler>(
        m_engine->m_plugin->m_library->m_hostObjects))
{
    // Set while the agent is being wrapped, so events and packets are recorded before a caller can
    // use the agent.
    m_agent->setHandler(m_handler.get());
}

// Tells the agent to finish while its handler is still there, if it has that interface version,
// and only then releases it.
HostDeviceAgent::~HostDeviceAgent()
{
    const std::string what = "device agent of plugin " + std::to_string(m_engine->m_plugin->index);
    if (const auto consuming = m_agent->queryInterface<IConsumingDeviceAgent1>())
        consuming->finalize();
    // This is a further reference to the same agent and has to go before the check of the last
    // one.
    m_consuming.reset();
    releaseLast(m_agent, what); //< Before the engine.
    releaseLast(m_handler, "handler of the " + what);
}

std::string HostDeviceAgent::manifest(std::string* errorText) const
{
    const auto manifest = takeValue(m_agent->manifest(), errorText);
    return manifest ? text(manifest->str()) : "";
}

SettingsAnswer HostDeviceAgent::setSettings(const StringMap& values)
{
    const auto map = makeHostObject<HostStringMap>(
        m_engine->m_plugin->m_library->m_hostObjects, values);
    return decodeSettingsResponse(m_agent->setSettings(map.get()));
}

SettingsAnswer HostDeviceAgent::pluginSideSettings() const
{
    return decodeSettingsResponse(m_agent->pluginSideSettings());
}

ActiveSettingAnswer HostDeviceAgent::activeSettingChange(const std::string& activeSettingName,
    const StringMap& values, const std::string& model, const StringMap& params)
{
    const auto agent = m_agent->queryInterface<IConsumingDeviceAgent>();
    if (!agent)
    {
        ActiveSettingAnswer answer;
        answer.error = "the device agent is older than getSettingsOnActiveSettingChange";
        return answer;
    }
    const auto action = makeHostObject<HostActiveSettingChangedAction>(
        m_engine->m_plugin->m_library->m_hostObjects, activeSettingName, model, values, params);
    return decodeActiveSettingResponse(agent->getSettingsOnActiveSettingChange(action.get()));
}

// True means that the agent answered without an error; the text of a failure is not kept.
bool HostDeviceAgent::setNeededMetadataTypes(
    const std::vector<std::string>& eventTypeIds, const std::vector<std::string>& objectTypeIds)
{
    const auto types = makeHostObject<HostMetadataTypes>(
        m_engine->m_plugin->m_library->m_hostObjects, eventTypeIds, objectTypeIds);
    return takeErrorText(m_agent->setNeededMetadataTypes(types.get()).error()).empty();
}

// The packet belongs to the library's group, so a frame that the agent never releases shows up in
// the final count.
bool HostDeviceAgent::pushVideoFrame(int64_t timestampUs)
{
    const auto frame = makeHostObject<HostCompressedVideoPacket>(
        m_engine->m_plugin->m_library->m_hostObjects, timestampUs);
    return pushPacket(frame.get());
}

bool HostDeviceAgent::pushMetadata(int64_t timestampUs, const std::string& text)
{
    const auto packet = makeHostObject<HostCustomMetadataPacket>(
        m_engine->m_plugin->m_library->m_hostObjects, timestampUs, text);
    return pushPacket(packet.get());
}

// Sends the packet and keeps the text of a failure for lastPushError(). A later success does not
// clear that text, so read it only after a push that returned false.
bool HostDeviceAgent::pushPacket(IDataPacket* packet)
{
    // Stays in place when the agent lacks the consuming interface; otherwise the outcome of the
    // push replaces it.
    std::string error = "the device agent consumes no data";
    if (m_consuming)
        error = takeErrorText(m_consuming->pushDataPacket(packet).error());
    if (error.empty())
        return true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_lastPushError = error;
    return false;
}

std::string HostDeviceAgent::lastPushError() const
{
    // The copy is made under the lock, as a push on another thread may be replacing the text.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastPushError;
}

std::vector<PacketRecord> HostDeviceAgent::packets() const
{
    return m_handler->packets();
}

void HostDeviceAgent::clearPackets()
{
    m_handler->clearPackets();
}

std::vector<DiagnosticRecord> HostDeviceAgent::diagnosticEvents() const
{
    return m_handler->diagnosticEvents();
}

std::vector<std::string> HostDeviceAgent::pushedManifests() const
{
    return m_handler->pushedManifests();
}

} // namespace test
