/*
 * Exposes a codec's extra data as a byte buffer plus its size; compressed media packets hand it
 * out through context().
 */
#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk::analytics {

class IMediaContext: public Interface<IMediaContext>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IMediaContext"); }

    virtual const char* extradata() const = 0;
    virtual int extradataSize() const = 0;
};
using IMediaContext0 = IMediaContext;

} // namespace nx::sdk::analytics
