#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

class IStringList: public Interface<IStringList>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IStringList"); }

    virtual int count() const = 0;

    /** @return Null when the index is out of range. */
    virtual const char* at(int index) const = 0;
};
using IStringList0 = IStringList;

} // namespace nx::sdk
