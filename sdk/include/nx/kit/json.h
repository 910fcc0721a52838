#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nx::kit::detail::json11 {

/**
 * An immutable JSON value. Accessors never throw: a missing key, an index out of range or a
 * value of another type gives null, 0, "", false or an empty container.
 */
class Json
{
public:
    enum Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };

    using array = std::vector<Json>;
    using object = std::map<std::string, Json>;

    Json() noexcept;
    Json(std::nullptr_t) noexcept;
    Json(double value);
    Json(int value);
    Json(bool value);
    Json(const std::string& value);
    Json(std::string&& value);
    Json(const char* value);
    Json(const array& values);
    Json(const object& values);

    /** Parses a whole text; on failure returns null and sets the error text (never empty). */
    static Json parse(const std::string& in, std::string& err);

    Type type() const;
    bool is_null() const { return type() == NUL; }
    bool is_number() const { return type() == NUMBER; }
    bool is_bool() const { return type() == BOOL; }
    bool is_string() const { return type() == STRING; }
    bool is_array() const { return type() == ARRAY; }
    bool is_object() const { return type() == OBJECT; }

    double number_value() const;
    int int_value() const;
    bool bool_value() const;
    const std::string& string_value() const;
    const array& array_items() const;
    const object& object_items() const;

    const Json& operator[](size_t i) const;
    const Json& operator[](const std::string& key) const;

    /** Compact text; object keys in name order. */
    std::string dump() const;
    void dump(std::string& out) const;

    bool operator==(const Json& other) const;
    bool operator!=(const Json& other) const { return !(*this == other); }

private:
    struct Value;
    std::shared_ptr<const Value> m_value;
};

} // namespace nx::kit::detail::json11
