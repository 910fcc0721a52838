#pragma once

#include <mutex>
#include <string>

#include <nx/sdk/analytics/interfaces.h>

namespace nx::sdk::analytics {

/** Base of a sub-plugin: keeps the host's utility provider and guards the host calls. */
class Plugin: public RefCountable<IPlugin>
{
public:
    Ptr<IUtilityProvider> utilityProvider() const;

    Result<std::string> manifest() const override;
    void setUtilityProvider(IUtilityProvider* utilityProvider) override;
    Result<IEngine*> createEngine() override;

protected:
    Plugin() = default;

    /** Identifies this plugin among the host's others. */
    virtual std::string instanceId() const { return ""; }
    virtual void doObtainEngine(Result<IEngine*>* outResult) = 0;
    virtual std::string manifestString() const = 0;

private:
    mutable std::mutex m_mutex;
    Ptr<IUtilityProvider> m_utilityProvider;
};

} // namespace nx::sdk::analytics
