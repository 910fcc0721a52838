/*
 * Stores the fields of an action response and returns them. Texts are taken by value and moved
 * into the members.
 */
#include <nx/sdk/helpers/action_response.h>

namespace nx::sdk {

const char* ActionResponse::actionUrl() const
{
    // Points into the member string, so it is valid until the next setActionUrl() or the object's
    // destruction. An unset URL reads as empty text, not null.
    return m_actionUrl.c_str();
}

const char* ActionResponse::messageToUser() const
{
    return m_messageToUser.c_str();
}

bool ActionResponse::useProxy() const
{
    return m_useProxy;
}

bool ActionResponse::useDeviceCredentials() const
{
    return m_useDeviceCredentials;
}

void ActionResponse::setActionUrl(std::string actionUrl)
{
    m_actionUrl = std::move(actionUrl);
}

void ActionResponse::setMessageToUser(std::string messageToUser)
{
    m_messageToUser = std::move(messageToUser);
}

void ActionResponse::setUseProxy(bool useProxy)
{
    m_useProxy = useProxy;
}

void ActionResponse::setUseDeviceCredentials(bool useDeviceCredentials)
{
    m_useDeviceCredentials = useDeviceCredentials;
}

} // namespace nx::sdk
