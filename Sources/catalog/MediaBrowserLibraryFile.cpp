/*
 * Writes a catalogue to a stream and reads it back. The current layout is a magic number and a
 * version followed by chunks, each a tag, a length and a payload; versions below 5 are one
 * unbroken sequence with a reader of its own. Groups and last imports refer to items by their
 * index in the items chunk, so writer and reader must number the items alike. The serialize
 * context carries that numbering and the string pools from step to step. A failed read empties the
 * catalogue again and reports failure.
 */
#include "catalog/MediaBrowserLibrary.h"

#include "catalog/FileMapAdditions.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "catalog/ParallelItemsReader.h"
#include "catalog/ParallelItemsWriter.h"
#include "core/OrderedPlace.h"
#include "core/Stream.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadataDatabase.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace orvel {

namespace {

constexpr uint32_t catalogueMagic = fourCC("TYlb");
// Files of versions 1 to 4 go to readV1to4(), later ones to readChunks().
constexpr int firstVersionWithChunks = 5;
constexpr int progressStep = 500;

// These values are stored in files, so a tag must keep its number. The reader finds chunks by tag
// and passes over a tag it does not look for.
enum ChunkTag : unsigned char {
    SorterCounterChunk = 2,
    ItemsChunk = 3,
    StringPoolChunk = 4,
    GroupTreeChunk = 5,
    LastImportChunk = 6,
    UserFieldsChunk = 7,
    CustomLayoutsChunk = 8,
    PreviewInfoChunk = 9,
    EndChunk = 0xFF,
};

// Smallest encodings of counted entries.
constexpr long long minimumPoolEntryBytes = 8;
constexpr long long minimumItemBytes = 120;
constexpr long long minimumFieldNameBytes = 8;
constexpr long long minimumLayoutBytes = 8;

bool isUserField(int fieldID) { return (fieldID >> 24) == 0; }
// Fields of the metadata store's groups; top bytes 8 to 127 belong to nobody.
bool isStoreField(int fieldID)
{
    // The top byte is read as signed, so 0xFF becomes -1 and counts as a store group, while 8 is
    // refused. Group 0 is refused too: it is the user's and is tested for separately.
    int group = int(int8_t(uint32_t(fieldID) >> 24));
    return group < 0 || (group >= 1 && group <= 7);
}

// A field named in a catalogue file is known to the store from then on, also one the store
// has not met itself.
void registerStoreField(int fieldID, const String& name)
{
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->registerMetadataField(fieldID, name);
}

// Reserves the chunk's length, lets `payload` write, then patches the length in.
void writeChunk(Stream& stream, unsigned char tag, const std::function<void()>& payload)
{
    long long start = stream.position();
    stream << tag << 0LL;
    payload();
    long long end = stream.position();
    // The header takes 9 bytes, one of tag and eight of length. For a chunk starting at 100 with
    // 20 bytes of payload, the payload runs from 109 to 129, and 129 - 100 - 9 = 20 is written at
    // 101. The position must then return to the end, or the next chunk would overwrite this
    // payload.
    stream.setPosition(start + 1, StreamFromStart);
    stream << (end - start - 9);
    stream.setPosition(end, StreamFromStart);
}

// Both positions count from the start of the stream, and end is the first byte after the payload.
struct ChunkEntry {
    unsigned char tag;
    long long payload;
    long long end;
};

// The chunk headers from the stream's position on. A length that points backwards or past the
// end of the stream is damage: the directory is then empty.
std::vector<ChunkEntry> scanChunks(Stream& stream)
{
    std::vector<ChunkEntry> chunks;
    long long size = stream.size();
    while (true) {
        unsigned char tag = 0;
        long long length = 0;
        stream >> tag >> length;
        long long payload = stream.position();
        // The end chunk has no payload, so as the last thing in the stream its payload position
        // equals the size and the scan stops here. A header cut short stops it too; the chunks
        // found so far are kept, and readChunks() notices if a required one is absent.
        if (stream.hasFailed() || payload >= size)
            break;
        // Compared with the bytes left rather than by adding first, so that a huge length cannot
        // overflow the sum.
        if (length < 0 || length > size - payload)
            return { };
        chunks.push_back({ tag, payload, payload + length });
        if (tag == EndChunk)
            break;
        stream.setPosition(length, StreamFromCurrent);
    }
    // Running into the end of the stream may have marked it failed, which would make every later
    // readChunk() report failure.
    stream.clearFailure();
    return chunks;
}

// The first chunk wins when a tag is repeated, and null means there is none. The pointer leads
// into the vector, which must outlive it and not grow meanwhile.
const ChunkEntry* firstChunk(const std::vector<ChunkEntry>& chunks, unsigned char tag)
{
    for (const ChunkEntry& chunk : chunks)
        if (chunk.tag == tag)
            return &chunk;
    return nullptr;
}

// Reads one chunk's payload; a reader that needs more bytes than the chunk holds fails.
bool readChunk(Stream& stream, const ChunkEntry& chunk, const std::function<void()>& reader)
{
    stream.setPosition(chunk.payload, StreamFromStart);
    reader();
    // A reader may stop before the end of the chunk; the bytes left over are ignored, since the
    // next chunk is reached by its own position.
    return !stream.hasFailed() && stream.position() <= chunk.end;
}

} // namespace

