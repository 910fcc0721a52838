// nx::kit::Json: the exact text dump() writes, and what parse() accepts and makes of it.

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/kit/json.h>

#include <support/sdk_stand_in.h>

namespace {

using nx::kit::Json;
using JsonParse = nx::kit::detail::json11::JsonParse;

// Shows that a user type becomes convertible to Json by offering to_json(). The container cases
// rely on it for a whole vector: the points {1, 2} and {3, 4} turn into "[[1, 2], [3, 4]]" without
// any explicit conversion.
struct Point
{
    int x = 0;
    int y = 0;
    Json to_json() const { return Json::array{x, y}; }
};

struct DumpCase
{
    const char* name;
    // Declared as Json, so each row's initializer goes through an implicit conversion. The tables
    // thereby test the constructors for numbers, strings, maps and vectors as well as the output.
    Json value;
    std::string text;
};

// Compares complete texts, so spacing and key order count too. Checks are non-fatal and labelled
// with the row name, which lets one run report each wrong row.
void expectDumps(const std::vector<DumpCase>& cases)
{
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.dump(), c.text);
    }
}

/** Restores the C and C++ global locales when the test ends. */
class LocaleGuard
{
public:
    // Passing null asks for the current C locale without changing it. The returned text can be
    // overwritten by a later setlocale() call, hence the copy into a string. The C++ locale member
    // is default-constructed, which captures the global locale of that moment.
    LocaleGuard(): m_cLocale(setlocale(LC_ALL, nullptr)) {}

    ~LocaleGuard()
    {
        // The order matters: making a named C++ locale global also sets the C locale, so the C
        // locale has to be restored last to get its saved value.
        std::locale::global(m_cppLocale);
        setlocale(LC_ALL, m_cLocale.c_str());
    }

private:
    const std::string m_cLocale;
    const std::locale m_cppLocale;
};

// A number format unlike that of JSON: a stream using it would write 0.5 as "0,5" and 1234567 as
// "1.234.567". Either text in the output would show that the library formats through the global
// locale.
struct DecimalComma: std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds a byte with the value 3, meaning groups of three digits, and not the
    // character '3'.
    std::string do_grouping() const override { return "\3"; }
};

/** Dumps and parses numbers; a decimal comma or grouping anywhere would break it. */
void expectNumbersIgnoreLocale()
{
    // Each member covers a different risk: "half" and "tenth" need a decimal point, and "big" has
    // enough digits to be grouped.
    const Json value = Json::object{{"half", 0.5}, {"big", 1234567}, {"tenth", 0.1}};
    EXPECT_EQ(value.dump(), R"({"big": 1234567, "half": 0.5, "tenth": 0.10000000000000001})");

    std::string err;
    // A locale-dependent conversion expecting a comma would stop at the point and read 2.5 as 2,
    // so these values check parsing as the dump above checks writing.
    const Json parsed = Json::parse("[2.5, 1e3, -0.125]", err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(parsed[0].number_value(), 2.5);
    EXPECT_EQ(parsed[1].number_value(), 1000.0);
    EXPECT_EQ(parsed[2].number_value(), -0.125);
}

// Repeats the opening text, then puts the inner text once, then repeats the closing text. For
// example, depth 2 with "[", "1" and "]" gives "[[1]]", and depth 0 gives just the inner text.
std::string nested(int depth, const std::string& open, const std::string& inner,
    const std::string& close)
{
    std::string result;
    for (int i = 0; i < depth; ++i)
        result += open;
    result += inner;
    for (int i = 0; i < depth; ++i)
        result += close;
    return result;
}

} // namespace

