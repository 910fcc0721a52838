// The built library as the server holds it, every plugin walked through the whole conversation
// step by step: loaded with dlopen and named, plugins created until null and asked for the
// analytics plugin, manifests read as JSON, engines and device agents set up in the server's
// order, metadata pushed in and the packets out read by queryInterface, then every reference
// given back down to zero on both sides and the library closed. Each step prints one line,
// "[plugin] step: ok (detail)", so the walk can be shown as it went.

#include <dlfcn.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/sdk/analytics/i_consuming_device_agent.h>
#include <nx/sdk/analytics/i_plugin.h>
#include <nx/sdk/helpers/i_ref_countable_registry.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/i_plugin.h>

#include <support/fake_camera.h>
#include <support/host_objects.h>
#include <support/log_capture.h>
#include <support/metadata_test_support.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/standard_error_redirect.h>
#include <support/test_host.h>

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;
using test::FakeCamera;

// ---------------------------------------------------------------------------------------------
// The plugin side's objects, counted by the library's own reference-countable registry

std::atomic<int> g_pluginObjectsAlive{0};
// Counts up only. The walk reads it before and after each plugin, and the difference is the "made"
// figure of that plugin's account: 40 before and 65 after prints 25 made.
std::atomic<int> g_pluginObjectsMade{0};
// Guards the set alone; the two counters are atomic and are changed outside the lock.
std::mutex g_livePluginObjectsMutex;
// Keyed by address. The pointers are compared and never followed, so one may be looked up after
// its object is gone.
std::set<const IRefCountable*> g_livePluginObjects;

/** Owned, and deleted, by the library's context once set. */
class PluginObjectRegistry: public IRefCountableRegistry
{
public:
    // The count argument is ignored, since what matters is that the object exists, not how many
    // references it has. Objects may be made on any thread of the library, hence the atomics and
    // the lock.
    void notifyCreated(const IRefCountable* refCountable, int /*refCount*/) override
    {
        ++g_pluginObjectsAlive;
        ++g_pluginObjectsMade;
        const std::lock_guard<std::mutex> lock(g_livePluginObjectsMutex);
        g_livePluginObjects.insert(refCountable);
    }

    // Uses the pointer as a key only and must not call into the object, which is on its way out.
    void notifyDestroyed(const IRefCountable* refCountable, int /*refCount*/) override
    {
        --g_pluginObjectsAlive;
        const std::lock_guard<std::mutex> lock(g_livePluginObjectsMutex);
        g_livePluginObjects.erase(refCountable);
    }
};

// Takes a pointer that may already dangle, because it only looks the address up. Ask right after
// the release in question: a later object could be given the same address.
bool pluginObjectAlive(const IRefCountable* object)
{
    const std::lock_guard<std::mutex> lock(g_livePluginObjectsMutex);
    return g_livePluginObjects.count(object) > 0;
}

// ---------------------------------------------------------------------------------------------
// The walk's printed account

/** Prints each step of one plugin's walk; a failed step fails the test too. */
class Account
{
public:
    explicit Account(std::string name): m_name(std::move(name)) {}

    void setName(std::string name) { m_name = std::move(name); }

    // A failure is recorded with EXPECT, so the walk goes on. The result is handed back so that a
    // caller can stop where the next steps need what this one should have given. With name "lpr",
    // a passing step reads "[lpr] engine setSettings: ok (0 error(s))"; an empty detail leaves out
    // the parentheses.
    bool step(const std::string& what, bool ok, const std::string& detail = {})
    {
        const std::string line = "[" + m_name + "] " + what + ": " + (ok ? "ok" : "FAILED")
            + (detail.empty() ? "" : " (" + detail + ")");
        // Flushes with each line, so that if the library crashes in the next step, the last line
        // shown is the step before it.
        std::cout << line << std::endl;
        EXPECT_TRUE(ok) << line;
        return ok;
    }

private:
    std::string m_name;
};

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

// Reads the id as a zero-terminated string that starts at its address, and copies it.
std::string idOf(const IRefCountable::InterfaceId* id)
{
    return reinterpret_cast<const char*>(id);
}

