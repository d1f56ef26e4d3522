#pragma once

#include "core/Object.h"

namespace orvel {

// A boxed double, so that numbers can live in containers and be serialised.
class Double : public Object {
public:
    Double() = default;
    explicit Double(double value)
        : m_value(value)
    {
    }

    virtual void setValue(double value) { m_value = value; }
    virtual double value() const { return m_value; }

    Object* clone() const override;
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    // "%.15f": fifteen decimals, no exponent.
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("DBLE"); }

private:
    double m_value { 0.0 };
};

} // namespace orvel
