#pragma once

#include <string>

#include <nx/sdk/ptr.h>
#include <nx/sdk/string_map.h>

namespace nx::sdk {

/** Settings values and model the plugin answers, with per-setting errors to show the user. */
class ISettingsResponse: public IRefCountable
{
public:
    /** @return Null when the response carries no values. */
    virtual const IStringMap* values() const = 0;
    /** Setting id to error text; null when there is nothing to report. */
    virtual const IStringMap* errors() const = 0;
    /** JSON text of the settings model; empty when the model is not replaced. */
    virtual const char* model() const = 0;
};

class SettingsResponse: public RefCountable<ISettingsResponse>
{
public:
    void setValues(Ptr<StringMap> values) { m_values = std::move(values); }
    void setErrors(Ptr<StringMap> errors) { m_errors = std::move(errors); }
    void setModel(std::string model) { m_model = std::move(model); }
    void setValue(const std::string& key, const std::string& value);
    void setError(const std::string& key, const std::string& message);

    const IStringMap* values() const override { return m_values.get(); }
    const IStringMap* errors() const override { return m_errors.get(); }
    const char* model() const override { return m_model.c_str(); }

private:
    Ptr<StringMap> m_values;
    Ptr<StringMap> m_errors;
    std::string m_model;
};

/** The answer to a button or another action: what the user is told. */
class IActionResponse: public IRefCountable
{
public:
    virtual const char* messageToUser() const = 0;
    virtual const char* actionUrl() const = 0;
    virtual bool useProxy() const = 0;
    virtual bool useDeviceCredentials() const = 0;
};

class ActionResponse: public RefCountable<IActionResponse>
{
public:
    void setMessageToUser(std::string value) { m_messageToUser = std::move(value); }
    void setActionUrl(std::string value) { m_actionUrl = std::move(value); }
    void setUseProxy(bool value) { m_useProxy = value; }
    void setUseDeviceCredentials(bool value) { m_useDeviceCredentials = value; }

    const char* messageToUser() const override { return m_messageToUser.c_str(); }
    const char* actionUrl() const override { return m_actionUrl.c_str(); }
    bool useProxy() const override { return m_useProxy; }
    bool useDeviceCredentials() const override { return m_useDeviceCredentials; }

private:
    std::string m_messageToUser;
    std::string m_actionUrl;
    bool m_useProxy = false;
    bool m_useDeviceCredentials = false;
};

/** The user changed a setting that adds or removes others, or pressed a button. */
class IActiveSettingChangedAction: public IRefCountable
{
public:
    virtual const char* activeSettingName() const = 0;
    virtual const char* settingsModel() const = 0;
    virtual const IStringMap* settingsValues() const = 0;
    virtual const IStringMap* params() const = 0;
};

class ActiveSettingChangedAction: public RefCountable<IActiveSettingChangedAction>
{
public:
    void setActiveSettingName(std::string value) { m_activeSettingName = std::move(value); }
    void setSettingsModel(std::string value) { m_settingsModel = std::move(value); }
    void setSettingsValues(Ptr<StringMap> value) { m_settingsValues = std::move(value); }
    void setParams(Ptr<StringMap> value) { m_params = std::move(value); }

    const char* activeSettingName() const override { return m_activeSettingName.c_str(); }
    const char* settingsModel() const override { return m_settingsModel.c_str(); }
    const IStringMap* settingsValues() const override { return m_settingsValues.get(); }
    const IStringMap* params() const override { return m_params.get(); }

private:
    std::string m_activeSettingName;
    std::string m_settingsModel;
    Ptr<StringMap> m_settingsValues;
    Ptr<StringMap> m_params;
};

class IActiveSettingChangedResponse: public IRefCountable
{
public:
    /** @return Null when there is nothing to tell the user. */
    virtual const IActionResponse* actionResponse() const = 0;
    /** @return Null when the settings stay as they are. */
    virtual const ISettingsResponse* settingsResponse() const = 0;
};

class ActiveSettingChangedResponse: public RefCountable<IActiveSettingChangedResponse>
{
public:
    void setActionResponse(Ptr<const IActionResponse> value) { m_actionResponse = std::move(value); }
    void setSettingsResponse(Ptr<const ISettingsResponse> value)
    {
        m_settingsResponse = std::move(value);
    }

    const IActionResponse* actionResponse() const override { return m_actionResponse.get(); }
    const ISettingsResponse* settingsResponse() const override { return m_settingsResponse.get(); }

private:
    Ptr<const IActionResponse> m_actionResponse;
    Ptr<const ISettingsResponse> m_settingsResponse;
};

} // namespace nx::sdk
