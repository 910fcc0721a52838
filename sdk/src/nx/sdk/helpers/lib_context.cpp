/*
 * Holds the state a library shares among its objects: name, object registry and unit test options.
 * The host gets the context through nxLibContext() and sets the name and registry; RefCountable
 * then asks for the registry at each object's creation and destruction. Objects created before the
 * registry is set are not announced to it.
 */
#include <nx/sdk/helpers/lib_context.h>

#include <nx/kit/debug.h>
#include <nx/kit/utils.h>

#undef NX_PRINT_PREFIX
#define NX_PRINT_PREFIX "[nx::sdk::LibContext] "

namespace nx::sdk {

void LibContext::setName(const char* name)
{
    // A bad first name still counts as naming: this fallback is stored, and a different later name
    // is refused.
    std::string newName = "incorrectly_named_lib_context";
    if (NX_KIT_ASSERT(name && name[0] != '\0', "LibContext name must not be null or empty."))
        newName = name;

    if (m_isNamed)
    {
        // The name is in every log line's prefix: it must not change under running objects.
        NX_KIT_ASSERT(newName == m_name, "Attempt to change LibContext name from "
            + nx::kit::utils::toString(m_name) + " to " + nx::kit::utils::toString(newName)
            + ".");
        return;
    }
    m_name = std::move(newName);
    m_isNamed = true;
}

void LibContext::setRefCountableRegistry(IRefCountableRegistry* refCountableRegistry)
{
    // A second registry is left to its caller: this one may already have seen objects.
    if (!NX_KIT_ASSERT(!m_refCountableRegistry,
        "LibContext refCountableRegistry has already been set."))
    {
        return;
    }
    // A null argument leaves the registry unset, so a later call can still set one.
    m_refCountableRegistry.reset(refCountableRegistry);
}

LibContext& libContext()
{
    // Built on first use, so it is ready even for objects created during static initialization.
    static LibContext context;
    return context;
}

const char* sdkVersion()
{
    return nxSdkVersion();
}

std::map<std::string, std::string>& unitTestOptions()
{
    static std::map<std::string, std::string> options;
    return options;
}

extern "C" {

NX_SDK_API ILibContext* nxLibContext()
{
    return &libContext();
}

NX_SDK_API const char* nxSdkVersion()
{
    return
        #include <nx_sdk_version.inc>
    ;
}

NX_SDK_API void nxSetUnitTestOptions(const IStringMap* options)
{
    if (!options)
        return;

    // Filled first and then moved in whole, so options from an earlier call do not linger.
    std::map<std::string, std::string> copy;
    for (int i = 0; i < options->count(); ++i)
    {
        const char* const key = options->key(i);
        const char* const value = options->value(i);
        if (key)
            copy[key] = value ? value : "";
    }
    unitTestOptions() = std::move(copy);
}

} // extern "C"

} // namespace nx::sdk
