/*
 * Gives the boxed integer its copy, stream, text and type functions, and defines a static factory
 * whose new objects start at zero.
 */
#include "core/Integer.h"

#include "core/NumberText.h"
#include "core/Stream.h"
#include "core/String.h"

namespace orvel {

namespace {

class IntegerFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Integer; }
};

IntegerFactory integerFactory { "integer", Integer::classTypeAsID() };

} // namespace

Object* Integer::clone() const
{
    // Copies the field, not value(); a subclass without its own clone comes out as a plain
    // Integer.
    return new Integer(m_value);
}

void Integer::serialize(Stream& stream) const
{
    stream << m_value;
}

void Integer::deserialize(Stream& stream)
{
    // Must mirror serialize: one bare value, with no tag or length before it.
    stream >> m_value;
}

String Integer::asString() const
{
    return String(formatInteger(m_value).c_str());
}

String Integer::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Integer::typeAsID() const
{
    return classTypeAsID();
}

String Integer::classTypeAsString()
{
    return "integer";
}

} // namespace orvel
