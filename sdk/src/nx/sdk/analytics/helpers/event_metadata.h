/*
 * Describes one event for IEventMetadata: the producer calls the setters, the reader uses the
 * const getters. Nothing here locks, so filling must be finished before another thread reads.
 */
#pragma once

#include <string>
#include <vector>

#include <nx/sdk/analytics/i_event_metadata.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

class EventMetadata: public RefCountable<IEventMetadata>
{
public:
    // The pointer refers to the member string: setTypeId() or the end of the object invalidates
    // it. The other string getters work alike.
    virtual const char* typeId() const override;
    virtual float confidence() const override;
    virtual int attributeCount() const override;
    virtual const char* caption() const override;
    virtual const char* description() const override;
    virtual bool isActive() const override;
    virtual const char* key() const override;

    void setTypeId(std::string typeId);
    void setConfidence(float confidence);
    void setCaption(const std::string& caption);
    void setDescription(const std::string& description);
    void setIsActive(bool isActive);
    // Shares the attribute instead of copying it, so a later change to it shows here too.
    void addAttribute(Ptr<Attribute> attribute);
    void addAttributes(const std::vector<Ptr<Attribute>>& attributes);
    void setTrackId(Uuid trackId);
    void setKey(std::string key);

protected:
    /** One reference; null when the index is out of range. */
    virtual const IAttribute* getAttribute(int index) const override;
    virtual void getTrackId(Uuid* outValue) const override;

private:
    std::string m_typeId;
    // An event whose producer sets no confidence reports 1.0.
    float m_confidence = 1.0;
    std::string m_caption;
    std::string m_description;
    bool m_isActive = false;
    // Holds no null pointers, because addAttribute() is the only way in.
    std::vector<Ptr<Attribute>> m_attributes;
    Uuid m_trackId;
    std::string m_key;
};

} // namespace nx::sdk::analytics
