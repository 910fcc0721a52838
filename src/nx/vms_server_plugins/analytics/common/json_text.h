// JSON texts the plugin hands the host as setting values (figures, above all).
#pragma once

#include <string>

#include <nx/kit/json.h>

namespace nx::vms_server_plugins::analytics {

/**
 * The value as the SDK's JSON class writes it (", " and ": " between items, keys in order,
 * the same escapes), except that a number is written with the fewest digits that read back
 * to the same value, never in exponent form: a figure point the camera gave as 20 of 100
 * shows as 0.2, not 0.20000000000000001, whichever SDK the plugin is built with.
 */
std::string valueJsonText(const nx::kit::Json& value);

} // namespace nx::vms_server_plugins::analytics
