/*
 * Value type for a 16-byte identifier, compared and ordered byte by byte from the first.
 */
#pragma once

#include <array>
#include <cstdint>

namespace nx::sdk {

/** 16 raw bytes; all zero is the null uuid. */
class Uuid: public std::array<uint8_t, 16>
{
public:
    static constexpr int kSize = 16;

    Uuid(): std::array<uint8_t, 16>() {}

    bool isNull() const
    {
        for (const uint8_t byte: *this)
        {
            if (byte != 0)
                return false;
        }
        return true;
    }

    bool operator==(const Uuid& other) const { return asArray() == other.asArray(); }
    bool operator!=(const Uuid& other) const { return asArray() != other.asArray(); }
    bool operator<(const Uuid& other) const { return asArray() < other.asArray(); }

private:
    // Comparing through the base type selects the operators of std::array; comparing two Uuid
    // objects inside operator== would call that operator again.
    const std::array<uint8_t, 16>& asArray() const { return *this; }
};

// Fails the build if a field or a virtual method is added.
static_assert(sizeof(Uuid) == Uuid::kSize);

} // namespace nx::sdk
