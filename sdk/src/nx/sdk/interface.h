#pragma once

#include <nx/sdk/i_ref_countable.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk {

/**
 * Base of every interface: answers DerivedInterface's id and asks BaseInterface for the rest,
 * so an object answers its whole chain of versions down to IRefCountable with one pointer.
 */
template<class DerivedInterface, class BaseInterface = IRefCountable>
class Interface: public BaseInterface
{
public:
    using BaseInterface::queryInterface; //< Keeps the public templates visible.

protected:
    virtual IRefCountable* queryInterface(const IRefCountable::InterfaceId* id) override
    {
        if (*id == *DerivedInterface::interfaceId())
        {
            this->addRef();
            return static_cast<DerivedInterface*>(this);
        }
        return BaseInterface::queryInterface(id);
    }

private:
    // Only the interface this is for derives from it.
    Interface() = default;
    friend DerivedInterface;
};

} // namespace nx::sdk
