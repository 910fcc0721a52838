// A log line reads as a standard stream in the classic locale would have written it, whatever
// it holds and however long it is, and leaves in one insertion into the debug stream.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <random>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <nx/kit/debug.h>

#include <nx/vms_server_plugins/analytics/common/log.h>

namespace {

using nx::vms_server_plugins::analytics::logPrefixOf;

/** A value of a type the line knows only through its stream operator. */
struct Tagged
{
    int id;
};

// Stands in the same namespace as Tagged so that argument-dependent lookup finds it from inside
// the logging templates. Tagged{7} gives "tag#7".
std::ostream& operator<<(std::ostream& stream, const Tagged& tagged)
{
    return stream << "tag#" << tagged.id;
}

/** Keeps each insertion into the debug stream apart, while it lives. */
class DebugStreamCapture: private std::streambuf
{
public:
    // The streambuf base is constructed before the members, so m_stream can take this as its
    // buffer. The previous stream is saved here, before the body replaces it.
    DebugStreamCapture(): m_stream(this), m_previous(nx::kit::debug::stream())
    {
        nx::kit::debug::stream() = &m_stream;
    }

    // Runs before m_stream is destroyed, so the debug stream is never left pointing at a dead
    // object. Captures that overlap must end in reverse order of creation, or an outdated pointer
    // is put back.
    ~DebugStreamCapture() override { nx::kit::debug::stream() = m_previous; }

    // A copy would restore the previous stream a second time, at a moment of its own.
    DebugStreamCapture(const DebugStreamCapture&) = delete;
    DebugStreamCapture& operator=(const DebugStreamCapture&) = delete;

    const std::vector<std::string>& insertions() const { return m_insertions; }

private:
    // One call makes one entry, so the size of m_insertions tells how many pieces the text arrived
    // in. Returning the full size reports success; a smaller number would make the stream set its
    // error state.
    std::streamsize xsputn(const char* data, std::streamsize size) override
    {
        m_insertions.emplace_back(data, (size_t) size);
        return size;
    }

    // The buffer sets up no put area, so a character written singly lands here and becomes an
    // entry of its own. A line feed sent apart from its text would therefore count as a second
    // insertion.
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_insertions.emplace_back(1, traits_type::to_char_type(c));
        // Gives a value other than eof even when c is eof, since eof would signal failure.
        return traits_type::not_eof(c);
    }

private:
    std::ostream m_stream;
    std::ostream* const m_previous;
    std::vector<std::string> m_insertions;
};

/** The one line the capture got, without its line feed; a description of anything else. */
std::string onlyLine(const DebugStreamCapture& capture)
{
    const auto& insertions = capture.insertions();
    // The descriptions are returned in place of the line, so the caller's comparison fails and
    // shows what arrived instead.
    if (insertions.size() != 1)
        return "(" + std::to_string(insertions.size()) + " insertions)";
    const std::string& line = insertions[0];
    // The emptiness test must come first, as back() needs a character. The find() rejects an inner
    // line feed: in "a\nb\n" the first is at 1, not at 3.
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
        return "(not one line: " + line + ")";
    return line.substr(0, line.size() - 1);
}

template<typename Value>
std::string streamed(const Value& value)
{
    std::ostringstream stream;
    // A new stream takes the global locale, which could bring its own decimal point or digit
    // grouping.
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

template<typename Value>
std::string printed(const Value& value)
{
    const DebugStreamCapture capture;
    // The empty prefix leaves just the value's text. The line must be out by the end of this
    // statement, because the capture is read right after it.
    PLUGIN_LOG_WITH_PREFIX("") << value;
    return onlyLine(capture);
}

TEST(LogLine, NumbersAndTextsAsTheClassicStreamWritesThem)
{
    struct Case
    {
        const char* name;
        std::string expected;
        std::string actual;
    };
    const float floatMax = std::numeric_limits<float>::max();
    const double denormal = std::numeric_limits<double>::denorm_min();
    // Both texts are produced while the table is built, before the loop compares them. The null
    // text has a literal expectation because a standard stream must not be given a null char
    // pointer. The string_view covers 4 characters of a longer literal, so reading on to the
    // terminator would print "viewpoint".
    const Case cases[] = {
        {"float", streamed(0.1F), printed(0.1F)},
        {"float -0.75", streamed(-0.75F), printed(-0.75F)},
        {"float max", streamed(floatMax), printed(floatMax)},
        {"float 1/3", streamed(1.0F / 3), printed(1.0F / 3)},
        {"double 123456789", streamed(123456789.0), printed(123456789.0)},
        {"double 1e-7", streamed(1e-7), printed(1e-7)},
        {"double 100000", streamed(100000.0), printed(100000.0)},
        {"double 1000000", streamed(1000000.0), printed(1000000.0)},
        {"double -0", streamed(-0.0), printed(-0.0)},
        {"denormal", streamed(denormal), printed(denormal)},
        {"infinity", streamed(-INFINITY), printed(-INFINITY)},
        {"nan", streamed(std::nan("")), printed(std::nan(""))},
        {"int", streamed(-42), printed(-42)},
        {"int64 min", streamed(INT64_MIN), printed(INT64_MIN)},
        {"uint64 max", streamed(UINT64_MAX), printed(UINT64_MAX)},
        {"size_t", streamed(sizeof(Tagged)), printed(sizeof(Tagged))},
        {"short", streamed((short) -7), printed((short) -7)},
        {"bool", streamed(true) + streamed(false), printed(true) + printed(false)},
        {"char", streamed('x'), printed('x')},
        {"unsigned char", streamed((unsigned char) 'y'), printed((unsigned char) 'y')},
        {"std::string", streamed(std::string("a b")), printed(std::string("a b"))},
        {"string_view", "view", printed(std::string_view("viewpoint", 4))},
        {"literal", "literal", printed("literal")},
        {"null text", "", printed((const char*) nullptr)},
        {"stream operator", streamed(Tagged{7}), printed(Tagged{7})},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.actual);
    }
}

