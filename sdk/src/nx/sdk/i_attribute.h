/*
 * Describes one named, typed value together with its confidence.
 */
#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

class IAttribute: public Interface<IAttribute>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IAttribute"); }

    // Values count up from 0 in this order, so a new type goes last to keep existing numbers.
    enum class Type: int
    {
        undefined,
        number,
        boolean,
        string,
    };

    virtual Type type() const = 0;
    virtual const char* name() const = 0;
    virtual const char* value() const = 0;
    virtual float confidence() const = 0;
};

} // namespace nx::sdk
