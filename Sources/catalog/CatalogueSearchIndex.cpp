/*
 * Answers search conditions for a whole catalogue at once, from columns indexed by item id that
 * are copied out of the items. The constructor only files the items under their ids; a column is
 * read on first use, under a once flag or a lock, so threads share one reading. answer() returns a
 * kept answer or lets compute() scan the text or number columns, giving one byte for each id slot,
 * 0 where no item lies. An index made from a previous one can take over its folded texts while the
 * text revision is unchanged.
 */
#include "catalog/CatalogueSearchIndex.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "core/SearchFold.h"
#include "core/WideUnits.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel {

using namespace MediaFileCondition;

namespace {

// The number fields that answers() accepts. answerNumber() needs a case for a field added here, as
// its default works out the surface size.
bool isIndexedNumber(int field)
{
    switch (field) {
    case StaticMetadata_Width:
    case StaticMetadata_Height:
    case StaticMetadata_Rate:
    case StaticMetadata_FileSize:
    case StaticMetadata_SurfaceSize:
        return true;
    default:
        return false;
    }
}

// The view borrows the units, so the text has to outlive it.
std::u16string_view unitsOf(UnitSpan text)
{
    return { reinterpret_cast<const char16_t*>(text.units), size_t(text.length) };
}

std::u16string_view unitsOf(const String& text) { return unitsOf(UnitSpan::of(text)); }

// Numbers each distinct key in the order first met, adding it to `keys` under its number.
template<typename Key>
class DistinctSlots {
public:
    // The vector is only referred to: it must outlive this object and be changed by nothing else
    // meanwhile, as its size is the next number.
    explicit DistinctSlots(std::vector<Key>& keys)
        : m_keys(keys)
    {
    }

    // Keys 7, 9, 7 get the numbers 0, 1, 0 and leave 7, 9 in the vector.
    uint32_t slotOf(const Key& key)
    {
        auto [found, isNew] = m_slots.try_emplace(key, uint32_t(m_keys.size()));
        if (isNew)
            m_keys.push_back(key);
        return found->second;
    }

private:
    std::vector<Key>& m_keys;
    std::unordered_map<Key, uint32_t> m_slots;
};

// The first position at or after `from` where `needle` (not empty) starts in `text`, or npos.
// Eight positions are tried at once by their first and last units, the rest compared only
// where both agree.
size_t findUnits(std::u16string_view text, size_t from, std::u16string_view needle)
{
    const size_t length = needle.size();
    // This also keeps the unsigned subtraction below from wrapping.
    if (text.size() < length)
        return std::u16string_view::npos;
    const size_t lastStart = text.size() - length;
    const char16_t* units = text.data();
    const char16_t first = needle.front();
    const char16_t last = needle.back();
    // Called once the first units agree, so it starts at the second; for a needle of one unit it
    // compares nothing and holds.
    auto holdsAt = [&](size_t at) {
        return std::char_traits<char16_t>::compare(units + at + 1, needle.data() + 1, length - 1) == 0;
    };
    size_t at = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    // A block runs only if all eight starts are possible ones, which also keeps the load of the
    // tails inside the text. With 20 units and a needle of 3 the last start is 17: blocks run at 0
    // and 8, and the loop below tries 16 and 17.
    for (; at + 8 <= lastStart + 1; at += 8) {
        __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + length - 1));
        // Two mask bits for each unit.
        __m128i matches = _mm_and_si128(_mm_cmpeq_epi16(heads, firsts), _mm_cmpeq_epi16(tails, lasts));
        unsigned both = unsigned(_mm_movemask_epi8(matches));
        while (both != 0) {
            // A match at the fourth unit sets bits 6 and 7; the lowest, 6, halved gives offset 3.
            size_t offset = size_t(__builtin_ctz(both)) / 2;
            if (holdsAt(at + offset))
                return at + offset;
            // Each step clears the lowest set bit, so two of them drop the pair of the unit just
            // tried.
            both &= both - 1;
            both &= both - 1;
        }
    }
#endif
    // The starts too few for a block, or every start where there is no SSE2. A `from` beyond the
    // last start falls through to npos.
    for (; at <= lastStart; ++at) {
        if (units[at] == first && units[at + length - 1] == last && holdsAt(at))
            return at;
    }
    return std::u16string_view::npos;
}

