/*
 * Implements a JSON value type on top of nlohmann::json, which does the actual parsing and
 * printing. Each non-null Json points to a Value that is filled in its constructor and only read
 * afterwards; a null Json has no Value at all. parse() converts the library's tree into Json
 * objects recursively, and dump() converts it back before printing. Accessors don't fail on a type
 * mismatch but return zero, false or a shared empty object, so lookups can be chained without
 * checks.
 */
#include <nx/kit/json.h>

#include <cmath>

#include <nlohmann/json.hpp>

namespace nx::kit::detail::json11 {

// Only the field that matches type is meaningful; the others keep their defaults.
struct Json::Value
{
    Type type = NUL;
    double number = 0;
    bool boolean = false;
    std::string string;
    array items;
    object members;
};

namespace {

// Deeper documents are refused: conversion is recursive and no settings model comes close.
constexpr int kMaxDepth = 512;

// The accessors return references, so a miss needs an object that outlives the call. This one and
// the three below are function-local statics, built on first use in a thread-safe way.
const Json& nullJson()
{
    static const Json value;
    return value;
}

const std::string& emptyString()
{
    static const std::string value;
    return value;
}

const Json::array& emptyArray()
{
    static const Json::array value;
    return value;
}

const Json::object& emptyObject()
{
    static const Json::object value;
    return value;
}

// Returns false when the nesting limit is passed or a binary value is met; *out is then left
// unassigned at that level and the failure travels up through every caller.
bool fromNlohmann(const nlohmann::json& in, Json* out, int depth)
{
    // The root has depth 0, so 512 nested arrays around a number pass (the number is at depth
    // 512), while a number inside 513 arrays is at depth 513 and refused.
    if (depth > kMaxDepth)
        return false;
    switch (in.type())
    {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            *out = Json();
            return true;
        case nlohmann::json::value_t::boolean:
            *out = Json(in.get<bool>());
            return true;
        // Both integer kinds end up as double, which is exact up to 2^53: 9007199254740993 becomes
        // 9007199254740992.
        case nlohmann::json::value_t::number_integer:
            *out = Json((double) in.get<int64_t>());
            return true;
        case nlohmann::json::value_t::number_unsigned:
            *out = Json((double) in.get<uint64_t>());
            return true;
        case nlohmann::json::value_t::number_float:
            *out = Json(in.get<double>());
            return true;
        case nlohmann::json::value_t::string:
            *out = Json(in.get_ref<const std::string&>());
            return true;
        case nlohmann::json::value_t::array:
        {
            Json::array items;
            items.reserve(in.size());
            for (const auto& item: in)
            {
                Json converted;
                if (!fromNlohmann(item, &converted, depth + 1))
                    return false;
                // Children are converted into a local first, so a failure deeper down never leaves
                // a half-filled array in *out.
                items.push_back(std::move(converted));
            }
            *out = Json(items);
            return true;
        }
        case nlohmann::json::value_t::object:
        {
            Json::object members;
            for (const auto& [key, item]: in.items())
            {
                Json converted;
                if (!fromNlohmann(item, &converted, depth + 1))
                    return false;
                members.emplace(key, std::move(converted));
            }
            *out = Json(members);
            return true;
        }
        // JSON text cannot produce this kind; it comes only from the library's binary formats.
        case nlohmann::json::value_t::binary:
            return false;
    }
    return false;
}

nlohmann::json toNlohmann(const Json& in)
{
    switch (in.type())
    {
        case Json::NUL: return nullptr;
        case Json::BOOL: return in.bool_value();
        case Json::STRING: return in.string_value();
        case Json::NUMBER:
        {
            // Whole numbers print without a fraction, as the host's own JSON writer does. The
            // range is tested first: converting a double beyond int64 is undefined.
            const double value = in.number_value();
            // 3.0 becomes the integer 3 and prints as "3", while 2.5 stays a double. Both bounds
            // lie below 2^53, where whole doubles are exact. NaN fails the comparisons and
            // infinity the range, so they stay doubles, which the library prints as null.
            if (value > -9.0e15 && value < 9.0e15 && value == std::trunc(value))
                return (int64_t) value;
            return value;
        }
        case Json::ARRAY:
        {
            nlohmann::json result = nlohmann::json::array();
            for (const auto& item: in.array_items())
                result.push_back(toNlohmann(item));
            return result;
        }
        case Json::OBJECT:
        {
            nlohmann::json result = nlohmann::json::object();
            for (const auto& [key, item]: in.object_items())
                result[key] = toNlohmann(item);
            return result;
        }
    }
    return nullptr;
}

} // namespace

Json::Json() noexcept = default;
Json::Json(std::nullptr_t) noexcept {}

// The cast gives write access to a Value that was just created as non-const and is not shared yet.
// The other constructors fill theirs the same way; writing later would change every Json sharing
// it.
Json::Json(double value): m_value(std::make_shared<Value>())
{
    auto v = std::const_pointer_cast<Value>(m_value);
    v->type = NUMBER;
    v->number = value;
}

Json::Json(int value): Json((double) value) {}

Json::Json(bool value): m_value(std::make_shared<Value>())
{
    auto v = std::const_pointer_cast<Value>(m_value);
    v->type = BOOL;
    v->boolean = value;
}

// Copies the text, then delegates to the moving constructor, so STRING values are built in one
// place.
Json::Json(const std::string& value): Json(std::string(value)) {}

Json::Json(std::string&& value): m_value(std::make_shared<Value>())
{
    auto v = std::const_pointer_cast<Value>(m_value);
    v->type = STRING;
    v->string = std::move(value);
}

// A null pointer makes an empty STRING, not a NUL value.
Json::Json(const char* value): Json(std::string(value ? value : "")) {}

Json::Json(const array& values): m_value(std::make_shared<Value>())
{
    auto v = std::const_pointer_cast<Value>(m_value);
    v->type = ARRAY;
    v->items = values;
}

Json::Json(const object& values): m_value(std::make_shared<Value>())
{
    auto v = std::const_pointer_cast<Value>(m_value);
    v->type = OBJECT;
    v->members = values;
}

// Success is told by err being empty, not by the result: the text "null" also returns a null Json,
// but with err empty.
Json Json::parse(const std::string& in, std::string& err)
{
    err.clear();
    if (in.empty())
    {
        err = "empty input";
        return Json();
    }
    try
    {
        // Comments in the text are treated as syntax errors. The library reports errors by
        // throwing, and the handler below turns that into err.
        const auto parsed = nlohmann::json::parse(in, /*callback*/ nullptr,
            /*allow_exceptions*/ true, /*ignore_comments*/ false);
        Json result;
        if (!fromNlohmann(parsed, &result, 0))
        {
            err = "document nested too deeply";
            return Json();
        }
        return result;
    }
    catch (const std::exception& e)
    {
        err = e.what();
        // An empty err would read as success, so a failure must always leave some text.
        if (err.empty())
            err = "parse error";
        return Json();
    }
}

Json::Type Json::type() const
{
    return m_value ? m_value->type : NUL;
}

double Json::number_value() const
{
    return is_number() ? m_value->number : 0;
}

// Truncates toward zero and clamps: 2.9 gives 2, -2.7 gives -2, 3e9 gives 2147483647. NaN, and
// anything that is not a number, gives 0.
int Json::int_value() const
{
    if (!is_number())
        return 0;
    const double value = m_value->number;
    // Out-of-range doubles would be undefined when converted: clamp them.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, so negating it would not
    // be an int expression.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return (int) value;
}

bool Json::bool_value() const
{
    return is_bool() ? m_value->boolean : false;
}

const std::string& Json::string_value() const
{
    return is_string() ? m_value->string : emptyString();
}

const Json::array& Json::array_items() const
{
    return is_array() ? m_value->items : emptyArray();
}

const Json::object& Json::object_items() const
{
    return is_object() ? m_value->members : emptyObject();
}

// An index past the end, or a value that is not an array, gives the shared null value. Otherwise
// the reference points into this value's storage and is valid only while some Json still holds it.
const Json& Json::operator[](size_t i) const
{
    const auto& items = array_items();
    return i < items.size() ? items[i] : nullJson();
}

// A missing key and a key holding null look the same here. Since a miss returns a null Json, a
// chain such as a["x"]["y"] works even when "x" is absent.
const Json& Json::operator[](const std::string& key) const
{
    const auto& members = object_items();
    const auto it = members.find(key);
    return it != members.end() ? it->second : nullJson();
}

std::string Json::dump() const
{
    std::string out;
    dump(out);
    return out;
}

void Json::dump(std::string& out) const
{
    // Invalid UTF-8 is replaced rather than thrown on.
    out += toNlohmann(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Compares by content, descending into arrays and objects. Types must match first, so the number 0
// differs from false; a NaN number is unequal even to itself.
bool Json::operator==(const Json& other) const
{
    if (type() != other.type())
        return false;
    switch (type())
    {
        case NUL: return true;
        case NUMBER: return number_value() == other.number_value();
        case BOOL: return bool_value() == other.bool_value();
        case STRING: return string_value() == other.string_value();
        case ARRAY: return array_items() == other.array_items();
        case OBJECT: return object_items() == other.object_items();
    }
    return false;
}

} // namespace nx::kit::detail::json11
