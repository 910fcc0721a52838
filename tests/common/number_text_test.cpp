/*
 * Pins down how numbers at the start of a text are read, in three styles of handling bad input.
 * The readLeading functions accept no blanks, report success as a bool and leave the output alone
 * when they refuse. The saturated and decimal readers skip blanks, take null and return 0 when
 * there is no number. The formatted reader has to match a stream extraction in the classic locale
 * bit for bit, so its expected values are computed by a real stream during the test.
 */
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/number_text.h>

namespace nx::vms_server_plugins::analytics {
namespace {

// What the output holds before a call, to see whether the reader wrote it.
constexpr int kUntouchedInt = -77;
// -77.5 has an exact binary form, so an untouched output can be compared without tolerance.
constexpr float kUntouchedFloat = -77.5F;

// For a refused text, value is the untouched marker, so one comparison covers both outcomes.
struct IntCase
{
    std::string text;
    bool read;
    int value;
};

TEST(NumberText, ReadLeadingInt)
{
    // Reading stops at the first character that is not a digit: "12.9" gives 12 and "7 apples"
    // gives 7. The two limits of int are followed by their neighbours one step outside, which
    // fixes the exact border of refusal.
    const IntCase cases[] = {
        {"42", true, 42},
        {"-42", true, -42},
        {"+42", true, 42},
        {"7 apples", true, 7},
        {"12.9", true, 12},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        // Nothing before the sign or the digits, and one sign at the most.
        {" 5", false, kUntouchedInt},
        {"+-5", false, kUntouchedInt},
        {"-+5", false, kUntouchedInt},
        {"+ 5", false, kUntouchedInt},
        {"+", false, kUntouchedInt},
        {"", false, kUntouchedInt},
        {"x1", false, kUntouchedInt},
        // Beyond int: refused, not cut.
        {"2147483648", false, kUntouchedInt},
        {"-2147483649", false, kUntouchedInt},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        // Set afresh for each case; otherwise a result left by the case before could pass for a
        // written output.
        int value = kUntouchedInt;
        EXPECT_EQ(c.read, readLeadingInt(c.text, value));
        EXPECT_EQ(c.value, value);
    }
}

TEST(NumberText, SkipLeadingBlanks)
{
    // All six blanks of the classic locale are skipped, and the one inside the text stays.
    EXPECT_EQ("5 x", skipLeadingBlanks(" \t\n\v\f\r5 x"));
    EXPECT_EQ("", skipLeadingBlanks("  "));
    EXPECT_EQ("x ", skipLeadingBlanks("x "));
}

struct FloatCase
{
    std::string text;
    bool read;
    float value;
};

TEST(NumberText, ReadLeadingFloat)
{
    // A trailing rest is ignored, as in "1e2x", which gives 100, and digits before the point may
    // be missing. Words such as "inf" are refused although the C library's parsers accept them.
    const FloatCase cases[] = {
        {"0.25", true, 0.25F},
        {"-0.5", true, -0.5F},
        {"+.5", true, 0.5F},
        {"1e2x", true, 100.0F},
        {"3", true, 3.0F},
        {" 1", false, kUntouchedFloat},
        {"+-1", false, kUntouchedFloat},
        {"", false, kUntouchedFloat},
        {"abc", false, kUntouchedFloat},
        // Not finite, or beyond float: refused.
        {"inf", false, kUntouchedFloat},
        {"nan", false, kUntouchedFloat},
        {"1e39", false, kUntouchedFloat},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        float value = kUntouchedFloat;
        EXPECT_EQ(c.read, readLeadingFloat(c.text, value));
        EXPECT_FLOAT_EQ(c.value, value);
    }
}

TEST(NumberText, ReadLeadingDouble)
{
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and 1e300 is far beyond
    // float; both would come out wrong if the reader went through single precision.
    const struct
    {
        std::string text;
        bool read;
        double value;
    } cases[] = {
        {"48.3", true, 48.3},
        {"16777217", true, 16777217.0},
        {"-23.2x", true, -23.2},
        {"1e300", true, 1e300},
        {" 1", false, -77.5},
        {"", false, -77.5},
        {"inf", false, -77.5},
        {"1e999", false, -77.5},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        double value = -77.5;
        EXPECT_EQ(c.read, readLeadingDouble(c.text, value));
        EXPECT_EQ(c.value, value); //< Exactly: no pass through single precision.
    }
}

// The text is a plain pointer because null is one of the inputs.
struct SaturatedCase
{
    const char* text;
    int value;
};

TEST(NumberText, ReadSaturatedInt)
{
    // Unlike readLeadingInt, a number beyond int stops at the nearer limit. The twenty nines
    // exceed 64 bits as well, so a wider integer type alone would not be enough to read them
    // before clamping.
    const SaturatedCase cases[] = {
        {"45", 45},
        {"  -3 years", -3},
        {"+16", 16},
        {"12.9", 12},
        {nullptr, 0},
        {"", 0},
        {"abc", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"99999999999999999999", INT_MAX},
        {" -99999999999999999999", INT_MIN},
        {"+2147483648", INT_MAX},
    };
    for (const auto& c: cases)
    {
        // A std::string must not be built from null, so the pointer is tested first.
        SCOPED_TRACE(std::string("text: ") + (c.text ? "\"" + std::string(c.text) + "\"" : "null"));
        EXPECT_EQ(c.value, readSaturatedInt(c.text));
    }
}

// One text goes through both readers, and the two results may differ in more than the fraction.
struct DecimalCase
{
    const char* text;
    float value;
    int asInt;
};

TEST(NumberText, ReadDecimal)
{
    // The fraction is cut towards zero, so -12.5 becomes -12. "1e39" shows that the integer is not
    // derived from the float result: the float reader gives 0, while the integer reader still sees
    // a huge number and returns INT_MAX.
    const DecimalCase cases[] = {
        {"0.75", 0.75F, 0},
        {"  -12.5cm", -12.5F, -12},
        {"+3", 3.0F, 3},
        {"1e3", 1000.0F, 1000},
        {nullptr, 0.0F, 0},
        {"", 0.0F, 0},
        {"none", 0.0F, 0},
        {"inf", 0.0F, 0},
        {"-nan", 0.0F, 0},
        {"1e999", 0.0F, 0},
        // A finite double beyond float is no float; as an integer it stops at int's limits.
        {"1e39", 0.0F, INT_MAX},
        {"-3e9", -3e9F, INT_MIN},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string("text: ") + (c.text ? "\"" + std::string(c.text) + "\"" : "null"));
        EXPECT_FLOAT_EQ(c.value, readDecimal(c.text));
        EXPECT_EQ(c.asInt, readDecimalAsInt(c.text));
    }
}

/** What `>>` into a float gives in the classic locale, starting from `start`. */
float streamRead(const std::string& text, float start)
{
    std::istringstream stream(text);
    // A new stream takes the global locale, which could bring another decimal point, so the
    // classic one is set explicitly.
    stream.imbue(std::locale::classic());
    float value = start;
    stream >> value;
    return value;
}

/** A locale whose decimal point is a comma, as a host process may set globally. */
struct CommaDecimalPoint: std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

TEST(NumberText, ReadFormattedFloatGivesWhatTheStreamGave)
{
    // The texts cover unfinished exponents, repeated signs and points, values above and below the
    // range of float, digit strings of several hundred characters, and exponents one past INT_MAX,
    // where a reader that keeps the exponent in an int would overflow.
    const std::string texts[] = {
        "0.25", "  -3.5", "\t+.5", "12.5cm", "1.", ".5", "007", "-0", "0e5", "0.e5", "00.5e1",
        "1e2x", "1E+2", "1e-2", "2.5e", "2.5e+", "1e-x", ".e5", "e5", ".", "-", "+", "+-5",
        "-+5", "1.2.3", "12,5", "0x1A", "inf", "-nan", "abc", "1e39", "-1e39", "1e400",
        "-1e400", "1e-40", "1e-50", "-1e-50", "0.000000000000000000000000000000000000000000001",
        "340282346638528859811704183484516925440", "3402823466385288598117041834845169254400",
        std::string(400, '9'), "0." + std::string(400, '0') + "1",
        "123456789012345678901234567890", "1e2147483648", "1e-2147483648",
    };
    for (const auto& text: texts)
    {
        SCOPED_TRACE("text: \"" + text + "\"");
        float value = kUntouchedFloat;
        // True means that the output was written, not that a number was found: "abc" also counts,
        // since a failed extraction stores 0.
        EXPECT_TRUE(readFormattedFloat(text, value));
        const float expected = streamRead(text, kUntouchedFloat);
        EXPECT_EQ(expected, value);
        // -0 and 0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(expected), std::signbit(value));
    }

    // Blanks only: the stream keeps the output, and so does the reader.
    for (const std::string text: {"", " ", " \t\n"})
    {
        SCOPED_TRACE("text: \"" + text + "\"");
        float value = kUntouchedFloat;
        EXPECT_FALSE(readFormattedFloat(text, value));
        EXPECT_EQ(kUntouchedFloat, value);
        // With nothing but blanks the stream reaches the end before it tries to parse, so it does
        // not even store 0.
        EXPECT_EQ(kUntouchedFloat, streamRead(text, kUntouchedFloat));
    }
}

TEST(NumberText, ReadFormattedFloatKeepsThePointUnderAnyLocale)
{
    // The locale object takes ownership of the facet, so the bare new needs no delete.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint()));
    float value = 0;
    EXPECT_TRUE(readFormattedFloat("1.5", value));
    EXPECT_EQ(1.5F, value);
    // The comma ends the number even though the global locale now calls it the decimal point.
    EXPECT_TRUE(readFormattedFloat("2,5", value));
    EXPECT_EQ(2.0F, value);
    // The global locale belongs to the whole process and would affect later tests. The checks
    // above are EXPECT, not ASSERT, so a failure still reaches this line.
    std::locale::global(previous);
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
