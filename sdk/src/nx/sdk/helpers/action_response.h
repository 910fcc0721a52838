/*
 * Provides a reference-counted response that is filled through setters and then read through the
 * const interface methods. The setters belong to this class, so fill the object while it is still
 * held by its concrete type.
 */
#pragma once

#include <string>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_action_response.h>

namespace nx::sdk {

class ActionResponse: public RefCountable<IActionResponse>
{
public:
    virtual const char* actionUrl() const override;
    virtual const char* messageToUser() const override;
    virtual bool useProxy() const override;
    virtual bool useDeviceCredentials() const override;

    void setActionUrl(std::string actionUrl);
    void setMessageToUser(std::string messageToUser);
    void setUseProxy(bool useProxy);
    void setUseDeviceCredentials(bool useDeviceCredentials);

private:
    std::string m_actionUrl;
    std::string m_messageToUser;
    // Both switches stay off unless set.
    bool m_useProxy = false;
    bool m_useDeviceCredentials = false;
};

} // namespace nx::sdk
