#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nx::sdk {

class Uuid
{
public:
    static constexpr int kSize = 16;

    Uuid() = default;
    explicit Uuid(const std::array<uint8_t, kSize>& bytes): m_bytes(bytes) {}

    bool isNull() const
    {
        for (const uint8_t b: m_bytes)
        {
            if (b != 0)
                return false;
        }
        return true;
    }

    const std::array<uint8_t, kSize>& bytes() const { return m_bytes; }

    bool operator==(const Uuid& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const Uuid& other) const { return m_bytes != other.m_bytes; }
    bool operator<(const Uuid& other) const { return m_bytes < other.m_bytes; }

private:
    std::array<uint8_t, kSize> m_bytes{};
};

namespace UuidHelper {

/** A version 4 uuid from the operating system's random source. */
Uuid randomUuid();

/** "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case. */
std::string toStdString(const Uuid& uuid);

/** Accepts the form of toStdString with or without braces; a null uuid otherwise. */
Uuid fromStdString(const std::string& text);

} // namespace UuidHelper

} // namespace nx::sdk
