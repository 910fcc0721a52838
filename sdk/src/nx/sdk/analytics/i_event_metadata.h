#pragma once

#include <nx/sdk/analytics/i_metadata.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

class IEventMetadata0: public Interface<IEventMetadata0, IMetadata0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEventMetadata"); }

    virtual const char* caption() const = 0;
    virtual const char* description() const = 0;

    /** True while a prolonged event lasts; false for its end and for instant events. */
    virtual bool isActive() const = 0;
};

class IEventMetadata1: public Interface<IEventMetadata1, IEventMetadata0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEventMetadata1"); }

    /** The object track the event belongs to; null when none. */
    Uuid trackId() const
    {
        Uuid value;
        getTrackId(&value);
        return value;
    }

protected:
    virtual void getTrackId(Uuid* outValue) const = 0;
};

class IEventMetadata: public Interface<IEventMetadata, IEventMetadata1>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IEventMetadata2"); }

    /** Tells apart simultaneous events of one type. */
    virtual const char* key() const = 0;
};
using IEventMetadata2 = IEventMetadata;

} // namespace nx::sdk::analytics
