#pragma once

#include <nx/sdk/i_ref_countable.h>

namespace nx::sdk {

/** Lets a host or a test see every ref-countable object the library creates and destroys. */
class IRefCountableRegistry
{
public:
    virtual ~IRefCountableRegistry() = default;

    virtual void notifyCreated(const IRefCountable* refCountable, int refCount) = 0;
    virtual void notifyDestroyed(const IRefCountable* refCountable, int refCount) = 0;
};

} // namespace nx::sdk
