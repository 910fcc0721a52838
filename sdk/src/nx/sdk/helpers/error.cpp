/*
 * Checks the code and text, then wraps the text in a heap String created with one reference.
 */
#include <nx/sdk/helpers/error.h>

#include <nx/kit/debug.h>
#include <nx/sdk/helpers/string.h>

namespace nx::sdk {

Error error(ErrorCode errorCode, std::string message)
{
    NX_KIT_ASSERT(errorCode != ErrorCode::noError);
    NX_KIT_ASSERT(!message.empty());
    return Error(errorCode, new String(std::move(message)));
}

} // namespace nx::sdk
