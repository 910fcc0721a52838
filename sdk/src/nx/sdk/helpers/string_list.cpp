/*
 * Appends strings and returns them by index, in insertion order.
 */
#include <nx/sdk/helpers/string_list.h>

namespace nx::sdk {

void StringList::addString(std::string str)
{
    m_strings.push_back(std::move(str));
}

void StringList::clear()
{
    m_strings.clear();
}

int StringList::count() const
{
    return (int) m_strings.size();
}

const char* StringList::at(int index) const
{
    // With 2 strings, indices 0 and 1 are valid, while -1 and 2 give null.
    if (index < 0 || index >= (int) m_strings.size())
        return nullptr;
    return m_strings[(size_t) index].c_str();
}

} // namespace nx::sdk
