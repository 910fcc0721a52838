// Texts as they go into a camera's query string.
#pragma once

#include <string>
#include <string_view>

namespace nx::vms_server_plugins::analytics {

/**
 * The text as a query value: every byte but the unreserved ones of RFC 3986 as %XX, so that a
 * camera's own text sent back can neither end the value nor add a parameter.
 */
std::string percentEncoded(std::string_view text);

} // namespace nx::vms_server_plugins::analytics