// Takes the lock for each question, which suits single items; placeReadItems() copies the set once
// instead.
bool MediaBrowserLibrary::failedInEarlierRun(int urlID)
{
    MediaServer::introspectFailledMediaLock.lock();
    bool failed = MediaServer::introspectFailledMediaID.count(urlID) > 0;
    MediaServer::introspectFailledMediaLock.unlock();
    return failed;
}

// --- Writing

void MediaBrowserLibrary::write(Stream& stream)
{
    // Gathers the string pools and the item numbering while the items are written; the later
    // chunks draw on both, so the order of the chunks below matters.
    MediaBrowserLibrarySerializeContext context;
    context.catalogue = this;
    stream << catalogueMagic << MediaBrowserLibrarySerializeContext::writtenVersion;
    MediaServer* server = MediaServer::server();

    writeChunk(stream, PreviewInfoChunk, [&] {
        auto thumbnail = m_items.find(m_thumbnailURLID);
        stream << server->IDtoUrl(m_thumbnailURLID);
        // Orientation 0 is written when the thumbnail's id is not among the catalogue's items.
        stream << (thumbnail == m_items.end() ? 0 : int(thumbnail->second->orientation));
        stream << int(m_items.size());
    });
    writeChunk(stream, SorterCounterChunk, [&] { stream << m_groupSorterCounter; });
    // Items set aside at loading are still the user's: they are written like the others, and
    // the next load sets them aside again while their media is still among the failed ones.
    std::map<int, std::vector<MediaBrowserFile*>> setAside;
    for (MediaBrowserFile* item : m_ignoredFiles)
        setAside[item->urlID()].push_back(item);
    m_rootGroup->collectIgnoredFiles(setAside);
    context.writtenItems = &m_items;
    writeChunk(stream, ItemsChunk, [&] {
        // The count must match the records that follow: the catalogue's items plus one for each
        // set-aside id the map lacks. With items 10, 20, 30 and set-aside ids 20 and 40 it is 4.
        int count = int(m_items.size());
        for (auto& [urlID, objects] : setAside)
            count += m_items.count(urlID) ? 0 : 1;
        stream << count;
        std::vector<MediaBrowserFile*> ordered;
        ordered.reserve(m_items.size());
        // Written in map order, so that an item's position in the map is also its record number.
        for (auto& [urlID, item] : m_items)
            ordered.push_back(item);
        ParallelItemsWriter::write(stream, context, ordered);
        // A set-aside item of an id the catalogue holds is numbered as the catalogue's item;
        // one of another id as the record written for it.
        int written = int(ordered.size());
        // Continuing that example, the objects of id 20 get index 1, the place of the catalogue's
        // item, and no record of their own. Id 40 gets index 3 and one record, written from its
        // first object; further objects of that id share the index.
        for (auto& [urlID, objects] : setAside) {
            auto inMap = m_items.find(urlID);
            int index = inMap != m_items.end() ? int(inMap - m_items.begin()) : written++;
            if (inMap == m_items.end())
                objects.front()->write(stream, context);
            for (MediaBrowserFile* object : objects)
                context.setAsideIndexes.emplace(object, index);
        }
    });
    // The texts are known only after the items have been written, so the pools follow them in the
    // file. readChunks() can still load the pools first because it goes by the chunk directory.
    for (int pool = 0; pool < poolCount; ++pool) {
        writeChunk(stream, StringPoolChunk, [&] {
            const std::vector<String>& texts = context.poolTexts(pool);
            stream << pool << int(texts.size());
            ParallelItemsWriter::writePoolEntries(stream, texts);
        });
    }
    writeChunk(stream, GroupTreeChunk, [&] { m_rootGroup->write(stream, context); });
    writeChunk(stream, LastImportChunk, [&] {
        // Collected before writing because the count comes first and an item without an index is
        // left out of it.
        std::vector<int> indexes;
        for (auto& [urlID, item] : m_lastImportFiles) {
            int index = context.itemIndex(urlID, item);
            if (index < 0)
                std::printf("Quillframe save error, file not in library (itsLastImportFiles)\n");
            else
                indexes.push_back(index);
        }
        stream << int(indexes.size());
        for (int index : indexes)
            stream << index;
    });
    writeChunk(stream, UserFieldsChunk, [&] {
        // Filtered first, so that the count written matches the ids that follow; the names below
        // are treated the same way.
        std::vector<int> ids;
        for (int id : m_userFieldIDs)
            if (isUserField(id))
                ids.push_back(id);
        stream << m_nextUserFieldID.load() << int(ids.size());
        for (int id : ids)
            stream << id;
        std::vector<std::pair<int, String>> names;
        for (auto& [id, name] : m_userFieldNames)
            if (isUserField(id))
                names.emplace_back(id, name);
        stream << int(names.size());
        for (auto& [id, name] : names)
            stream << id << name;
    });
    writeChunk(stream, CustomLayoutsChunk, [&] {
        stream << int(m_customLayouts.size());
        for (const CustomMetadataLayout& layout : m_customLayouts) {
            stream << layout.name << int(layout.metadata.size());
            for (int id : layout.metadata)
                stream << id;
        }
    });
    stream << static_cast<unsigned char>(EndChunk) << 0LL;
}

