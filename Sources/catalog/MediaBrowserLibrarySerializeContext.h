#pragma once

#include "catalog/CataloguePoolTexts.h"
#include "catalog/PathScratch.h"
#include "core/PointerIndex.h"
#include "core/SharedText.h"
#include "core/String.h"
#include "core/TextPool.h"
#include "media/FilesByURLID.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvel {

class MediaBrowserFile;
class MediaBrowserLibrary;
class Stream;

// The string pools of a catalogue file: texts that repeat across items are stored once.
enum CataloguePool : int {
    ValuePool = 0,
    CodecPool = 1,
    FileNamePool = 2,
    FolderPool = 3,
    poolCount = 4,
};

// The state of one catalogue-file read or write: the item numbering and the string pools.
// Lives on the reader's or writer's stack and owns nothing of the catalogue.
class MediaBrowserLibrarySerializeContext {
public:
    static constexpr int writtenVersion = 8;

    MediaBrowserLibrarySerializeContext() = default;

    // Writer: the text's index in the pool, handed out in order of first use.
    int poolIndex(int pool, const String& text) { return poolIndex(pool, UnitSpan::of(text)); }
    int poolIndex(int pool, UnitSpan text);
    // Writer: the pool's texts in index order.
    const std::vector<String>& poolTexts(int pool) const { return writtenPools[pool].texts(); }
    // Reader: the text at an index of the pool; false when the index lies outside it.
    bool poolText(int pool, int index, String& text) const;
    // Reader: the units of the text at an index of the pool, not copied; false outside it.
    bool poolUnits(int pool, int index, UnitSpan& text) const;
    // Writer: the value pool's index of an interned value, its text looked up once per file.
    int valuePoolIndex(long long key);
    // Reader: the interned key of the value pool's text at an index, interned once per file;
    // false outside the pool.
    bool valueKey(int index, long long& key);
    // Reader: the codec pool's text at an index as a shared text, looked up once per file;
    // false outside the pool.
    bool codecText(int index, SharedText& codec);
    // Reader: every codec and value key of the read pools looked up now, so that the item
    // readers after this only read the context (from several threads at once).
    void resolveReadPools();

    // A count read from the stream, each entry taking at least `minimumEntryBytes`: a count
    // the bytes left cannot hold marks the stream failed and gives 0, as does a short read.
    // A negative count gives 0.
    static int readCount(Stream& stream, long long minimumEntryBytes);

    // Writer: the number of a written item, -1 for none. The catalogue's items are written in
    // the order of `writtenItems`, so that an item's number is its place there; the items set
    // aside at loading have theirs in `setAsideIndexes`. Lookups by the URL id an item is
    // filed under; a run of them in ascending order, as a group's content comes, searches on
    // from the last one.
    int itemIndex(int urlID, const MediaBrowserFile* item);
    int itemIndex(MediaBrowserFile* item);
    // Writer: notes where the pool indexes of an item record lie, while `keepsPoolSpots` is set:
    // the record's head at `recordStart` and its `valueCount` value indexes after `valuesAt`.
    void notePoolSpots(long long recordStart, long long valuesAt, size_t valueCount);

    int version { writtenVersion };
    MediaBrowserLibrary* catalogue { nullptr };
    const FilesByURLID* writtenItems { nullptr };
    PointerIndex setAsideIndexes;
    // Writer: records written apart from the others keep where their pool indexes lie, so that
    // they can be renumbered once the records before them have used the pools. A record's head
    // holds its name's, folder's and codecs' indexes at fixed places; each value index lies at
    // a place of `valueSpots`.
    bool keepsPoolSpots { false };
    std::vector<long long> recordStarts;
    std::vector<long long> valueSpots;
    std::vector<MediaBrowserFile*> items;
    // Reader: the first folder a disk-folder group named that is not a clean absolute path; the
    // group was read mirroring none.
    String unsafePath;
    // Reader: the hash of each item's path for the media server (`MediaServer::urlHash`), where
    // the threads that read the items made them; otherwise fewer than the items.
    std::vector<uint32_t> itemPathHashes;
    // Reader: where the items read in ranges hold their paths until they are placed, which names
    // every path and leaves no item holding one of these.
    std::vector<std::unique_ptr<PathScratch>> pathScratches;
    TextPool writtenPools[poolCount];
    CataloguePoolTexts readPools[poolCount];

private:
    // Writer: the text each pool gave last, as the pool keeps it. Items of one folder follow
    // each other, and most have no codec: a repeat is found without hashing.
    UnitSpan m_lastTexts[poolCount];
    int m_lastIndexes[poolCount] { -1, -1, -1, -1 };
    size_t m_itemPlace { 0 };
    std::unordered_map<long long, int> m_valueIndexes;
    std::vector<long long> m_valueKeys;
    std::vector<bool> m_valueKeyKnown;
    std::vector<SharedText> m_codecs;
    std::vector<bool> m_codecKnown;
};

} // namespace orvel
