#pragma once

#include <map>
#include <string>

#include <nx/sdk/ref_countable.h>

namespace nx::sdk {

class IStringMap: public IRefCountable
{
public:
    virtual int count() const = 0;
    /** @return Null when the index is out of range. */
    virtual const char* key(int index) const = 0;
    virtual const char* value(int index) const = 0;
    /** @return Null when the key is absent. */
    virtual const char* value(const char* key) const = 0;
};

class StringMap: public RefCountable<IStringMap>
{
public:
    using Map = std::map<std::string, std::string>;

    StringMap() = default;
    explicit StringMap(Map map): m_map(std::move(map)) {}

    void setItem(const std::string& key, const std::string& value) { m_map[key] = value; }
    void clear() { m_map.clear(); }
    const Map& map() const { return m_map; }

    int count() const override { return (int) m_map.size(); }
    const char* key(int index) const override;
    const char* value(int index) const override;
    const char* value(const char* key) const override;

private:
    Map m_map;
};

/** Copies any string map, e.g. one that came from the other side of the boundary. */
StringMap::Map toStdMap(const IStringMap* map);

} // namespace nx::sdk
