#pragma once

#include <nx/sdk/i_attribute.h>
#include <nx/sdk/interface.h>

namespace nx::sdk::analytics {

/** What events and objects have in common. */
class IMetadata: public Interface<IMetadata>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IMetadata"); }

    virtual const char* typeId() const = 0;
    virtual float confidence() const = 0;

    /** @return Null when the index is out of range. */
    Ptr<const IAttribute> attribute(int index) const { return Ptr(getAttribute(index)); }

protected:
    virtual const IAttribute* getAttribute(int index) const = 0;

public:
    virtual int attributeCount() const = 0;
};
using IMetadata0 = IMetadata;

} // namespace nx::sdk::analytics
