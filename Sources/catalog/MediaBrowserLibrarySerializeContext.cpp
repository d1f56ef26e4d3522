/*
 * Numbers texts and items while a catalogue is written, and turns pool indexes back into texts,
 * keys and codecs while one is read. Both sides remember earlier answers, so repeated texts and
 * values are cheap. On reading, the pools have to be filled before any index is resolved, and
 * resolveReadPools has to finish before several threads share the context.
 */
#include "catalog/MediaBrowserLibrarySerializeContext.h"

#include "catalog/MediaBrowserFile.h"
#include "core/Stream.h"
#include "metadata/MBMetadata.h"

#include <algorithm>

namespace orvel {

int MediaBrowserLibrarySerializeContext::poolIndex(int pool, UnitSpan text)
{
    // The index test comes first: at -1 nothing is remembered yet, and an empty text would
    // otherwise equal the empty initial span.
    if (m_lastIndexes[pool] >= 0 && text == m_lastTexts[pool])
        return m_lastIndexes[pool];
    int index = writtenPools[pool].indexOf(text);
    // The span is taken from the pool's own copy, because the caller's text may be gone by the
    // next call.
    m_lastTexts[pool] = UnitSpan::of(writtenPools[pool].texts()[size_t(index)]);
    m_lastIndexes[pool] = index;
    return index;
}

int MediaBrowserLibrarySerializeContext::itemIndex(int urlID, const MediaBrowserFile* item)
{
    if (writtenItems && !writtenItems->empty()) {
        auto entries = writtenItems->begin();
        size_t count = writtenItems->size();
        // Galloping from the last place: a run of ascending ids walks the items once, a lone
        // lookup costs a logarithm.
        size_t low = m_itemPlace < count && entries[m_itemPlace].first <= urlID ? m_itemPlace : 0;
        // With ids 10, 20 to 80 and 60 wanted from place 0, low goes to 1, then 3; place 7 holds
        // 80, so the search covers places 3 to 7 and finds 5.
        size_t step = 1;
        while (low + step < count && entries[low + step].first < urlID) {
            low += step;
            step *= 2;
        }
        size_t high = std::min(count, low + step + 1);
        auto found = std::lower_bound(entries + low, entries + high, urlID,
            [](const auto& entry, int id) { return entry.first < id; });
        size_t place = size_t(found - entries);
        // The pointer must match as well as the id; an item filed elsewhere under the same id is
        // looked up among those set aside.
        if (place < count && found->first == urlID && found->second == item) {
            m_itemPlace = place;
            return int(place);
        }
    }
    return setAsideIndexes.find(item);
}

int MediaBrowserLibrarySerializeContext::itemIndex(MediaBrowserFile* item) { return itemIndex(item->urlID(), item); }

void MediaBrowserLibrarySerializeContext::notePoolSpots(long long recordStart, long long valuesAt, size_t valueCount)
{
    recordStarts.push_back(recordStart);
    // Each value entry takes 8 bytes with its pool index in the last 4: for valuesAt 100 and three
    // values the spots are 104, 112 and 120.
    for (size_t value = 0; value < valueCount; ++value)
        valueSpots.push_back(valuesAt + (long long)(value * 8 + 4));
}

bool MediaBrowserLibrarySerializeContext::poolText(int pool, int index, String& text) const
{
    UnitSpan units;
    if (!poolUnits(pool, index, units))
        return false;
    text = String(units.units, units.length);
    return true;
}

bool MediaBrowserLibrarySerializeContext::poolUnits(int pool, int index, UnitSpan& text) const
{
    if (!readPools[pool].contains(index))
        return false;
    text = readPools[pool].at(index);
    return true;
}

int MediaBrowserLibrarySerializeContext::valuePoolIndex(long long key)
{
    // The 0 is a placeholder, replaced at once for a new key, so the key's text is made only the
    // first time.
    auto [entry, added] = m_valueIndexes.try_emplace(key, 0);
    if (added)
        entry->second = poolIndex(ValuePool, MBMetadata::keyToString(key));
    return entry->second;
}

bool MediaBrowserLibrarySerializeContext::valueKey(int index, long long& key)
{
    UnitSpan units;
    if (!poolUnits(ValuePool, index, units))
        return false;
    size_t count = size_t(readPools[ValuePool].size());
    // The bounds check above makes the index valid for both vectors once they have the pool's
    // size. A key of 0 proves nothing by itself; the flag tells whether it was looked up.
    if (m_valueKeys.size() != count) {
        m_valueKeys.assign(count, 0);
        m_valueKeyKnown.assign(count, false);
    }
    if (!m_valueKeyKnown[size_t(index)]) {
        m_valueKeys[size_t(index)] = MBMetadata::stringToKey(String(units.units, units.length));
        m_valueKeyKnown[size_t(index)] = true;
    }
    key = m_valueKeys[size_t(index)];
    return true;
}

bool MediaBrowserLibrarySerializeContext::codecText(int index, SharedText& codec)
{
    UnitSpan units;
    if (!poolUnits(CodecPool, index, units))
        return false;
    size_t count = size_t(readPools[CodecPool].size());
    if (m_codecs.size() != count) {
        m_codecs.assign(count, SharedText());
        m_codecKnown.assign(count, false);
    }
    if (!m_codecKnown[size_t(index)]) {
        m_codecs[size_t(index)] = String(units.units, units.length);
        m_codecKnown[size_t(index)] = true;
    }
    codec = m_codecs[size_t(index)];
    return true;
}

void MediaBrowserLibrarySerializeContext::resolveReadPools()
{
    // Filling the caches later from several threads would race even at different indexes, since
    // the flags of a vector<bool> share storage.
    long long key = 0;
    for (int index = 0; index < readPools[ValuePool].size(); ++index)
        valueKey(index, key);
    SharedText codec;
    for (int index = 0; index < readPools[CodecPool].size(); ++index)
        codecText(index, codec);
}

int MediaBrowserLibrarySerializeContext::readCount(Stream& stream, long long minimumEntryBytes)
{
    int count = 0;
    stream >> count;
    if (stream.hasFailed() || count <= 0)
        return 0;
    // The product is formed in long long, so a large count cannot overflow it.
    if (!stream.expectBytes(count * minimumEntryBytes))
        return 0;
    return count;
}

} // namespace orvel
