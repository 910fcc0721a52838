// Names and overloads the server's SDK does not have are not offered by the project's own SDK
// either, so that code using one fails to build already on the project's own; and the forms the
// server's SDK offers instead are there. Checked while compiling, against whichever SDK the tests
// are built on.
//
// A name at namespace scope cannot be looked up in a substitution context: it is probed by
// declaring it here as an alias of a type of this file's own, which does not compile where the
// SDK declares the name as anything at all.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <nx/kit/debug.h>
#include <nx/kit/ini_config.h>
#include <nx/kit/utils.h>
#include <nx/sdk/analytics/helpers/plugin.h>
#include <nx/sdk/analytics/i_compressed_media_packet.h>
#include <nx/sdk/analytics/i_device_agent.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/uuid_helper.h>
#include <nx/sdk/i_attribute.h>
#include <nx/sdk/i_list.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/i_utility_provider.h>
#include <nx/sdk/ptr.h>

#include <support/sdk_stand_in.h>

/** Stands for a name that must not exist; each probe has its own. */
template<int probe>
struct AbsentName {};

#define DECLARE_ABSENT_NAME(NAME) \
    using NAME = AbsentName<__LINE__>; \
    static_assert(std::is_same_v<NAME, AbsentName<__LINE__>>)

// The entry points, their types and their names live in nx::sdk only.
DECLARE_ABSENT_NAME(nxLibContext);
DECLARE_ABSENT_NAME(nxSdkVersion);
DECLARE_ABSENT_NAME(nxSetUnitTestOptions);
DECLARE_ABSENT_NAME(NxLibContextFunc);
DECLARE_ABSENT_NAME(NxSdkVersionFunc);
DECLARE_ABSENT_NAME(NxSetUnitTestOptionsFunc);
DECLARE_ABSENT_NAME(kNxLibContextFuncName);
DECLARE_ABSENT_NAME(kNxSdkVersionFuncName);
DECLARE_ABSENT_NAME(kNxSetUnitTestOptionsFuncName);

namespace nx::sdk {

// Interfaces of a single version with no "0" alias.
DECLARE_ABSENT_NAME(IString0);
DECLARE_ABSENT_NAME(IStringMap0);
DECLARE_ABSENT_NAME(IAttribute0);

} // namespace nx::sdk

namespace nx::sdk::UuidHelper {

// fromRawData() takes any byte-sized type as its template parameter; there is no byte type.
DECLARE_ABSENT_NAME(Byte);

} // namespace nx::sdk::UuidHelper

namespace nx::kit::debug::detail {

DECLARE_ABSENT_NAME(LineStream);

} // namespace nx::kit::debug::detail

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

// No toPtr(), found by argument-dependent lookup if it were there: a getter's reference is
// taken over with Ptr(getX()).
template<typename Pointer, typename = void>
struct HasToPtr: std::false_type {};

template<typename Pointer>
struct HasToPtr<Pointer, std::void_t<decltype(toPtr(std::declval<Pointer>()))>>:
    std::true_type {};

static_assert(!HasToPtr<IString*>::value);
static_assert(std::is_same_v<decltype(Ptr(std::declval<const IString*>())), Ptr<const IString>>);

// The media flags have no operators.
template<typename Flags, typename = void>
struct HasOr: std::false_type {};

template<typename Flags>
struct HasOr<Flags, std::void_t<decltype(std::declval<Flags>() | std::declval<Flags>())>>:
    std::true_type {};

template<typename Flags, typename = void>
struct HasAnd: std::false_type {};

template<typename Flags>
struct HasAnd<Flags, std::void_t<decltype(std::declval<Flags>() & std::declval<Flags>())>>:
    std::true_type {};

using MediaFlags = nx::sdk::analytics::ICompressedMediaPacket::MediaFlags;
static_assert(!HasOr<MediaFlags>::value);
static_assert(!HasAnd<MediaFlags>::value);

// stringReplaceAll() changes the string it is given and returns nothing.
template<typename Text, typename = void>
struct ReplaceAllTakes: std::false_type {};

template<typename Text>
struct ReplaceAllTakes<Text, std::void_t<decltype(nx::kit::utils::stringReplaceAll(
    std::declval<Text>(), std::string(), std::string()))>>: std::true_type {};

static_assert(!ReplaceAllTakes<const std::string&>::value);
static_assert(ReplaceAllTakes<std::string*>::value);
static_assert(std::is_void_v<decltype(nx::kit::utils::stringReplaceAll(
    std::declval<std::string*>(), std::string(), std::string()))>);

// sendHttpRequest() takes its texts as const char* only.
template<typename Text, typename = void>
struct SendHttpRequestTakes: std::false_type {};

template<typename Text>
struct SendHttpRequestTakes<Text, std::void_t<decltype(
    std::declval<const IUtilityProvider&>().sendHttpRequest(
        IUtilityProvider::HttpDomainName::vms, std::declval<Text>(), std::declval<Text>(),
        std::declval<Text>(), std::declval<Text>(),
        Ptr<IUtilityProvider::IHttpRequestCompletionHandler>()))>>: std::true_type {};

static_assert(!SendHttpRequestTakes<const std::string&>::value);
static_assert(SendHttpRequestTakes<const char*>::value);

//-------------------------------------------------------------------------------------------------
// Forms the server's SDK has, which code written for it uses.

// The entry points, with C linkage inside nx::sdk (their name constants: see the exported
// functions' test).
static_assert(std::is_same_v<decltype(&nx::sdk::nxLibContext), nx::sdk::NxLibContextFunc>);
static_assert(std::is_same_v<decltype(&nx::sdk::nxSdkVersion), nx::sdk::NxSdkVersionFunc>);
static_assert(std::is_same_v<decltype(&nx::sdk::nxSetUnitTestOptions),
    nx::sdk::NxSetUnitTestOptionsFunc>);

// The aliases of the first version that do exist.
static_assert(std::is_same_v<IList0<IString>, IList<IString>>);
static_assert(std::is_same_v<IUtilityProvider::IHttpRequestCompletionHandler0,
    IUtilityProvider::IHttpRequestCompletionHandler>);

// fromRawData() over any byte-sized pointer, and only such.
template<typename Byte, typename = void>
struct FromRawDataTakes: std::false_type {};

template<typename Byte>
struct FromRawDataTakes<Byte, std::void_t<decltype(UuidHelper::fromRawData<Byte>(nullptr))>>:
    std::true_type {};

static_assert(FromRawDataTakes<char>::value);
static_assert(FromRawDataTakes<uint8_t>::value);
static_assert(FromRawDataTakes<std::byte>::value);
static_assert(std::is_same_v<decltype(UuidHelper::fromRawData("0123456789abcdef")), Uuid>);

// The plugin base's older form: a manifest and a function making the engines.
using AnalyticsPlugin = nx::sdk::analytics::Plugin;
static_assert(std::is_same_v<AnalyticsPlugin::CreateEngine,
    std::function<nx::sdk::analytics::IEngine*(AnalyticsPlugin*)>>);
static_assert(std::is_constructible_v<AnalyticsPlugin, std::string, AnalyticsPlugin::CreateEngine>);

} // namespace
