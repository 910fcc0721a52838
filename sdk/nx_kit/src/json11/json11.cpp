// json11: implementation.
//
// Never compiled on its own: nx/kit/json.cpp includes this file inside namespace nx::kit::detail,
// after including everything listed below (those inclusions are then no-ops inside the
// namespace).

#include "json11.hpp"

#include <charconv>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace json11 {

// The immutable node behind a Json. The accessors have defaults for values of another type, so a
// caller may ask any value for anything: a string is 0 as a number, a number has an empty
// string_value(), and operator[] of a scalar gives a null Json. A subclass overrides just the
// accessors that suit its type.
class JsonValue
{
public:
    virtual ~JsonValue() = default;

    virtual Json::Type type() const = 0;

    /** Called only for another value of the same type(). */
    virtual bool equals(const JsonValue* other) const = 0;
    // Has the same precondition as equals(): Json::operator<() orders values of different types
    // before it gets here.
    virtual bool less(const JsonValue* other) const = 0;

    virtual void dump(std::string& out) const = 0;

    virtual double number_value() const { return 0; }
    virtual int int_value() const { return 0; }
    virtual bool bool_value() const { return false; }
    // From here on the defaults return references, so they are defined below, after the shared
    // empty values they refer to.
    virtual const std::string& string_value() const;
    virtual const Json::array& array_items() const;
    virtual const Json& operator[](size_t i) const;
    virtual const Json::object& object_items() const;
    virtual const Json& operator[](const std::string& key) const;
};