// --- Reading

bool MediaBrowserLibrary::read(Stream& stream)
{
    MediaBrowserLibrarySerializeContext context;
    context.catalogue = this;
    reset();
    m_unsafePathPassedOver = String();
    // A failure left over from earlier use of the stream would otherwise look like a bad header.
    stream.clearFailure();
    uint32_t magic = 0;
    int version = 0;
    stream >> magic >> version;
    if (stream.hasFailed() || magic != catalogueMagic) {
        setFileError("not a catalogue file");
        return false;
    }
    context.version = version;
    bool complete = version < firstVersionWithChunks ? readV1to4(stream, context) : readChunks(stream, context);
    if (!complete) {
        // A message set deeper in the reading is kept; the general one fills in only when there is
        // none.
        if (fileError().isEmpty())
            setFileError("the catalogue file is damaged");
        // Nothing half read stays: a partial catalogue saved later would lose the rest.
        reset();
        return false;
    }
    m_unsafePathPassedOver = context.unsafePath;
    optimizeManualSorterDictionaries();
    rebuildDiskFolders();
    updateLoadingPercent(100);
    return true;
}

// Follows the order in which the parts depend on each other, not their order in the file: pools
// before the items that use their texts, items placed before the groups and last imports that
// refer to them by index. A counter, group tree, last import, user fields or layouts chunk that is
// absent or cannot be read makes the whole read fail.
bool MediaBrowserLibrary::readChunks(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    std::vector<ChunkEntry> chunks = scanChunks(stream);
    const ChunkEntry* counter = firstChunk(chunks, SorterCounterChunk);
    if (!counter || !readChunk(stream, *counter, [&] { stream >> m_groupSorterCounter; }))
        return false;

    for (const ChunkEntry& chunk : chunks) {
        if (chunk.tag != StringPoolChunk)
            continue;
        bool sound = readChunk(stream, chunk, [&] {
            int pool = -1;
            stream >> pool;
            // The number picks an element of readPools, so one out of range fails the chunk before
            // it is used.
            if (pool < 0 || pool >= poolCount) {
                stream.markFailed();
                return;
            }
            int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumPoolEntryBytes);
            context.readPools[pool].read(stream, count, chunk.end);
        });
        if (!sound)
            return false;
    }
    updateLoadingPercent(15);

    // Several item chunks would continue one numbering, as each appends to the context's items.
    for (const ChunkEntry& chunk : chunks) {
        if (chunk.tag != ItemsChunk)
            continue;
        bool sound = readChunk(stream, chunk, [&] {
            int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumItemBytes);
            context.items.reserve(context.items.size() + size_t(count));
            // Items take the span from 15 to 95 percent: a share of 0.5 shows as 15 + 80 * 0.5 =
            // 55.
            auto progress = [this](double share) { updateLoadingPercent(15.0 + 80.0 * share); };
            // When the parallel reader answers false, the loop below reads the items one after
            // another.
            if (ParallelItemsReader::read(stream, context, count, context.items, context.itemPathHashes, progress))
                return;
            for (int index = 0; index < count && !stream.hasFailed(); ++index) {
                auto* item = new MediaBrowserFile;
                item->retain();
                // Added before it is read, so that an item whose reading fails is released with
                // the others below.
                context.items.push_back(item);
                if (!item->read(stream, context))
                    stream.markFailed();
                if (index % progressStep == 0)
                    updateLoadingPercent(15.0 + 80.0 * index / count);
            }
        });
        if (!sound) {
            // Until placed, the items read belong to the context alone.
            for (MediaBrowserFile* item : context.items)
                item->release();
            return false;
        }
    }
    // From here on the item map and the ignored set own the items, so the later failures just
    // return false and leave the clearing to the reset() in read().
    if (!placeReadItems(context))
        return false;
    updateLoadingPercent(96);

    const ChunkEntry* tree = firstChunk(chunks, GroupTreeChunk);
    if (!tree)
        return false;
    m_rootGroup->cleanup();
    m_rootGroup->release();
    m_rootGroup = new MediaBrowserGroup(this, nullptr);
    m_rootGroup->retain();
    if (!readChunk(stream, *tree, [&] {
            if (!m_rootGroup->read(stream, context))
                stream.markFailed();
        }))
        return false;
    updateLoadingPercent(97);

    const ChunkEntry* lastImport = firstChunk(chunks, LastImportChunk);
    if (!lastImport || !readChunk(stream, *lastImport, [&] { readLastImportIndexes(stream, context); }))
        return false;
    updateLoadingPercent(98);
    const ChunkEntry* fields = firstChunk(chunks, UserFieldsChunk);
    if (!fields || !readChunk(stream, *fields, [&] { readUserFields(stream); }))
        return false;
    updateLoadingPercent(99);
    const ChunkEntry* layouts = firstChunk(chunks, CustomLayoutsChunk);
    return layouts && readChunk(stream, *layouts, [&] { readLayouts(stream); });
}

