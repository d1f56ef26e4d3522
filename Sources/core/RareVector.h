/*
 * Keeps a list behind one owning pointer, with null standing for the empty list. Copies and
 * assignments from other lists go through one helper that builds a fresh block or none, while
 * appending makes the block on demand. Moves hand the block over. Size and iteration cope with
 * null.
 */
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orvel {

// A vector that stays empty on almost every holder: one pointer, its elements in a block made
// on the first one and given back when it is emptied. It has the part of std::vector's
// interface its holders use.
template <typename T>
class RareVector {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = typename std::vector<T>::iterator;

    RareVector() = default;
    RareVector(std::initializer_list<T> elements) { assign(std::vector<T>(elements)); }
    RareVector(const std::vector<T>& elements) { assign(elements); }
    RareVector(const RareVector& other) { assign(other.m_elements ? *other.m_elements : std::vector<T> {}); }
    // The moved-from holder is left null, which reads as empty, so it can be filled again.
    RareVector(RareVector&&) noexcept = default;
    RareVector& operator=(const RareVector& other)
    {
        if (this != &other)
            assign(other.m_elements ? *other.m_elements : std::vector<T> {});
        return *this;
    }
    RareVector& operator=(RareVector&&) noexcept = default;
    RareVector& operator=(const std::vector<T>& elements)
    {
        assign(elements);
        return *this;
    }
    RareVector& operator=(std::initializer_list<T> elements)
    {
        assign(std::vector<T>(elements));
        return *this;
    }

    bool empty() const { return !m_elements; }
    size_t size() const { return m_elements ? m_elements->size() : 0; }
    void clear() { m_elements.reset(); }
    void push_back(const T& element)
    {
        if (!m_elements)
            m_elements = std::make_unique<std::vector<T>>();
        m_elements->push_back(element);
    }

    const_iterator begin() const { return m_elements ? m_elements->cbegin() : none().cbegin(); }
    const_iterator end() const { return m_elements ? m_elements->cend() : none().cend(); }
    // Value-initialized iterators compare equal, so a loop over an empty holder runs zero times
    // without making a block.
    iterator begin() { return m_elements ? m_elements->begin() : iterator(); }
    iterator end() { return m_elements ? m_elements->end() : iterator(); }
    // Indexing, front and back follow the pointer unchecked, so the holder must not be empty.
    const T& operator[](size_t index) const { return (*m_elements)[index]; }
    T& operator[](size_t index) { return (*m_elements)[index]; }
    const T& front() const { return m_elements->front(); }
    const T& back() const { return m_elements->back(); }

    bool operator==(const RareVector& other) const
    {
        // Equal sizes mean that both sides are empty or neither is, so testing this side is enough
        // before following both pointers.
        return size() == other.size() && (empty() || *m_elements == *other.m_elements);
    }

private:
    static const std::vector<T>& none()
    {
        static const std::vector<T> empty;
        return empty;
    }
    void assign(const std::vector<T>& elements)
    {
        // The new block is complete before the old one is freed, so a copy that throws leaves the
        // old elements in place.
        m_elements = elements.empty() ? nullptr : std::make_unique<std::vector<T>>(elements);
    }

    std::unique_ptr<std::vector<T>> m_elements;
};

} // namespace orvel