TEST(JsonDump, Scalars)
{
    // Doubles appear with up to 17 significant digits, enough to read back the same value, which
    // is why 0.1 becomes 0.10000000000000001. An integral double loses its point, so 3.0 is
    // written as "3". JSON has no notation for NaN or infinity, so these become null and don't
    // survive a round trip.
    expectDumps({
        {"null", Json(), "null"},
        {"nullptr", Json(nullptr), "null"},
        {"true", Json(true), "true"},
        {"false", Json(false), "false"},
        {"zero", Json(0), "0"},
        {"negative int", Json(-42), "-42"},
        {"INT_MAX", Json(INT_MAX), "2147483647"},
        {"INT_MIN", Json(INT_MIN), "-2147483648"},
        {"half", Json(0.5), "0.5"},
        {"tenth, 17 digits", Json(0.1), "0.10000000000000001"},
        {"third", Json(1.0 / 3), "0.33333333333333331"},
        {"integral double", Json(3.0), "3"},
        {"negative double", Json(-2.5), "-2.5"},
        {"large integral double", Json(123456789012.0), "123456789012"},
        {"exponent", Json(1e21), "1e+21"},
        {"small exponent", Json(1e-7), "9.9999999999999995e-08"},
        {"NaN", Json(std::nan("")), "null"},
        {"infinity", Json(std::numeric_limits<double>::infinity()), "null"},
        {"minus infinity", Json(-std::numeric_limits<double>::infinity()), "null"},
    });
}

