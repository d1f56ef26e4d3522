/*
 * Boxes one number as an object: the factory pairs the type name "double" with the class's type ID
 * and makes new instances, while the value passes through the stream operators in both directions.
 */
#include "core/Double.h"

#include "core/NumberText.h"
#include "core/Stream.h"
#include "core/String.h"

namespace orvel {

namespace {

class DoubleFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Double; }
};

// The name must stay equal to classTypeAsString(), which spells it out a second time.
DoubleFactory doubleFactory { "double", Double::classTypeAsID() };

} // namespace

Object* Double::clone() const
{
    return new Double(m_value);
}

void Double::serialize(Stream& stream) const
{
    stream << m_value;
}

void Double::deserialize(Stream& stream)
{
    stream >> m_value;
}

String Double::asString() const
{
    return String(formatFixed15(m_value).c_str());
}

String Double::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Double::typeAsID() const
{
    return classTypeAsID();
}

String Double::classTypeAsString()
{
    return "double";
}

} // namespace orvel