namespace {

// The URL ids of the items read, in their order. Items were named already when the metadata
// store asked for their records as they were read; the others are named in one run, whose
// lookups overlap, by the path hashes their readers made where there is one for each item.
std::vector<int> urlIDsOfReadItems(const MediaBrowserLibrarySerializeContext& context, MediaServer& server)
{
    // Fetches the item eight places ahead into the cache while the current one is looked at; it is
    // a hint and does not change the result.
    constexpr size_t prefetchDistance = 8;
    const std::vector<MediaBrowserFile*>& items = context.items;
    // Hashes are used only when there is exactly one for each item; otherwise their list stays
    // empty and goes to the server that way.
    const bool hashed = context.itemPathHashes.size() == items.size();
    std::vector<int> urlIDs(items.size());
    std::vector<size_t> unnamed;
    std::vector<UnitSpan> paths;
    std::vector<uint32_t> hashes;
    // A deque does not move its elements when it grows at the end, so spans into earlier copies
    // stay valid. The copies must live until the server has looked up the paths.
    std::deque<String> copies;
    for (size_t index = 0; index < items.size(); ++index) {
        if (index + prefetchDistance < items.size())
            __builtin_prefetch(items[index + prefetchDistance]);
        urlIDs[index] = items[index]->cachedURLID();
        // -1 marks an item that has no URL id yet. The lists filled here run in step: entry n of
        // paths and hashes belongs to item unnamed[n].
        if (urlIDs[index] == -1) {
            unnamed.push_back(index);
            paths.push_back(items[index]->wideURLUnits(copies));
            if (hashed)
                hashes.push_back(context.itemPathHashes[index]);
        }
    }
    std::vector<int> named;
    std::vector<const void*> kept;
    // The caller must hold the server's URL lock, which placeReadItems() takes first. With cached
    // ids 7, -1, 9, -1 the unnamed items are 1 and 3; if the server answers 12 and 15, the result
    // is 7, 12, 9, 15.
    server.urlsToIDsPreLocked(paths, hashes, named, &kept);
    // The items are the reader's alone: each takes the server's copy in place of its own.
    for (size_t index = 0; index < unnamed.size(); ++index) {
        urlIDs[unnamed[index]] = named[index];
        items[unnamed[index]]->setURLID(named[index]);
        items[unnamed[index]]->shareServerURL(kept[index]);
    }
    return urlIDs;
}

} // namespace

