#pragma once

#include "core/FlatMap.h"

#include <initializer_list>
#include <memory>

namespace orvel {

// A FlatMap that stays empty on almost every holder: one pointer, its entries in a block made on
// the first one and given back when the last goes. It has the part of FlatMap's interface its
// holders use; iterators and references are invalidated as FlatMap's are.
template <typename Key, typename Value>
class RareFlatMap {
public:
    using Map = FlatMap<Key, Value>;
    using value_type = typename Map::value_type;
    using size_type = typename Map::size_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    RareFlatMap() = default;
    RareFlatMap(std::initializer_list<value_type> entries)
    {
        if (entries.size() > 0)
            m_map = std::make_unique<Map>(entries);
    }
    RareFlatMap(const RareFlatMap& other) { assign(other); }
    RareFlatMap(RareFlatMap&&) noexcept = default;
    RareFlatMap& operator=(const RareFlatMap& other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }
    RareFlatMap& operator=(RareFlatMap&&) noexcept = default;

    // A block made by reserve() may be empty.
    bool empty() const { return !m_map || m_map->empty(); }
    size_type size() const { return m_map ? m_map->size() : 0; }
    void clear() { m_map.reset(); }
    // Room for `count` entries; nothing is made for none.
    void reserve(size_type count)
    {
        if (count > 0)
            made().reserve(count);
    }

    iterator begin() { return m_map ? m_map->begin() : none().begin(); }
    iterator end() { return m_map ? m_map->end() : none().end(); }
    const_iterator begin() const { return m_map ? std::as_const(*m_map).begin() : std::as_const(none()).begin(); }
    const_iterator end() const { return m_map ? std::as_const(*m_map).end() : std::as_const(none()).end(); }

    iterator find(const Key& key) { return m_map ? m_map->find(key) : end(); }
    const_iterator find(const Key& key) const { return m_map ? std::as_const(*m_map).find(key) : end(); }
    size_type count(const Key& key) const { return m_map ? m_map->count(key) : 0; }
    Value& operator[](const Key& key) { return made()[key]; }
    template <typename Mapped>
    std::pair<iterator, bool> emplace(const Key& key, Mapped&& value)
    {
        return made().emplace(key, std::forward<Mapped>(value));
    }
    size_type erase(const Key& key)
    {
        size_type erased = m_map ? m_map->erase(key) : 0;
        dropWhenEmpty();
        return erased;
    }
    template <typename Predicate>
    size_type eraseIf(Predicate&& doomed)
    {
        size_type erased = m_map ? m_map->eraseIf(std::forward<Predicate>(doomed)) : 0;
        dropWhenEmpty();
        return erased;
    }

    bool operator==(const RareFlatMap& other) const
    {
        return size() == other.size() && (empty() || *m_map == *other.m_map);
    }

private:
    // Never changed: only its empty range is handed out.
    static Map& none()
    {
        static Map empty;
        return empty;
    }
    Map& made()
    {
        if (!m_map)
            m_map = std::make_unique<Map>();
        return *m_map;
    }
    void dropWhenEmpty()
    {
        if (m_map && m_map->empty())
            m_map.reset();
    }
    void assign(const RareFlatMap& other)
    {
        m_map = other.empty() ? nullptr : std::make_unique<Map>(*other.m_map);
    }

    std::unique_ptr<Map> m_map;
};

} // namespace orvel
