// Constructs the server's SDK refuses are refused by the project's own SDK too, so that code
// using one fails to build already on the project's own. Checked while compiling, against
// whichever SDK the tests are built on; beside each refusal, the form that is allowed, so that a
// probe cannot hold for a reason of its own.

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include <nx/kit/debug.h>
#include <nx/sdk/analytics/helpers/consuming_device_agent.h>
#include <nx/sdk/analytics/helpers/engine.h>
#include <nx/sdk/analytics/i_consuming_device_agent.h>
#include <nx/sdk/helpers/lib_context.h>
#include <nx/sdk/helpers/string.h>
#include <nx/sdk/helpers/to_string.h>
#include <nx/sdk/helpers/uuid_helper.h>
#include <nx/sdk/i_attribute.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/interface.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/result.h>
#include <nx/sdk/uuid.h>

namespace {

/** The type of a function's first parameter. */
template<typename Result, typename First, typename... Rest>
First firstParameter(Result (*)(First, Rest...));

} // namespace

// Errors and results are moved or returned, never copied; an error can still be assigned.
static_assert(!std::is_copy_constructible_v<nx::sdk::Error>);
static_assert(std::is_move_constructible_v<nx::sdk::Error>);
static_assert(std::is_copy_assignable_v<nx::sdk::Error>);
static_assert(!std::is_copy_constructible_v<nx::sdk::Result<int>>);
static_assert(!std::is_copy_constructible_v<nx::sdk::Result<const nx::sdk::IString*>>);
static_assert(!std::is_copy_constructible_v<nx::sdk::Result<void>>);
static_assert(std::is_move_constructible_v<nx::sdk::Result<const nx::sdk::IString*>>);
static_assert(std::is_move_constructible_v<nx::sdk::Result<void>>);

namespace nx::kit::debug::detail {

// Looked up from here: found wherever between here and nx::kit::debug the SDK declares them.
static_assert(std::is_same_v<decltype(firstParameter(&assertionFailed)), PrintFunc>);

} // namespace nx::kit::debug::detail

namespace nx::sdk {

/** Gives a qualified lookup of operator<< in nx::sdk a name to find even when it has no other. */
struct StreamProbe {};
void operator<<(StreamProbe, StreamProbe);

} // namespace nx::sdk

namespace {

using namespace nx::sdk;
using namespace nx::sdk::analytics;

// Only the interface an Interface<> is for can derive from it.
class IProbe: public Interface<IProbe>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::test::IProbe"); }
};

template<class Base>
class Implementation: public Base
{
public:
    virtual int addRef() const override { return 1; }
    virtual int releaseRef() const override { return 1; }
};

static_assert(std::is_default_constructible_v<Implementation<IProbe>>);
static_assert(!std::is_default_constructible_v<Implementation<Interface<IString>>>);

// finalize() of the agent base is the host's to call, through the interface.
template<class Agent, typename = void>
struct CanFinalize: std::false_type {};

template<class Agent>
struct CanFinalize<Agent, std::void_t<decltype(std::declval<Agent&>().finalize())>>:
    std::true_type {};

static_assert(!CanFinalize<ConsumingDeviceAgent>::value);
static_assert(CanFinalize<IConsumingDeviceAgent>::value);

// The engine base's handler() serves the derived engine only.
template<class AnEngine, typename = void>
struct CanAskHandler: std::false_type {};

template<class AnEngine>
struct CanAskHandler<AnEngine, std::void_t<decltype(std::declval<const AnEngine&>().handler())>>:
    std::true_type {};

struct EngineOpeningHandler: Engine
{
    using Engine::handler;
};

static_assert(!CanAskHandler<Engine>::value);
static_assert(CanAskHandler<EngineOpeningHandler>::value);

// The library's one context is what it is.
static_assert(std::is_final_v<LibContext>);

// Streaming an error code or a uuid finds the operator in std, through the stream, not in nx::sdk.
template<typename Value, typename = void>
struct StreamedByStd: std::false_type {};

template<typename Value>
struct StreamedByStd<Value, std::void_t<decltype(
    std::operator<<(std::declval<std::ostream&>(), std::declval<const Value&>()))>>:
    std::true_type {};

template<typename Value, typename = void>
struct StreamedByNxSdk: std::false_type {};

template<typename Value>
struct StreamedByNxSdk<Value, std::void_t<decltype(
    nx::sdk::operator<<(std::declval<std::ostream&>(), std::declval<const Value&>()))>>:
    std::true_type {};

static_assert(StreamedByStd<ErrorCode>::value);
static_assert(!StreamedByNxSdk<ErrorCode>::value);
static_assert(StreamedByStd<Uuid>::value);
static_assert(!StreamedByNxSdk<Uuid>::value);

// Ptr<T> offers its conversion from any Ptr<U>: only using it between unrelated interfaces fails.
static_assert(std::is_constructible_v<Ptr<IString>, const Ptr<IAttribute>&>);
static_assert(std::is_constructible_v<Ptr<IString>, Ptr<IAttribute>>);
static_assert(std::is_constructible_v<Ptr<const IString>, const Ptr<IString>&>);

} // namespace