/** Gives up the host's reference; true when it was the object's last one. */
template<class Interface>
bool releasedToZero(Ptr<Interface>& ptr, std::string* detail)
{
    // An empty pointer counts as a failed release, not as zero references left, so a missing
    // object cannot pass for a released one.
    if (!ptr)
    {
        *detail = "nothing to release";
        return false;
    }
    // releasePtr() detaches the raw pointer without releasing it, so the one releaseRef() here is
    // the host's whole share and the Ptr's destructor adds no second one. The caller's pointer is
    // empty afterwards, even when references remain.
    const int remaining = ptr.releasePtr()->releaseRef();
    *detail = std::to_string(remaining) + " reference(s) left";
    return remaining == 0;
}

/** The text of a result's value, its reference and the error's released. */
std::string takeText(const Result<const IString*>& result, std::string* error)
{
    // The Ptr takes over the reference that came with the result, without adding one, and gives it
    // back on return.
    const Ptr<const IString> text(result.value());
    *error = test::takeErrorText(result.error());
    // The characters are copied into the returned string before the Ptr lets go of their owner. A
    // null object and a null str() both give an empty string.
    return text && text->str() ? text->str() : "";
}

// Text that does not parse and JSON that is no object, such as "[1]", both end as a null value,
// which callers test with is_null().
nlohmann::json parsedObject(const std::string& text)
{
    // With exceptions off, bad text gives a discarded value, for which is_object() is false.
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions*/ false);
    return json.is_object() ? json : nlohmann::json();
}

/** Type ids the agent manifest declares: listed, as objects with an "id", or as supported. */
std::set<std::string> declaredTypeIds(const nlohmann::json& manifest)
{
    // A set, because one id may be both listed and supported; it then counts once in the type
    // count that is printed.
    std::set<std::string> ids;
    for (const char* list: {"eventTypes", "objectTypes"})
    {
        // A list that the manifest leaves out is read as an empty array.
        for (const auto& item: manifest.value(list, nlohmann::json::array()))
        {
            // Both ["a"] and [{"id": "a"}] give "a"; items of another shape are passed over.
            if (item.is_string())
                ids.insert(item.get<std::string>());
            else if (item.is_object() && item.contains("id"))
                ids.insert(item["id"].get<std::string>());
        }
    }
    for (const auto& item: manifest.value("supportedTypes", nlohmann::json::array()))
    {
        // One entry may name an event type, an object type or both, so both keys are tried.
        for (const char* key: {"eventTypeId", "objectTypeId"})
        {
            if (item.is_object() && item.contains(key))
                ids.insert(item[key].get<std::string>());
        }
    }
    return ids;
}

/** Of the declared ids, those the manifest lists as events, and the others. */
void splitTypeIds(const nlohmann::json& manifest, std::vector<std::string>* eventTypeIds,
    std::vector<std::string>* objectTypeIds)
{
    // Serves only for the lookup below. An item without an "id" puts an empty string here, which
    // does no harm, since the ids pushed come from declaredTypeIds().
    std::set<std::string> events;
    for (const auto& item: manifest.value("eventTypes", nlohmann::json::array()))
        events.insert(item.is_string() ? item.get<std::string>() : item.value("id", ""));
    for (const auto& item: manifest.value("supportedTypes", nlohmann::json::array()))
    {
        if (item.is_object() && item.contains("eventTypeId"))
            events.insert(item["eventTypeId"].get<std::string>());
    }
    // An id known as an event goes to the events even if it is also listed as an object, so no id
    // lands in both lists. With eventTypes ["a"] and a supported objectTypeId "b", "a" goes to the
    // events and "b" to the objects.
    for (const auto& id: declaredTypeIds(manifest))
        (events.count(id) ? eventTypeIds : objectTypeIds)->push_back(id);
}

// The walk compares this text as a whole with PluginCase::expectedPackets, so a change of spacing,
// separators or order here has to be made in kEvents, kObjects, kBestShot and the cases as well.
// Events come before objects, each in the packet's own order.
std::string describe(const test::PacketRecord& packet)
{
    // A best shot is told by its kind alone; its track is checked separately in walkPlugin().
    if (packet.kind == test::PacketRecord::Kind::bestShot)
        return packet.interfaceId + " [best shot]";
    std::string text = packet.interfaceId + " [";
    std::vector<std::string> typeIds;
    for (const auto& event: packet.events)
        typeIds.push_back(event.typeId);
    for (const auto& object: packet.objects)
        typeIds.push_back(object.typeId);
    // The separator goes before each id but the first: ids "a" and "b" give "a, b", and no ids
    // give "[]".
    for (size_t i = 0; i < typeIds.size(); ++i)
        text += (i ? ", " : "") + typeIds[i];
    return text + "]";
}

