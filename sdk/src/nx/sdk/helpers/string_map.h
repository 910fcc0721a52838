#pragma once

#include <map>
#include <string>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_string_map.h>

namespace nx::sdk {

/** Items in key order. */
class StringMap: public RefCountable<IStringMap>
{
public:
    using Map = std::map<std::string, std::string>;

    StringMap() = default;
    StringMap(Map map);

    /** Replaces the value of an existing key; the key must not be empty. */
    void setItem(const std::string& key, const std::string& value);

    void clear();

    virtual int count() const override;
    virtual const char* key(int i) const override;
    virtual const char* value(int i) const override;
    virtual const char* value(const char* key) const override;

private:
    Map m_map;
};

} // namespace nx::sdk
