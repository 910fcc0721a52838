#pragma once

#include <string>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_string.h>

namespace nx::sdk {

class String: public RefCountable<IString>
{
public:
    String() = default;
    String(std::string s);
    String(const char* s); //< Null is taken as empty.

    virtual const char* str() const override;

    void setString(std::string s);
    void setString(const char* s); //< Null is taken as empty.

    int size() const;
    bool empty() const;

private:
    std::string m_string;
};

} // namespace nx::sdk
