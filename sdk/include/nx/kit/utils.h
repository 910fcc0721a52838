#pragma once

#include <string>
#include <type_traits>

namespace nx::kit::utils {

/** A text as a C literal: in double quotes, with quotes, backslashes and controls escaped. */
std::string toString(const std::string& text);
std::string toString(const char* text); //< "null" for a null pointer.

template<typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
std::string toString(T value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else
        return std::to_string(value);
}

} // namespace nx::kit::utils