// ---------------------------------------------------------------------------------------------
// The plugins

struct PluginCase
{
    // Heads each printed line of the walk and forms the engine's name.
    const char* name;
    // Must equal the "id" in the plugin's own manifest, which ties the case to the plugin that the
    // index gave.
    const char* manifestId;
    /** Makes the fake camera answer as the plugin's camera does. */
    void (*playCamera)(FakeCamera&);
    /** The device agent's first settings: what the server's model defaults give. */
    test::StringMap agentSettings;
    /** Objects are stamped with video time: a frame goes before the metadata. */
    bool videoFrameFirst;
    /** Recorded metadata of the test data folder; null for a plugin that takes none. */
    const char* metadataFile;
    /** The packets that must come back, as "interface id [type ids]". */
    std::vector<std::string> expectedPackets;
    /** The device agent asks its engine (for its settings model), so holds it. */
    bool agentHoldsEngine = true;
};

// The space at the end belongs to the format of describe(): the "[type ids]" part is appended
// straight to it.
const std::string kEvents = "nx::sdk::analytics::IEventMetadataPacket1 ";
const std::string kObjects = "nx::sdk::analytics::IObjectMetadataPacket1 ";
const std::string kBestShot = "nx::sdk::analytics::IObjectTrackBestShotPacket2 [best shot]";

/** An object packet, then a best shot for each of its `tracks` new tracks. */
std::vector<std::string> objectsAndBestShots(const std::string& typeIds, int tracks)
{
    // The order counts, because the walk compares the whole list: the object packet is first. For
    // 10 tracks the list has 11 entries, for 1 track it has 2.
    std::vector<std::string> packets{kObjects + "[" + typeIds + "]"};
    packets.insert(packets.end(), (size_t) tracks, kBestShot);
    return packets;
}

// A case's position is the index passed to the library's entry point, so the order must follow the
// library's own plugin order, and a new plugin needs its case at the same place.
const std::vector<PluginCase>& pluginCases()
{
    static const std::vector<PluginCase> cases = {
        {"intelligent", "Veltrix.intelligent", test::playVeltrixCamera, {}, false,
            "intelligent_analysis/intrusion_started.xml", {kEvents + "[intelligent.intrusion]"}},
        {"object_detection", "Veltrix.object_detection", test::playVeltrixCamera,
            {{"ai.person.enable", "true"}, {"ai.face.enable", "true"},
                {"ai.vehicle.enable", "true"}},
            true, "object_detection/frame_ten_objects.xml",
            objectsAndBestShots("AI.Person, AI.Car, AI.Face, AI.Bus, AI.Truck, "
                "AI.Person, AI.Car, AI.Face, AI.Bus, AI.Truck", 10),
            /*agentHoldsEngine*/ false},
        {"thermal", "Veltrix.thermal", test::playThermalCamera,
            {{"thermal.temperatueDiff", "true"}, {"thermal.thresholdAlarm", "true"},
                {"thermal.sectionAlarm", "true"}, {"thermal.temperatueRise", "true"}},
            false, "thermal/threshold_alarm_started.xml", {kEvents + "[thermal.threshold]"}},
        {"advanced_intelligent", "Veltrix.advancedIntelligent", test::playVeltrixFireCamera, {},
            false, "advanced_intelligent_analysis/smoke_flame_started.xml",
            {kEvents + "[advancedIntelligent.flameSmoke]"}},
        {"lpr", "Veltrix.lpr", test::playVeltrixCamera, {}, true, "lpr/plate.xml",
            objectsAndBestShots("Torvik.LicensePlate", 1), /*agentHoldsEngine*/ false},
        {"event", "Veltrix.event", test::playVeltrixCamera, {}, false, nullptr, {}},
    };
    return cases;
}

/** A new engine of the plugin. */
Ptr<IEngine0> createdEngine(nx::sdk::analytics::IPlugin* analyticsPlugin, std::string* error)
{
    // The result carries two references, one for the error and one for the engine: takeErrorText()
    // takes the first and the returned Ptr the second.
    const auto result = analyticsPlugin->createEngine();
    *error = test::takeErrorText(result.error());
    return Ptr<IEngine0>(result.value());
}

