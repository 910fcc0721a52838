#pragma once

#include <functional>
#include <mutex>
#include <string>

#include <nx/sdk/analytics/i_engine.h>
#include <nx/sdk/analytics/i_plugin.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>

namespace nx::sdk::analytics {

/** Base of an analytics plugin: the derived class supplies the manifest and its engines. */
class Plugin: public RefCountable<IPlugin>
{
protected:
    Plugin();

public:
    /** Deprecated: makes the engines of the constructor below. */
    using CreateEngine = std::function<IEngine*(Plugin* plugin)>;

    /**
     * Deprecated: override manifestString() and doObtainEngine() instead. A plugin of the given
     * manifest whose engines createEngine makes.
     */
    Plugin(std::string pluginManifest, CreateEngine createEngine);

    virtual ~Plugin() override;

    /** What the host gave; null before. */
    Ptr<IUtilityProvider> utilityProvider() const;

    virtual void setUtilityProvider(IUtilityProvider* utilityProvider) override;

    /** Tells apart the plugins of a multi-plugin library; empty by default. */
    virtual std::string instanceId() const;

protected:
    virtual void getManifest(Result<const IString*>* outResult) const override;
    virtual void doCreateEngine(Result<IEngine*>* outResult) override;

    /** Called by doCreateEngine(); the engine carries one reference for the host. */
    virtual Result<IEngine*> doObtainEngine();

    /** Called by every getManifest(). */
    virtual std::string manifestString() const;

private:
    const std::string m_pluginManifest;
    const CreateEngine m_createEngine;
    mutable std::mutex m_mutex;
    Ptr<IUtilityProvider> m_utilityProvider;
};

} // namespace nx::sdk::analytics