namespace {

//-------------------------------------------------------------------------------------------------
// Text form.

void dumpNull(std::string& out)
{
    out += "null";
}

void dumpDouble(double value, std::string& out)
{
    // JSON has no text for these.
    if (!std::isfinite(value))
        return dumpNull(out);

    // The same text as a stream with precision 17 in the C locale, whatever the current locale.
    char buffer[32];
    // 17 significant digits bring any double back exactly, at the price of longer text: 0.1
    // becomes 0.10000000000000001. The longest results, such as -2.2250738585072014e-308, have 24
    // characters, so the buffer cannot run out. A whole value has no point, 5.0 giving 5, and is
    // then parsed back as a JsonInt.
    const auto result = std::to_chars(
        buffer, buffer + sizeof(buffer), value, std::chars_format::general, 17);
    out.append(buffer, result.ptr);
}

void dumpInt(int value, std::string& out)
{
    // INT_MIN is the longest value, with 11 characters.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

void dumpBool(bool value, std::string& out)
{
    out += value ? "true" : "false";
}

// Bytes that need no escape are copied as they are; nothing checks that they form valid UTF-8.
void dumpString(const std::string& value, std::string& out)
{
    static const char kHexDigits[] = "0123456789abcdef";

    out += '"';
    for (size_t i = 0; i < value.size(); ++i)
    {
        // Unsigned, because as a negative char a UTF-8 byte would pass the control character test
        // below and never equal 0xE2.
        const auto byte = (unsigned char) value[i];
        switch (byte)
        {
            // In these cases continue belongs to the for loop: it skips the code below the switch,
            // which would add the character again unescaped.
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (byte <= 0x1F)
        {
            out += "\\u00";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
            continue;
        }
        // U+2028 and U+2029 are valid in JSON but end a line in JavaScript.
        if (byte == 0xE2 && i + 2 < value.size() && (unsigned char) value[i + 1] == 0x80
            && ((unsigned char) value[i + 2] == 0xA8 || (unsigned char) value[i + 2] == 0xA9))
        {
            out += (unsigned char) value[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
            // The character takes three bytes: this moves to its last one, and the loop's ++i
            // steps past it.
            i += 2;
            continue;
        }
        out += (char) byte;
    }
    out += '"';
}

// Recursive by way of Json::dump(); all levels append to the same string, so no nested text is
// built and copied.
void dumpArray(const Json::array& values, std::string& out)
{
    out += '[';
    bool first = true;
    for (const Json& value: values)
    {
        if (!first)
            out += ", ";
        first = false;
        value.dump(out);
    }
    out += ']';
}

void dumpObject(const Json::object& values, std::string& out)
{
    out += '{';
    bool first = true;
    for (const auto& [key, value]: values)
    {
        if (!first)
            out += ", ";
        first = false;
        // Keys need the same escaping as string values, or a quote inside a key would end it
        // early.
        dumpString(key, out);
        out += ": ";
        value.dump(out);
    }
    out += '}';
}

//-------------------------------------------------------------------------------------------------
// Values.

template<Json::Type kType, typename T>
class Value: public JsonValue
{
public:
    explicit Value(const T& value): m_value(value) {}
    explicit Value(T&& value): m_value(std::move(value)) {}

    virtual Json::Type type() const override { return kType; }

    virtual bool equals(const JsonValue* other) const override
    {
        // The cast relies on one class per type(), compared beforehand by Json::operator==().
        // NUMBER has two classes, JsonInt and JsonDouble, so both override equals() and less() and
        // go through number_value() instead.
        return m_value == static_cast<const Value*>(other)->m_value;
    }

    virtual bool less(const JsonValue* other) const override
    {
        return m_value < static_cast<const Value*>(other)->m_value;
    }

protected:
    // Never changes after construction, which is what lets many Json objects share one node, as
    // nulls and booleans do.
    const T m_value;
};

class JsonDouble final: public Value<Json::NUMBER, double>
{
public:
    explicit JsonDouble(double value): Value(value) {}

    virtual void dump(std::string& out) const override { dumpDouble(m_value, out); }

    virtual double number_value() const override { return m_value; }

    // The bounds are exclusive and lie one beyond the int range because truncation goes toward
    // zero: 2147483647.9 still gives 2147483647, while 2147483648.0 gives INT_MIN.
    virtual int int_value() const override
    {
        // Truncated, as a cast does. A double beyond the int range (or NaN) gives what the cast
        // gives on x86-64, INT_MIN, without the cast's undefined behaviour.
        if (m_value > (double) INT_MIN - 1 && m_value < (double) INT_MAX + 1)
            return (int) m_value;
        return INT_MIN;
    }

    // The other value may be a JsonInt: both are NUMBER.
    virtual bool equals(const JsonValue* other) const override
    {
        return m_value == other->number_value();
    }

    virtual bool less(const JsonValue* other) const override
    {
        return m_value < other->number_value();
    }
};

class JsonInt final: public Value<Json::NUMBER, int>
{
public:
    explicit JsonInt(int value): Value(value) {}

    virtual void dump(std::string& out) const override { dumpInt(m_value, out); }

    // A double holds every 32-bit int exactly, so comparing through number_value() never confuses
    // two neighbouring ints, and 1 equals 1.0.
    virtual double number_value() const override { return m_value; }
    virtual int int_value() const override { return m_value; }

    // The other value may be a JsonDouble: both are NUMBER.
    virtual bool equals(const JsonValue* other) const override
    {
        return m_value == other->number_value();
    }

    virtual bool less(const JsonValue* other) const override
    {
        return m_value < other->number_value();
    }
};

class JsonBoolean final: public Value<Json::BOOL, bool>
{
public:
    explicit JsonBoolean(bool value): Value(value) {}

    virtual void dump(std::string& out) const override { dumpBool(m_value, out); }
    virtual bool bool_value() const override { return m_value; }
};

class JsonString final: public Value<Json::STRING, std::string>
{
public:
    explicit JsonString(const std::string& value): Value(value) {}
    explicit JsonString(std::string&& value): Value(std::move(value)) {}

    virtual void dump(std::string& out) const override { dumpString(m_value, out); }
    virtual const std::string& string_value() const override { return m_value; }
};

class JsonArray final: public Value<Json::ARRAY, Json::array>
{
public:
    explicit JsonArray(const Json::array& value): Value(value) {}
    explicit JsonArray(Json::array&& value): Value(std::move(value)) {}

    virtual void dump(std::string& out) const override { dumpArray(m_value, out); }
    virtual const Json::array& array_items() const override { return m_value; }
    virtual const Json& operator[](size_t i) const override;
};

class JsonObject final: public Value<Json::OBJECT, Json::object>
{
public:
    explicit JsonObject(const Json::object& value): Value(value) {}
    explicit JsonObject(Json::object&& value): Value(std::move(value)) {}

    virtual void dump(std::string& out) const override { dumpObject(m_value, out); }
    virtual const Json::object& object_items() const override { return m_value; }
    virtual const Json& operator[](const std::string& key) const override;
};

class JsonNull final: public JsonValue
{
public:
    virtual Json::Type type() const override { return Json::NUL; }
    virtual void dump(std::string& out) const override { dumpNull(out); }

    // All nulls are equal.
    virtual bool equals(const JsonValue* /*other*/) const override { return true; }
    virtual bool less(const JsonValue* /*other*/) const override { return false; }
};

/** Shared immutable values, created on first use so that static initialization order is moot. */
struct Statics
{
    std::shared_ptr<const JsonValue> null = std::make_shared<JsonNull>();
    std::shared_ptr<const JsonValue> t = std::make_shared<JsonBoolean>(true);
    std::shared_ptr<const JsonValue> f = std::make_shared<JsonBoolean>(false);
    // The three empty values back the defaults of JsonValue, which return by reference and so need
    // an object that outlives the call.
    std::string emptyString;
    Json::array emptyArray;
    Json::object emptyObject;
};

const Statics& statics()
{
    // Initialized once, even when several threads get here first: the others wait for the one that
    // constructs it.
    static const Statics s;
    return s;
}

const Json& staticNull()
{
    // Separate from Statics: constructing a Json needs statics() to be complete.
    static const Json nullJson;
    return nullJson;
}

} // namespace

//-------------------------------------------------------------------------------------------------
// Defaults for values of the other types.

const std::string& JsonValue::string_value() const { return statics().emptyString; }
const Json::array& JsonValue::array_items() const { return statics().emptyArray; }
const Json::object& JsonValue::object_items() const { return statics().emptyObject; }
const Json& JsonValue::operator[](size_t) const { return staticNull(); }
const Json& JsonValue::operator[](const std::string&) const { return staticNull(); }

// An index past the end gives the shared null instead of failing, so lookups can be chained
// without checking each step.
const Json& JsonArray::operator[](size_t i) const
{
    return i < m_value.size() ? m_value[i] : staticNull();
}

const Json& JsonObject::operator[](const std::string& key) const
{
    // A lookup with find() leaves the object as it is. To the caller, an absent key looks the same
    // as a key that holds null.
    const auto it = m_value.find(key);
    return it == m_value.end() ? staticNull() : it->second;
}

//-------------------------------------------------------------------------------------------------
// Json.

Json::Json() noexcept: m_ptr(statics().null) {}
Json::Json(std::nullptr_t) noexcept: m_ptr(statics().null) {}
Json::Json(double value): m_ptr(std::make_shared<JsonDouble>(value)) {}
Json::Json(int value): m_ptr(std::make_shared<JsonInt>(value)) {}
// Both booleans are shared nodes, so this allocates nothing once statics() exists.
Json::Json(bool value): m_ptr(value ? statics().t : statics().f) {}
Json::Json(const std::string& value): m_ptr(std::make_shared<JsonString>(value)) {}
Json::Json(std::string&& value): m_ptr(std::make_shared<JsonString>(std::move(value))) {}

// A null pointer becomes JSON null, since std::string cannot be built from one. The cast gives
// both branches of the conditional the same type.
Json::Json(const char* value):
    m_ptr(value
        ? std::static_pointer_cast<const JsonValue>(std::make_shared<JsonString>(value))
        : statics().null)
{
}

Json::Json(const array& values): m_ptr(std::make_shared<JsonArray>(values)) {}
Json::Json(array&& values): m_ptr(std::make_shared<JsonArray>(std::move(values))) {}
Json::Json(const object& values): m_ptr(std::make_shared<JsonObject>(values)) {}
Json::Json(object&& values): m_ptr(std::make_shared<JsonObject>(std::move(values))) {}

// The constructors above point m_ptr at a node even for null, so the accessors dereference it
// without a check.
Json::Type Json::type() const { return m_ptr->type(); }
double Json::number_value() const { return m_ptr->number_value(); }
int Json::int_value() const { return m_ptr->int_value(); }
bool Json::bool_value() const { return m_ptr->bool_value(); }
const std::string& Json::string_value() const { return m_ptr->string_value(); }
const Json::array& Json::array_items() const { return m_ptr->array_items(); }
const Json::object& Json::object_items() const { return m_ptr->object_items(); }
const Json& Json::operator[](size_t i) const { return (*m_ptr)[i]; }
const Json& Json::operator[](const std::string& key) const { return (*m_ptr)[key]; }

void Json::dump(std::string& out) const
{
    m_ptr->dump(out);
}

bool Json::operator==(const Json& other) const
{
    // Spares a deep comparison when both share a node. It also makes a NaN equal to itself on the
    // same node, while two nodes that hold NaN differ.
    if (m_ptr == other.m_ptr)
        return true;
    // An int and a double are both NUMBER, so they pass on to equals().
    if (m_ptr->type() != other.m_ptr->type())
        return false;
    return m_ptr->equals(other.m_ptr.get());
}

// Puts values of mixed types in one order: first by the enumerator of Json::Type, then by content
// within a type.
bool Json::operator<(const Json& other) const
{
    if (m_ptr == other.m_ptr)
        return false;
    if (m_ptr->type() != other.m_ptr->type())
        return m_ptr->type() < other.m_ptr->type();
    return m_ptr->less(other.m_ptr.get());
}

// Checks the listed keys only; others in the object are ignored. A missing key reads as null, so
// it passes just when NUL is the type asked for. On success err is left untouched; on failure it
// describes the first mismatch and includes the text of the whole value.
bool Json::has_shape(const shape& types, std::string& err) const
{
    if (!is_object())
    {
        err = "expected JSON object, got " + dump();
        return false;
    }
    for (const auto& [key, type]: types)
    {
        if ((*this)[key].type() != type)
        {
            err = "bad type for " + key + " in " + dump();
            return false;
        }
    }
    return true;
}

//-------------------------------------------------------------------------------------------------
// Parsing.

namespace {

// A value inside more arrays and objects than this is refused: parsing is recursive, and no real
// document comes close.
constexpr int kMaxDepth = 200;

// A number token of at most this many characters (a minus sign included) and without '.', 'e'
// or 'E' always fits in an int.
constexpr size_t kMaxIntChars = 9;

/**
 * For error messages: 'c' (99) for a character from 0x20 to 0x7F, (99) otherwise; the code is
 * that of a signed char, so a byte from 0x80 up is negative.
 */
std::string describe(char c)
{
    // For example, x gives 'x' (120), a newline gives (10) and the byte 0xC3 gives (-61).
    const auto byte = (unsigned char) c;
    std::string result;
    if (byte >= 0x20 && byte <= 0x7F)
        result = std::string("'") + c + "' ";
    return result + "(" + std::to_string((int) (signed char) c) + ")";
}

bool isDigit(char c)
{
    // Unlike std::isdigit(), this is defined for a negative char as well.
    return c >= '0' && c <= '9';
}

/** -1 if c is not a hex digit. */
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/**
 * What a stream in the C locale reads from the text: strtod() whatever the current locale (JSON
 * always has '.' as its decimal point), a value beyond the double range giving the largest
 * double of its sign, as a stream's overflow rule has it.
 */
double parseDouble(const std::string& text)
{
    // Created on the first call and kept from then on. With a current locale that has ',' as its
    // decimal point, plain strtod() would stop at the point and read 1.5 as 1.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", (locale_t) 0);
    const double value = cLocale //< Null when out of memory only: the C locale always exists.
        ? strtod_l(text.c_str(), nullptr, cLocale)
        : std::strtod(text.c_str(), nullptr);
    // 1e999 arrives here as infinity, which dumpDouble() would write as null; the largest double
    // keeps it a number.
    if (std::isinf(value))
        return value > 0 ? DBL_MAX : -DBL_MAX;
    return value;
}

/** Appends codepoint as UTF-8; a lone surrogate is encoded as if it were a character. */
void appendUtf8(long codepoint, std::string& out)
{
    // parseString() passes -1 when no code point is pending, and relies on this to ignore it.
    if (codepoint < 0)
        return;
    if (codepoint < 0x80)
    {
        out += (char) codepoint;
    }
    else if (codepoint < 0x800)
    {
        // Two bytes carry 5 + 6 bits: U+00E9 gives 0xC3 0xA9.
        out += (char) (0xC0 | (codepoint >> 6));
        out += (char) (0x80 | (codepoint & 0x3F));
    }
    else if (codepoint < 0x10000)
    {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC gives 0xE2 0x82 0xAC.
        out += (char) (0xE0 | (codepoint >> 12));
        out += (char) (0x80 | ((codepoint >> 6) & 0x3F));
        out += (char) (0x80 | (codepoint & 0x3F));
    }
    else
    {
        // Only a joined surrogate pair is this large, at most U+10FFFF, so four bytes are enough:
        // U+1F600 gives 0xF0 0x9F 0x98 0x80.
        out += (char) (0xF0 | (codepoint >> 18));
        out += (char) (0x80 | ((codepoint >> 12) & 0x3F));
        out += (char) (0x80 | ((codepoint >> 6) & 0x3F));
        out += (char) (0x80 | (codepoint & 0x3F));
    }
}

// A recursive descent parser with m_pos as its single cursor. Errors are not thrown: fail() sets
// m_failed, and callers test it after a nested call and give up, so a new step that can fail needs
// the same test after it. A Parser serves one parse() or parse_multi() call and keeps references
// to the caller's strings, which must outlive it.
class Parser
{
public:
    Parser(const std::string& in, std::string& err, JsonParse strategy):
        m_in(in), m_err(err), m_strategy(strategy)
    {
    }

    bool failed() const { return m_failed; }
    size_t pos() const { return m_pos; }
    bool atEnd() const { return m_pos == m_in.size(); }

    /** Records the first failure only; returns a null Json for the caller to pass up. */
    Json fail(std::string message)
    {
        if (!m_failed)
            m_err = std::move(message);
        m_failed = true;
        return Json();
    }

    /** Skips whitespace and, if allowed, comments. */
    void skipGarbage()
    {
        skipWhitespace();
        if (m_strategy != COMMENTS)
            return;
        // Whitespace and comments may alternate, so this goes on until no comment follows. A
        // malformed comment ends the loop through m_failed, which the caller has to test.
        while (!m_failed && skipComment())
            skipWhitespace();
    }

    /** Parses one value; depth is the number of arrays and objects around it. */
    Json parseValue(int depth)
    {
        // A value inside 200 arrays is still parsed and one inside 201 is refused, which bounds
        // the stack that nested input can use.
        if (depth > kMaxDepth)
            return fail("exceeded maximum nesting depth");

        const char c = nextToken();
        if (m_failed)
            return Json();

        if (c == '-' || isDigit(c))
        {
            // Gives the first character back, as parseNumber() reads the token from its start,
            // sign included.
            --m_pos;
            return parseNumber();
        }
        switch (c)
        {
            case 't': return expectLiteral("true", true);
            case 'f': return expectLiteral("false", false);
            case 'n': return expectLiteral("null", Json());
            case '"':
                // A string that fails is the empty string: parse_multi() keeps it so.
                return Json(parseString());
            case '[':
                return parseArray(depth + 1);
            case '{':
                return parseObject(depth + 1);
            default:
                return fail("expected value, got " + describe(c));
        }
    }

private:
    // Lets the parser peek at the end of input without a bounds check: '\0' is none of the
    // characters its callers look for. A real zero byte in the input looks the same.
    char at(size_t i) const { return i < m_in.size() ? m_in[i] : '\0'; }

    void skipWhitespace()
    {
        while (!atEnd()
            && (m_in[m_pos] == ' ' || m_in[m_pos] == '\t' || m_in[m_pos] == '\n'
                || m_in[m_pos] == '\r'))
        {
            ++m_pos;
        }
    }

    /** @return Whether a comment was skipped. */
    bool skipComment()
    {
        if (at(m_pos) != '/')
            return false;
        if (m_pos + 1 >= m_in.size())
        {
            fail("unexpected end of input after start of comment");
            return false;
        }
        if (m_in[m_pos + 1] == '/')
        {
            // The last line needs no newline: the comment then ends with the input.
            const size_t end = m_in.find('\n', m_pos + 2);
            m_pos = end == std::string::npos ? m_in.size() : end + 1;
            return true;
        }
        if (m_in[m_pos + 1] == '*')
        {
            // The search starts after the opening pair, so that its star cannot serve as the
            // closing one too.
            const size_t end = m_in.find("*/", m_pos + 2);
            if (end == std::string::npos)
            {
                fail("unexpected end of input inside multi-line comment");
                return false;
            }
            m_pos = end + 2;
            return true;
        }
        fail("malformed comment");
        return false;
    }

    /** Skips garbage and takes the next character; fails at the end of input. */
    char nextToken()
    {
        skipGarbage();
        // A zero byte in the input is also returned as '\0', so callers test m_failed, not the
        // character.
        if (m_failed)
            return '\0';
        if (atEnd())
        {
            fail("unexpected end of input");
            return '\0';
        }
        // Leaves m_pos after the returned character; a caller that only wanted to look steps back
        // with --m_pos.
        return m_in[m_pos++];
    }

    /** Called after the first character of the literal was taken. */
    Json expectLiteral(const std::string& literal, Json value)
    {
        // Steps back to the first letter to compare the whole word. What follows the word is not
        // examined: in truex, the x is left for the caller to deal with.
        const size_t start = m_pos - 1;
        if (m_in.compare(start, literal.size(), literal) != 0)
        {
            return fail(
                "parse error: expected " + literal + ", got " + m_in.substr(start, literal.size()));
        }
        m_pos = start + literal.size();
        return value;
    }

    // Moves m_pos over the token by the JSON grammar, then converts what it covered: a short whole
    // number becomes a JsonInt, anything else a JsonDouble. The grammar has to be checked here
    // because strtod() also accepts forms that JSON forbids, such as 0x10 or a point with no digit
    // after it.
    Json parseNumber()
    {
        const size_t start = m_pos;

        if (at(m_pos) == '-')
            ++m_pos;

        if (at(m_pos) == '0')
        {
            // A leading zero must stand alone before the point or exponent: 0 and -0.5 pass, 01
            // fails.
            ++m_pos;
            if (isDigit(at(m_pos)))
                return fail("leading 0s not permitted in numbers");
        }
        else if (isDigit(at(m_pos)))
        {
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
        else
        {
            return fail("invalid " + describe(at(m_pos)) + " in number");
        }

        const char next = at(m_pos);
        // The test counts characters, not the value: 123456789 becomes an int, while 1234567890
        // becomes a double though it would fit. With 9 digits at most, the loop below cannot
        // overflow.
        if (next != '.' && next != 'e' && next != 'E' && m_pos - start <= kMaxIntChars)
        {
            int value = 0;
            for (size_t i = m_in[start] == '-' ? start + 1 : start; i < m_pos; ++i)
                value = value * 10 + (m_in[i] - '0');
            // The text -0 becomes the int 0 and loses its sign; -0.0 is parsed as a double and
            // keeps it.
            return Json(m_in[start] == '-' ? -value : value);
        }

        if (at(m_pos) == '.')
        {
            ++m_pos;
            if (!isDigit(at(m_pos)))
                return fail("at least one digit required in fractional part");
            while (isDigit(at(m_pos)))
                ++m_pos;
        }

        if (at(m_pos) == 'e' || at(m_pos) == 'E')
        {
            ++m_pos;
            if (at(m_pos) == '+' || at(m_pos) == '-')
                ++m_pos;
            if (!isDigit(at(m_pos)))
                return fail("at least one digit required in exponent");
            while (isDigit(at(m_pos)))
                ++m_pos;
        }

        // The copy holds just the checked token, so the conversion cannot read on into the text
        // after it.
        return Json(parseDouble(m_in.substr(start, m_pos - start)));
    }

    /** Called after the opening quote; on failure returns "" with m_failed set. */
    std::string parseString()
    {
        std::string out;
        long pendingCodepoint = -1; //< From a \u escape; may pair with the next one.

        for (;;)
        {
            if (atEnd())
            {
                fail("unexpected end of input in string");
                return "";
            }

            char c = m_in[m_pos++];

            if (c == '"')
            {
                appendUtf8(pendingCodepoint, out);
                return out;
            }

            // The cast keeps UTF-8 bytes out of this test: as a signed char, 0xC3 is -61 and would
            // count as a control character.
            if ((unsigned char) c <= 0x1F)
            {
                fail("unescaped " + describe(c) + " in string");
                return "";
            }

            if (c != '\\')
            {
                appendUtf8(pendingCodepoint, out);
                pendingCodepoint = -1;
                out += c;
                continue;
            }

            if (atEnd())
            {
                fail("unexpected end of input in string");
                return "";
            }
            c = m_in[m_pos++];

            if (c == 'u')
            {
                // Near the end of input this gets fewer than 4 characters, which the size test
                // below turns into an error.
                const std::string hex = m_in.substr(m_pos, 4);
                long codepoint = 0;
                for (const char h: hex)
                {
                    const int digit = hexDigitValue(h);
                    if (digit < 0)
                    {
                        codepoint = -1;
                        break;
                    }
                    // For 00e9 the value goes 0, 0, 14, 14 * 16 + 9 = 233.
                    codepoint = codepoint * 16 + digit;
                }
                if (hex.size() != 4 || codepoint < 0)
                {
                    fail("bad \\u escape: " + hex);
                    return "";
                }
                m_pos += 4;

                // A UTF-16 surrogate pair makes one character.
                if (pendingCodepoint >= 0xD800 && pendingCodepoint <= 0xDBFF
                    && codepoint >= 0xDC00 && codepoint <= 0xDFFF)
                {
                    appendUtf8(
                        (((pendingCodepoint - 0xD800) << 10) | (codepoint - 0xDC00)) + 0x10000,
                        out);
                    pendingCodepoint = -1;
                }
                else
                {
                    appendUtf8(pendingCodepoint, out);
                    pendingCodepoint = codepoint;
                }
                continue;
            }

            appendUtf8(pendingCodepoint, out);
            pendingCodepoint = -1;

            switch (c)
            {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case '"':
                case '\\':
                case '/':
                    out += c;
                    break;
                default:
                    fail("invalid escape character " + describe(c));
                    return "";
            }
        }
    }

    /** Called after '['. */
    Json parseArray(int depth)
    {
        Json::array items;

        char c = nextToken();
        if (m_failed)
            return Json();
        if (c == ']')
            return Json(std::move(items));
        // The character belongs to the first item, so it goes back for parseValue(). As ']' is
        // accepted only here and after an item, [] is valid but [1,] fails: parseValue() finds the
        // bracket where a value must be.
        --m_pos;

        for (;;)
        {
            items.push_back(parseValue(depth));
            if (m_failed)
                return Json();

            c = nextToken();
            if (m_failed)
                return Json();
            if (c == ']')
                return Json(std::move(items));
            if (c != ',')
                return fail("expected ',' in list, got " + describe(c));
        }
    }

    /** Called after '{'. */
    Json parseObject(int depth)
    {
        Json::object items;

        char c = nextToken();
        if (m_failed)
            return Json();
        if (c == '}')
            return Json(std::move(items));

        // Each turn starts with c holding the first character of a key, taken before the loop or
        // at its end. A comma before the closing brace therefore fails on the quote test.
        for (;;)
        {
            if (c != '"')
                return fail("expected '\"' in object, got " + describe(c));

            std::string key = parseString();
            if (m_failed)
                return Json();

            c = nextToken();
            if (m_failed)
                return Json();
            if (c != ':')
                return fail("expected ':' in object, got " + describe(c));

            Json value = parseValue(depth);
            if (m_failed)
                return Json();
            items[std::move(key)] = std::move(value); //< A repeated key keeps the last value.

            c = nextToken();
            if (m_failed)
                return Json();
            if (c == '}')
                return Json(std::move(items));
            if (c != ',')
                return fail("expected ',' in object, got " + describe(c));

            c = nextToken();
            if (m_failed)
                return Json();
        }
    }

private:
    const std::string& m_in;
    // Written by fail() only, so after a successful parse it still holds whatever the caller had
    // in it.
    std::string& m_err;
    const JsonParse m_strategy;
    // Index of the next character to take, never beyond m_in.size(); the substr() and compare()
    // calls rely on that, as they throw for a start past the end.
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace

// Takes exactly one value, with whitespace and, if allowed, comments around it. A failure returns
// null, as does the valid text null, so a caller tells them apart by err, which must be empty
// beforehand.
Json Json::parse(const std::string& in, std::string& err, JsonParse strategy)
{
    Parser parser(in, err, strategy);

    Json result = parser.parseValue(0);
    if (parser.failed())
        return Json();

    parser.skipGarbage();
    if (parser.failed())
        return Json();
    if (!parser.atEnd())
        return parser.fail("unexpected trailing " + describe(in[parser.pos()]));

    return result;
}

// Reads values one after another and requires nothing between them, so [1][2] gives two. For "1 2
// x" the result is 1, 2 and a null for the failure, with parser_stop_pos at 4, the index of the x.
std::vector<Json> Json::parse_multi(
    const std::string& in,
    std::string::size_type& parser_stop_pos,
    std::string& err,
    JsonParse strategy)
{
    Parser parser(in, err, strategy);
    std::vector<Json> values;

    // A blank input is a missing value, not an empty list: only the empty input gives none.
    parser_stop_pos = 0;
    while (!parser.failed() && !parser.atEnd())
    {
        // A value that fails is kept as it was left: "" for a string, else null.
        values.push_back(parser.parseValue(0));
        if (parser.failed())
            break;

        parser.skipGarbage();
        // The value just read stays in the list, but the stop position remains before it.
        if (parser.failed())
            break;
        // Moves on only after a value and the garbage behind it were read without failure, so it
        // marks the end of the part that parsed.
        parser_stop_pos = parser.pos();
    }
    return values;
}

} // namespace json11
