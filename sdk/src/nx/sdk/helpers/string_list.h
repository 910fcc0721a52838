/*
 * Keeps a growable list of strings behind a ref-counted interface; duplicates are kept.
 */
#pragma once

#include <string>
#include <vector>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_string_list.h>

namespace nx::sdk {

class StringList: public RefCountable<IStringList>
{
public:
    // May move the stored strings, so pointers from at() must be fetched again afterwards.
    void addString(std::string str);
    void clear();

    virtual int count() const override;
    virtual const char* at(int index) const override;

private:
    std::vector<std::string> m_strings;
};

} // namespace nx::sdk
