/*
 * Wraps a std::string as a ref-counted C string; a pointer from str() holds until the next
 * setString().
 */
#include <nx/sdk/helpers/string.h>

namespace nx::sdk {

String::String(std::string s): m_string(std::move(s))
{
}

String::String(const char* s): m_string(s ? s : "")
{
}

const char* String::str() const
{
    return m_string.c_str();
}

void String::setString(std::string s)
{
    m_string = std::move(s);
}

void String::setString(const char* s)
{
    m_string = s ? s : "";
}

int String::size() const
{
    // Counts bytes, not characters: a two-byte UTF-8 letter adds 2.
    return (int) m_string.size();
}

bool String::empty() const
{
    return m_string.empty();
}

} // namespace nx::sdk
