#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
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
    using reverse_iterator = typename std::vector<value_type>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<value_type>::const_reverse_iterator;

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
    reverse_iterator rbegin() { return m_entries.rbegin(); }
    reverse_iterator rend() { return m_entries.rend(); }
    const_reverse_iterator rbegin() const { return m_entries.rbegin(); }
    const_reverse_iterator rend() const { return m_entries.rend(); }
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
        value_type entry(std::piecewise_construct, std::forward_as_tuple(key),
            std::forward_as_tuple(std::forward<Arguments>(arguments)...));
        return { m_entries.insert(roomForOneMore(place), std::move(entry)), true };
    }
    template <typename Mapped>
    std::pair<iterator, bool> emplace(const Key& key, Mapped&& value)
    {
        return try_emplace(key, std::forward<Mapped>(value));
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return try_emplace(entry.first, entry.second); }
    // Places the entry at `hint` when the key belongs there, else where it belongs; an existing
    // entry is left alone and returned.
    template <typename Mapped>
    iterator emplace_hint(const_iterator hint, const Key& key, Mapped&& value)
    {
        bool afterPrevious = hint == begin() || Less {}(std::prev(hint)->first, key);
        bool beforeHint = hint == end() || Less {}(key, hint->first);
        if (afterPrevious && beforeHint) {
            value_type entry(key, std::forward<Mapped>(value));
            return m_entries.insert(roomForOneMore(hint), std::move(entry));
        }
        return try_emplace(key, std::forward<Mapped>(value)).first;
    }
    // Adds many entries in one merge, as std::map's range insert does: an existing entry is
    // kept, and of equal keys offered the first. Linear in the map's size plus the sort of the
    // entries offered.
    template <typename Input>
    void insert(Input first, Input last)
    {
        size_type kept = m_entries.size();
        m_entries.insert(m_entries.end(), first, last);
        auto offered = m_entries.begin() + std::ptrdiff_t(kept);
        if (!std::is_sorted(offered, m_entries.end(), EntryBefore {}))
            std::stable_sort(offered, m_entries.end(), EntryBefore {});
        if (offered != m_entries.begin() && offered != m_entries.end()
            && !Less {}(std::prev(offered)->first, offered->first))
            std::inplace_merge(m_entries.begin(), offered, m_entries.end(), EntryBefore {});
        auto sameKey = [](const value_type& a, const value_type& b) { return !Less {}(a.first, b.first); };
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(), sameKey), m_entries.end());
    }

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
    // Grows by half rather than doubling: the maps of many items hold a few entries each, and
    // a doubled vector would leave a quarter of them unused on average. The place, kept valid.
    const_iterator roomForOneMore(const_iterator place)
    {
        if (m_entries.size() < m_entries.capacity())
            return place;
        auto offset = place - m_entries.cbegin();
        m_entries.reserve(std::max(m_entries.size() + 1, m_entries.size() * 3 / 2));
        return m_entries.cbegin() + offset;
    }

    struct KeyBefore {
        bool operator()(const value_type& entry, const Key& key) const { return Less {}(entry.first, key); }
    };
    struct EntryBefore {
        bool operator()(const value_type& a, const value_type& b) const { return Less {}(a.first, b.first); }
    };

    std::vector<value_type> m_entries;
};

} // namespace orvel