// Items lie all over the heap: each is asked for from memory this many items before it is read,
// so that the fetches overlap instead of following one another.
constexpr size_t fetchDistance = 16;

// A prefetch is only a hint: it changes no value and does not fault, whatever the address.
void fetch(const void* address) { __builtin_prefetch(address); }

} // namespace

// The item vector is shared because the texts passed on to a later index are matched against it,
// perhaps after this index has gone. m_items refers into it, so m_heldItems has to be initialised
// first.
CatalogueSearchIndex::CatalogueSearchIndex(MediaBrowserLibrary& catalogue, const CatalogueSearchIndex* previous)
    : m_heldItems(std::make_shared<std::vector<MediaBrowserFile*>>())
    , m_items(*m_heldItems)
{
    if (previous) {
        takeKnownTexts(m_names, previous->m_names);
        takeKnownTexts(m_paths, previous->m_paths);
    }
    auto& items = catalogue.items();
    // The map is in id order: its last key bounds the ids.
    size_t limit = 0;
    // An empty map has no last entry to step back to. With keys 0, 2 and 5 the limit is 6, and
    // slots 1, 3 and 4 stay null.
    if (items.size() != 0) {
        int last = std::prev(items.end())->first;
        limit = last >= 0 ? size_t(last) + 1 : 0;
    }
    m_items.assign(limit, nullptr);
    // An item the last index held under the same key was found there under its own id, which
    // an item never changes: only the others are read.
    auto heldBefore = [previous](int key, const MediaBrowserFile* item) {
        // A negative key turns into a huge size_t and fails the bounds test.
        return previous && size_t(key) < previous->m_items.size() && previous->m_items[size_t(key)] == item;
    };
    const size_t count = items.size();
    for (size_t index = 0; index < count; ++index) {
        if (index + fetchDistance < count) {
            auto [key, ahead] = *(items.begin() + std::ptrdiff_t(index + fetchDistance));
            if (ahead && key >= 0 && !heldBefore(key, ahead))
                fetch(&ahead->rate + 1);
        }
        auto [key, item] = *(items.begin() + std::ptrdiff_t(index));
        // An entry that cannot be filed under its own id is left out, and m_complete turns false
        // to record that the index does not cover the whole map.
        if (key < 0 || !item || (!heldBefore(key, item) && item->urlID() != key)) {
            m_complete = false;
            continue;
        }
        m_items[size_t(key)] = item;
        ++m_count;
    }
}

const std::vector<int32_t>& CatalogueSearchIndex::mediaTypes() const
{
    readHeads();
    return m_mediaTypes;
}

const std::vector<int32_t>& CatalogueSearchIndex::rates() const
{
    readHeads();
    return m_rates;
}

// One walk fills both columns, so whichever of rates() and mediaTypes() is called first pays for
// both. Slots without an item stay 0, the same as a stored 0; only m_items tells the two apart.
void CatalogueSearchIndex::readHeads() const
{
    std::call_once(m_headsRead, [this] {
        m_rates.assign(m_items.size(), 0);
        m_mediaTypes.assign(m_items.size(), 0);
        forEachItem(
            [](const MediaBrowserFile& item) {
                fetch(&item.mediaType);
                fetch(&item.rate);
            },
            [this](size_t id, const MediaBrowserFile& item) {
                m_rates[id] = item.rate;
                m_mediaTypes[id] = item.mediaType;
            });
    });
}

// Visits the held items in ascending id order. fetchAhead gets an item sixteen slots further on
// and should only take addresses in it: reading a value there would wait for the very memory being
// asked for.
template<typename FetchAhead, typename Visit>
void CatalogueSearchIndex::forEachItem(FetchAhead&& fetchAhead, Visit&& visit) const
{
    const size_t limit = m_items.size();
    for (size_t id = 0; id < limit; ++id) {
        if (id + fetchDistance < limit && m_items[id + fetchDistance])
            fetchAhead(*m_items[id + fetchDistance]);
        if (MediaBrowserFile* item = m_items[id])
            visit(id, *item);
    }
}

