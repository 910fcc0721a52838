#include <nx/kit/json.h>

// json11.cpp is compiled as part of this file, inside namespace nx::kit::detail, so everything it
// includes must already be here.
#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace nx::kit::detail {

#include "../../json11/json11.cpp"

} // namespace nx::kit::detail

namespace nx::kit {

std::string jsonTypeToString(Json::Type type)
{
    switch (type)
    {
        case Json::NUL: return "NUL";
        case Json::NUMBER: return "NUMBER";
        case Json::BOOL: return "BOOL";
        case Json::STRING: return "STRING";
        case Json::ARRAY: return "ARRAY";
        case Json::OBJECT: return "OBJECT";
    }
    return "UNKNOWN";
}

} // namespace nx::kit
