/*
 * Describes one object for IObjectMetadata: type, confidence, track, box and attributes. Setters
 * and getters share the members without a lock, so the object should be complete before another
 * thread reads it.
 */
#pragma once

#include <string>
#include <vector>

#include <nx/sdk/analytics/i_object_metadata.h>
#include <nx/sdk/analytics/rect.h>
#include <nx/sdk/helpers/attribute.h>
#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/ptr.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

class ObjectMetadata: public RefCountable<IObjectMetadata>
{
public:
    virtual const char* typeId() const override;
    virtual float confidence() const override;
    virtual int attributeCount() const override;
    virtual const char* subtype() const override;

    void setTypeId(std::string typeId);
    void setConfidence(float confidence);
    void setTrackId(const Uuid& trackId);
    void setSubtype(const std::string& subtype);
    void addAttribute(Ptr<Attribute> attribute);
    void addAttributes(const std::vector<Ptr<Attribute>>& attributes);
    // Chosen for a temporary or a vector passed with std::move(), which ends up empty; a named
    // vector takes the overload above and stays unchanged.
    void addAttributes(std::vector<Ptr<Attribute>>&& attributes);
    void setBoundingBox(const Rect& rect);

protected:
    /** One reference; null when the index is out of range. */
    virtual const IAttribute* getAttribute(int index) const override;
    virtual void getTrackId(Uuid* outValue) const override;
    virtual void getBoundingBox(Rect* outValue) const override;

private:
    std::string m_typeId;
    // Reported as is when the producer sets no confidence.
    float m_confidence = 1.0;
    Uuid m_trackId;
    std::string m_subtype;
    // Both addAttributes() overloads go through addAttribute(), so no null gets in.
    std::vector<Ptr<Attribute>> m_attributes;
    Rect m_boundingBox;
};

} // namespace nx::sdk::analytics
