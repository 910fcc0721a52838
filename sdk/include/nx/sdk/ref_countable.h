#pragma once

#include <atomic>

namespace nx::sdk {

/** Base of every interface that crosses the host boundary: lifetime is shared by counting. */
class IRefCountable
{
public:
    virtual ~IRefCountable() = default;

    /** @return The new count. */
    virtual int addRef() const = 0;

    /** Drops one reference; the object deletes itself when the count reaches zero. */
    virtual int releaseRef() const = 0;

    /** For tests and diagnostics only: another thread may change the count at any time. */
    int refCountThreadUnsafe() const
    {
        addRef();
        return releaseRef();
    }
};

/** Implements the counting of an interface: a new object starts with one reference. */
template<class Interface>
class RefCountable: public Interface
{
public:
    RefCountable() = default;
    RefCountable(const RefCountable&) = delete;
    RefCountable& operator=(const RefCountable&) = delete;

    int addRef() const override { return ++m_refCount; }

    int releaseRef() const override
    {
        const int newCount = --m_refCount;
        if (newCount == 0)
            delete this;
        return newCount;
    }

private:
    mutable std::atomic<int> m_refCount{1};
};

} // namespace nx::sdk
