/*
 * Saves a group and its subtree as a binary record and loads it again. The fields follow each
 * other without names: sorter id, type, texts, items, conditions and then the subgroups' records,
 * each of the three lists led by its count. write() produces one layout only, while read() also
 * accepts older ones by the context's version, so the order of fields in both has to stay in step.
 * Items are written as indexes into the context's item table, which therefore has to be filled
 * before a group with indexes is read.
 */
#include "catalog/MediaBrowserGroup.h"

#include "catalog/CataloguePaths.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "core/OrderedPlace.h"
#include "core/Stream.h"
#include "core/StreamRecordWriter.h"
#include "media/MediaServer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orvel {

namespace {

// Versions at which a field entered the record; read() passes over what an older record lacks. A
// version 5 record, for instance, has a path and item indexes but no alternative image or name.
constexpr int firstVersionWithPath = 3;
constexpr int firstVersionWithItemIndexes = 4;
constexpr int firstVersionWithAlternatives = 7;
constexpr int progressStep = 500;
// A condition block of no condition, and a group record of empty texts and no entries.
constexpr long long minimumBlockBytes = 8;
constexpr long long minimumGroupBytes = 24;
// The fixed part of an item record of the oldest layouts.
constexpr long long minimumOldItemBytes = 100;

// Types are excluded by name, so plain and disk-folder groups write their items, and so does a
// type value outside the enum.
bool holdsItemsOfItsOwn(MediaGroupType type) { return type != SMARTGROUP && type != LIBRARY && type != LASTIMPORTS; }

// The item indexes of a group's content, read before their items so that each item can be asked
// of memory a few entries before it is reached. `count` was checked against the bytes left.
std::vector<int> readItemIndexes(Stream& stream, int count)
{
    std::vector<int> indexes;
    indexes.reserve(size_t(count));
    // A failing stream leaves fewer indexes than `count`. The item loop in read() tests
    // hasFailed() before it uses an entry, which keeps it inside the vector.
    for (int entry = 0; entry < count && !stream.hasFailed(); ++entry) {
        int index = -1;
        stream >> index;
        indexes.push_back(index);
    }
    return indexes;
}

void prefetchItem(const MediaBrowserLibrarySerializeContext& context, const std::vector<int>& indexes, size_t entry)
{
    // Indexes come from the file and are checked before use. The 1 asks for the memory with
    // writing in mind, as the item's use count and references are about to change.
    if (entry < indexes.size() && indexes[entry] >= 0 && size_t(indexes[entry]) < context.items.size())
        __builtin_prefetch(context.items[size_t(indexes[entry])], 1);
}

} // namespace

void MediaBrowserGroup::write(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    // read() takes these fields back in exactly this order.
    stream << sortID << int(type) << name << path;
    stream << (altImage < 0 ? String() : MediaServer::server()->IDtoUrl(altImage)) << altName;
    if (holdsItemsOfItsOwn(type)) {
        // The items set aside at loading follow the content, so that a save keeps them.
        std::vector<int> setAside;
        // An item without an index is left out here, before the count is written.
        for (MediaBrowserFile* item : ignoredFiles) {
            int index = context.itemIndex(item);
            if (index >= 0)
                setAside.push_back(index);
        }
        // ignoredFiles is ordered by address; sorting makes the output independent of it.
        std::sort(setAside.begin(), setAside.end());
        StreamRecordWriter record(stream);
        // The count goes first, so exactly that many indexes have to follow: 3 content items and 2
        // set aside give 5.
        record << int(content.size() + setAside.size());
        for (auto& [urlID, item] : content) {
            int index = context.itemIndex(urlID, item);
            if (index < 0)
                std::printf("Quillframe save error, file not in library (group): %s\n", item->url().asCString().c_str());
            // A negative index is written too, because the count already includes it; read() skips
            // such an entry.
            record << index;
        }
        for (int index : setAside)
            record << index;
    } else {
        // The zero keeps the layout the same for every type, so read() needs no case by type to
        // find the next field.
        stream << 0;
    }
    if (type == SMARTGROUP) {
        stream << int(conditions.size());
        for (const MediaFileFindConditionBlock& block : conditions)
            block.write(stream);
    } else {
        stream << 0;
    }
    stream << int(subgroups.size());
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->write(stream, context);
}

