/*
 * Prepares the search in the constructor and then answers per item by looking up hits. Names and
 * paths are marked for all items in advance, while values, keywords, codecs and sizes are tested
 * when an item first needs them and remembered by slot or number. The index must outlive this
 * object, which keeps references to its columns.
 */
#include "browser/IndexedQuickSearch.h"

#include "catalog/CatalogueSearchIndex.h"
#include "metadata/MBMetadata.h"
#include "thesaurus/MBThesaurus.h"

#include <string>

namespace orvel {

// m_units is a view into m_folded, so m_folded must be declared before it and must not change
// afterwards.
IndexedQuickSearch::IndexedQuickSearch(const CatalogueSearchIndex& index, const String& folded, bool fitsNumber,
    const String* typeNames, int typeCount)
    : m_mediaTypes(index.mediaTypes())
    , m_values(index.values())
    , m_keywords(index.keywords())
    , m_sizes(fitsNumber ? &index.sizes() : nullptr)
    , m_folded(folded)
    , m_units(reinterpret_cast<const char16_t*>(m_folded.units()), size_t(m_folded.length()))
{
    for (int type = 0; type < typeCount; ++type)
        m_typeHits.push_back(inFolded(typeNames[type]));
    // The names and paths are scanned whole, once.
    m_textHits.assign(index.idLimit(), 0);
    if (!m_units.empty()) {
        index.names().markHolders(m_units, m_textHits);
        index.foldedPaths().markHolders(m_units, m_textHits);
    }
    m_valueHits.assign(m_values.keys.size(), 0);
    m_keywordHits.assign(m_keywords.keys.size(), 0);
    m_codecHits.assign(m_values.codecs.size(), 0);
}

// The text is fetched just once per slot, on its first use, however many items share it.
template<typename TextOf>
bool IndexedQuickSearch::hitOf(std::vector<uint8_t>& known, uint32_t slot, TextOf&& textOf) const
{
    uint8_t& hit = known[slot];
    if (hit == 0) [[unlikely]]
        hit = inFolded(textOf(slot)) ? 2 : 1;
    return hit == 2;
}

// Sizes are matched as decimal text, so a search for "92" finds 1920.
bool IndexedQuickSearch::sizeHit(int32_t size)
{
    auto [found, isNew] = m_sizeHits.try_emplace(size, false);
    if (isNew)
        found->second = String(std::to_string(size).c_str()).find(m_folded) >= 0;
    return found->second;
}

IndexedQuickSearch::Answer IndexedQuickSearch::answer(size_t urlID)
{
    // A record that came after the index was made is the item's alone.
    if (!m_values.hasRecord[urlID] || !m_keywords.hasRecord[urlID])
        return Answer::AskItem;
    // Both folded as the search is: a plain find answers as the folding find does.
    if (m_units.empty())
        return Answer::NotFound;
    if (m_textHits[urlID])
        return Answer::Found;
    // A negative type, or one with no name given, matches nothing.
    int32_t type = m_mediaTypes[urlID];
    if (type >= 0 && size_t(type) < m_typeHits.size() && m_typeHits[size_t(type)])
        return Answer::Found;
    auto codecOf = [this](uint32_t slot) -> const String& { return m_values.codecs[slot]; };
    // Video and sound codecs index the same list, so they share one table of hits.
    if (hitOf(m_codecHits, m_values.videoCodecs[urlID], codecOf) || hitOf(m_codecHits, m_values.soundCodecs[urlID], codecOf))
        return Answer::Found;
    if (m_sizes && (sizeHit(m_sizes->widths[urlID]) || sizeHit(m_sizes->heights[urlID])))
        return Answer::Found;
    auto valueOf = [this](uint32_t slot) { return MBMetadata::keyToString(m_values.keys[slot]); };
    // An item's slots lie between its start and the next one's: with starts 0, 2, 5, item 1 owns
    // slots 2, 3 and 4.
    for (uint32_t at = m_values.starts[urlID]; at < m_values.starts[urlID + 1]; ++at) {
        if (hitOf(m_valueHits, m_values.slots[at], valueOf))
            return Answer::Found;
    }
    auto keywordOf = [this](uint32_t slot) { return MBThesaurus::keyToString(m_keywords.keys[slot]); };
    for (uint32_t at = m_keywords.starts[urlID]; at < m_keywords.starts[urlID + 1]; ++at) {
        if (hitOf(m_keywordHits, m_keywords.slots[at], keywordOf))
            return Answer::Found;
    }
    return Answer::NotFound;
}

} // namespace orvel
