#pragma once

/**@file
 * JSON for nx_kit users: json11, wrapped in namespace nx::kit::detail so that a plugin's copy
 * never clashes with another json11 in the same process.
 */

#if !defined(NX_KIT_API)
    #error "NX_KIT_API must be defined: empty when nx_kit is compiled into the library."
#endif

// json11.hpp is included inside a namespace, so everything it includes must already be here.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace nx::kit::detail {

#include "../../json11/json11.hpp"

} // namespace nx::kit::detail

namespace nx::kit {

using Json = detail::json11::Json;

/** "NUL", "NUMBER", "BOOL", "STRING", "ARRAY" or "OBJECT". */
NX_KIT_API std::string jsonTypeToString(Json::Type type);

} // namespace nx::kit
