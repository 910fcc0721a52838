/*
 * Collects setting values, errors and an optional model. The maps are created on demand or
 * supplied whole, and each getter gives its caller a reference of its own.
 */
#include <nx/sdk/helpers/settings_response.h>

namespace nx::sdk {

SettingsResponse::SettingsResponse(Ptr<StringMap> values, Ptr<StringMap> errors, Ptr<String> model):
    m_values(std::move(values)), m_errors(std::move(errors)), m_model(std::move(model))
{
}

void SettingsResponse::setValue(std::string key, std::string value)
{
    // A map that came in through setValues() or the constructor is shared, so items added here
    // show up for its other owners.
    if (!m_values)
        m_values = makePtr<StringMap>();
    m_values->setItem(key, value);
}

void SettingsResponse::setError(std::string key, std::string message)
{
    if (!m_errors)
        m_errors = makePtr<StringMap>();
    m_errors->setItem(key, message);
}

void SettingsResponse::setValues(Ptr<StringMap> values)
{
    m_values = std::move(values);
}

void SettingsResponse::setErrors(Ptr<StringMap> errors)
{
    m_errors = std::move(errors);
}

void SettingsResponse::setModel(Ptr<String> model)
{
    m_model = std::move(model);
}

void SettingsResponse::setModel(std::string model)
{
    if (!m_model)
        m_model = makePtr<String>(std::move(model));
}

IStringMap* SettingsResponse::getValues() const
{
    // shareToPtr() adds a reference and releasePtr() hands it to the caller, who must release it;
    // m_values keeps its own.
    return shareToPtr(m_values).releasePtr();
}

IStringMap* SettingsResponse::getErrors() const
{
    return shareToPtr(m_errors).releasePtr();
}

IString* SettingsResponse::getModel() const
{
    return shareToPtr(m_model).releasePtr();
}

} // namespace nx::sdk
