/*
 * Holds a type, name, value and confidence; only the value can be changed after construction.
 */
#pragma once

#include <string>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_attribute.h>
#include <nx/sdk/ptr.h>

namespace nx::sdk {

class Attribute: public RefCountable<IAttribute>
{
public:
    Attribute(Type type, std::string name, std::string value, float confidence = 1.0);

    /** Of type undefined. */
    Attribute(std::string name, std::string value, float confidence = 1.0);

    /** A copy of another object's attribute. */
    Attribute(const Ptr<const IAttribute>& attribute);

    virtual Type type() const override;
    virtual const char* name() const override;
    virtual const char* value() const override;
    virtual float confidence() const override;

    // Invalidates pointers got earlier from value(), as they point into the replaced string.
    void setValue(std::string value);

private:
    // These defaults remain when the copying constructor gets a null attribute.
    Type m_type = Type::undefined;
    std::string m_name;
    std::string m_value;
    float m_confidence = 1.0;
};

} // namespace nx::sdk
