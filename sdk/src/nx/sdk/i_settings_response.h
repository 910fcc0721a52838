/*
 * Carries the outcome of a settings exchange as two links of a versioned interface chain: the
 * older holds values and errors, the newer adds the model. The getters adopt the reference that
 * the protected virtuals return.
 */
#pragma once

#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/interface.h>

namespace nx::sdk {

/** Null values mean "no values", null errors "no errors". */
class ISettingsResponse0: public Interface<ISettingsResponse0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::ISettingsResponse"); }

    Ptr<IStringMap> values() const { return Ptr(getValues()); }
    Ptr<IStringMap> errors() const { return Ptr(getErrors()); }

protected:
    virtual IStringMap* getValues() const = 0;
    virtual IStringMap* getErrors() const = 0;
};

/** A null model means "model unchanged". */
class ISettingsResponse: public Interface<ISettingsResponse, ISettingsResponse0>
{
public:
    // The unnumbered class is the newest link and has the id ending in 1, while ISettingsResponse0
    // answers the id without a suffix.
    static auto interfaceId() { return makeId("nx::sdk::ISettingsResponse1"); }

    Ptr<IString> model() const { return Ptr(getModel()); }

protected:
    virtual IString* getModel() const = 0;
};
using ISettingsResponse1 = ISettingsResponse;

} // namespace nx::sdk