// Every item read enters the item map under its URL id, or the ignored set when its media
// failed in the previous run. A second item of the same URL id gives way to the first: the
// context then names the first in its place, so that groups share the catalogue's object.
bool MediaBrowserLibrary::placeReadItems(MediaBrowserLibrarySerializeContext& context)
{
    MediaServer::introspectFailledMediaLock.lock();
    // Copied once, so that the loop below needs no lock for each item.
    std::set<int> failed = MediaServer::introspectFailledMediaID;
    MediaServer::introspectFailledMediaLock.unlock();
    MediaServer* server = MediaServer::server();
    server->urlToIDPreLock();
    // Room for every path at once (a catalogue opened again names paths the server knows).
    server->reserveURLs(int(context.items.size()));
    m_items.reserve(m_items.size() + context.items.size());
    const std::vector<int> urlIDs = urlIDsOfReadItems(context, *server);
    for (size_t index = 0; index < context.items.size(); ++index) {
        MediaBrowserFile*& item = context.items[index];
        int urlID = urlIDs[index];
        if (!failed.empty() && failed.count(urlID)) {
            // The item's reference passes to the ignored set. The item also stays in the context,
            // so that later indexes keep their meaning.
            m_ignoredFiles.insert(item);
            continue;
        }
        bool present = false;
        auto place = orderedPlace(m_items, urlID, present);
        if (present) {
            item->release();
            // The variable refers to the context's own entry, so this redirects the index. For ids
            // 5, 8, 5 the third item is released and index 2 then leads to the first.
            item = place->second;
        } else {
            m_items.emplace_hint(place, urlID, item);
        }
    }
    server->urlToIDPreUnlock();
    return true;
}

void MediaBrowserLibrary::readLastImportIndexes(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, 4);
    FileMapAdditions lastImports(m_lastImportFiles);
    for (int entry = 0; entry < count && !stream.hasFailed(); ++entry) {
        int index = -1;
        stream >> index;
        // An index that names no item is passed over and does not fail the file.
        if (index < 0 || size_t(index) >= context.items.size())
            continue;
        MediaBrowserFile* item = context.items[size_t(index)];
        int urlID = item->urlID();
        // A set-aside item does not enter the last imports.
        if (m_ignoredFiles.count(item))
            continue;
        // An index repeated in the list counts once.
        if (!lastImports.add(urlID, item))
            continue;
        // Being among the last imports counts like being in a group, so asDictionary() does not
        // list the item among the lone files. The retain is the reference of the last-import map.
        ++item->nGroup;
        item->retain();
    }
}

void MediaBrowserLibrary::readUserFields(Stream& stream)
{
    int nextUserFieldID = 1;
    stream >> nextUserFieldID;
    // Stored before the ids are read, so that each of them can still raise the counter.
    m_nextUserFieldID = nextUserFieldID;
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, 4);
    for (int index = 0; index < count && !stream.hasFailed(); ++index) {
        int id = 0;
        stream >> id;
        if (isUserField(id)) {
            m_userFieldIDs.push_back(id);
            raiseUserFieldCounterTo(id);
        }
    }
    int names = MediaBrowserLibrarySerializeContext::readCount(stream, minimumFieldNameBytes);
    for (int index = 0; index < names && !stream.hasFailed(); ++index) {
        int id = 0;
        String name;
        stream >> id >> name;
        // A user field's name stays with the catalogue, a store field's name goes to the metadata
        // store, and a name of another group is dropped.
        if (isUserField(id))
            m_userFieldNames[id] = name;
        else if (isStoreField(id))
            registerStoreField(id, name);
    }
}

