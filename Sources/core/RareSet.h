#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <utility>

namespace orvel {

// A std::set that stays empty on almost every holder: one pointer, its set made on the first
// entry and given back when the last goes. It has the part of std::set's interface its holders
// use, and reads as a std::set wherever one is asked for; iterators are invalidated as
// std::set's are, and all of them once it becomes empty.
template <typename T>
class RareSet {
public:
    using Set = std::set<T>;
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = typename Set::const_iterator;
    using iterator = const_iterator;

    RareSet() = default;
    RareSet(const Set& set) { assign(set); }
    RareSet(const RareSet& other) { assign(other.set()); }
    RareSet(RareSet&&) noexcept = default;
    RareSet& operator=(const RareSet& other)
    {
        if (this != &other)
            assign(other.set());
        return *this;
    }
    RareSet& operator=(RareSet&&) noexcept = default;
    RareSet& operator=(Set set)
    {
        m_set = set.empty() ? nullptr : std::make_unique<Set>(std::move(set));
        return *this;
    }

    bool empty() const { return !m_set || m_set->empty(); }
    size_type size() const { return m_set ? m_set->size() : 0; }
    void clear() { m_set.reset(); }
    const_iterator begin() const { return set().begin(); }
    const_iterator end() const { return set().end(); }
    const_iterator find(const T& value) const { return set().find(value); }
    size_type count(const T& value) const { return m_set ? m_set->count(value) : 0; }
    bool contains(const T& value) const { return m_set && m_set->contains(value); }

    std::pair<const_iterator, bool> insert(const T& value) { return made().insert(value); }
    template <typename Iterator>
    void insert(Iterator first, Iterator last)
    {
        if (first != last)
            made().insert(first, last);
    }
    size_type erase(const T& value)
    {
        if (!m_set)
            return 0;
        size_type erased = m_set->erase(value);
        if (m_set->empty())
            m_set.reset();
        return erased;
    }

    // The entries as a std::set: an empty one shared by all while there are none.
    const Set& set() const { return m_set ? *m_set : none(); }
    operator const Set&() const { return set(); }
    friend bool operator==(const RareSet& a, const RareSet& b) { return a.set() == b.set(); }

private:
    static const Set& none()
    {
        static const Set nothing;
        return nothing;
    }
    Set& made()
    {
        if (!m_set)
            m_set = std::make_unique<Set>();
        return *m_set;
    }
    void assign(const Set& set) { m_set = set.empty() ? nullptr : std::make_unique<Set>(set); }

    std::unique_ptr<Set> m_set;
};

} // namespace orvel