/** The engine's agent for the fake camera. */
Ptr<IDeviceAgent> obtainedAgent(IEngine0* engine, const FakeCamera& camera, std::string* error)
{
    // The host's reference to the device info ends with this function, so an agent that still
    // needs the info must hold a reference of its own. One kept too long shows in the count of
    // live host objects.
    const auto info = makePtr<test::HostDeviceInfo>(test::simulatedDevice(camera));
    const auto result = engine->obtainDeviceAgent(info.get());
    *error = test::takeErrorText(result.error());
    return Ptr<IDeviceAgent>(result.value());
}

/**
 * A host that gives the engine back before its device agent and then goes on with the agent:
 * an agent that asks its engine holds it, so that engine lives on until the agent is released.
 */
void walkEngineReleasedFirst(Account& account, nx::sdk::analytics::IPlugin* analyticsPlugin,
    const FakeCamera& camera, int index, const PluginCase& c)
{
    std::string error;
    std::string detail;

    // A second engine of the same plugin, made after walkPlugin() has released the first.
    Ptr<IEngine0> engine = createdEngine(analyticsPlugin, &error);
    if (!account.step("createEngine (released before its agent)", error.empty() && engine, error))
        return;
    // The "E1" group keeps this id apart from the first walk's "E0" one. The index fills the last
    // digit, so it must be a single digit: plugin 2 gets an id ending in 2.
    const auto engineInfo = makePtr<test::HostEngineInfo>(
        "{E1E1E1E1-0000-4000-8000-00000000000" + std::to_string(index) + "}",
        std::string(c.name) + " engine");
    engine->setEngineInfo(engineInfo.get());
    auto engineHandler = makePtr<test::HostEngineHandler>();
    engine->setHandler(engineHandler.get());
    {
        const auto settings = makePtr<test::HostStringMap>();
        const auto answer = test::decodeSettingsResponse(engine->setSettings(settings.get()));
        account.step("engine setSettings", answer.ok && answer.errors.empty(), answer.error);
    }

    Ptr<IDeviceAgent> agent = obtainedAgent(engine.get(), camera, &error);
    if (!account.step("obtainDeviceAgent", error.empty() && agent, error))
        return;

    // Kept as an identity for pluginObjectAlive(), without a reference: a Ptr here would itself
    // keep the engine alive and spoil the check.
    const IRefCountable* const engineObject = engine.get();
    // Not releasedToZero(), because a reference may rightly remain here: the one the agent holds.
    engine.reset();
    const bool engineKept = pluginObjectAlive(engineObject);
    // Checked both ways. An agent that needs its engine must have kept it, and for one that needs
    // none the engine must be gone, so a needless reference fails the step as well.
    account.step("release engine before its device agent", engineKept == c.agentHoldsEngine,
        engineKept ? "kept by its device agent"
            : c.agentHoldsEngine ? "destroyed while its device agent lives"
            : "destroyed: its device agent needs none");

    // From here on the agent is used with no engine reference on the host's side, so any call that
    // reaches for the engine relies on the agent's own.
    const std::string agentManifest = takeText(agent->manifest(), &error);
    account.step("agent manifest", error.empty() && !parsedObject(agentManifest).is_null(),
        error.empty() ? "JSON" : error);

    auto agentHandler = makePtr<test::HostDeviceAgentHandler>();
    agent->setHandler(agentHandler.get());
    {
        const auto settings = makePtr<test::HostStringMap>(c.agentSettings);
        const auto answer = test::decodeSettingsResponse(agent->setSettings(settings.get()));
        account.step("agent setSettings", answer.ok && answer.errors.empty(),
            answer.ok ? std::to_string(answer.errors.size()) + " error(s)" : answer.error);
    }
    {
        // Only the answer itself is required; the number of values and the presence of a model are
        // printed for the reader.
        const auto answer = test::decodeSettingsResponse(agent->pluginSideSettings());
        account.step("agent pluginSideSettings", answer.ok,
            !answer.ok ? answer.error
                : std::to_string(answer.values.size()) + " value(s), "
                    + (answer.model.empty() ? "no model" : "a model"));
    }

    // The queried pointer lives only as long as this if statement, so its reference is gone before
    // the release below, which would otherwise find one left. An agent that does not answer the
    // interface is released without finalize().
    if (const auto finalizing = agent->queryInterface<IConsumingDeviceAgent1>())
        finalizing->finalize();
    // step() takes the detail by reference, so it prints what releasedToZero() writes into it,
    // whichever argument is evaluated first.
    account.step("release device agent", releasedToZero(agent, &detail), detail);
    // Holds for either kind of agent: the engine went with its own release or goes now with the
    // agent that held it.
    const bool engineGone = !pluginObjectAlive(engineObject);
    account.step("engine released with its device agent", engineGone,
        engineGone ? "" : "still alive");
    // The handlers go after the objects that were given them. Reaching zero shows that the agent,
    // and below it the engine, dropped their references.
    account.step("release device agent handler", releasedToZero(agentHandler, &detail), detail);
    account.step("release engine handler", releasedToZero(engineHandler, &detail), detail);
}

