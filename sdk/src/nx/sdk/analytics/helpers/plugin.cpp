/*
 * Gives the host a plugin's manifest and engines and keeps the utility provider that the host
 * passes in. Both come from virtual methods, whose defaults use the constructor's manifest and
 * engine function. A mutex guards the utility provider alone; the other two members are const.
 */
#include <nx/sdk/analytics/helpers/plugin.h>

#include <nx/kit/debug.h>
#include <nx/kit/utils.h>
#include <nx/sdk/helpers/error.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/string.h>

namespace nx::sdk::analytics {

Plugin::Plugin()
{
    NX_PRINT << "Created " << libContext().name() << "[" << nx::kit::utils::toString(this) << "]";
}

Plugin::Plugin(std::string pluginManifest, CreateEngine createEngine):
    m_pluginManifest(std::move(pluginManifest)), m_createEngine(std::move(createEngine))
{
    NX_PRINT << "Created " << libContext().name() << "[" << nx::kit::utils::toString(this) << "]";
}

Plugin::~Plugin()
{
    NX_PRINT << "Destroyed " << libContext().name() << "[" << nx::kit::utils::toString(this)
        << "]";
}

Ptr<IUtilityProvider> Plugin::utilityProvider() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a counted copy made under the lock, so it stays usable if setUtilityProvider()
    // replaces the member.
    return m_utilityProvider;
}

void Plugin::setUtilityProvider(IUtilityProvider* utilityProvider)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_utilityProvider = shareToPtr(utilityProvider);
}

std::string Plugin::instanceId() const
{
    return "";
}

void Plugin::getManifest(Result<const IString*>* outResult) const
{
    *outResult = new String(manifestString());
}

void Plugin::doCreateEngine(Result<IEngine*>* outResult)
{
    *outResult = doObtainEngine();
    // The error is only logged here; the host still receives it in outResult.
    if (!outResult->isOk())
    {
        const IString* const message = outResult->error().errorMessage();
        // A null message is printed as an empty string, since a null char pointer must not be
        // streamed.
        NX_PRINT << "ERROR: " << libContext().name() << ": "
            << ((message && message->str()) ? message->str() : "");
    }
}

Result<IEngine*> Plugin::doObtainEngine()
{
    // Empty after the default constructor; such a plugin has to override this method.
    if (m_createEngine)
        return m_createEngine(this);

    NX_KIT_ASSERT(false, "doObtainEngine() must be overridden");
    // Reached where the failed assertion does not stop the program, so the host gets an error
    // instead of an engine.
    return error(ErrorCode::internalError, "doObtainEngine() is not implemented");
}

std::string Plugin::manifestString() const
{
    // Empty for a plugin built with the default constructor, which therefore has to override this.
    return m_pluginManifest;
}

} // namespace nx::sdk::analytics
