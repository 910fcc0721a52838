/*
 * Keeps two lists of type ids, one for events and one for objects, which start empty and only grow
 * through the add methods.
 */
#pragma once

#include <string>

#include <nx/sdk/analytics/i_metadata_types.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/helpers/string_list.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk::analytics {

class MetadataTypes: public RefCountable<IMetadataTypes>
{
public:
    void addEventTypeId(std::string eventTypeId);
    void addObjectTypeId(std::string objectTypeId);

    /** Both lists empty. */
    virtual bool isEmpty() const override;

protected:
    virtual const IStringList* getEventTypeIds() const override;
    virtual const IStringList* getObjectTypeIds() const override;

private:
    // The pointer is const, so the list is never null or replaced, though its content can still
    // change.
    const Ptr<StringList> m_eventTypeIds = makePtr<StringList>();
    const Ptr<StringList> m_objectTypeIds = makePtr<StringList>();
};

} // namespace nx::sdk::analytics
