/*
 * Keeps its own copies of an attribute's strings, so pointers from name() and value() depend on
 * this object alone.
 */
#include <nx/sdk/helpers/attribute.h>

#include <nx/kit/debug.h>

namespace nx::sdk {

Attribute::Attribute(Type type, std::string name, std::string value, float confidence):
    m_type(type), m_name(std::move(name)), m_value(std::move(value)), m_confidence(confidence)
{
}

Attribute::Attribute(std::string name, std::string value, float confidence):
    Attribute(Type::undefined, std::move(name), std::move(value), confidence)
{
}

// For a null source the assertion fails and the header's defaults stay: undefined type, empty
// strings, confidence 1.0.
Attribute::Attribute(const Ptr<const IAttribute>& attribute)
{
    if (!NX_KIT_ASSERT(attribute))
        return;
    m_type = attribute->type();
    // A std::string must not be assigned a null pointer, so null becomes an empty string.
    m_name = attribute->name() ? attribute->name() : "";
    m_value = attribute->value() ? attribute->value() : "";
    m_confidence = attribute->confidence();
}

IAttribute::Type Attribute::type() const
{
    return m_type;
}

const char* Attribute::name() const
{
    return m_name.c_str();
}

const char* Attribute::value() const
{
    return m_value.c_str();
}

float Attribute::confidence() const
{
    return m_confidence;
}

void Attribute::setValue(std::string value)
{
    m_value = std::move(value);
}

} // namespace nx::sdk
