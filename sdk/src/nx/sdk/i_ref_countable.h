#pragma once

#include <cstring>
#include <string>

namespace nx::sdk {

template<class RefCountable>
class Ptr;

/**
 * Base of every interface that crosses the boundary between a plugin and the host: reference
 * counting and discovery of the other interfaces an object implements.
 */
class IRefCountable
{
public:
    /**
     * Never instantiated: an id is a NUL-terminated string seen through this type. The 16 bytes
     * are what binaries built on older SDKs compared, hence the minimal id length.
     */
    struct InterfaceId
    {
        char value[16];

        InterfaceId() = delete;

        /** The whole strings, which are usually longer than the 16 bytes declared. */
        bool operator==(const InterfaceId& other) const
        {
            return strcmp(reinterpret_cast<const char*>(this),
                reinterpret_cast<const char*>(&other)) == 0;
        }

        bool operator!=(const InterfaceId& other) const { return !(*this == other); }
    };

protected:
    /**
     * Only string literals of at least 14 characters make an id: with the NUL and one spare byte
     * they fill the 16 bytes older binaries read.
     */
    template<int len>
    static const InterfaceId* makeId(const char (&charArray)[len])
    {
        static_assert(len + 1 >= (int) sizeof(InterfaceId),
            "An interface id must have at least 14 characters");
        return reinterpret_cast<const InterfaceId*>(charArray);
    }

    /** Id of a template instance: the template's id with the argument's id in angle brackets. */
    template<class TemplateInstance, class TemplateArg, int len>
    static const InterfaceId* makeIdForTemplate(const char (&baseIdCharArray)[len])
    {
        static const std::string id = std::string(baseIdCharArray) + "<"
            + reinterpret_cast<const char*>(TemplateArg::interfaceId()) + ">";
        return reinterpret_cast<const InterfaceId*>(id.c_str());
    }

public:
    static auto interfaceId() { return makeId("nx::sdk::IRefCountable"); }

    virtual ~IRefCountable() = default;

    /** @return The object as Interface with one reference owned by the Ptr, or null. */
    template<class Interface>
    Ptr<Interface> queryInterface()
    {
        return Ptr<Interface>(static_cast<Interface*>(queryInterface(Interface::interfaceId())));
    }

    template<class Interface>
    Ptr<const Interface> queryInterface() const
    {
        return Ptr<const Interface>(static_cast<const Interface*>(
            const_cast<IRefCountable*>(this)->queryInterface(Interface::interfaceId())));
    }

protected:
    /**
     * Slot 2, right after the destructors.
     * @return This object with one reference added when it implements the id, else null.
     */
    virtual IRefCountable* queryInterface(const InterfaceId* id)
    {
        if (*id == *interfaceId())
        {
            addRef();
            return this;
        }
        return nullptr;
    }

public:
    /** @return The new reference count. */
    virtual int addRef() const = 0;

    /** @return The new reference count; the object is deleted when it reaches zero. */
    virtual int releaseRef() const = 0;

    /** For diagnostics only: another thread may change the count meanwhile. */
    int refCountThreadUnsafe() const
    {
        addRef();
        return releaseRef();
    }
};

} // namespace nx::sdk
