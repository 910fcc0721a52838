#pragma once

#include <string>

#include <nx/sdk/result.h>

namespace nx::sdk {

/**
 * A failure for a Result; its message carries one reference for the receiver. The code must
 * not be noError and the message must not be empty.
 */
Error error(ErrorCode errorCode, std::string message);

} // namespace nx::sdk
