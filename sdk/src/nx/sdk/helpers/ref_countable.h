/*
 * Counts references in an atomic integer, deletes the object when releaseRef() brings the count to
 * 0, and reports creation and destruction to the library's registry if one is set.
 */
#pragma once

#include <atomic>

#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/i_ref_countable.h>

namespace nx::sdk {

/** Implements reference counting for an interface: a new object has one reference. */
template<class RefCountableInterface>
class RefCountable: public RefCountableInterface
{
public:
    RefCountable(const RefCountable&) = delete;
    RefCountable& operator=(const RefCountable&) = delete;
    RefCountable(RefCountable&&) = delete;
    RefCountable& operator=(RefCountable&&) = delete;

    virtual ~RefCountable() override
    {
        // Runs after the derived destructors, so only the base part is left; the count is 0 when
        // reached through releaseRef().
        if (IRefCountableRegistry* const registry = libContext().refCountableRegistry())
            registry->notifyDestroyed(this, m_refCount);
    }

    virtual int addRef() const override { return ++m_refCount; }

    virtual int releaseRef() const override
    {
        // Kept in a local because m_refCount is gone after the delete; the atomic decrement lets
        // only one thread see 0.
        const int newRefCount = --m_refCount;
        if (newRefCount == 0)
            delete this;
        return newRefCount;
    }

    int refCount() const { return m_refCount; }

protected:
    RefCountable()
    {
        // Derived parts are not built yet, so the registry must not rely on their overrides during
        // this call.
        if (IRefCountableRegistry* const registry = libContext().refCountableRegistry())
            registry->notifyCreated(this, m_refCount);
    }

private:
    mutable std::atomic<int> m_refCount{1};
};

} // namespace nx::sdk
