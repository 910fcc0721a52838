#pragma once

#include <cstddef>
#include <utility>

namespace nx::sdk {

/**
 * Owning smart pointer over a reference-counted object: holds exactly one reference while
 * not null. Construction from a raw pointer adopts a reference without adding one.
 */
template<class T>
class Ptr
{
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}

    /** Adopts the reference the caller owns (e.g. of a new object). */
    explicit Ptr(T* ptr): m_ptr(ptr) {}

    Ptr(const Ptr& other): m_ptr(other.m_ptr) { addRef(); }
    Ptr(Ptr&& other) noexcept: m_ptr(other.m_ptr) { other.m_ptr = nullptr; }

    template<class U>
    Ptr(const Ptr<U>& other): m_ptr(other.get()) { addRef(); }

    template<class U>
    Ptr(Ptr<U>&& other) noexcept: m_ptr(other.releasePtr()) {}

    ~Ptr() { reset(); }

    Ptr& operator=(const Ptr& other)
    {
        Ptr(other).swap(*this);
        return *this;
    }

    Ptr& operator=(Ptr&& other) noexcept
    {
        Ptr(std::move(other)).swap(*this);
        return *this;
    }

    template<class U>
    Ptr& operator=(const Ptr<U>& other)
    {
        Ptr(other).swap(*this);
        return *this;
    }

    template<class U>
    Ptr& operator=(Ptr<U>&& other) noexcept
    {
        Ptr(std::move(other)).swap(*this);
        return *this;
    }

    Ptr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    void reset()
    {
        if (m_ptr)
            m_ptr->releaseRef();
        m_ptr = nullptr;
    }

    /** Hands the held reference over to the caller; the Ptr becomes null. */
    T* releasePtr()
    {
        T* result = m_ptr;
        m_ptr = nullptr;
        return result;
    }

    void swap(Ptr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    template<class U>
    bool operator==(const Ptr<U>& other) const { return m_ptr == other.get(); }
    template<class U>
    bool operator!=(const Ptr<U>& other) const { return m_ptr != other.get(); }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

private:
    void addRef()
    {
        if (m_ptr)
            m_ptr->addRef();
    }

private:
    T* m_ptr = nullptr;
};

/** Adopts a reference the caller owns. */
template<class T>
Ptr<T> toPtr(T* ptr) { return Ptr<T>(ptr); }

/** Adds a reference of its own: the caller keeps the one it had. */
template<class T>
Ptr<T> shareToPtr(T* ptr)
{
    if (ptr)
        ptr->addRef();
    return Ptr<T>(ptr);
}

template<class T>
Ptr<T> shareToPtr(const Ptr<T>& ptr) { return ptr; }

template<class T, class... Args>
Ptr<T> makePtr(Args&&... args) { return Ptr<T>(new T(std::forward<Args>(args)...)); }

} // namespace nx::sdk