/**
 * One plugin through the whole conversation; `entryPlugin` carries the entry point's
 * reference, which the walk gives back.
 */
void walkPlugin(int index, nx::sdk::IPlugin* entryPlugin, const PluginCase& c)
{
    Account account(c.name);
    FakeCamera camera;
    // Without authentication the camera asks for no challenge, so the walk does not depend on the
    // library's Digest handling.
    camera.setAuthenticationEnabled(false);
    c.playCamera(camera);
    std::string error;
    std::string detail;

    // Takes over the entry point's reference without adding one, so an early return gives it back
    // too.
    Ptr<nx::sdk::IPlugin> plugin(entryPlugin);
    // The entry point must hand over exactly one reference. The count is read before anything else
    // is asked of the plugin, since queryInterface() adds to it.
    account.step("createNxPluginByIndex(" + std::to_string(index) + ")",
        plugin->refCountThreadUnsafe() == 1,
        std::to_string(plugin->refCountThreadUnsafe()) + " reference(s)");

    // A second reference to the same plugin. It has to be reset before the "release plugin" step,
    // or that step would find one left.
    auto analyticsPlugin = plugin->queryInterface<nx::sdk::analytics::IPlugin>();
    if (!account.step("queryInterface(nx::sdk::analytics::IPlugin)", (bool) analyticsPlugin,
        analyticsPlugin ? "" : "not answered"))
    {
        return;
    }

    const std::string pluginManifest = takeText(analyticsPlugin->manifest(), &error);
    const auto pluginJson = parsedObject(pluginManifest);
    const std::string id = pluginJson.value("id", "");
    account.step("plugin manifest", error.empty() && id == c.manifestId,
        error.empty() ? "JSON, id " + inQuotes(id) : error);

    auto utilityProvider = makePtr<test::HostUtilityProvider>("");
    analyticsPlugin->setUtilityProvider(utilityProvider.get());
    // The step cannot fail by itself. The count is information: anything above the host's own 1 is
    // what the plugin side took, and the last step of the walk checks that it was given back.
    account.step("setUtilityProvider", true,
        "provider held by " + std::to_string(utilityProvider->refCount()) + " reference(s)");

    Ptr<IEngine0> engine = createdEngine(analyticsPlugin.get(), &error);
    // The IEngine1 pointer is a temporary that ends with this statement, so asking leaves no
    // reference behind.
    const bool newestEngine = engine && engine->queryInterface<IEngine1>();
    if (!account.step("createEngine", error.empty() && engine,
        error.empty() ? (newestEngine ? "answers nx::sdk::analytics::IEngine1" : "IEngine0 only")
            : error))
    {
        return;
    }

    const auto engineInfo = makePtr<test::HostEngineInfo>(
        "{E0E0E0E0-0000-4000-8000-00000000000" + std::to_string(index) + "}",
        std::string(c.name) + " engine");
    engine->setEngineInfo(engineInfo.get());
    // The call returns nothing to check, so "ok" means only that it came back.
    account.step("setEngineInfo", true);

    auto engineHandler = makePtr<test::HostEngineHandler>();
    engine->setHandler(engineHandler.get());
    account.step("setHandler(nx::sdk::analytics::IEngine::IHandler)", true);

    {
        const auto settings = makePtr<test::HostStringMap>();
        const auto answer = test::decodeSettingsResponse(engine->setSettings(settings.get()));
        account.step("engine setSettings", answer.ok && answer.errors.empty(),
            answer.ok ? std::to_string(answer.errors.size()) + " error(s)" : answer.error);
    }

    const std::string engineManifest = takeText(engine->manifest(), &error);
    const auto engineJson = parsedObject(engineManifest);
    account.step("engine manifest", error.empty() && !engineJson.is_null(),
        error.empty() ? (engineJson.is_null() ? "not a JSON object" : "JSON") : error);

    {
        // Only vendor and model are changed. The address is still the fake camera's, so a plugin
        // that probes the device before looking at its vendor is caught by the request count.
        test::DeviceSpec foreign = test::simulatedDevice(camera);
        foreign.vendor = "Acme";
        foreign.model = "AC-100";
        const auto info = makePtr<test::HostDeviceInfo>(foreign);
        // Drops what earlier steps asked of the camera, so that the count below belongs to
        // isCompatible() alone.
        camera.clearRequests();
        const bool compatible = engine->isCompatible(info.get());
        const size_t requests = camera.requests().size();
        account.step("isCompatible(foreign camera)", !compatible && requests == 0,
            std::string(compatible ? "accepted" : "refused") + ", "
                + std::to_string(requests) + " request(s) to the camera");
    }

    Ptr<IDeviceAgent> agent = obtainedAgent(engine.get(), camera, &error);
    if (!account.step("obtainDeviceAgent", error.empty() && agent,
        error.empty() ? (agent ? "" : "no agent") : error))
    {
        return;
    }

    // This is a second reference to the agent, held until just before the agent's release.
    auto consuming = agent->queryInterface<IConsumingDeviceAgent>();
    account.step("queryInterface(" + idOf(IConsumingDeviceAgent::interfaceId()) + ")",
        (bool) consuming);

    const std::string agentManifest = takeText(agent->manifest(), &error);
    const auto agentJson = parsedObject(agentManifest);
    // Kept for the packets further down, whose type ids are compared with it.
    const auto declared = declaredTypeIds(agentJson);
    account.step("agent manifest", error.empty() && !agentJson.is_null(),
        error.empty() ? "JSON, " + std::to_string(declared.size()) + " type(s)" : error);

    auto agentHandler = makePtr<test::HostDeviceAgentHandler>();
    // Must come before any data is pushed: the packets checked below are those this handler
    // recorded.
    agent->setHandler(agentHandler.get());
    account.step("setHandler(nx::sdk::analytics::IDeviceAgent::IHandler1)", true);

    {
        const auto settings = makePtr<test::HostStringMap>(c.agentSettings);
        const auto answer = test::decodeSettingsResponse(agent->setSettings(settings.get()));
        account.step("agent setSettings", answer.ok && answer.errors.empty(),
            answer.ok ? std::to_string(answer.values.size()) + " value(s), "
                    + std::to_string(answer.errors.size()) + " error(s)"
                : answer.error);
    }

    {
        // Asks for every type the manifest declares, so that a plugin which filters by needed
        // types has no ground to hold back an expected packet.
        std::vector<std::string> eventTypeIds;
        std::vector<std::string> objectTypeIds;
        splitTypeIds(agentJson, &eventTypeIds, &objectTypeIds);
        const auto types = makePtr<test::HostMetadataTypes>(eventTypeIds, objectTypeIds);
        error = test::takeErrorText(agent->setNeededMetadataTypes(types.get()).error());
        account.step("setNeededMetadataTypes", error.empty(),
            error.empty() ? std::to_string(eventTypeIds.size()) + " event and "
                    + std::to_string(objectTypeIds.size()) + " object type(s)"
                : error);
    }

    if (consuming && c.videoFrameFirst)
    {
        // Has the same timestamp as the metadata pushed next, so a plugin that stamps objects with
        // video time has a frame of that very moment.
        const auto frame = makePtr<test::HostCompressedVideoPacket>(1'000'000);
        error = test::takeErrorText(consuming->pushDataPacket(frame.get()).error());
        account.step("pushDataPacket(" + idOf(ICompressedVideoPacket::interfaceId()) + ")",
            error.empty(), error);
    }
    if (consuming && c.metadataFile)
    {
        const auto packet = makePtr<test::HostCustomMetadataPacket>(1'000'000,
            test::readFile(std::string(TEST_DATA_DIR) + "/" + c.metadataFile));
        error = test::takeErrorText(consuming->pushDataPacket(packet.get()).error());
        account.step("pushDataPacket(" + idOf(ICustomMetadataPacket::interfaceId()) + ")",
            error.empty(), error.empty() ? c.metadataFile : error);
    }

    // The packets are taken as soon as the pushes have returned, so the expected ones must have
    // been delivered by then.
    std::vector<std::string> arrived;
    // Filled as object packets go by, so a best shot passes only if an object packet with its
    // track came earlier in the list.
    std::set<std::string> objectTracks;
    for (const auto& packet: agentHandler->packets())
    {
        arrived.push_back(describe(packet));
        // The packet must answer a known interface and arrive with a live reference. The checks
        // below can only turn this to false.
        bool ok = packet.kind != test::PacketRecord::Kind::unknown
            && packet.refCountOnArrival >= 1;
        std::vector<std::string> undeclared;
        for (const auto& event: packet.events)
        {
            ok = ok && !event.typeId.empty();
            if (!declared.count(event.typeId))
                undeclared.push_back(event.typeId);
        }
        for (const auto& object: packet.objects)
        {
            ok = ok && !object.typeId.empty();
            // Remembered for the best shots that follow; see the track check below.
            objectTracks.insert(object.trackId);
            if (!declared.count(object.typeId))
                undeclared.push_back(object.typeId);
        }
        std::string note;
        if (packet.kind == test::PacketRecord::Kind::unknown)
            note = "answers no packet interface";
        else if (packet.kind == test::PacketRecord::Kind::bestShot)
        {
            // A best shot has no type id to check, so its track is what links it to an object
            // already reported.
            ok = ok && objectTracks.count(packet.bestShot.trackId);
            note = "track of an object packet before it";
        }
        else if (undeclared.empty())
            note = "type ids in the agent manifest";
        else
        {
            // Told, not failed: which types a manifest lists is the plugin's own design.
            std::set<std::string> unique(undeclared.begin(), undeclared.end());
            // The ids went through a set, so ten objects of one undeclared type are named once.
            note = "not in the agent manifest:";
            for (const auto& id: unique)
                note += " " + id;
        }
        account.step("handleMetadata " + describe(packet), ok, note);
    }
    if (c.metadataFile)
    {
        // Number, order and text must all match. The object detection case expects 11 packets: one
        // with ten objects, then ten best shots. A plugin without recorded metadata skips this
        // step.
        account.step("metadata out", arrived == c.expectedPackets,
            std::to_string(arrived.size()) + " packet(s)");
    }

    // Given back in the server's order: the agent, the engine, the plugin.
    if (const auto finalizing = agent->queryInterface<IConsumingDeviceAgent1>())
        finalizing->finalize();
    // Without this the agent's release would report one reference left, the host's own.
    consuming.reset();
    account.step("release device agent", releasedToZero(agent, &detail), detail);
    account.step("release device agent handler", releasedToZero(agentHandler, &detail), detail);
    account.step("release engine", releasedToZero(engine, &detail), detail);
    account.step("release engine handler", releasedToZero(engineHandler, &detail), detail);

    // Runs while the plugin is still held, since it needs a new engine from it, and with the same
    // camera.
    walkEngineReleasedFirst(account, analyticsPlugin.get(), camera, index, c);

    // The plugin's second host reference goes first, so that the next line releases the last one.
    analyticsPlugin.reset();
    account.step("release plugin", releasedToZero(plugin, &detail), detail);
    // Comes last because the plugin may hold the provider until it is destroyed itself.
    account.step("release utility provider", releasedToZero(utilityProvider, &detail), detail);
}

