/*
 * Describes one named property of an event or object as a type, a name, a value in text form and a
 * confidence.
 */
#pragma once

#include <string>

#include <nx/sdk/ref_countable.h>

namespace nx::sdk {

class IAttribute: public IRefCountable
{
public:
    enum class Type: int { undefined, number, boolean, string, reference, object, vector, point, size, rect };

    virtual Type type() const = 0;
    virtual const char* name() const = 0;
    virtual const char* value() const = 0;
    virtual float confidence() const = 0;
};

// Has no setters, so one instance can be shared by several metadata items without one of them
// changing it for the others.
class Attribute: public RefCountable<IAttribute>
{
public:
    // The value is stored as given, as text, whatever the type.
    Attribute(Type type, std::string name, std::string value, float confidence = 1.0F):
        m_type(type), m_name(std::move(name)), m_value(std::move(value)), m_confidence(confidence)
    {
    }

    Type type() const override { return m_type; }
    const char* name() const override { return m_name.c_str(); }
    const char* value() const override { return m_value.c_str(); }
    float confidence() const override { return m_confidence; }

private:
    Type m_type;
    std::string m_name;
    std::string m_value;
    float m_confidence;
};

} // namespace nx::sdk
