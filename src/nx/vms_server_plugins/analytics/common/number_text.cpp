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

/** Where a run of digits that starts at `pos` ends. */
size_t skipDigits(std::string_view text, size_t pos)
{
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}

/**
 * Whether a whole decimal number beyond the range of float is large rather than small: the
 * power of ten of its first significant digit is above zero.
 */
bool isBeyondLarge(std::string_view number)
{
    size_t pos = (number[0] == '+' || number[0] == '-') ? 1 : 0;
    const size_t integerEnd = skipDigits(number, pos);
    while (pos < integerEnd && number[pos] == '0')
        ++pos;
    long power = (long) (integerEnd - pos);
    size_t end = integerEnd;
    if (power == 0 && end < number.size() && number[end] == '.')
    {
        size_t fraction = end + 1;
        while (fraction < number.size() && number[fraction] == '0')
            ++fraction;
        power = -(long) (fraction - end - 1);
    }
    const size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos)
    {
        size_t digit = e + 1;
        const bool negative = digit < number.size() && number[digit] == '-';
        if (digit < number.size() && (number[digit] == '-' || number[digit] == '+'))
            ++digit;
        long exponent = 0;
        for (; digit < number.size() && exponent < 1000000; ++digit)
            exponent = exponent * 10 + (number[digit] - '0');
        power += negative ? -exponent : exponent;
    }
    return power > 0;
}

} // namespace

bool readFormattedFloat(std::string_view text, float& value)
{
    const std::string_view rest = skipLeadingBlanks(text);
    if (rest.empty())
        return false;

    // The run a stream takes: sign, digits, one point, and an exponent only after a digit.
    size_t end = (rest[0] == '+' || rest[0] == '-') ? 1 : 0;
    const size_t mantissaStart = end;
    end = skipDigits(rest, end);
    size_t digitCount = end - mantissaStart;
    if (end < rest.size() && rest[end] == '.')
    {
        const size_t fractionStart = end + 1;
        end = skipDigits(rest, fractionStart);
        digitCount += end - fractionStart;
    }
    bool whole = digitCount > 0;
    if (whole && end < rest.size() && (rest[end] == 'e' || rest[end] == 'E'))
    {
        size_t exponentStart = end + 1;
        if (exponentStart < rest.size() && (rest[exponentStart] == '+' || rest[exponentStart] == '-'))
            ++exponentStart;
        end = skipDigits(rest, exponentStart);
        whole = end > exponentStart;
    }
    if (!whole)
    {
        value = 0; //< The stream gives 0 for a run that is not a number.
        return true;
    }

    const std::string_view number = rest.substr(0, end);
    const bool negative = number[0] == '-';
    const std::string_view unsigned_ = number.substr(number[0] == '+' ? 1 : 0);
    float result = 0;
    const auto [last, error] =
        std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), result);
    if (error == std::errc::result_out_of_range)
    {
        const float limit = isBeyondLarge(number) ? FLT_MAX : 0.0F;
        result = negative ? -limit : limit;
    }
    else if (error != std::errc() || last != unsigned_.data() + unsigned_.size())
    {
        result = 0;
    }
    value = result;
    return true;
}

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

bool readLeadingDouble(std::string_view text, double& value)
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