TEST(JsonDump, Strings)
{
    expectDumps({
        {"empty", Json(""), R"("")"},
        {"plain", Json("abc"), R"("abc")"},
        {"quote and backslash", Json(R"(a"b\c)"), R"("a\"b\\c")"},
        {"short escapes", Json("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
        {"other control bytes", Json(std::string("\0\x01\x1b\x1f", 4)),
            R"("\u0000\u0001\u001b\u001f")"},
        {"DEL is not escaped", Json("\x7f"), "\"\x7f\""},
        {"slash is not escaped", Json("a/b"), R"("a/b")"},
        {"UTF-8 is not escaped", Json("caf\xC3\xA9 \xF0\x9F\x98\x80"),
            "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {"line separator", Json("a\xE2\x80\xA8z"), R"("a\u2028z")"},
        {"paragraph separator", Json("\xE2\x80\xA9"), R"("\u2029")"},
        {"neighbour of U+2028", Json("\xE2\x80\xA7"), "\"\xE2\x80\xA7\""},
        {"std::string", Json(std::string("s")), R"("s")"},
    });
}

TEST(JsonDump, Containers)
{
    // Separators are ", " and ": " with no line breaks. Object keys come out sorted by byte value
    // and not in insertion order, so "B" (0x42) precedes "a" (0x61) and "b". Keys are escaped by
    // the same rules as string values.
    expectDumps({
        {"empty array", Json::array{}, "[]"},
        {"empty object", Json::object{}, "{}"},
        {"array", Json::array{1, "a", nullptr, true, 0.5}, R"([1, "a", null, true, 0.5])"},
        {"object keys in byte order", Json::object{{"b", 1}, {"a", Json::array{}}, {"B", false}},
            R"({"B": false, "a": [], "b": 1})"},
        {"nested", Json::object{{"k", Json::array{Json::object{{"x", 0.5}}, Json::array{}}}},
            R"({"k": [{"x": 0.5}, []]})"},
        {"escaped key", Json::object{{"q\"\n", 1}}, R"({"q\"\n": 1})"},
        {"map", std::map<std::string, int>{{"one", 1}, {"two", 2}}, R"({"one": 1, "two": 2})"},
        {"vector", std::vector<std::string>{"x", "y"}, R"(["x", "y"])"},
        {"to_json()", std::vector<Point>{{1, 2}, {3, 4}}, "[[1, 2], [3, 4]]"},
    });
}

TEST(JsonDump, AppendsToTheGivenString)
{
    // This overload adds to the string and doesn't clear it, so a caller that reuses a buffer has
    // to empty it first.
    std::string out = "prefix:";
    Json(Json::array{1, 2}).dump(out);
    EXPECT_EQ(out, "prefix:[1, 2]");
}

TEST(JsonDump, IgnoresTheGlobalCppLocale)
{
    // Declared before the locale is changed, so that it saves the original one. Its destructor
    // also runs when a check returns early.
    const LocaleGuard guard;
    // The new locale takes ownership of the facet and deletes it. Mixing in a facet leaves the
    // locale without a name, and the standard guarantees an update of the C locale only for named
    // ones, so the C locale needs a test of its own.
    std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    expectNumbersIgnoreLocale();
}

TEST(JsonDump, IgnoresTheCLocale)
{
    const LocaleGuard guard;
    // The same locale can be installed under different spellings of its encoding, so both are
    // tried for three languages. One match is enough.
    const char* const kDecimalCommaLocales[] = {
        "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "ru_RU.utf8"};

    const char* found = nullptr;
    for (const char* name: kDecimalCommaLocales)
    {
        // A null result means that the locale isn't installed and nothing has changed. The decimal
        // point is checked as well, because the test proves something only if a comma is really in
        // effect.
        if (setlocale(LC_ALL, name) && std::string(localeconv()->decimal_point) == ",")
        {
            found = name;
            break;
        }
    }
    // Skips and doesn't fail, since installed locales are a property of the machine. The guard
    // still restores whatever the loop has set.
    if (!found)
        GTEST_SKIP() << "No locale with a decimal comma is installed.";

    SCOPED_TRACE(found);
    expectNumbersIgnoreLocale();
}

TEST(JsonParse, Numbers)
{
    // Short integers are kept as int, anything else as double; both dump as their value. A
    // number beyond the double range reads as the largest double of its sign.
    constexpr int kBeyondInt = 0; //< int_value() not checked here: see IntValueBeyondTheIntRange.
    struct Case
    {
        const char* text;
        double value;
        int intValue;
        const char* dump;
    };
    // The two negative zeros differ: "-0" is read as an integer and loses its sign, while
    // "-1e-400" underflows to the double -0.0 and dumps as "-0". Since -0.0 equals 0.0 in a
    // comparison, only the dump column can tell them apart. Fractions are cut towards zero for the
    // int column, so 1.9 gives 1 and -1.9 gives -1.
    const Case cases[] = {
        {"0", 0, 0, "0"},
        {"-0", 0, 0, "0"},
        {"123456789", 123456789, 123456789, "123456789"},
        {"-12345678", -12345678, -12345678, "-12345678"},
        {"1234567890", 1234567890.0, 1234567890, "1234567890"},
        {"2147483648", 2147483648.0, kBeyondInt, "2147483648"},
        {"-2147483649", -2147483649.0, kBeyondInt, "-2147483649"},
        {"12345678901234567890123", 1.2345678901234568e22, kBeyondInt, "1.2345678901234568e+22"},
        {"1.0", 1.0, 1, "1"},
        {"1.9", 1.9, 1, "1.8999999999999999"},
        {"-1.9", -1.9, -1, "-1.8999999999999999"},
        {"1e2", 100.0, 100, "100"},
        {"1E+2", 100.0, 100, "100"},
        {"25e-2", 0.25, 0, "0.25"},
        {"1.7976931348623157e308", DBL_MAX, kBeyondInt, "1.7976931348623157e+308"},
        {"1e400", DBL_MAX, kBeyondInt, "1.7976931348623157e+308"},
        {"-1e400", -DBL_MAX, kBeyondInt, "-1.7976931348623157e+308"},
        {"1e-400", 0.0, 0, "0"},
        {"-1e-400", -0.0, 0, "-0"},
        {"5e-324", 4.9406564584124654e-324, 0, "4.9406564584124654e-324"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        std::string err;
        const Json json = Json::parse(c.text, err);
        ASSERT_TRUE(err.empty()) << err;
        EXPECT_TRUE(json.is_number());
        EXPECT_EQ(json.number_value(), c.value);
        // Compares int_value() only when the number's magnitude is below 2^31. The rows marked
        // kBeyondInt lie outside, so their 0 is never used as an expectation.
        if (std::abs(c.value) < 2147483648.0)
        {
            EXPECT_EQ(json.int_value(), c.intValue);
        }
        EXPECT_EQ(json.dump(), c.dump);
    }
}

TEST(JsonParse, Strings)
{
    struct Case
    {
        const char* text;
        std::string value;
    };
    const Case cases[] = {
        {R"("a\"b\\c\/d")", R"(a"b\c/d)"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u00E9")", "A\xC3\xA9\xC3\xA9"},
        {R"("\u0000x")", std::string("\0x", 2)},
        {R"("\u20ac")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        std::string err;
        const Json json = Json::parse(c.text, err);
        ASSERT_TRUE(err.empty()) << err;
        EXPECT_EQ(json.string_value(), c.value);
        EXPECT_EQ(Json::parse(json.dump(), err), json) << "round trip";
    }
}

TEST(JsonParse, FailureGivesNullAndError)
{
    struct Case
    {
        std::string text;
        std::string errorStart; //< Empty: any error.
    };
    // Covers two kinds of failure: a complete value followed by something else, where the start of
    // the message is fixed, and a malformed or truncated value, where any message will do.
    // Comments belong here too, since the default strategy rejects them.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"1 x", "unexpected trailing"},
        {"{} }", "unexpected trailing"},
        {"[1] [2]", "unexpected trailing"},
        {"nullx", "unexpected trailing"},
        {"[1,]", ""},
        {"[1 2]", ""},
        {R"({"a" 1})", ""},
        {"{'a': 1}", ""},
        {R"({"a": 1,})", ""},
        {"01", ""},
        {"1.", ""},
        {"-", ""},
        {".5", ""},
        {"1e", ""},
        {"tru", ""},
        {R"("abc)", ""},
        {"\"a\x01\"", ""},
        {R"("\x")", ""},
        {R"("\u12")", ""},
        {"// comment\n1", ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE("\"" + c.text + "\"");
        std::string err;
        const Json json = Json::parse(c.text, err);
        EXPECT_TRUE(json.is_null());
        EXPECT_FALSE(err.empty());
        // Compares only as many characters as the row gives. With an empty expectation both sides
        // are empty, so the check passes for any error; the non-empty check above covers those
        // rows.
        EXPECT_EQ(err.substr(0, c.errorStart.size()), c.errorStart) << err;
    }

    std::string err;
    // The cast selects the overload for C strings. Null is reported as an ordinary parse error and
    // is not dereferenced.
    EXPECT_TRUE(Json::parse((const char*) nullptr, err).is_null());
    EXPECT_EQ(err, "null input");
}

TEST(JsonParse, WhitespaceAroundTheValueIsAccepted)
{
    std::string err;
    EXPECT_EQ(Json::parse(" \t\r\n true \t\r\n ", err), Json(true));
    EXPECT_TRUE(err.empty()) << err;
}

TEST(JsonParse, NestingDepthIsLimitedTo200)
{
    // The top value is at depth 0, each item of an array or object one deeper; a value deeper
    // than 200 fails.
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
    };
    // The limits follow from counting the innermost value: 201 arrays put the last one at depth
    // 200, which is allowed, while 200 arrays around a 1 put the number there. In the mixed rows
    // each repetition adds two levels, so 100 of them plus the inner array make 201 containers,
    // and 101 make 203.
    const Case cases[] = {
        {"201 arrays", nested(201, "[", "", "]"), true},
        {"202 arrays", nested(202, "[", "", "]"), false},
        {"200 arrays around a value", nested(200, "[", "1", "]"), true},
        {"201 arrays around a value", nested(201, "[", "1", "]"), false},
        {"200 objects around an empty one", nested(200, R"({"a": )", "{}", "}"), true},
        {"201 objects around an empty one", nested(201, R"({"a": )", "{}", "}"), false},
        {"mixed, 201", nested(100, R"([{"a": )", "[]", "}]"), true},
        {"mixed, 203", nested(101, R"([{"a": )", "[]", "}]"), false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        std::string err;
        const Json json = Json::parse(c.text, err);
        // A null result can stand for failure here because no input in the table is itself the
        // value null.
        EXPECT_EQ(!json.is_null(), c.ok);
        EXPECT_EQ(err, c.ok ? "" : "exceeded maximum nesting depth");
    }
}

TEST(JsonParse, RepeatedKeyKeepsTheLastValue)
{
    std::string err;
    const Json json = Json::parse(R"({"a": 1, "b": 2, "a": [3]})", err);
    ASSERT_TRUE(err.empty()) << err;
    // The repeated key overwrites its earlier value and doesn't add a second member, so two
    // members remain and "a" holds the later array.
    EXPECT_EQ(json.object_items().size(), 2u);
    EXPECT_EQ(json.dump(), R"({"a": [3], "b": 2})");
}

TEST(JsonParse, CommentsOnlyWhenAsked)
{
    struct Case
    {
        std::string text;
        const char* dump; //< Null: fails.
    };
    // Comments are allowed wherever whitespace is, and a line comment may also end with the input.
    // They don't stand in for a value, so a comma followed by nothing but a comment still fails,
    // as do an unterminated block and a lone slash.
    const Case cases[] = {
        {"// head\n[1, /* two */ 2 // tail\n] /* end */", "[1, 2]"},
        {"/**/{/* k */\"k\"/**/:/**/true/**/}//", R"({"k": true})"},
        {"[1] /* unterminated", nullptr},
        {"[1] / 2", nullptr},
        {"[1, /* 2 */ ]", nullptr},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        std::string err;
        const Json json = Json::parse(c.text, err, JsonParse::COMMENTS);
        if (c.dump)
        {
            EXPECT_TRUE(err.empty()) << err;
            EXPECT_EQ(json.dump(), c.dump);

            // Parses the same text by the default rules to show that the option is what makes it
            // acceptable. The error is cleared first, so that the final check proves that this
            // second call has set it.
            err.clear();
            EXPECT_TRUE(Json::parse(c.text, err).is_null()) << "standard strategy";
            EXPECT_FALSE(err.empty());
        }
        else
        {
            EXPECT_TRUE(json.is_null());
            EXPECT_FALSE(err.empty());
        }
    }
}

TEST(JsonParse, Multi)
{
    // Values up to the end of the input or the first failure, whose value is still added as the
    // parser left it: "" for a string, null for anything else; the stop position follows the last
    // value that parsed and the whitespace after it.
    struct Case
    {
        std::string text;
        std::vector<std::string> dumps;
        size_t stopPos;
        std::string error;
        // Has a default so that rows without comments can leave it out.
        JsonParse strategy = JsonParse::STANDARD;
    };
    // Positions count bytes from 0. In "  1 x" the value ends at 3 and the space after it moves
    // the position to 4, where x fails. Empty input yields no values and no error, but input of
    // only spaces counts as a failed attempt: one null and position 0.
    const Case cases[] = {
        {R"(1 [2] {"a": 3}  )", {"1", "[2]", R"({"a": 3})"}, 16, ""},
        {"[1][2]", {"[1]", "[2]"}, 6, ""},
        {"  [1]", {"[1]"}, 5, ""},
        {"", {}, 0, ""},
        {"  ", {"null"}, 0, "unexpected end of input"},
        {"1 x", {"1", "null"}, 2, "expected value, got 'x' (120)"},
        {"  1 x", {"1", "null"}, 4, "expected value, got 'x' (120)"},
        {"1 2 x", {"1", "2", "null"}, 4, "expected value, got 'x' (120)"},
        {"[1] [", {"[1]", "null"}, 4, "unexpected end of input"},
        {"x 1", {"null"}, 0, "expected value, got 'x' (120)"},
        {R"(1 "abc)", {"1", R"("")"}, 2, "unexpected end of input in string"},
        {R"("a\q" 1)", {R"("")"}, 0, "invalid escape character 'q' (113)"},
        {R"(1 ["abc)", {"1", "null"}, 2, "unexpected end of input in string"},
        {R"(1 {"a": "b)", {"1", "null"}, 2, "unexpected end of input in string"},
        {"1 tru", {"1", "null"}, 2, "parse error: expected true, got tru"},
        {"1 /* 2 */ 3 // end", {"1", "3"}, 18, "", JsonParse::COMMENTS},
        // The value parsed, but what follows it did not: the position stays where it was.
        {"1 2 /* open", {"1", "2"}, 2, "unexpected end of input inside multi-line comment",
            JsonParse::COMMENTS},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE("\"" + c.text + "\"");
        std::string err;
        // A start value that no row expects, so a call that forgets to set the position is
        // noticed, even where the expected position is 0.
        std::string::size_type stopPos = 12345;
        const std::vector<Json> values = Json::parse_multi(c.text, stopPos, err, c.strategy);
        std::vector<std::string> dumps;
        for (const Json& value: values)
            dumps.push_back(value.dump());
        EXPECT_EQ(dumps, c.dumps);
        EXPECT_EQ(stopPos, c.stopPos);
        EXPECT_EQ(err, c.error);

        std::string otherErr;
        // The overload without a position must give the same values and the same error, including
        // the value added for a failed attempt.
        EXPECT_EQ(Json::parse_multi(c.text, otherErr, c.strategy), values) << "without position";
        EXPECT_EQ(otherErr, c.error);
    }
}

TEST(JsonParse, ErrorTextNamesTheCharacter)
{
    // A character from 0x20 to 0x7F is shown with its code, any other byte by its code as a
    // signed char.
    struct Case
    {
        std::string text;
        std::string error;
    };
    // The signed codes come from bytes of 0x80 and above: 0xC3 is 195, shown as 195 - 256 = -61,
    // and 0xFF is shown as -1. Such a byte is not printed itself, since it may be just part of a
    // character.
    const Case cases[] = {
        {"[1 x]", "expected ',' in list, got 'x' (120)"},
        {"?", "expected value, got '?' (63)"},
        {"\x7f", "expected value, got '\x7f' (127)"},
        {"\x01", "expected value, got (1)"},
        {"\xC3\xA9", "expected value, got (-61)"},
        {"-\xFF", "invalid (-1) in number"},
        {"\"\x1f\"", "unescaped (31) in string"},
        {"1 }", "unexpected trailing '}' (125)"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.error);
        std::string err;
        EXPECT_TRUE(Json::parse(c.text, err).is_null());
        EXPECT_EQ(err, c.error);
    }
}

TEST(JsonAccessors, NeverThrowAndGiveDefaults)
{
    // Each value differs from the default of its own type: no zero, no false, no empty string or
    // container. That allows the checks to equate "not the default" with "has this type"; adding
    // Json(0) here, for instance, would break them.
    const Json values[] = {
        Json(), Json(7), Json(2.5), Json(true), Json("s"), Json::array{1}, Json::object{{"k", 1}}};
    for (const Json& json: values)
    {
        SCOPED_TRACE(json.dump());
        const Json::Type type = json.type();
        // Wrong types, an index past the end and missing keys all give a default and not an
        // exception. Indexing gives a null value that can be indexed again, so a whole path can be
        // followed without checking each step.
        EXPECT_NO_THROW({
            EXPECT_EQ(json.number_value() != 0, type == Json::NUMBER);
            EXPECT_EQ(json.int_value() != 0, type == Json::NUMBER);
            EXPECT_EQ(json.bool_value(), type == Json::BOOL);
            EXPECT_EQ(json.string_value().empty(), type != Json::STRING);
            EXPECT_EQ(json.array_items().empty(), type != Json::ARRAY);
            EXPECT_EQ(json.object_items().empty(), type != Json::OBJECT);
            EXPECT_EQ(json[0].is_null(), type != Json::ARRAY);
            EXPECT_EQ(json["k"].is_null(), type != Json::OBJECT);
            EXPECT_TRUE(json[5].is_null());
            EXPECT_TRUE(json["missing"]["deeper"][3].is_null());
        });
    }

    // Truncated towards zero within the int range.
    EXPECT_EQ(Json(-2.9).int_value(), -2);
    // The fraction is dropped before the range matters: 2147483647.9 becomes 2147483647, which
    // still fits an int. The same holds for the negative limit in the next check.
    EXPECT_EQ(Json(2147483647.9).int_value(), INT_MAX);
    EXPECT_EQ(Json(-2147483648.9).int_value(), INT_MIN);
    EXPECT_EQ(Json(7).number_value(), 7.0);
}

TEST(JsonAccessors, IntValueBeyondTheIntRange)
{
    // The server's SDK casts, which is undefined beyond the int range (and stops a sanitizer
    // build); the stand-in gives what that cast gives with GCC on x86-64.
    SKIP_UNLESS_SDK_IS_STAND_IN();
    std::string err;
    const Json cases[] = {
        Json(2147483648.0),
        Json(-2147483649.0),
        Json(1e100),
        Json(-1e100),
        Json(std::nan("")),
        Json(std::numeric_limits<double>::infinity()),
        Json::parse("1e400", err),
        Json::parse("12345678901234567890123", err),
    };
    // Both parsed inputs are valid JSON, although they don't fit an int. An error would have left
    // null values in the table, for which the expectation below makes no sense.
    ASSERT_EQ(err, "");
    for (const Json& json: cases)
    {
        SCOPED_TRACE(json.dump());
        // Large positive numbers give INT_MIN too, so the result is not clamped to the nearer
        // limit. Callers have to check number_value() first if the range matters.
        EXPECT_EQ(json.int_value(), INT_MIN);
    }
}

TEST(JsonCompare, EqualityOrderAndShape)
{
    // Numbers compare by value whether they are stored as int or double, also inside containers.
    // Values of different types are never equal, so 0 and false differ even though both are
    // defaults.
    EXPECT_EQ(Json(1), Json(1.0));
    EXPECT_NE(Json(1), Json("1"));
    EXPECT_NE(Json(0), Json(false));
    EXPECT_EQ(Json(), Json(nullptr));
    EXPECT_EQ((Json::array{1, "a"}), (Json::array{1.0, "a"}));
    EXPECT_EQ((Json::object{{"a", 1}}), (Json::object{{"a", 1.0}}));
    EXPECT_NE((Json::object{{"a", 1}}), (Json::object{{"b", 1}}));

    EXPECT_LT(Json(), Json(0)); //< By type first: NUL < NUMBER < BOOL < STRING < ...
    // The type decides before the value does: 100 is less than false because numbers come before
    // booleans.
    EXPECT_LT(Json(100), Json(false));
    EXPECT_LT(Json(1), Json(1.5));
    EXPECT_LT(Json("a"), Json("b"));
    EXPECT_LT((Json::array{1, 2}), (Json::array{1, 3}));
    // Equal numbers are not less than each other whatever their storage, which ordered containers
    // need in order to treat them as one key.
    EXPECT_FALSE(Json(2) < Json(2.0));

    const Json object = Json::object{{"n", 1}, {"s", "x"}};
    std::string err;
    EXPECT_TRUE(object.has_shape({{"n", Json::NUMBER}, {"s", Json::STRING}}, err)) << err;
    EXPECT_FALSE(object.has_shape({{"n", Json::STRING}}, err));
    EXPECT_FALSE(err.empty());
    // Cleared before each expected failure, since a message left from the previous call would
    // satisfy the check that follows.
    err.clear();
    EXPECT_FALSE(object.has_shape({{"missing", Json::NUMBER}}, err));
    EXPECT_FALSE(err.empty());
    err.clear();
    // An empty list demands no fields, yet an array still fails: the value has to be an object
    // before its fields are looked at.
    EXPECT_FALSE(Json(Json::array{}).has_shape({}, err));
    EXPECT_FALSE(err.empty());
}

TEST(JsonTypeToString, NamesEveryType)
{
    // The types are listed by hand, so a type added to the enumeration needs a row here to be
    // covered.
    const std::pair<Json::Type, const char*> cases[] = {
        {Json::NUL, "NUL"},
        {Json::NUMBER, "NUMBER"},
        {Json::BOOL, "BOOL"},
        {Json::STRING, "STRING"},
        {Json::ARRAY, "ARRAY"},
        {Json::OBJECT, "OBJECT"},
    };
    for (const auto& [type, name]: cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(nx::kit::jsonTypeToString(type), name);
    }
}

TEST(JsonRoundTrip, SettingsModel)
{
    const std::string model = R"json(
        {
            "type": "Settings",
            "items": [
                {
                    "type": "GroupBox",
                    "caption": "Intrusion \"zone\"",
                    "items": [
                        {"type": "CheckBox", "name": "enabled", "caption": "Enable",
                            "defaultValue": false},
                        {"type": "SpinBox", "name": "sensitivity", "minValue": 1,
                            "maxValue": 100, "defaultValue": 50},
                        {"type": "ComboBox", "name": "mode", "range": ["a", "b/c"],
                            "defaultValue": "a"},
                        {"type": "PolygonFigure", "name": "zone", "minPoints": 3,
                            "maxPoints": 8, "defaultValue": {"figure": {"color": "#ff0000",
                            "points": [[0.1, 0.25], [0.5, 0.75], [1, 0]]},
                            "label": "Zone", "showOnCamera": true}}
                    ]
                }
            ]
        }
    )json";

    // The same model on one line with keys sorted at each level, so "items" comes before "type"
    // although the source has it the other way round. Array order is kept, 0.1 gains its 17
    // digits, and the point [1, 0] stays integral.
    const std::string expectedDump =
        R"({"items": [{"caption": "Intrusion \"zone\"", "items": [)"
        R"({"caption": "Enable", "defaultValue": false, "name": "enabled", "type": "CheckBox"}, )"
        R"({"defaultValue": 50, "maxValue": 100, "minValue": 1, "name": "sensitivity", )"
        R"("type": "SpinBox"}, )"
        R"({"defaultValue": "a", "name": "mode", "range": ["a", "b/c"], "type": "ComboBox"}, )"
        R"({"defaultValue": {"figure": {"color": "#ff0000", )"
        R"("points": [[0.10000000000000001, 0.25], [0.5, 0.75], [1, 0]]}, )"
        R"("label": "Zone", "showOnCamera": true}, "maxPoints": 8, "minPoints": 3, )"
        R"("name": "zone", "type": "PolygonFigure"}], "type": "GroupBox"}], "type": "Settings"})";

    std::string err;
    const Json parsed = Json::parse(model, err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(parsed.dump(), expectedDump);

    // Parsing the dump must give an equal value, and dumping that must give the same text again.
    // The dump is thus a stable form: sorting and number formatting change nothing the second
    // time.
    const Json reparsed = Json::parse(parsed.dump(), err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(reparsed, parsed);
    EXPECT_EQ(reparsed.dump(), expectedDump);

    // Follows the nesting by position: the group box is item 0, and within it the spin box is item
    // 1 and the polygon item 3. Since a wrong step would give a default of 0 and not an error, the
    // expected values 50 and 0.5 are deliberately non-zero.
    EXPECT_EQ(parsed["items"][0]["items"][1]["defaultValue"].int_value(), 50);
    EXPECT_EQ(parsed["items"][0]["items"][3]["defaultValue"]["figure"]["points"][1][0]
        .number_value(), 0.5);
}
