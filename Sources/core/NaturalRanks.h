#pragma once

#include "core/NarrowableUnits.h"
#include "core/String.h"
#include "core/UnitSpan.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel {

// The natural-order ranks of many owners' texts, kept so that the next sort of the same owners
// orders integers instead of texts. A kept rank counts only while the owner's text is the one
// that was ranked, which every lookup checks: an owner whose text changed, or another owner at a
// freed one's address, is a miss, never a wrong order. Owners are compared, never reached.
class NaturalRanks {
public:
    // `textOf` gives an owner's text as a String the owner keeps or as units it keeps, UTF-16 or
    // narrowable (widened here, all into one buffer).
    template<typename Item, typename TextOf>
    void rank(const std::vector<Item>& owners, TextOf textOf)
    {
        std::vector<std::pair<const void*, UnitSpan>> texts;
        texts.reserve(owners.size());
        if constexpr (std::is_same_v<std::decay_t<decltype(textOf(owners.front()))>, NarrowableUnits>) {
            std::vector<uint16_t> widened;
            std::vector<size_t> starts;
            starts.reserve(owners.size());
            for (const Item& owner : owners) {
                NarrowableUnits text = textOf(owner);
                starts.push_back(widened.size());
                widened.resize(widened.size() + size_t(text.length));
                text.copyTo(widened.data() + starts.back());
            }
            for (size_t index = 0; index < owners.size(); ++index) {
                size_t end = index + 1 < owners.size() ? starts[index + 1] : widened.size();
                texts.emplace_back(owners[index], UnitSpan { widened.data() + starts[index], int(end - starts[index]) });
            }
            rankTexts(texts);
        } else {
            for (const Item& owner : owners)
                texts.emplace_back(owner, spanOf(textOf(owner)));
            rankTexts(texts);
        }
    }

    // Ranks them as above and finds each owner again by a small key of its own (its index in
    // some table, -1 for none), for a sort that knows its items' keys (sortByKeys). Owners
    // that share a key, and keys far past the owners' count, are left to the other lookups.
    template<typename Item, typename TextOf>
    void rank(const std::vector<Item>& owners, TextOf textOf, const std::vector<int>& keys)
    {
        rank(owners, textOf);
        std::vector<const void*> keyed(owners.begin(), owners.end());
        keyOwners(keyed, keys);
    }

    // The kept rank of the owner's text, or -1 when the owner was not ranked with this text.
    int64_t rankOf(const void* owner, UnitSpan text) const;
    int64_t rankOf(const void* owner, const String& text) const { return rankOf(owner, UnitSpan::of(text)); }
    int64_t rankOf(const void* owner, NarrowableUnits text) const;
    // The same without the text check, for a caller that knows no owner's text changed and no
    // owner was freed since the ranks were made: -1 only when the owner was not ranked.
    int64_t rankOfUnchanged(const void* owner) const;

    // Reorders `items` as sortNaturally would, through the kept ranks; leaves them and answers
    // false when one of them is a miss. `textsUnchanged` as for rankOfUnchanged.
    template<typename Item, typename TextOf>
    bool sort(std::vector<Item>& items, TextOf textOf, bool descending, bool textsUnchanged = false) const
    {
        std::vector<uint32_t> ranks;
        ranks.reserve(items.size());
        for (const Item& item : items) {
            int64_t rank = textsUnchanged ? rankOfUnchanged(item) : rankOf(item, textOf(item));
            if (rank < 0)
                return false;
            ranks.push_back(uint32_t(rank));
        }
        std::vector<Item> sorted;
        sorted.reserve(items.size());
        for (uint32_t position : positionsByRank(ranks, descending))
            sorted.push_back(std::move(items[position]));
        items = std::move(sorted);
        return true;
    }

    // Reorders `items` and their keys (`keys[i]` is item i's) as sortNaturally would, through the
    // ranks found by the keys, for a caller that knows no owner's text changed and no owner was
    // freed since the ranks were made; leaves both and answers false when an item is not the
    // owner ranked under its key.
    template<typename Item>
    bool sortByKeys(std::vector<Item>& items, std::vector<int>& keys, bool descending) const
    {
        if (keys.size() != items.size())
            return false;
        std::vector<uint32_t> ranks;
        ranks.reserve(items.size());
        for (size_t index = 0; index < items.size(); ++index) {
            int64_t rank = rankOfKeyed(items[index], keys[index]);
            if (rank < 0)
                return false;
            ranks.push_back(uint32_t(rank));
        }
        // Already in order, as a list filtered from a sorted one is: a stable sort leaves it.
        if (descending ? std::is_sorted(ranks.begin(), ranks.end(), std::greater<>())
                       : std::is_sorted(ranks.begin(), ranks.end()))
            return true;
        std::vector<Item> sorted;
        std::vector<int> sortedKeys;
        sorted.reserve(items.size());
        sortedKeys.reserve(items.size());
        for (uint32_t position : positionsByRank(ranks, descending)) {
            sorted.push_back(std::move(items[position]));
            sortedKeys.push_back(keys[position]);
        }
        items = std::move(sorted);
        keys = std::move(sortedKeys);
        return true;
    }
    // The kept rank of the owner ranked under `key`, or -1 when that is not `owner`.
    int64_t rankOfKeyed(const void* owner, int key) const
    {
        if (key < 0 || size_t(key) >= m_byKey.size() || !owner)
            return -1;
        const Keyed& keyed = m_byKey[size_t(key)];
        return keyed.owner == owner ? int64_t(keyed.rank) : -1;
    }

    void clear();
    size_t count() const { return m_ranked.size(); }

private:
    struct Ranked {
        const void* owner;
        uint32_t rank;
        uint32_t offset;
        uint32_t length;
    };
    static constexpr uint32_t emptySlot = UINT32_MAX;

    static UnitSpan spanOf(const String& text) { return UnitSpan::of(text); }
    static UnitSpan spanOf(UnitSpan text) { return text; }
    void rankTexts(const std::vector<std::pair<const void*, UnitSpan>>& texts);
    // The owner's entry; null when it was not ranked.
    const Ranked* rankedOf(const void* owner) const;
    void keyOwners(const std::vector<const void*>& owners, const std::vector<int>& keys);
    // The slot of the owner's index in `m_ranked`, or the empty slot where it would go.
    size_t slotIndex(const void* owner) const;
    // The positions of `ranks` in rank order, equal ranks in the order given; `descending`
    // reverses the ranks but not the equal ones.
    std::vector<uint32_t> positionsByRank(const std::vector<uint32_t>& ranks, bool descending) const;

    // The owners in the order ranked, which is the order a later sort mostly asks for them in.
    std::vector<Ranked> m_ranked;
    // Indices into `m_ranked` by the owner's address, open addressing, at most half full.
    std::vector<uint32_t> m_slots;
    std::vector<uint16_t> m_units;
    uint32_t m_rankCount { 0 };
    // The owners and their ranks by the owners' keys, side by side so that a lookup reaches
    // memory once; no owner where none or several.
    struct Keyed {
        const void* owner;
        uint32_t rank;
    };
    std::vector<Keyed> m_byKey;
};

} // namespace orvel