bool MediaBrowserGroup::read(Stream& stream, MediaBrowserLibrarySerializeContext& context)
{
    // Groups nest as deep as the file says: a damaged file must not exhaust the stack.
    Stream::ReadNesting nesting(stream);
    if (!nesting)
        return false;
    const int version = context.version;
    MediaServer* server = MediaServer::server();
    int readType = GROUP;
    stream >> sortID >> readType >> name;
    if (sortID != 0 && m_catalogue)
        m_catalogue->usedSorterIDs().insert(sortID);
    type = MediaGroupType(readType);
    if (version >= firstVersionWithPath)
        stream >> path;
    if (type == DISKGROUP && !CataloguePaths::isSafeMirroredFolder(path)) {
        // Only the first refused path of the whole load is kept in the context; the group itself
        // is still read, without a folder.
        if (context.unsafePath.isEmpty())
            context.unsafePath = path;
        path = String();
    }
    if (version >= firstVersionWithAlternatives) {
        String alternative;
        stream >> alternative >> altName;
        altImage = alternative.isEmpty() ? -1 : server->urlToIDRef(alternative, false);
    }

    bool indexed = version >= firstVersionWithItemIndexes;
    // The second argument is the least room one entry can take. With 400 bytes left, at most 100
    // indexes can follow.
    int count = MediaBrowserLibrarySerializeContext::readCount(stream, indexed ? 4 : minimumOldItemBytes);
    // An index is four bytes of the file: the count checked against them bounds the room.
    std::vector<int> indexes;
    if (indexed) {
        content.reserve(content.size() + size_t(count));
        indexes = readItemIndexes(stream, count);
    }
    constexpr size_t prefetchDistance = 8;
    for (int entry = 0; entry < count && !stream.hasFailed(); ++entry) {
        MediaBrowserFile* item = nullptr;
        MediaBrowserFile* read = nullptr;
        if (indexed) {
            // Entry 0 asks for the item of entry 8, entry 1 for that of entry 9, and so on; near
            // the end the request falls outside the vector and is ignored.
            prefetchItem(context, indexes, size_t(entry) + prefetchDistance);
            int index = indexes[size_t(entry)];
            // An index outside the item table costs only its entry and does not make the record
            // damaged.
            if (index < 0 || size_t(index) >= context.items.size())
                continue;
            item = context.items[size_t(index)];
        } else {
            read = new MediaBrowserFile;
            read->retain();
            if (!read->read(stream, context)) {
                read->release();
                return false;
            }
            item = read;
        }
        int urlID = item->urlID();
        // Indexed items are the catalogue's own objects and are looked up in its set by pointer.
        // An item read from an older record is a new object, so its URL id decides.
        bool setAside = indexed ? m_catalogue->ignoredFiles().count(item) > 0 : MediaBrowserLibrary::failedInEarlierRun(urlID);
        bool present = false;
        if (setAside) {
            if (ignoredFiles.insert(item).second)
                item->retain();
        } else if (auto place = orderedPlace(content, urlID, present); !present) {
            // An entry repeated within the group counts once.
            MediaBrowserFile* owned = indexed ? item : m_catalogue->subscribeFile(item, false);
            // subscribeFile() counts the group's use itself; an indexed item bypasses it and is
            // counted here.
            if (indexed)
                ++owned->nGroup;
            owned->retain();
            // `place` comes from the search that found the id missing, which spares a second one.
            content.emplace_hint(place, urlID, owned);
        }
        if (read)
            read->release();
        // Reports at entries 0, 500, 1000 and so on; the size test avoids a division by zero.
        if (entry % progressStep == 0 && stream.size() > 0)
            m_catalogue->updateLoadingPercent(double(stream.position()) / double(stream.size()) * 100.0);
    }

    int blocks = MediaBrowserLibrarySerializeContext::readCount(stream, minimumBlockBytes);
    for (int index = 0; index < blocks && !stream.hasFailed(); ++index) {
        conditions.emplace_back();
        conditions.back().read(stream, version);
    }

    int groups = MediaBrowserLibrarySerializeContext::readCount(stream, minimumGroupBytes);
    for (int index = 0; index < groups && !stream.hasFailed(); ++index) {
        auto* subgroup = new MediaBrowserGroup(m_catalogue, this);
        // Appended before it is read, so that a subgroup whose record proves damaged still belongs
        // to this group and is given up with it.
        appendSubgroup(subgroup);
        if (!subgroup->read(stream, context))
            return false;
    }
    // The loops above merely stop when the stream fails; this is where such a failure reaches the
    // caller.
    return !stream.hasFailed();
}

} // namespace orvel
