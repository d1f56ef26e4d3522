#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel {

// An ordered map of a few small entries held by very many objects: one pointer, and one block
// holding the count, then the keys side by side, then the values, with no padding between a key
// and its value (three int/long long entries take 40 bytes, where a vector of pairs takes 24
// beside 48). Its entries are pairs of references, read by value: `for (auto [key, value] : map)`.
// The room is a function of the count (exact up to a few entries), so that the block needs no
// second number. Iterators and references are invalidated by every insertion.
template <typename Key, typename Value>
class PackedFlatMap {
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);
    static_assert(alignof(Key) <= alignof(Value) && alignof(Value) <= alignof(std::max_align_t));

public:
    using key_type = Key;
    using mapped_type = Value;
    using size_type = std::size_t;

    template <bool Constant>
    class Iterator {
    public:
        using ValueReference = std::conditional_t<Constant, const Value&, Value&>;
        using reference = std::pair<const Key&, ValueReference>;
        // What `->` reaches: the entry, held for the expression.
        struct Arrow {
            reference entry;
            const reference* operator->() const { return &entry; }
        };

        Iterator() = default;
        Iterator(const Key* key, std::conditional_t<Constant, const Value*, Value*> value)
            : m_key(key)
            , m_value(value)
        {
        }
        operator Iterator<true>() const
            requires(!Constant)
        {
            return { m_key, m_value };
        }

        reference operator*() const { return { *m_key, *m_value }; }
        Arrow operator->() const { return { **this }; }
        Iterator& operator++()
        {
            ++m_key;
            ++m_value;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_key == other.m_key; }

    private:
        const Key* m_key { nullptr };
        std::conditional_t<Constant, const Value*, Value*> m_value { nullptr };
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    PackedFlatMap() = default;
    PackedFlatMap(const PackedFlatMap& other)
    {
        size_t entries = other.size();
        if (entries == 0)
            return;
        m_block = allocate(entries);
        setCount(Count(entries));
        std::copy_n(other.keys(), entries, keys());
        std::copy_n(other.values(), entries, values());
    }
    PackedFlatMap(PackedFlatMap&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    PackedFlatMap& operator=(PackedFlatMap other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PackedFlatMap() { std::free(m_block); }

    size_type size() const { return m_block ? count() : 0; }
    bool empty() const { return size() == 0; }
    void clear()
    {
        std::free(m_block);
        m_block = nullptr;
    }
    void swap(PackedFlatMap& other) noexcept { std::swap(m_block, other.m_block); }
    // The block, for a walk that asks memory for it ahead; null while the map is empty.
    const void* storage() const { return m_block; }

    iterator begin() { return { keys(), values() }; }
    iterator end() { return { keys() + size(), values() + size() }; }
    const_iterator begin() const { return { keys(), values() }; }
    const_iterator end() const { return { keys() + size(), values() + size() }; }

    iterator find(const Key& key)
    {
        size_t place = placeOf(key);
        return holdsAt(place, key) ? entryAt(place) : end();
    }
    const_iterator find(const Key& key) const
    {
        size_t place = placeOf(key);
        return holdsAt(place, key) ? const_iterator(entryAt(place)) : end();
    }
    size_type count(const Key& key) const { return holdsAt(placeOf(key), key) ? 1 : 0; }
    bool contains(const Key& key) const { return count(key) != 0; }
    const Value& at(const Key& key) const
    {
        size_t place = placeOf(key);
        if (!holdsAt(place, key))
            throw std::out_of_range("PackedFlatMap::at");
        return values()[place];
    }
    Value& operator[](const Key& key) { return try_emplace(key).first->second; }

    // Leaves an existing entry alone, as std::map does.
    std::pair<iterator, bool> try_emplace(const Key& key, const Value& value = Value())
    {
        size_t place = placeOf(key);
        if (holdsAt(place, key))
            return { entryAt(place), false };
        insertAt(place, key, value);
        return { entryAt(place), true };
    }
    std::pair<iterator, bool> emplace(const Key& key, const Value& value) { return try_emplace(key, value); }
    // Adds pairs in one merge and one block, sorted or not (sorted ones are not copied): an
    // existing entry is kept, and of equal keys offered the first, as emplacing them one by one
    // would keep.
    template <typename Input>
    void insert(Input first, Input last)
    {
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (std::is_sorted(first, last, byKey)) {
            merge(first, last, size_t(std::distance(first, last)));
            return;
        }
        std::vector<std::pair<Key, Value>> sorted(first, last);
        std::stable_sort(sorted.begin(), sorted.end(), byKey);
        merge(sorted.begin(), sorted.end(), sorted.size());
    }

    bool operator==(const PackedFlatMap& other) const
    {
        size_t entries = size();
        return entries == other.size()
            && std::equal(keys(), keys() + entries, other.keys())
            && std::equal(values(), values() + entries, other.values());
    }

private:
    using Count = uint32_t;

    // Exact for the few entries most holders have; doubling past them.
    static size_t roomFor(size_t entries) { return entries <= 8 ? entries : std::bit_ceil(entries); }
    static size_t keysOffset() { return (sizeof(Count) + alignof(Key) - 1) / alignof(Key) * alignof(Key); }
    static size_t valuesOffset(size_t room)
    {
        size_t keysEnd = keysOffset() + room * sizeof(Key);
        return (keysEnd + alignof(Value) - 1) / alignof(Value) * alignof(Value);
    }
    static size_t bytesFor(size_t entries)
    {
        size_t room = roomFor(entries);
        return valuesOffset(room) + room * sizeof(Value);
    }
    static unsigned char* allocate(size_t entries)
    {
        auto* block = static_cast<unsigned char*>(std::malloc(bytesFor(entries)));
        if (!block)
            throw std::bad_alloc();
        return block;
    }

    Count count() const
    {
        Count entries;
        std::memcpy(&entries, m_block, sizeof entries);
        return entries;
    }
    void setCount(Count entries) { std::memcpy(m_block, &entries, sizeof entries); }
    Key* keys() const { return m_block ? reinterpret_cast<Key*>(m_block + keysOffset()) : nullptr; }
    Value* values() const
    {
        return m_block ? reinterpret_cast<Value*>(m_block + valuesOffset(roomFor(count()))) : nullptr;
    }
    iterator entryAt(size_t place) { return { keys() + place, values() + place }; }
    const_iterator entryAt(size_t place) const { return { keys() + place, values() + place }; }

    // Where the key is or would go.
    size_t placeOf(const Key& key) const
    {
        const Key* first = keys();
        return size_t(std::lower_bound(first, first + size(), key) - first);
    }
    bool holdsAt(size_t place, const Key& key) const { return place < size() && !(key < keys()[place]); }

    void insertAt(size_t place, const Key& key, const Value& value)
    {
        size_t entries = size();
        if (entries + 1 > Count(-1))
            throw std::length_error("PackedFlatMap");
        if (roomFor(entries + 1) != roomFor(entries) || !m_block) {
            // A new block: the values move as the keys grow.
            unsigned char* grown = allocate(entries + 1);
            if (m_block) {
                std::memcpy(grown + keysOffset(), keys(), entries * sizeof(Key));
                std::memcpy(grown + valuesOffset(roomFor(entries + 1)), values(), entries * sizeof(Value));
            }
            std::free(m_block);
            m_block = grown;
        }
        Key* keyAt = keys();
        Value* valueAt = reinterpret_cast<Value*>(m_block + valuesOffset(roomFor(entries + 1)));
        std::memmove(keyAt + place + 1, keyAt + place, (entries - place) * sizeof(Key));
        std::memmove(valueAt + place + 1, valueAt + place, (entries - place) * sizeof(Value));
        keyAt[place] = key;
        valueAt[place] = value;
        setCount(Count(entries + 1));
    }

    // The entries and the `offered` sorted ones in a new block.
    template <typename Sorted>
    void merge(Sorted offered, Sorted last, size_t offeredCount)
    {
        if (offeredCount == 0)
            return;
        size_t entries = size();
        if (entries + offeredCount > Count(-1))
            throw std::length_error("PackedFlatMap");
        size_t room = roomFor(entries + offeredCount);
        unsigned char* merged = allocate(entries + offeredCount);
        Key* keyOut = reinterpret_cast<Key*>(merged + keysOffset());
        Value* valueOut = reinterpret_cast<Value*>(merged + valuesOffset(room));
        const Key* keyIn = keys();
        const Value* valueIn = values();
        size_t kept = 0, written = 0;
        auto put = [&](const Key& key, const Value& value) {
            keyOut[written] = key;
            valueOut[written] = value;
            ++written;
        };
        while (offered != last) {
            if (kept < entries && !(offered->first < keyIn[kept])) {
                // An offered key equal to a kept one gives way to it.
                if (!(keyIn[kept] < offered->first))
                    ++offered;
                put(keyIn[kept], valueIn[kept]);
                ++kept;
            } else if (written > 0 && !(keyOut[written - 1] < offered->first)) {
                ++offered;
            } else {
                put(offered->first, offered->second);
                ++offered;
            }
        }
        for (; kept < entries; ++kept)
            put(keyIn[kept], valueIn[kept]);
        // Keys offered twice leave fewer entries than room was made for: the values go where
        // the count says they are.
        if (roomFor(written) != room)
            std::memmove(merged + valuesOffset(roomFor(written)), valueOut, written * sizeof(Value));
        std::free(m_block);
        m_block = merged;
        setCount(Count(written));
    }

    unsigned char* m_block { nullptr };
};

} // namespace orvel
