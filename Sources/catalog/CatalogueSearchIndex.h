#pragma once

#include "core/String.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace orvel {

class MediaBrowserFile;
class MediaBrowserLibrary;
struct MediaFileFindConditionBlockField;

// A catalogue's items laid out for scanning, by URL id: their folded names in one buffer and the
// numbers the conditions test in plain arrays. A condition on an indexed field is answered for
// every item in one pass over memory in order, instead of one scattered item at a time. The
// index stands for the items as they were when it was made: the catalogue keeps one while its
// change counter stands (MediaBrowserLibrary::searchIndex). Making it reads the catalogue's map
// and only the items the last index did not hold; each column is read from the items when a
// condition first asks for it.
class CatalogueSearchIndex {
public:
    // Made under the catalogue's data lock. `previous` (may be null) is the catalogue's index this
    // one replaces: the names and paths it read are taken from it for the very items it held, as
    // long as no path has changed since.
    explicit CatalogueSearchIndex(MediaBrowserLibrary& catalogue, const CatalogueSearchIndex* previous = nullptr);

    // Whether `answer` answers the condition exactly as the item's own test would.
    static bool answers(const MediaFileFindConditionBlockField& condition);
    // Sets one byte per URL id: 1 where the indexed item satisfies the condition.
    void answer(const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const;

    // Whether this very item is indexed under its id.
    bool holds(const MediaBrowserFile& item, int urlID) const
    {
        return urlID >= 0 && size_t(urlID) < m_items.size() && m_items[size_t(urlID)] == &item;
    }
    // Whether every entry of the catalogue's item map is indexed under its key.
    bool complete() const { return m_complete; }
    // The number of items indexed.
    size_t count() const { return m_count; }
    // One past the highest URL id indexed.
    size_t idLimit() const { return m_items.size(); }
    MediaBrowserFile* itemAt(size_t urlID) const { return m_items[urlID]; }
    // The media types and the rates by URL id.
    const std::vector<int32_t>& mediaTypes() const;
    const std::vector<int32_t>& rates() const;

    // One record field's values: the distinct interned value keys met (0 for no value), and by
    // URL id the slot of the item's key among them, or `noRecord` where the index saw no record
    // (its record answers must then be asked of the item).
    static constexpr uint32_t noRecord = UINT32_MAX;
    struct RecordValues {
        std::vector<long long> keys;
        std::vector<uint32_t> slots;
    };
    // Read from the records when a condition first asks for the field.
    const RecordValues& recordValues(int field) const;

    // The items' keyword keys by URL id: item i's are the distinct keys keys[slots[j]] for j in
    // [starts[i], starts[i + 1]); `hasRecord[i]` is 0 where the index saw no record.
    struct Keywords {
        std::vector<int> keys;
        std::vector<uint32_t> slots;
        std::vector<uint32_t> starts;
        std::vector<uint8_t> hasRecord;
    };
    // Read from the records when a condition first asks for them.
    const Keywords& keywords() const;

    // The items' values outside their names, paths and numbers, for a search of them all. Item
    // i's user values and record field values are the distinct interned keys keys[slots[j]] for
    // j in [starts[i], starts[i + 1]) (the user values alone where `hasRecord[i]` is 0: the index
    // saw no record); its codecs are codecs[videoCodecs[i]] and codecs[soundCodecs[i]], each
    // distinct codec text once.
    struct Values {
        std::vector<long long> keys;
        std::vector<uint32_t> slots;
        std::vector<uint32_t> starts;
        std::vector<uint8_t> hasRecord;
        std::vector<String> codecs;
        std::vector<uint32_t> videoCodecs;
        std::vector<uint32_t> soundCodecs;
    };
    // Read from the items when a search first asks for them.
    const Values& values() const;

    // Texts by URL id: item i's is units[starts[i], starts[i + 1]).
    struct Texts {
        std::vector<uint16_t> units;
        std::vector<uint32_t> starts;

        std::u16string_view at(size_t urlID) const
        {
            return { reinterpret_cast<const char16_t*>(units.data()) + starts[urlID],
                size_t(starts[urlID + 1] - starts[urlID]) };
        }
        // Sets `marks[i]` to 1 for every item i whose text holds `needle` (not empty), leaving
        // the others as they are: one scan of all the units, not a search per item.
        void markHolders(std::u16string_view needle, std::vector<uint8_t>& marks) const;
    };
    // The names and the paths in their search form (core/SearchFold.h); a name changes only with
    // its item's path.
    const Texts& names() const;
    const Texts& foldedPaths() const;
    // The widths, heights and file sizes, which lie apart from the rest of an item.
    struct Sizes {
        std::vector<int32_t> widths;
        std::vector<int32_t> heights;
        std::vector<int64_t> fileSizes;
    };
    const Sizes& sizes() const;

private:
    void compute(const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const;
    // The last answers given, the latest last: from one keystroke to the next a search asks
    // again for all its conditions but the one being typed, or for one typed just before.
    struct KeptAnswer {
        int field { 0 };
        int condition { 0 };
        String value;
        String foldedValue;
        int64_t parsedInteger { 0 };
        std::vector<uint8_t> answers;

        bool isFor(const MediaFileFindConditionBlockField&) const;
    };
    static constexpr size_t keptAnswerCount = 8;
    bool takeKeptAnswer(const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const;
    void keepAnswer(const MediaFileFindConditionBlockField& condition, const std::vector<uint8_t>& result) const;
    void answerText(const Texts& texts, const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const;
    // The texts `textOf` gives of each item, each appended by `append`.
    template<typename TextOf, typename AppendText>
    Texts textsOf(TextOf&& textOf, AppendText&& append) const;
    // Texts read, with the items they were read from and the text revision then: what a later
    // index may take them from, without keeping the whole index that read them.
    struct KnownTexts {
        std::shared_ptr<const std::vector<MediaBrowserFile*>> items;
        std::shared_ptr<const Texts> texts;
        uint64_t textRevision { 0 };
    };
    // A text of every item, read when a condition first asks for it: then `texts` and what a
    // later index may take (`known`), until then what this one may take (`source`).
    struct TextColumn {
        std::mutex lock;
        std::atomic<bool> read { false };
        std::shared_ptr<const Texts> texts;
        std::shared_ptr<const KnownTexts> known;
        std::shared_ptr<const KnownTexts> source;
    };
    static void takeKnownTexts(TextColumn& column, TextColumn& previous);
    template<typename TextOf, typename AppendText>
    const Texts& texts(TextColumn& column, TextOf&& textOf, AppendText&& append) const;
    template<typename TextOf, typename AppendText>
    std::shared_ptr<const Texts> textsFrom(const KnownTexts* source, uint64_t textRevision, TextOf&& textOf,
        AppendText&& append) const;
    void answerNumber(const MediaFileFindConditionBlockField& condition, std::vector<uint8_t>& result) const;
    template<typename NumberAt>
    void compareNumbers(const MediaFileFindConditionBlockField& condition, NumberAt&& numberAt, std::vector<uint8_t>& result) const;
    // Visits every indexed item in id order, `fetchAhead` asking memory for what a visit
    // will read of an item a few ids before the visit.
    template<typename FetchAhead, typename Visit>
    void forEachItem(FetchAhead&& fetchAhead, Visit&& visit) const;
    // Visits every indexed item with its record (null where it has none) in id order, asking
    // memory ahead for the item, then for its record, then for what `fetchParts` names of both.
    template<typename FetchParts, typename Visit>
    void forEachRecord(FetchParts&& fetchParts, Visit&& visit) const;

    std::shared_ptr<std::vector<MediaBrowserFile*>> m_heldItems;
    std::vector<MediaBrowserFile*>& m_items;
    mutable TextColumn m_names;
    mutable TextColumn m_paths;
    mutable std::once_flag m_sizesMade;
    mutable Sizes m_sizes;
    // The rates and types, which lie next to each other at the head of an item.
    void readHeads() const;
    mutable std::once_flag m_headsRead;
    mutable std::vector<int32_t> m_rates;
    mutable std::vector<int32_t> m_mediaTypes;
    mutable std::mutex m_recordValuesLock;
    mutable std::map<int, std::unique_ptr<const RecordValues>> m_recordValues;
    mutable std::once_flag m_keywordsMade;
    mutable Keywords m_keywords;
    mutable std::once_flag m_valuesMade;
    mutable Values m_values;
    mutable std::mutex m_keptLock;
    mutable std::vector<KeptAnswer> m_kept;
    size_t m_count { 0 };
    bool m_complete { true };
};

} // namespace orvel
