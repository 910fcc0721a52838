#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk::analytics {

class IEngineInfo: public Interface<IEngineInfo>
{
public:
    /** Without "analytics::": the id the host has always used. */
    static auto interfaceId() { return makeId("nx::sdk::IEngineInfo"); }

    virtual const char* id() const = 0;
    virtual const char* name() const = 0;
};
using IEngineInfo0 = IEngineInfo;

} // namespace nx::sdk::analytics
