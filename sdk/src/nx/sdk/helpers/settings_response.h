#pragma once

#include <string>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/helpers/string.h>
#include <nx/sdk/helpers/string_map.h>
#include <nx/sdk/i_settings_response.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk {

/** Null values mean "no values", null errors "no errors", a null model "model unchanged". */
class SettingsResponse: public RefCountable<ISettingsResponse>
{
public:
    SettingsResponse() = default;
    SettingsResponse(
        Ptr<StringMap> values, Ptr<StringMap> errors = nullptr, Ptr<String> model = nullptr);

    /** Creates the values map on first use. */
    void setValue(std::string key, std::string value);

    /** Creates the errors map on first use. */
    void setError(std::string key, std::string message);

    void setValues(Ptr<StringMap> values);
    void setErrors(Ptr<StringMap> errors);
    void setModel(Ptr<String> model);

    /** Only when no model is set yet. */
    void setModel(std::string model);

protected:
    virtual IStringMap* getValues() const override;
    virtual IStringMap* getErrors() const override;
    virtual IString* getModel() const override;

private:
    Ptr<StringMap> m_values;
    Ptr<StringMap> m_errors;
    Ptr<String> m_model;
};

} // namespace nx::sdk
