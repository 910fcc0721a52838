#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

template<class IItem>
class IList: public Interface<IList<IItem>>
{
public:
    static auto interfaceId()
    {
        return IRefCountable::makeIdForTemplate<IList<IItem>, IItem>("nx::sdk::IList");
    }

    virtual int count() const = 0;

    /** @return The item with one reference, or null when the index is out of range. */
    Ptr<IItem> at(int index) const { return Ptr(getAt(index)); }

protected:
    virtual IItem* getAt(int index) const = 0;
};
template<class IItem>
using IList0 = IList<IItem>;

} // namespace nx::sdk
