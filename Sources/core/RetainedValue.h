#pragma once

#include "core/Object.h"

namespace orvel {

// Holds the retain that `Dictionary::object` and `List::objectAtPos` hand out, and gives it
// back when it goes. `as<T>()` is null for an object of another class, so a reader never
// takes a value for what it is not.
class RetainedValue {
public:
    explicit RetainedValue(Object* object)
        : m_object(object)
    {
    }
    ~RetainedValue()
    {
        if (m_object)
            m_object->release();
    }
    RetainedValue(const RetainedValue&) = delete;
    RetainedValue& operator=(const RetainedValue&) = delete;

    Object* get() const { return m_object; }
    template<typename T>
    T* as() const
    {
        return dynamic_cast<T*>(m_object);
    }

private:
    Object* m_object;
};

} // namespace orvel
