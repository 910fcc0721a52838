/*
 * Declares an action response in two steps: a base interface with the URL and message, and one
 * that extends it with two flags under a separate id.
 */
#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

class IActionResponse0: public Interface<IActionResponse0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IActionResponse"); }

    virtual const char* actionUrl() const = 0;
    virtual const char* messageToUser() const = 0;
};

class IActionResponse: public Interface<IActionResponse, IActionResponse0>
{
public:
    // The id ends in 1, as the one without a digit belongs to IActionResponse0.
    static auto interfaceId() { return makeId("nx::sdk::IActionResponse1"); }

    virtual bool useProxy() const = 0;
    virtual bool useDeviceCredentials() const = 0;
};
using IActionResponse1 = IActionResponse;

} // namespace nx::sdk
