#pragma once

#include "core/Object.h"

#include <utility>

namespace orvel {

// A retain of an object, or of none, that copies and moves as a value: for objects kept in
// standard containers.
template<typename T>
class RetainedHandle {
public:
    RetainedHandle() = default;
    // Retains the object.
    explicit RetainedHandle(T* object)
        : m_object(object)
    {
        if (m_object)
            m_object->retain();
    }
    RetainedHandle(const RetainedHandle& other)
        : RetainedHandle(other.m_object)
    {
    }
    RetainedHandle(RetainedHandle&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    RetainedHandle& operator=(RetainedHandle other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~RetainedHandle()
    {
        if (m_object)
            m_object->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object { nullptr };
};

} // namespace orvel