TEST(LogLine, EveryFloatAsTheClassicStreamWritesIt)
{
    // Bit patterns of every kind (normal, subnormal, zero, infinite, not a number) and the short
    // decimal values logs mostly hold, on both sides of each change of notation.
    std::mt19937_64 random(20240514);
    std::vector<float> floats;
    std::vector<double> doubles;
    for (int i = 0; i < 200000; ++i)
    {
        // One draw serves both types: its low 32 bits become a float, all 64 a double.
        const uint64_t bits = random();
        const uint32_t lowBits = (uint32_t) bits;
        float asFloat = 0;
        double asDouble = 0;
        // Copying the bytes keeps the bit pattern; a cast would convert the number instead.
        std::memcpy(&asFloat, &lowBits, sizeof(asFloat));
        std::memcpy(&asDouble, &bits, sizeof(asDouble));
        floats.push_back(asFloat);
        doubles.push_back(asDouble);
    }
    for (int i = -20000; i <= 20000; ++i)
    {
        // With the default six digits, notation changes below 1e-4 and from 1e6 up: at scale 1e5,
        // i = 9 gives 900000 and i = 10 gives 1e+06.
        for (const double scale: {1e-7, 1e-5, 1e-3, 1.0, 1e3, 1e5, 1e7})
        {
            floats.push_back((float) (i * scale));
            doubles.push_back(i * scale);
        }
    }
    int mismatches = 0;
    for (const float value: floats)
    {
        // Texts are compared, not numbers, so NaN can match too. The counter grows only on a
        // mismatch, and just the first five, floats and doubles together, are described; the rest
        // still count towards the final check.
        if (streamed(value) != printed(value) && ++mismatches <= 5)
            ADD_FAILURE() << "float " << streamed(value) << " printed " << printed(value);
    }
    for (const double value: doubles)
    {
        if (streamed(value) != printed(value) && ++mismatches <= 5)
            ADD_FAILURE() << "double " << streamed(value) << " printed " << printed(value);
    }
    EXPECT_EQ(0, mismatches);
}

TEST(LogLine, OneStatementIsOneLineHoweverLong)
{
    struct Case
    {
        const char* name;
        // Counts the letters alone. Prefix, "7" and "0.5" add 20 characters, so 240 letters make a
        // line of 260 before its line feed.
        size_t length;
    };
    const Case cases[] = {{"short", 10}, {"at the inline size", 240}, {"long", 100000}};
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text(c.length, 'a');
        // Created anew for each case, so insertions from an earlier length are not counted.
        const DebugStreamCapture capture;
        // Numbers between and after the halves check that pieces of different types keep their
        // order: length 10 gives "aaaaa7aaaaa0.5" after the prefix.
        PLUGIN_LOG << text.substr(0, c.length / 2) << 7 << text.substr(c.length / 2) << 0.5F;
        EXPECT_EQ("[log_line_test] " + text.substr(0, c.length / 2) + "7"
            + text.substr(c.length / 2) + "0.5", onlyLine(capture));
    }
}

// A given prefix is printed as it stands, trailing space included, while logPrefixOf drops the
// directories and the extension and puts the remaining name in brackets, followed by a space.
TEST(LogLine, PrefixOfTheCallersChoiceOrOfASourceFile)
{
    {
        const DebugStreamCapture capture;
        PLUGIN_LOG_WITH_PREFIX("[custom] ") << "x";
        EXPECT_EQ("[custom] x", onlyLine(capture));
    }
    // What the shared rule core logs under: the rule's own file.
    EXPECT_EQ("[instrusion_setting_builder] ",
        logPrefixOf("/a/b/instrusion_setting_builder.cpp"));
}

} // namespace