// Searches the joined texts of all items in one pass instead of one search for each item. With the
// texts "abc", "" and "cab" the starts are 0, 3, 3, 6; the needle "ca" is found at 3, the slot
// moves past the empty text to 2, and marks[2] is set. The needle must not be empty.
void CatalogueSearchIndex::Texts::markHolders(std::u16string_view needle, std::vector<uint8_t>& marks) const
{
    std::u16string_view all(reinterpret_cast<const char16_t*>(units.data()), units.size());
    // Matches come in ascending order, so the slot only moves forward. A match lies before the
    // final start, which closes the last text, so starts[id + 1] stays within the vector.
    size_t id = 0;
    for (size_t at = findUnits(all, 0, needle); at != std::u16string_view::npos; ) {
        // The item whose text the position lies in, the last whose text starts at or before it:
        // mostly one of the next few, as a short needle is found in most texts.
        for (int step = 0; step < 8 && starts[id + 1] <= at; ++step)
            ++id;
        if (starts[id + 1] <= at) {
            // The first start beyond the position belongs to the text after the holder. Empty
            // texts that share the holder's start are stepped over, as the last of the equal
            // starts is taken.
            auto next = std::upper_bound(starts.begin() + std::ptrdiff_t(id) + 1, starts.end(), uint32_t(at));
            id = size_t(next - starts.begin()) - 1;
        }
        size_t end = starts[id + 1];
        // Texts are joined without a separator, so a match may run over a border: "ab" and "ca"
        // hold "bc" at 1, which ends at 3, beyond the first text's end at 2, and counts for
        // neither.
        if (at + needle.size() <= end) {
            marks[id] = 1;
            // One match settles the item, so the search goes on at the next item's text.
            at = findUnits(all, end, needle);
        } else {
            // Across the end of the item's text.
            at = findUnits(all, at + 1, needle);
        }
    }
}

// Follows the pointers from item to record to the record's parts in three stages, 48, 32 and 16
// slots ahead, so that each stage reads only what the one before has asked for. Visits run in
// ascending id order over the held items, and the record passed is null for an item without one.
template<typename FetchParts, typename Visit>
void CatalogueSearchIndex::forEachRecord(FetchParts&& fetchParts, Visit&& visit) const
{
    const size_t limit = m_items.size();
    // Null beyond the last slot, so the stages below need no bounds tests of their own.
    auto itemAt = [&](size_t id) -> const MediaBrowserFile* { return id < limit ? m_items[id] : nullptr; };
    for (size_t id = 0; id < limit; ++id) {
        // The record's address lies next to the rate.
        if (const MediaBrowserFile* ahead = itemAt(id + 3 * fetchDistance))
            fetch(&ahead->rate);
        if (const MediaBrowserFile* ahead = itemAt(id + 2 * fetchDistance); ahead && ahead->metadata()) {
            fetch(&ahead->metadata()->fields);
            fetch(&ahead->metadata()->keywords);
        }
        if (const MediaBrowserFile* ahead = itemAt(id + fetchDistance))
            fetchParts(*ahead, ahead->metadata());
        if (MediaBrowserFile* item = m_items[id])
            visit(id, *item, item->metadata());
    }
}

template<typename TextOf, typename AppendText>
CatalogueSearchIndex::Texts CatalogueSearchIndex::textsOf(TextOf&& textOf, AppendText&& append) const
{
    Texts texts;
    // One start more than there are slots: the text of an id runs from its start to the next one.
    texts.starts.reserve(m_items.size() + 1);
    // Only a starting capacity; the buffer grows when the texts need more.
    texts.units.reserve(m_count * 16);
    // Two steps ahead: the item's path, whose units' address is then read to fetch the text,
    // which lies in them.
    const size_t limit = m_items.size();
    for (size_t id = 0; id < limit; ++id) {
        if (id + 2 * fetchDistance < limit && m_items[id + 2 * fetchDistance])
            fetch(m_items[id + 2 * fetchDistance]);
        if (id + fetchDistance < limit && m_items[id + fetchDistance])
            fetch(textOf(*m_items[id + fetchDistance]).data);
        // Pushed for an empty slot too, which gives it an empty text and keeps the starts in step
        // with the ids.
        texts.starts.push_back(uint32_t(texts.units.size()));
        if (const MediaBrowserFile* item = m_items[id])
            append(textOf(*item), texts.units);
    }
    // Closes the text of the last slot.
    texts.starts.push_back(uint32_t(texts.units.size()));
    return texts;
}

