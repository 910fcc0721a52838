// Names and overloads the server's SDK does not have are not offered by the project's own SDK
// either, so that code using one fails to build already on the project's own: checked while
// compiling, against whichever SDK the tests are built on.

#include <type_traits>
#include <utility>

#include <nx/kit/ini_config.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/helpers/uuid_helper.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/ptr.h>

#include <support/sdk_stand_in.h>

namespace {

using namespace nx::sdk;

// The newest device agent handler is IHandler; only its id string ends in "IHandler1".
template<class Class, typename = void>
struct HasHandler1: std::false_type {};

template<class Class>
struct HasHandler1<Class, std::void_t<typename Class::IHandler1>>: std::true_type {};

static_assert(!HasHandler1<nx::sdk::analytics::IDeviceAgent>::value);

// Tweaks::set() takes the value in the field's own type: an int for a double field is refused.
template<typename Field, typename Value, typename = void>
struct TweakAccepts: std::false_type {};

template<typename Field, typename Value>
struct TweakAccepts<Field, Value, std::void_t<decltype(
    std::declval<nx::kit::IniConfig::Tweaks&>().set(
        std::declval<const Field*>(), std::declval<Value>()))>>: std::true_type {};

static_assert(TweakAccepts<double, double>::value);
static_assert(TweakAccepts<int, int>::value);
static_assert(TweakAccepts<const char*, const char*>::value);
static_assert(!TweakAccepts<double, int>::value);
static_assert(!TweakAccepts<int, double>::value);

// The uuid format options have no operator of their own: combined, they are an int.
static_assert(std::is_same_v<decltype(UuidHelper::hyphens | UuidHelper::braces), int>);

// makeId serves only the interfaces' own ids: it cannot be called from outside.
template<typename Argument, typename = void>
struct MakeIdIsPublic: std::false_type {};

template<typename Argument>
struct MakeIdIsPublic<Argument,
    std::void_t<decltype(IRefCountable::makeId(std::declval<Argument>()))>>: std::true_type {};

static_assert(!MakeIdIsPublic<const char (&)[30]>::value);

#if NX_SDK_IS_STAND_IN
    // The server's SDK declares a refCount(ptr) that no call compiles with; the stand-in offers
    // none at all. A reference count is read with refCountThreadUnsafe().
    template<typename Pointer, typename = void>
    struct RefCountOfPtr: std::false_type {};

    template<typename Pointer>
    struct RefCountOfPtr<Pointer, std::void_t<decltype(refCount(std::declval<Pointer>()))>>:
        std::true_type {};

    static_assert(!RefCountOfPtr<const Ptr<IString>&>::value);
#endif

} // namespace
