#pragma once

#if !defined(NX_PLUGIN_API) && !defined(NX_SDK_API)
    #error "Define NX_PLUGIN_API (or NX_SDK_API) as the export attribute of the C entry points."
#endif

#if !defined(NX_SDK_API)
    #define NX_SDK_API NX_PLUGIN_API
#endif

#include <map>
#include <memory>
#include <string>

#include <nx/sdk/helpers/i_ref_countable_registry.h>
#include <nx/sdk/i_string_map.h>

namespace nx::sdk {

/** What the host tells a library right after loading it; not reference counted. */
class ILibContext
{
public:
    virtual ~ILibContext() = default;

    virtual void setName(const char* name) = 0;

    /** Takes ownership. */
    virtual void setRefCountableRegistry(IRefCountableRegistry* refCountableRegistry) = 0;
};

class LibContext final: public ILibContext
{
public:
    /**
     * A null or empty name fails an assertion and becomes "incorrectly_named_lib_context"; once
     * named, the library keeps its name: another one fails an assertion and is ignored.
     */
    virtual void setName(const char* name) override;

    /**
     * Takes ownership of the first registry, deleted with the context; another one fails an
     * assertion and stays its caller's.
     */
    virtual void setRefCountableRegistry(IRefCountableRegistry* refCountableRegistry) override;

    const std::string& name() const { return m_name; }
    IRefCountableRegistry* refCountableRegistry() const { return m_refCountableRegistry.get(); }

private:
    std::string m_name = "unnamed_lib_context";
    bool m_isNamed = false;
    std::unique_ptr<IRefCountableRegistry> m_refCountableRegistry;
};

/** The library's one context, the one nxLibContext() returns. */
LibContext& libContext();

/** The SDK version the library was built with. */
const char* sdkVersion();

/** What the last nxSetUnitTestOptions() call gave. */
std::map<std::string, std::string>& unitTestOptions();

// The library's exported functions: C linkage, so the symbols are the plain names.
extern "C" {

NX_SDK_API ILibContext* nxLibContext();
typedef ILibContext* (*NxLibContextFunc)();

NX_SDK_API const char* nxSdkVersion();
typedef const char* (*NxSdkVersionFunc)();

/** Null is ignored. */
NX_SDK_API void nxSetUnitTestOptions(const IStringMap* options);
typedef void (*NxSetUnitTestOptionsFunc)(const IStringMap* options);

} // extern "C"

constexpr const char* kNxLibContextFuncName = "nxLibContext";
constexpr const char* kNxSdkVersionFuncName = "nxSdkVersion";
constexpr const char* kNxSetUnitTestOptionsFuncName = "nxSetUnitTestOptions";

} // namespace nx::sdk
