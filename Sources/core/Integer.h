#pragma once

#include "core/Object.h"

namespace orvel {

// A boxed signed 64-bit integer, so that numbers can live in containers and be serialised.
class Integer : public Object {
public:
    Integer() = default;
    explicit Integer(long long value)
        : m_value(value)
    {
    }

    virtual void setValue(long long value) { m_value = value; }
    virtual long long value() const { return m_value; }

    Object* clone() const override;
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("INTE"); }

private:
    long long m_value { 0 };
};

} // namespace orvel
