#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

class IStringMap: public Interface<IStringMap>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IStringMap"); }

    virtual int count() const = 0;

    /** @return Null when the index is out of range. */
    virtual const char* key(int i) const = 0;

    /** @return Null when the index is out of range. */
    virtual const char* value(int i) const = 0;

    /** @return Null when the key is absent or null. */
    virtual const char* value(const char* key) const = 0;
};

} // namespace nx::sdk