namespace {

NarrowableUnits nameOf(const MediaBrowserFile& item) { return item.displayNameUnits(); }
NarrowableUnits pathOf(const MediaBrowserFile& item) { return item.urlUnits(); }

// The texts are folded once, here, so that a condition's folded value can be compared with them
// unit by unit.
void appendFolded(NarrowableUnits text, std::vector<uint16_t>& units)
{
    WideUnits wide(text);
    appendSearchFolded(wide.span().units, wide.span().length, units);
}

} // namespace

const CatalogueSearchIndex::Texts& CatalogueSearchIndex::names() const
{
    return texts(m_names, nameOf, appendFolded);
}

const CatalogueSearchIndex::Texts& CatalogueSearchIndex::foldedPaths() const
{
    return texts(m_paths, pathOf, appendFolded);
}

template<typename TextOf, typename AppendText>
const CatalogueSearchIndex::Texts& CatalogueSearchIndex::texts(TextColumn& column, TextOf&& textOf, AppendText&& append) const
{
    // The acquire pairs with the release store below: a thread that sees `read` set also sees the
    // finished texts and needs no lock.
    if (!column.read.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(column.lock);
        // Another thread may have read the column while this one waited for the lock, whose own
        // ordering makes a relaxed load enough here.
        if (!column.read.load(std::memory_order_relaxed)) {
            // Taken before the items are read: if the revision moves on during the reading, the
            // texts are filed under the older one, and a later index will not take them over.
            uint64_t revision = MediaBrowserFile::textRevision();
            column.texts = textsFrom(column.source.get(), revision, textOf, append);
            column.known = std::make_shared<const KnownTexts>(KnownTexts { m_heldItems, column.texts, revision });
            // Lets go of the earlier index's items and texts, which are of no more use once this
            // column has its own.
            column.source.reset();
            // Stored last, as from here on other threads use the texts without the lock.
            column.read.store(true, std::memory_order_release);
        }
    }
    return *column.texts;
}

// The lock keeps out a texts() call on the previous index, which sets `known` and drops `source`
// under it. The new column belongs to an index still being built, so its own lock is not needed.
// When index A was read and B never was, C made from B still gets A's texts.
void CatalogueSearchIndex::takeKnownTexts(TextColumn& column, TextColumn& previous)
{
    // The texts the last index read, or those it could have taken.
    std::lock_guard<std::mutex> hold(previous.lock);
    column.source = previous.read ? previous.known : previous.source;
}

// The items' texts, taken from `source` where it read them from the same items at the same text
// revision, else read from the items.
template<typename TextOf, typename AppendText>
std::shared_ptr<const CatalogueSearchIndex::Texts> CatalogueSearchIndex::textsFrom(
    const KnownTexts* source, uint64_t textRevision, TextOf&& textOf, AppendText&& append) const
{
    // Under another revision even an item held before may have a new text, so nothing is taken
    // over.
    if (!source || source->textRevision != textRevision)
        return std::make_shared<const Texts>(textsOf(textOf, append));
    const std::vector<MediaBrowserFile*>& knownItems = *source->items;
    // With the same item in each slot the finished texts are shared, without a copy.
    if (knownItems == m_items)
        return source->texts;
    const Texts& known = *source->texts;
    auto made = std::make_shared<Texts>();
    made->starts.reserve(m_items.size() + 1);
    made->units.reserve(known.units.size());
    for (size_t id = 0; id < m_items.size(); ++id) {
        made->starts.push_back(uint32_t(made->units.size()));
        const MediaBrowserFile* item = m_items[id];
        if (!item)
            continue;
        // The old texts are already folded, so their units are copied as they are: with old starts
        // 0, 3, 7, slot 1 takes units 3 to 6. The bounds test comes first because the catalogue
        // may hold higher ids than before.
        if (id < knownItems.size() && knownItems[id] == item)
            made->units.insert(made->units.end(), known.units.begin() + known.starts[id], known.units.begin() + known.starts[id + 1]);
        else
            append(textOf(*item), made->units);
    }
    made->starts.push_back(uint32_t(made->units.size()));
    return made;
}

