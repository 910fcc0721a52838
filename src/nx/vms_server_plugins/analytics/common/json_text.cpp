#include "json_text.h"

#include <charconv>
#include <cmath>

namespace nx::vms_server_plugins::analytics {

namespace {

using nx::kit::Json;

void appendNumber(double value, std::string& out)
{
    if (!std::isfinite(value))
    {
        out += "null"; //< As the SDK writes it: JSON has no text for these.
        return;
    }
    if (value == 0)
    {
        out += '0'; //< Also for -0.
        return;
    }
    // Fixed notation with the shortest digits that give the value back: wide enough for any
    // double, whose fixed form has at most 309 integer digits and 1074 decimals.
    char buffer[1100];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    if (error == std::errc())
        out.append(buffer, end);
    else
        out += Json(value).dump();
}

void append(const Json& value, std::string& out)
{
    switch (value.type())
    {
        case Json::NUMBER:
            appendNumber(value.number_value(), out);
            return;
        case Json::ARRAY:
        {
            out += '[';
            bool first = true;
            for (const Json& item: value.array_items())
            {
                if (!first)
                    out += ", ";
                first = false;
                append(item, out);
            }
            out += ']';
            return;
        }
        case Json::OBJECT:
        {
            out += '{';
            bool first = true;
            for (const auto& [key, item]: value.object_items())
            {
                if (!first)
                    out += ", ";
                first = false;
                out += Json(key).dump();
                out += ": ";
                append(item, out);
            }
            out += '}';
            return;
        }
        default:
            // Null, true, false and strings: exactly as the SDK writes them.
            out += value.dump();
            return;
    }
}

} // namespace

std::string valueJsonText(const nx::kit::Json& value)
{
    std::string out;
    append(value, out);
    return out;
}

} // namespace nx::vms_server_plugins::analytics