TEST(Conformance, EveryPluginWalkedAsTheServerDoes)
{
    // For the steps that belong to the library as a whole and not to one plugin.
    Account library("library");
    const std::string path = PLUGIN_LIBRARY_PATH;
    // A path without a slash works too: rfind() gives npos, and npos + 1 wraps to 0, which takes
    // the whole path.
    const std::string fileName = path.substr(path.rfind('/') + 1);
    // Cuts off the "lib" prefix and all from the first dot. For "libsample.so" the dot is at 9, so
    // 9 - 3 = 6 characters from position 3 give "sample".
    const std::string name = fileName.substr(3, fileName.find('.') - 3);
    // A baseline, so that host objects already alive when this test starts are not charged to the
    // library.
    const int hostObjectsBefore = test::liveHostObjects();

    // The library writes its log to standard error, which the account should not be lost in.
    FILE* const log = std::tmpfile();
    ASSERT_TRUE(log);
    // Only standard error is redirected; the account goes to standard output and stays visible.
    // The file must stay open until this object is reset.
    std::unique_ptr<test::StandardErrorRedirect> quiet =
        std::make_unique<test::StandardErrorRedirect>(fileno(log));

    // RTLD_NOW makes a missing symbol fail here and not at some later call; RTLD_LOCAL keeps the
    // library's symbols from serving other libraries.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library.step("dlopen(" + fileName + ")", handle != nullptr,
        handle ? "" : dlerror()));

    const auto libContext = (NxLibContextFunc) dlsym(handle, kNxLibContextFuncName);
    // Name and registry are set before the entry point is first called. A registry set later would
    // miss the objects made before it, and their destruction would push the alive count below
    // zero.
    ILibContext* const context = libContext ? libContext() : nullptr;
    if (context)
        context->setName(name.c_str());
    library.step("nxLibContext()->setName(" + inQuotes(name) + ")", context != nullptr);
    if (context)
        context->setRefCountableRegistry(new PluginObjectRegistry());
    library.step("nxLibContext()->setRefCountableRegistry", context != nullptr);

    const auto entryPoint = (nx::sdk::IPlugin::MultiEntryPointFunc) dlsym(
        handle, nx::sdk::IPlugin::kMultiEntryPointFuncName);
    ASSERT_TRUE(library.step(std::string("dlsym(") + nx::sdk::IPlugin::kMultiEntryPointFuncName
        + ")", entryPoint != nullptr));

    // The server calls a library from threads of its own, which end before it closes the
    // library: so does this one, taking with it what the library kept per thread.
    int index = 0;
    // The lambda works on the locals by reference, which the join below allows: the test function
    // does not go on, or leave, before the thread has ended.
    std::thread serverThread(
        [&]()
        {
            for (;; ++index)
            {
                // Null marks the end of the plugins; a plugin comes with a reference the caller
                // must give back.
                nx::sdk::IPlugin* const plugin = entryPoint(index);
                if (!plugin)
                    break;
                if (index >= (int) pluginCases().size())
                {
                    library.step("createNxPluginByIndex(" + std::to_string(index) + ")", false,
                        "more plugins than the six");
                    // Given back so that it does not show up as a leak as well, and the loop goes
                    // on to find where the plugins really end.
                    plugin->releaseRef();
                    continue;
                }
                const PluginCase& c = pluginCases()[(size_t) index];
                // A trace applies to the thread that sets it, so it is set here, on the thread
                // that runs the checks.
                SCOPED_TRACE(c.name);
                const int madeBefore = g_pluginObjectsMade;
                // On return the walk's own pointers are all gone, even after an early return, so
                // the counts below show only what was truly kept.
                walkPlugin(index, plugin, c);
                Account account(c.name);
                // Compared with zero and not with a baseline: each plugin must be gone entirely
                // before the next is made.
                account.step("plugin objects released", g_pluginObjectsAlive == 0,
                    std::to_string(g_pluginObjectsAlive) + " alive of "
                        + std::to_string(g_pluginObjectsMade - madeBefore) + " made");
                account.step("host objects released",
                    test::liveHostObjects() == hostObjectsBefore,
                    std::to_string(test::liveHostObjects() - hostObjectsBefore) + " alive");
            }
        });
    serverThread.join();
    // The index is that of the null answer, so with six cases it must be 6; fewer plugins than
    // cases fail here.
    library.step("createNxPluginByIndex(" + std::to_string(index) + ")",
        index == (int) pluginCases().size(), "null after " + std::to_string(index) + " plugins");

    // Counted again after the thread has ended, over all plugins together.
    library.step("plugin objects released", g_pluginObjectsAlive == 0,
        std::to_string(g_pluginObjectsAlive) + " alive of " + std::to_string(g_pluginObjectsMade)
            + " made");
    library.step("host objects released", test::liveHostObjects() == hostObjectsBefore,
        std::to_string(test::liveHostObjects() - hostObjectsBefore) + " alive");

    const int closed = dlclose(handle);
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is still in the process.
    // Such a handle adds a reference, which is closed again at once.
    void* const stillLoaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (stillLoaded)
        dlclose(stillLoaded);
    // Only the return value of dlclose() decides. A library that stays mapped is reported in the
    // detail but does not fail the step.
    library.step("dlclose", closed == 0,
        closed != 0 ? dlerror() : stillLoaded ? "returned 0, still mapped" : "unloaded");
    // Standard error is put back before the file it was sent to is closed.
    quiet.reset();
    std::fclose(log);
}

} // namespace
