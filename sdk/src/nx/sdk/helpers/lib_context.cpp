#include <nx/sdk/helpers/lib_context.h>

#include <nx/kit/debug.h>

namespace nx::sdk {

void LibContext::setName(const char* name)
{
    const std::string newName = (name && name[0] != '\0') ? name : "incorrectly_named_lib_context";
    if (m_isNamed)
    {
        // The name is in every log line's prefix: it must not change under running objects.
        NX_KIT_ASSERT(newName == m_name,
            "Attempt to rename lib context " + nx::kit::utils::toString(m_name) + " to "
            + nx::kit::utils::toString(newName));
        return;
    }
    m_name = newName;
    m_isNamed = true;
}

void LibContext::setRefCountableRegistry(IRefCountableRegistry* refCountableRegistry)
{
    std::unique_ptr<IRefCountableRegistry> registry(refCountableRegistry);
    if (!NX_KIT_ASSERT(!m_refCountableRegistry, "The ref-countable registry is already set"))
        return; //< The ownership was passed in: the second registry goes.
    m_refCountableRegistry = std::move(registry);
}

LibContext& libContext()
{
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

} // namespace nx::sdk

extern "C" {

NX_SDK_API nx::sdk::ILibContext* nxLibContext()
{
    return &nx::sdk::libContext();
}

NX_SDK_API const char* nxSdkVersion()
{
    return
        #include <nx_sdk_version.inc>
    ;
}

NX_SDK_API void nxSetUnitTestOptions(const nx::sdk::IStringMap* options)
{
    if (!options)
        return;

    std::map<std::string, std::string> copy;
    for (int i = 0; i < options->count(); ++i)
    {
        const char* const key = options->key(i);
        const char* const value = options->value(i);
        if (key)
            copy[key] = value ? value : "";
    }
    nx::sdk::unitTestOptions() = std::move(copy);
}

} // extern "C"
