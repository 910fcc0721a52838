#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include <nx/sdk/i_ref_countable.h>

namespace nx::sdk {

/**
 * Owner of one reference to a ref-countable object; the size of a raw pointer. Construction
 * from a raw pointer adopts the reference the pointer carries.
 */
template<class RefCountable>
class Ptr final
{
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}

    explicit Ptr(RefCountable* ptr): m_ptr(ptr) {}

    Ptr(const Ptr& other): m_ptr(other.m_ptr) { addRef(); }

    // Offered for any Ptr<Other>, as the server's SDK does: a conversion between unrelated
    // types fails only where it is used.
    template<class Other>
    Ptr(const Ptr<Other>& other): m_ptr(other.get()) { addRef(); }

    Ptr(Ptr&& other) noexcept: m_ptr(other.releasePtr()) {}

    template<class Other>
    Ptr(Ptr<Other>&& other) noexcept: m_ptr(other.releasePtr()) {}

    ~Ptr() { releaseRef(); }

    Ptr& operator=(const Ptr& other)
    {
        Ptr copy(other);
        std::swap(m_ptr, copy.m_ptr);
        return *this;
    }

    template<class Other>
    Ptr& operator=(const Ptr<Other>& other)
    {
        Ptr copy(other);
        std::swap(m_ptr, copy.m_ptr);
        return *this;
    }

    Ptr& operator=(Ptr&& other) noexcept
    {
        Ptr moved(std::move(other));
        std::swap(m_ptr, moved.m_ptr);
        return *this;
    }

    template<class Other>
    Ptr& operator=(Ptr<Other>&& other) noexcept
    {
        Ptr moved(std::move(other));
        std::swap(m_ptr, moved.m_ptr);
        return *this;
    }

    Ptr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    /** Releases the reference and becomes null. */
    void reset()
    {
        releaseRef();
        m_ptr = nullptr;
    }

    /** Gives the reference away to the caller and becomes null. */
    RefCountable* releasePtr()
    {
        RefCountable* const ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }

    RefCountable* get() const { return m_ptr; }
    RefCountable* operator->() const { return m_ptr; }
    RefCountable& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    template<class Other>
    bool operator==(const Ptr<Other>& other) const { return m_ptr == other.get(); }

    template<class Other>
    bool operator!=(const Ptr<Other>& other) const { return m_ptr != other.get(); }

    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

private:
    void addRef()
    {
        if (m_ptr)
            m_ptr->addRef();
    }

    void releaseRef()
    {
        if (m_ptr)
            m_ptr->releaseRef();
    }

private:
    RefCountable* m_ptr = nullptr;
};

template<class RefCountable>
bool operator==(std::nullptr_t, const Ptr<RefCountable>& ptr) { return ptr == nullptr; }

template<class RefCountable>
bool operator!=(std::nullptr_t, const Ptr<RefCountable>& ptr) { return ptr != nullptr; }

/** Adds a reference for the new Ptr; the caller keeps its own. */
template<class RefCountable>
Ptr<RefCountable> shareToPtr(RefCountable* ptr)
{
    if (ptr)
        ptr->addRef();
    return Ptr<RefCountable>(ptr);
}

template<class RefCountable>
Ptr<RefCountable> shareToPtr(const Ptr<RefCountable>& ptr)
{
    return ptr;
}

template<class RefCountable, typename... Args>
Ptr<RefCountable> makePtr(Args&&... args)
{
    return Ptr<RefCountable>(new RefCountable(std::forward<Args>(args)...));
}

} // namespace nx::sdk
