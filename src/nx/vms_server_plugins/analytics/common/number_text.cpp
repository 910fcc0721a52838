#include "number_text.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace nx::vms_server_plugins::analytics {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/** The number at the very start of the text as from_chars reads it, with a '+' allowed too. */
template<typename Number>
bool readLeadingNumber(std::string_view text, Number& value)
{
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    // from_chars takes a '-' itself but no '+', and must see no second sign after a '+'.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    Number result = 0;
    const auto [end, error] = std::from_chars(first, last, result);
    if (error != std::errc() || end == first)
        return false;
    if constexpr (std::is_floating_point_v<Number>)
    {
        if (!std::isfinite(result))
            return false;
    }
    value = result;
    return true;
}

/** The finite decimal number after leading blanks; 0 when there is none. */
double readDouble(const char* text)
{
    double value = 0;
    if (!text || !readLeadingNumber(skipLeadingBlanks(text), value))
        return 0;
    return value;
}

} // namespace

std::string_view skipLeadingBlanks(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return text.substr(pos);
}

bool readLeadingInt(std::string_view text, int& value)
{
    return readLeadingNumber(text, value);
}

bool readLeadingFloat(std::string_view text, float& value)
{
    return readLeadingNumber(text, value);
}

int readSaturatedInt(const char* text)
{
    if (!text)
        return 0;
    const std::string_view number = skipLeadingBlanks(text);
    int value = 0;
    if (readLeadingInt(number, value))
        return value;

    // Digits there but too many of them for an int.
    const bool signed_ = !number.empty() && (number[0] == '+' || number[0] == '-');
    const size_t firstDigit = signed_ ? 1 : 0;
    if (firstDigit < number.size() && isDigit(number[firstDigit]))
        return number[0] == '-' ? INT_MIN : INT_MAX;
    return 0;
}

float readDecimal(const char* text)
{
    const double value = readDouble(text);
    return std::fabs(value) <= (double) FLT_MAX ? (float) value : 0.0F;
}

int readDecimalAsInt(const char* text)
{
    const double value = readDouble(text);
    if (value >= (double) INT_MAX)
        return INT_MAX;
    if (value <= (double) INT_MIN)
        return INT_MIN;
    return (int) value;
}

} // namespace nx::vms_server_plugins::analytics
