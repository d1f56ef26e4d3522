#pragma once

#include "core/String.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvel {

// The natural-order ranks of many owners' texts, kept so that the next sort of the same owners
// orders integers instead of texts. A kept rank counts only while the owner's text is the one
// that was ranked, which every lookup checks: an owner whose text changed, or another owner at a
// freed one's address, is a miss, never a wrong order. Owners are compared, never reached.
class NaturalRanks {
public:
    template<typename Item, typename TextOf>
    void rank(const std::vector<Item>& owners, TextOf textOf)
    {
        std::vector<std::pair<const void*, const String*>> texts;
        texts.reserve(owners.size());
        for (const Item& owner : owners)
            texts.emplace_back(owner, &textOf(owner));
        rankTexts(texts);
    }

    // The kept rank of the owner's text, or -1 when the owner was not ranked with this text.
    int64_t rankOf(const void* owner, const String& text) const;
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

    void rankTexts(const std::vector<std::pair<const void*, const String*>>& texts);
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
};

} // namespace orvel