// Width, height and file size are read in one walk on first use. The surface size has no column:
// answerNumber() multiplies the two it needs.
const CatalogueSearchIndex::Sizes& CatalogueSearchIndex::sizes() const
{
    std::call_once(m_sizesMade, [this] {
        const size_t limit = m_items.size();
        m_sizes.widths.assign(limit, 0);
        m_sizes.heights.assign(limit, 0);
        m_sizes.fileSizes.assign(limit, 0);
        forEachItem(
            [](const MediaBrowserFile& item) {
                fetch(&item.width);
                fetch(&item.fileSize);
            },
            [this](size_t id, const MediaBrowserFile& item) {
                m_sizes.widths[id] = item.width;
                m_sizes.heights[id] = item.height;
                m_sizes.fileSizes[id] = item.fileSize;
            });
    });
    return m_sizes;
}

// Read once for each field asked for. The lock is held through the reading, so a second caller
// waits and finds the column made. It lies behind a unique_ptr, so the reference returned stays
// good when columns for other fields are added.
const CatalogueSearchIndex::RecordValues& CatalogueSearchIndex::recordValues(int field) const
{
    std::lock_guard<std::mutex> hold(m_recordValuesLock);
    auto& values = m_recordValues[field];
    if (!values) {
        auto made = std::make_unique<RecordValues>();
        // Slots without an item, and items without a record, keep noRecord.
        made->slots.assign(m_items.size(), noRecord);
        DistinctSlots<long long> distinct(made->keys);
        forEachRecord(
            [](const MediaBrowserFile&, const MBMetadata* record) {
                // An empty container has no first element whose address could be taken.
                if (record && !record->fields.empty())
                    fetch(&*record->fields.begin());
            },
            [&](size_t id, const MediaBrowserFile&, const MBMetadata* record) {
                if (!record)
                    return;
                auto found = record->fields.find(field);
                // A record that lacks the field counts as holding 0 and shares the number of a
                // stored 0.
                made->slots[id] = distinct.slotOf(found != record->fields.end() ? found->second : 0);
            });
        // Put in place only when complete, so a reading cut short by an exception leaves the field
        // unread for the next call.
        values = std::move(made);
    }
    return *values;
}

// The keywords of an id are slots[starts[id]] up to slots[starts[id + 1]], each a number into
// `keys`, so a test made once for each distinct key serves all items.
const CatalogueSearchIndex::Keywords& CatalogueSearchIndex::keywords() const
{
    std::call_once(m_keywordsMade, [this] {
        Keywords& made = m_keywords;
        DistinctSlots<int> distinct(made.keys);
        const size_t limit = m_items.size();
        made.starts.reserve(limit + 1);
        made.slots.reserve(m_count);
        made.hasRecord.assign(limit, 0);
        forEachRecord(
            [](const MediaBrowserFile&, const MBMetadata* record) {
                if (record && !record->keywords.empty())
                    fetch(&*record->keywords.begin());
            },
            [&](size_t id, const MediaBrowserFile&, const MBMetadata* record) {
                // Empty slots are not visited, so their starts are caught up here. With items at
                // ids 0 and 3, the visit of 3 finds one start and adds those of 1, 2 and 3, all at
                // the same position.
                while (made.starts.size() <= id)
                    made.starts.push_back(uint32_t(made.slots.size()));
                if (!record)
                    return;
                // Tells an item whose record has no keywords from one without a record; both have
                // an empty span.
                made.hasRecord[id] = 1;
                for (int key : record->keywords)
                    made.slots.push_back(distinct.slotOf(key));
            });
        // Covers the empty slots after the last item and adds the closing start.
        while (made.starts.size() <= limit)
            made.starts.push_back(uint32_t(made.slots.size()));
    });
    return m_keywords;
}

