#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace orvel {

// An ordered map kept as one sorted vector of pairs, with the part of std::map's interface
// that the catalogue uses: a few dozen bytes where a tree spends a node of 64 bytes on every
// entry. Lookups are binary searches; an insertion or erasure moves the entries after it, so
// it suits small maps and maps filled in key order. Erasing many entries at once goes through
// eraseIf, which is linear. Iterators and references are invalidated by every insertion and
// erasure.
template <typename Key, typename Value, typename Less = std::less<Key>>
class FlatMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using size_type = std::size_t;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FlatMap() = default;
    // As std::map: of entries with equal keys the first is kept.
    FlatMap(std::initializer_list<value_type> entries)
    {
        m_entries.reserve(entries.size());
        for (const value_type& entry : entries)
            insert(entry);
    }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_type size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    void reserve(size_type count) { m_entries.reserve(count); }
    void swap(FlatMap& other) noexcept { m_entries.swap(other.m_entries); }

    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key, KeyBefore {});
    }
    const_iterator lower_bound(const Key& key) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key, KeyBefore {});
    }
    iterator find(const Key& key)
    {
        iterator place = lower_bound(key);
        return place != end() && !Less {}(key, place->first) ? place : end();
    }
    const_iterator find(const Key& key) const
    {
        const_iterator place = lower_bound(key);
        return place != end() && !Less {}(key, place->first) ? place : end();
    }
    size_type count(const Key& key) const { return find(key) != end() ? 1 : 0; }
    bool contains(const Key& key) const { return find(key) != end(); }

    Value& at(const Key& key)
    {
        iterator found = find(key);
        if (found == end())
            throw std::out_of_range("FlatMap::at");
        return found->second;
    }
    const Value& at(const Key& key) const { return const_cast<FlatMap*>(this)->at(key); }
    Value& operator[](const Key& key) { return try_emplace(key).first->second; }

    // Leaves an existing entry alone, as std::map does.
    template <typename... Arguments>
    std::pair<iterator, bool> try_emplace(const Key& key, Arguments&&... arguments)
    {
        iterator place = lower_bound(key);
        if (place != end() && !Less {}(key, place->first))
            return { place, false };
        // Appending in key order, the common case, moves nothing.
        place = m_entries.emplace(place, std::piecewise_construct, std::forward_as_tuple(key),
            std::forward_as_tuple(std::forward<Arguments>(arguments)...));
        return { place, true };
    }
    template <typename Mapped>
    std::pair<iterator, bool> emplace(const Key& key, Mapped&& value)
    {
        return try_emplace(key, std::forward<Mapped>(value));
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return try_emplace(entry.first, entry.second); }

    iterator erase(const_iterator entry) { return m_entries.erase(entry); }
    iterator erase(iterator entry) { return m_entries.erase(entry); }
    size_type erase(const Key& key)
    {
        iterator found = find(key);
        if (found == end())
            return 0;
        m_entries.erase(found);
        return 1;
    }
    // Erases, in one pass, every entry for which `doomed(entry)` is true, in key order; the
    // count erased.
    template <typename Predicate>
    size_type eraseIf(Predicate&& doomed)
    {
        auto kept = std::remove_if(m_entries.begin(), m_entries.end(), std::forward<Predicate>(doomed));
        size_type erased = size_type(m_entries.end() - kept);
        m_entries.erase(kept, m_entries.end());
        return erased;
    }

    bool operator==(const FlatMap& other) const { return m_entries == other.m_entries; }

private:
    struct KeyBefore {
        bool operator()(const value_type& entry, const Key& key) const { return Less {}(entry.first, key); }
    };

    std::vector<value_type> m_entries;
};

} // namespace orvel
