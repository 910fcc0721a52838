#pragma once

#include <type_traits>

/**
 * Gives an enum class of bit flags the bitwise operators. Use it in the namespace of the enum,
 * after the class that nests it.
 */
#define NX_KIT_ENABLE_FLAGS(FLAGS) \
    constexpr inline FLAGS operator|(FLAGS a, FLAGS b) \
    { \
        using Bits = std::underlying_type_t<FLAGS>; \
        return static_cast<FLAGS>(static_cast<Bits>(a) | static_cast<Bits>(b)); \
    } \
    constexpr inline FLAGS operator&(FLAGS a, FLAGS b) \
    { \
        using Bits = std::underlying_type_t<FLAGS>; \
        return static_cast<FLAGS>(static_cast<Bits>(a) & static_cast<Bits>(b)); \
    } \
    constexpr inline FLAGS operator^(FLAGS a, FLAGS b) \
    { \
        using Bits = std::underlying_type_t<FLAGS>; \
        return static_cast<FLAGS>(static_cast<Bits>(a) ^ static_cast<Bits>(b)); \
    } \
    constexpr inline FLAGS operator~(FLAGS a) \
    { \
        using Bits = std::underlying_type_t<FLAGS>; \
        return static_cast<FLAGS>(~static_cast<Bits>(a)); \
    } \
    constexpr inline FLAGS& operator|=(FLAGS& a, FLAGS b) { return a = a | b; } \
    constexpr inline FLAGS& operator&=(FLAGS& a, FLAGS b) { return a = a & b; } \
    constexpr inline FLAGS& operator^=(FLAGS& a, FLAGS b) { return a = a ^ b; }