const CatalogueSearchIndex::Values& CatalogueSearchIndex::values() const
{
    std::call_once(m_valuesMade, [this] {
        Values& made = m_values;
        DistinctSlots<long long> distinct(made.keys);
        // Codecs are shared texts: most items name one of a few, by the same address.
        std::unordered_map<const String*, uint32_t> slotOfCodec;
        auto codecSlotOf = [&](const String& codec) {
            auto [found, isNew] = slotOfCodec.try_emplace(&codec, uint32_t(made.codecs.size()));
            if (isNew)
                made.codecs.push_back(codec);
            return found->second;
        };
        const size_t limit = m_items.size();
        made.starts.reserve(limit + 1);
        made.hasRecord.assign(limit, 0);
        // A slot without an item holds 0 as well, which is also the number of the first codec met,
        // so m_items has to be asked first.
        made.videoCodecs.assign(limit, 0);
        made.soundCodecs.assign(limit, 0);
        forEachRecord(
            [](const MediaBrowserFile& item, const MBMetadata* record) {
                fetch(&item);
                if (const void* values = item.userMetadata.storage())
                    fetch(values);
                if (record && !record->fields.empty())
                    fetch(&*record->fields.begin());
            },
            [&](size_t id, const MediaBrowserFile& item, const MBMetadata* record) {
                while (made.starts.size() <= id)
                    made.starts.push_back(uint32_t(made.slots.size()));
                // The item's own values and then those of its record go into one span without
                // their fields: it tells which values an item holds, not where.
                for (auto [field, key] : item.userMetadata)
                    made.slots.push_back(distinct.slotOf(key));
                if (record) {
                    made.hasRecord[id] = 1;
                    for (auto& [field, key] : record->fields)
                        made.slots.push_back(distinct.slotOf(key));
                }
                made.videoCodecs[id] = codecSlotOf(item.videoCodec());
                made.soundCodecs[id] = codecSlotOf(item.soundCodec());
            });
        while (made.starts.size() <= limit)
            made.starts.push_back(uint32_t(made.slots.size()));
    });
    return m_values;
}

// Callers have to ask this first, as answer() does no check of its own. A text condition refused
// here would come out as 0 for every item, and a refused number condition other than IsEmpty would
// be compared as IsBiggerThan.
bool CatalogueSearchIndex::answers(const MediaFileFindConditionBlockField& condition)
{
    if (condition.MetadataID == StaticMetadata_Name || condition.MetadataID == StaticMetadata_FilePath) {
        switch (condition.Condition) {
        case Contains:
        case DoesNotContain:
        case BeginsWith:
        case EndsWith:
        case IsEqualTo:
        case IsEmpty:
            return true;
        default:
            return false;
        }
    }
    if (isIndexedNumber(condition.MetadataID)) {
        switch (condition.Condition) {
        case IsEqualTo:
        case IsSmallerThan:
        case IsBiggerThan:
        case IsEmpty:
            return true;
        default:
            return false;
        }
    }
    return false;
}

void CatalogueSearchIndex::answer(const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const
{
    if (takeKeptAnswer(condition, result))
        return;
    // No lock is held while scanning, so other questions are not held up. Two threads asking the
    // same at once may each work it out.
    compute(condition, result);
    keepAnswer(condition, result);
}

// Compares all that compute() takes from a condition. Another input to the scans has to be added
// here too, or an answer kept for a different question would be returned.
bool CatalogueSearchIndex::KeptAnswer::isFor(const MediaFileFindConditionBlockField& asked) const
{
    return field == asked.MetadataID && condition == asked.Condition && parsedInteger == asked.parsedInteger
        && value == asked.Value && foldedValue == asked.foldedValue;
}

bool CatalogueSearchIndex::takeKeptAnswer(
    const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const
{
    std::lock_guard<std::mutex> hold(m_keptLock);
    auto found
        = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptAnswer& kept) { return kept.isFor(condition); });
    if (found == m_kept.end())
        return false;
    // Copied under the lock, as another thread may drop the entry afterwards, and before the
    // rotation, which puts a different entry at this position.
    result = found->answers;
    // Moves the entry to the end as the latest used: A, B, C becomes B, C, A after a hit on A.
    std::rotate(found, found + 1, m_kept.end());
    return true;
}

void CatalogueSearchIndex::keepAnswer(
    const MediaFileFindConditionBlockField& condition, const std::vector<uint8_t>& result) const
{
    // The copy of the whole answer is made before the lock is taken, which keeps the locked part
    // short.
    KeptAnswer kept { condition.MetadataID, condition.Condition, condition.Value, condition.foldedValue,
        condition.parsedInteger, result };
    std::lock_guard<std::mutex> hold(m_keptLock);
    // The front entry is the one unused for longest, since hits and new entries go to the end.
    if (m_kept.size() == keptAnswerCount)
        m_kept.erase(m_kept.begin());
    m_kept.push_back(std::move(kept));
}

