#pragma once

#include <nx/sdk/i_string_list.h>
#include <nx/sdk/interface.h>

namespace nx::sdk::analytics {

/** The event and object types the host wants from a device agent. */
class IMetadataTypes: public Interface<IMetadataTypes>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IMetadataTypes"); }

    Ptr<const IStringList> eventTypeIds() const { return Ptr(getEventTypeIds()); }
    Ptr<const IStringList> objectTypeIds() const { return Ptr(getObjectTypeIds()); }

protected:
    virtual const IStringList* getEventTypeIds() const = 0;
    virtual const IStringList* getObjectTypeIds() const = 0;

public:
    virtual bool isEmpty() const = 0;
};
using IMetadataTypes0 = IMetadataTypes;

} // namespace nx::sdk::analytics
