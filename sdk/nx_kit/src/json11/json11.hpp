// json11: a tiny JSON library for C++11.
//
// Include it through <nx/kit/json.h>, which wraps it in namespace nx::kit::detail and includes
// the standard headers below beforehand (those inclusions are then no-ops inside the namespace).
//
// Values are immutable and cheap to copy (they share their payload). Accessors never throw: a
// value of another type, a missing key or an index out of range gives 0, false, "", an empty
// container or a null Json.
//
// The text form of dump() is compact and on one line: ", " between items, ": " between a key and
// its value, object keys in std::map order.

#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace json11 {

enum JsonParse
{
    STANDARD,
    COMMENTS, //< Also accepts `// ...` and `/* ... */` wherever whitespace may appear.
};

class JsonValue;

class NX_KIT_API Json final
{
public:
    enum Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };

    typedef std::vector<Json> array;
    typedef std::map<std::string, Json> object;

    Json() noexcept;
    Json(std::nullptr_t) noexcept;
    Json(double value);
    Json(int value);
    Json(bool value);
    Json(const std::string& value);
    Json(std::string&& value);
    Json(const char* value); //< A null pointer gives a null Json.
    Json(const array& values);
    Json(array&& values);
    Json(const object& values);
    Json(object&& values);

    /** Anything that can describe itself as a Json. */
    template<class T, class = decltype(&T::to_json)>
    Json(const T& t): Json(t.to_json()) {}

    /** Map-like containers: keys convertible to std::string, values to Json. */
    template<class M, typename std::enable_if<
        std::is_constructible<std::string, decltype(std::declval<M>().begin()->first)>::value
            && std::is_constructible<Json, decltype(std::declval<M>().begin()->second)>::value,
        int>::type = 0>
    Json(const M& m): Json(object(m.begin(), m.end())) {}

    /** Vector-like containers of anything convertible to Json. */
    template<class V, typename std::enable_if<
        std::is_constructible<Json, decltype(*std::declval<V>().begin())>::value,
        int>::type = 0>
    Json(const V& v): Json(array(v.begin(), v.end())) {}

    /** Keeps a pointer from silently becoming a bool. */
    Json(void*) = delete;

    Type type() const;

    bool is_null() const { return type() == NUL; }
    bool is_number() const { return type() == NUMBER; }
    bool is_bool() const { return type() == BOOL; }
    bool is_string() const { return type() == STRING; }
    bool is_array() const { return type() == ARRAY; }
    bool is_object() const { return type() == OBJECT; }

    /** Both int and double values are numbers; these give either as the asked type. */
    double number_value() const;
    /** A double is truncated; beyond the int range, or NaN, it gives INT_MIN. */
    int int_value() const;

    bool bool_value() const;
    const std::string& string_value() const;
    const array& array_items() const;
    const object& object_items() const;

    const Json& operator[](size_t i) const;
    const Json& operator[](const std::string& key) const;

    void dump(std::string& out) const; //< Appends to out.

    std::string dump() const
    {
        std::string out;
        dump(out);
        return out;
    }

    /** On failure returns a null Json and sets err; otherwise leaves err untouched. */
    static Json parse(
        const std::string& in, std::string& err, JsonParse strategy = JsonParse::STANDARD);

    static Json parse(const char* in, std::string& err, JsonParse strategy = JsonParse::STANDARD)
    {
        if (in)
            return parse(std::string(in), err, strategy);
        err = "null input";
        return nullptr;
    }

    /**
     * Parses consecutive values separated by whitespace (and comments, per strategy) up to the
     * end of the input. On failure sets err and returns the values parsed before it and the one
     * that failed as the parser left it: "" for a string, else null. parser_stop_pos is the
     * position after the last value parsed and the whitespace following it; 0 when none parsed.
     */
    static std::vector<Json> parse_multi(
        const std::string& in,
        std::string::size_type& parser_stop_pos,
        std::string& err,
        JsonParse strategy = JsonParse::STANDARD);

    static std::vector<Json> parse_multi(
        const std::string& in, std::string& err, JsonParse strategy = JsonParse::STANDARD)
    {
        std::string::size_type parser_stop_pos;
        return parse_multi(in, parser_stop_pos, err, strategy);
    }

    /** Numbers compare by value, whether stored as int or double. */
    bool operator==(const Json& rhs) const;

    /** Values of different types are ordered by Type; others by value. */
    bool operator<(const Json& rhs) const;

    bool operator!=(const Json& rhs) const { return !(*this == rhs); }
    bool operator<=(const Json& rhs) const { return !(rhs < *this); }
    bool operator>(const Json& rhs) const { return rhs < *this; }
    bool operator>=(const Json& rhs) const { return !(*this < rhs); }

    typedef std::initializer_list<std::pair<std::string, Type>> shape;

    /**
     * True if this is an object and each listed key holds a value of the listed type (a missing
     * key counts as NUL); otherwise false with err set.
     */
    bool has_shape(const shape& types, std::string& err) const;

private:
    std::shared_ptr<const JsonValue> m_ptr;
};

} // namespace json11
