/*
 * Stores string pairs sorted by key and serves them by index or by key.
 */
#include <nx/sdk/helpers/string_map.h>

#include <iterator>

#include <nx/kit/debug.h>

namespace nx::sdk {

StringMap::StringMap(Map map): m_map(std::move(map))
{
}

void StringMap::setItem(const std::string& key, const std::string& value)
{
    NX_KIT_ASSERT(!key.empty());
    // A new key shifts the indices after it: adding "a" to a map holding only "b" moves "b" from 0
    // to 1.
    m_map[key] = value;
}

void StringMap::clear()
{
    m_map.clear();
}

int StringMap::count() const
{
    return (int) m_map.size();
}

const char* StringMap::key(int i) const
{
    if (i < 0 || i >= (int) m_map.size())
        return nullptr;
    // Map iterators advance one item at a time, so this takes i steps; the range check above keeps
    // it from reaching end().
    return std::next(m_map.begin(), i)->first.c_str();
}

const char* StringMap::value(int i) const
{
    if (i < 0 || i >= (int) m_map.size())
        return nullptr;
    return std::next(m_map.begin(), i)->second.c_str();
}

const char* StringMap::value(const char* key) const
{
    if (!key)
        return nullptr;
    const auto found = m_map.find(key);
    return (found == m_map.end()) ? nullptr : found->second.c_str();
}

} // namespace nx::sdk
