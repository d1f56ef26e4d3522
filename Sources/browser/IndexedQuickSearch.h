#pragma once

#include "catalog/CatalogueSearchIndex.h"
#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvel {

// The grid's quick search for the items the catalogue's search index holds, answered from the
// index without reading the items: the index's folded copies of the names and paths are scanned
// whole, once, and each distinct value, keyword, codec, size and media type is tested once per
// rebuild. It answers as the item-by-item search does, dates aside: those are the item's own.
class IndexedQuickSearch {
public:
    enum class Answer {
        Found,
        // Found in nothing but, perhaps, the item's dates.
        NotFound,
        // The index saw no record of the item: the item is to be searched itself.
        AskItem,
    };

    // `folded`: the text searched for, in its search form (core/SearchFold.h); `typeNames`: the
    // folded names of the media types 0 .. typeCount - 1; `fitsNumber`: whether the sizes are
    // searched too.
    IndexedQuickSearch(const CatalogueSearchIndex& index, const String& folded, bool fitsNumber,
        const String* typeNames, int typeCount);

    // For an item the index holds under `urlID`.
    Answer answer(size_t urlID);

private:
    bool inFolded(const String& text) const { return text.findCaseInsensitive(m_folded) >= 0; }
    // Whether the text of slot `slot` holds the search, each slot tested once: `known` keeps
    // 0 unknown, 1 not found, 2 found.
    template<typename TextOf>
    bool hitOf(std::vector<uint8_t>& known, uint32_t slot, TextOf&& textOf) const;
    bool sizeHit(int32_t size);

    // The index columns, each asked for once: asking is not free.
    const std::vector<int32_t>& m_mediaTypes;
    const CatalogueSearchIndex::Values& m_values;
    const CatalogueSearchIndex::Keywords& m_keywords;
    const CatalogueSearchIndex::Sizes* m_sizes;
    String m_folded;
    std::u16string_view m_units;
    // 1 where the item's name or path holds the search.
    std::vector<uint8_t> m_textHits;
    std::vector<uint8_t> m_typeHits;
    std::vector<uint8_t> m_valueHits;
    std::vector<uint8_t> m_keywordHits;
    std::vector<uint8_t> m_codecHits;
    std::unordered_map<int32_t, bool> m_sizeHits;
};

} // namespace orvel
