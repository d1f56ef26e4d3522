#pragma once

#include "catalog/CataloguePoolTexts.h"
#include "core/PointerIndex.h"
#include "core/SharedText.h"
#include "core/String.h"
#include "core/TextPool.h"

#include <map>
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

    int version { writtenVersion };
    MediaBrowserLibrary* catalogue { nullptr };
    // Writer: each written item's number in the file; -1 for none.
    PointerIndex itemIndexes;
    std::vector<MediaBrowserFile*> items;
    // Reader: the hash of each item's path for the media server (`MediaServer::urlHash`), where
    // the threads that read the items made them; otherwise fewer than the items.
    std::vector<uint32_t> itemPathHashes;
    TextPool writtenPools[poolCount];
    CataloguePoolTexts readPools[poolCount];

private:
    // Writer: the text each pool gave last, as the pool keeps it. Items of one folder follow
    // each other, and most have no codec: a repeat is found without hashing.
    UnitSpan m_lastTexts[poolCount];
    int m_lastIndexes[poolCount] { -1, -1, -1, -1 };
    std::unordered_map<long long, int> m_valueIndexes;
    std::vector<long long> m_valueKeys;
    std::vector<bool> m_valueKeyKnown;
    std::vector<SharedText> m_codecs;
    std::vector<bool> m_codecKnown;
};

} // namespace orvel
