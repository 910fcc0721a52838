#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

class IString: public Interface<IString>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IString"); }

    /** Never null; owned by the object. */
    virtual const char* str() const = 0;
};

} // namespace nx::sdk
