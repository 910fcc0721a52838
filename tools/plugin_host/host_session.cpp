/*
 * Brings one plugin up to its engine, describes the camera to it, and words the outcomes that
 * several commands print. A Session is filled library first, then plugin, then engine, each step
 * working on what the step before it stored. prepareCamera() settles the model and firmware in the
 * DeviceSpec; relayCamera() may then swap the URL in it for a local one, which is why
 * reportRefusal() takes the camera's own URL as a separate argument. Failures come back as false
 * or null with the reason already printed, so a caller only has to stop.
 */
#include "host_session.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/custom_config.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "commands.h"
#include "console.h"
#include "refusal_cause.h"
#include "shown_text.h"

namespace plugin_host {

// Each member is stored as soon as it is made, so after a false the session can hold a library and
// a plugin without an engine.
bool openSession(int pluginIndex, Session& session)
{
    const std::string path = defaultLibraryPath();
    std::string errorText;
    session.library = test::Library::load(path, &errorText);
    if (!session.library)
    {
        err() << "Cannot load " << path << ": " << errorText << "\nBuild it first: scripts/build\n";
        return false;
    }
    session.plugin = session.library->createPlugin(pluginIndex, "", &errorText);
    if (!session.plugin)
    {
        // The reason can be empty here, and then the colon is left out too, so that the message
        // does not end in a bare ": ".
        err() << "The library has no plugin " << pluginIndex
            << (errorText.empty() ? "" : ": " + errorText) << "\n";
        return false;
    }
    session.engine = session.plugin->createEngine(&errorText);
    if (!session.engine)
    {
        err() << "The plugin gave no engine: " << errorText << "\n";
        return false;
    }
    return true;
}

std::shared_ptr<test::HostDeviceAgent> obtainAgent(test::HostEngine& engine,
    const test::DeviceSpec& device, std::ostream& errors, const std::string& indent)
{
    std::string errorText;
    auto agent = engine.obtainDeviceAgent(device, &errorText);
    if (!agent)
        errors << indent << "No device agent: " << errorText << "\n";
    return agent;
}

namespace {

/** A name the camera reported, as it prints: in quotes and escaped when it needs escapes. */
std::string shownName(const std::string& name)
{
    return needsEscapes(name) ? quoted(name) : name;
}

/** Where a camera's device information names its model, and its firmware. */
const char* const kModelKeys[] = {"deviceModel", "devName"};
// The order is the preference: named() looks through all the fields for softwareVersion before it
// tries firmwareVersion.
const char* const kFirmwareKeys[] = {"softwareVersion", "firmwareVersion"};

/** The first of the keys the information names: (key, value); an empty key for none. */
template<size_t count>
std::pair<std::string, std::string> named(
    const DeviceInformation& information, const char* const (&keys)[count])
{
    // The keys form the outer loop so that their order decides, not the order of the camera's
    // fields: with devName reported first and deviceModel after it, deviceModel is still returned.
    // A field that is present but empty is passed over, which lets the next key have its turn.
    for (const char* key: keys)
    {
        for (const auto& [name, value]: information.fields)
        {
            if (name == key && !value.empty())
                return {name, value};
        }
    }
    return {};
}

/**
 * What the certificate settings leave unchecked, said once a run: the library checks no
 * certificate unless told to, and a CA file alone does not tell it.
 */
void noteCertificateCheck(const std::string& url)
{
    namespace analytics = nx::vms_server_plugins::analytics;
    // Both notes below describe a check that is off, so neither applies once it is on.
    if (analytics::cameraCertificateCheck().verify)
        return;
    if (url.rfind("https://", 0) == 0)
    {
        out() << "Note: the camera's certificate is not checked, as "
            "VELTRIX_VERIFY_CAMERA_CERTIFICATE is not on: the connection is encrypted, but "
            "nothing shows that it reaches the camera named.\n";
    }
    if (!analytics::cameraCertificateAuthorityFile().empty())
    {
        out() << "Note: VELTRIX_CAMERA_CA_FILE is not used: it serves the certificate check, "
            "which is off (VELTRIX_VERIFY_CAMERA_CERTIFICATE is not on).\n";
    }
}

} // namespace

// The vendor, and a model or firmware given as an option, are not written here although the
// printed line reads them from `device`; the caller has to fill them in beforehand. Only what the
// options left out is taken from the camera.
bool prepareCamera(const CameraArguments& camera, test::DeviceSpec& device)
{
    using nx::vms_server_plugins::analytics::urlWithoutUserInfo;
    noteCertificateCheck(camera.url);
    const std::string where =
        "Camera " + urlWithoutUserInfo(camera.url) + ", login \"" + camera.login + "\": ";
    // Where the values came from: an option, or the key of the device information.
    std::string modelKey;
    std::string firmwareKey;
    std::string firmwareMissing;
    // With both options given the camera is not asked at all; with one missing, a single reading
    // serves whichever is needed.
    if (camera.model.empty() || camera.firmware.empty())
    {
        const DeviceInformation information =
            readDeviceInformation(camera.url, camera.login, camera.password);
        if (camera.model.empty())
        {
            // A missing model ends the preparation, while missing firmware further down is only
            // printed as "unknown". An unanswered reading is told first, as its empty key would
            // otherwise pass for a camera that names no model.
            const auto [key, model] = named(information, kModelKeys);
            if (!information.answered)
            {
                out() << where << "its device information could not be read.\n  "
                    << information.problem << "\n";
                return false;
            }
            if (key.empty())
            {
                out() << where << "its model is not known.\n  "
                    << (information.problem.empty()
                        ? std::string("Its device information names none (no deviceModel or "
                            "devName).")
                        : information.problem)
                    << "\n  Give the model with --model (and the firmware with --firmware) to "
                    "go on.\n";
                return false;
            }
            device.model = model;
            modelKey = key;
        }
        if (camera.firmware.empty())
        {
            const auto [key, firmware] = named(information, kFirmwareKeys);
            device.firmware = firmware;
            firmwareKey = key;
            // Keeps two cases apart for the printed line: a reading that had a problem, and one
            // that went well but holds neither firmware key.
            if (!information.problem.empty())
                firmwareMissing = "the camera's device information could not be read";
            else if (key.empty())
                firmwareMissing = "the camera's device information names none";
        }
    }
    const std::string fromInformation = "from the camera's device information";
    std::string sources;
    if (!modelKey.empty() && !firmwareKey.empty())
    {
        sources = fromInformation + ": " + modelKey + ", " + firmwareKey;
    }
    else
    {
        // Each value names its own source here. With --model given and softwareVersion reported,
        // the text becomes "model from --model; firmware from the camera's device information:
        // softwareVersion".
        sources = "model " + (modelKey.empty() ? "from --model" : fromInformation + ": "
            + modelKey) + "; firmware " + (camera.firmware.empty()
                ? (firmwareMissing.empty() ? fromInformation + ": " + firmwareKey
                    : "unknown: " + firmwareMissing)
                : "from --firmware");
    }
    out() << where << device.vendor << " " << shownName(device.model) << ", firmware "
        << (device.firmware.empty() ? "unknown" : shownName(device.firmware)) << " (" << sources
        << ")\n";
    return true;
}

bool relayCamera(CameraRelay& relay, const std::string& cameraUrl, test::DeviceSpec& device)
{
    if (!relay.start(cameraUrl))
    {
        err() << "No local port is free for the relay that shows the camera's requests.\n";
        return false;
    }
    // From here on whatever is built from `device` talks to the relay, so the relay has to stay up
    // as long as the plugin uses the camera.
    device.url = relay.relayedUrl();
    return true;
}

void reportRefusal(
    const std::string& plugin, const std::string& cameraUrl, const test::DeviceSpec& device)
{
    out() << "isCompatible: false\n";
    namespace analytics = nx::vms_server_plugins::analytics;
    // The model and vendor are judged locally first: when they already explain the refusal, the
    // camera is not asked again. The message reads models.front(), so the configured list needs at
    // least one entry.
    if (!analytics::checkProductModelAndVendor(device.model.c_str(), device.vendor.c_str()))
    {
        const auto& config = analytics::m_customConfig;
        out() << "  The plugins serve only cameras of vendor \"" << config.vendor
            << "\" whose model begins with \"" << config.models.front()
            << "\"; this one was handed to them as " << shownName(device.vendor) << " "
            << shownName(device.model) << ".\n";
        return;
    }
    // The login and password come from `device`, but the address does not, as device.url may point
    // at the relay by now.
    const std::string cause =
        explainRefusal(libraryPluginName(plugin), cameraUrl, device.login, device.password);
    if (cause.empty())
    {
        out() << "  Asked again, the camera answers as the plugin needs: it may have been busy;"
            " run the command again (--verbose shows the library's log).\n";
    }
    else
    {
        out() << "  " << cause << "\n";
    }
}

void printStep(int number, const std::string& title)
{
    out() << "\n" << number << ". " << title << "\n";
}

void printSettingErrors(const test::StringMap& errors, const std::string& indent)
{
    // Ids and messages are escaped because a message can quote text from the camera, and each
    // error has to stay on one line.
    for (const auto& [settingId, message]: errors)
        out() << indent << "Error for " << escaped(settingId) << ": " << escaped(message) << "\n";
}

} // namespace plugin_host