void CatalogueSearchIndex::compute(
    const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const
{
    // The zeros are part of the answer: the scans skip slots without an item and leave them as
    // they are.
    result.assign(m_items.size(), 0);
    if (condition.MetadataID == StaticMetadata_Name)
        answerText(names(), condition, result);
    else if (condition.MetadataID == StaticMetadata_FilePath)
        answerText(foldedPaths(), condition, result);
    else
        answerNumber(condition, result);
}

// As the item's test compares its folded name or path with the folded value: an empty one is
// never contained.
void CatalogueSearchIndex::answerText(
    const Texts& texts, const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const
{
    const int kind = condition.Condition;
    if (kind == Contains || kind == DoesNotContain) {
        std::u16string_view value = unitsOf(condition.foldedValue);
        if (!value.empty())
            texts.markHolders(value, result);
        if (kind == DoesNotContain) {
            // Turns the marks round for held items only: marks 1, 0, 0 with no item in the third
            // slot become 0, 1, 0. After an empty value no mark is set, so every item gets 1.
            for (size_t id = 0; id < m_items.size(); ++id)
                result[id] = m_items[id] && !result[id];
        }
        return;
    }
    std::u16string_view value = unitsOf(condition.foldedValue);
    std::u16string_view units(reinterpret_cast<const char16_t*>(texts.units.data()), texts.units.size());
    for (size_t id = 0; id < m_items.size(); ++id) {
        if (!m_items[id])
            continue;
        // Views into the shared buffer, so no text is copied for the comparison.
        std::u16string_view name = units.substr(texts.starts[id], texts.starts[id + 1] - texts.starts[id]);
        bool held = false;
        switch (kind) {
        case BeginsWith:
            // substr() stops at the end of the name, so a name shorter than the value simply
            // compares unequal.
            held = name.substr(0, value.size()) == value;
            break;
        case EndsWith:
            // The length test comes first, as the unsigned subtraction would wrap for a shorter
            // name and substr() would throw. For "photo.jpg" and ".jpg" it is 9 - 4, and the units
            // from 5 on are compared.
            held = value.size() <= name.size() && name.substr(name.size() - value.size()) == value;
            break;
        case IsEqualTo:
            held = name == value;
            break;
        case IsEmpty:
            held = name.empty();
            break;
        default:
            break;
        }
        result[id] = held;
    }
}

template<typename NumberAt>
void CatalogueSearchIndex::compareNumbers(
    const MediaFileFindConditionBlockField& condition, NumberAt&& numberAt, std::vector<uint8_t>& result) const
{
    const int64_t value = condition.parsedInteger;
    const int kind = condition.Condition;
    for (size_t id = 0; id < m_items.size(); ++id) {
        // The columns hold 0 for an empty slot, which would otherwise match a search for 0.
        if (!m_items[id])
            continue;
        int64_t number = numberAt(id);
        // Whatever is neither equal nor smaller is taken as bigger, so IsEmpty must be turned away
        // before this.
        result[id] = kind == IsEqualTo ? number == value : kind == IsSmallerThan ? number < value : number > value;
    }
}

void CatalogueSearchIndex::answerNumber(const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const
{
    // A number is never empty.
    if (condition.Condition == IsEmpty)
        return;
    switch (condition.MetadataID) {
    case StaticMetadata_Rate:
        // The lambda uses m_rates directly, so the column has to be read before it runs.
        readHeads();
        compareNumbers(condition, [this](size_t id) { return int64_t(m_rates[id]); }, result);
        return;
    case StaticMetadata_Width:
        // sizes() is called once, when the lambda is made, and its reference is used for every id.
        compareNumbers(condition, [&sizes = sizes()](size_t id) { return int64_t(sizes.widths[id]); }, result);
        return;
    case StaticMetadata_Height:
        compareNumbers(condition, [&sizes = sizes()](size_t id) { return int64_t(sizes.heights[id]); }, result);
        return;
    case StaticMetadata_FileSize:
        compareNumbers(condition, [&sizes = sizes()](size_t id) { return sizes.fileSizes[id]; }, result);
        return;
    default:
        // 32-bit signed, wrapping as the stored sizes always have.
        compareNumbers(condition,
            [&sizes = sizes()](size_t id) {
                // The product is formed unsigned because signed overflow is undefined: 50000 by
                // 50000 is 2500000000, which becomes -1794967296 and so counts as smaller than 1.
                return int64_t(int32_t(uint32_t(sizes.widths[id]) * uint32_t(sizes.heights[id])));
            },
            result);
        return;
    }
}

} // namespace orvel