// Reports nothing itself: the loops stop once the stream has failed, and the callers check the
// stream afterwards.
void MediaBrowserLibrary::readLayouts(Stream& stream)
{
    m_customLayouts.clear();
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumLayoutBytes);
    for (int index = 0; index < count && !stream.hasFailed(); ++index) {
        CustomMetadataLayout layout;
        stream >> layout.name;
        int ids = MediaBrowserLibrarySerializeContext::readCount(stream, 4);
        for (int id = 0; id < ids && !stream.hasFailed(); ++id) {
            int fieldID = 0;
            stream >> fieldID;
            layout.metadata.push_back(fieldID);
        }
        m_customLayouts.push_back(layout);
    }
}

// --- The oldest layouts, without chunks

bool MediaBrowserLibrary::readV1to4(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    // Version 4 lists the last imports as item indexes; the versions before it repeat whole item
    // records there.
    constexpr int firstVersionWithItemIndexes = 4;
    m_converting.store(true);
    auto progress = [&] { updateLoadingPercent(stream.size() > 0 ? double(stream.position()) / double(stream.size()) * 100.0 : 0.0); };
    // The path ids are shared by all items of the class, so the lock is held and the table emptied
    // both before and after the read.
    MediaBrowserFile::pathIDMapLock.lock();
    MediaBrowserFile::resetPathIDs();
    // Wrapped in a lambda so that each early return still reaches the steps after it, which empty
    // the path ids, unlock them and end the converting state.
    bool sound = [&] {
        if (context.version >= 1) {
            String dropped;
            // Read only to move past it; the text is not used.
            stream >> dropped;
        }
        MediaBrowserFile::readPathIDs(stream, context.version);
        stream >> m_groupSorterCounter;
        bool indexed = context.version >= firstVersionWithItemIndexes;
        int count = MediaBrowserLibrarySerializeContext::readCount(stream, minimumItemBytes);
        for (int index = 0; index < count && !stream.hasFailed(); ++index) {
            auto* item = new MediaBrowserFile;
            item->retain();
            if (!item->read(stream, context)) {
                item->release();
                return false;
            }
            int urlID = item->urlID();
            if (failedInEarlierRun(urlID)) {
                m_ignoredFiles.insert(item);
            } else {
                auto [entry, added] = m_items.try_emplace(urlID, item);
                // A later item of the same URL replaces the earlier one.
                if (!added) {
                    MediaBrowserFile* earlier = entry->second;
                    entry->second = item;
                    // The earlier object is about to be released, so the indexes that led to it
                    // must lead to its successor.
                    if (indexed)
                        std::replace(context.items.begin(), context.items.end(), earlier, item);
                    earlier->release();
                }
            }
            // Set-aside items are added too: leaving one out would shift the index of each item
            // after it.
            if (indexed)
                context.items.push_back(item);
            if (index % progressStep == 0)
                progress();
        }
        m_rootGroup->cleanup();
        m_rootGroup->release();
        m_rootGroup = new MediaBrowserGroup(this, nullptr);
        m_rootGroup->retain();
        if (!m_rootGroup->read(stream, context))
            return false;
        if (indexed) {
            readLastImportIndexes(stream, context);
        } else {
            int imports = MediaBrowserLibrarySerializeContext::readCount(stream, minimumItemBytes);
            FileMapAdditions lastImports(m_lastImportFiles);
            for (int index = 0; index < imports && !stream.hasFailed(); ++index) {
                auto* read = new MediaBrowserFile;
                read->retain();
                if (!read->read(stream, context)) {
                    read->release();
                    return false;
                }
                int urlID = read->urlID();
                // The same counting as for the last imports in assignFromDictionary(): the
                // reference taken above is dropped at the end, and whoever keeps an object retains
                // it separately.
                if (failedInEarlierRun(urlID)) {
                    if (m_ignoredFiles.insert(read).second)
                        read->retain();
                } else if (!lastImports.holds(urlID)) {
                    MediaBrowserFile* owned = subscribeFile(read, false);
                    owned->retain();
                    lastImports.add(urlID, owned);
                }
                read->release();
                if (index % progressStep == 0)
                    progress();
            }
        }
        readUserFields(stream);
        progress();
        readLayouts(stream);
        return !stream.hasFailed();
    }();
    MediaBrowserFile::resetPathIDs();
    MediaBrowserFile::pathIDMapLock.unlock();
    m_converting.store(false);
    // write() produces the chunked layout alone, so a catalogue read from an old one counts as
    // changed.
    if (sound)
        setDirty();
    return sound;
}

} // namespace orvel
