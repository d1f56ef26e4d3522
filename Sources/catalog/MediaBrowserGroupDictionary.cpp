/*
 * Turns a group and its subtree into a tree of Dictionary objects and back. asDictionary() and
 * assignFromDictionary() share the same keys and both recurse through SUBGROUPS, so a key changed
 * in one has to change in the other. On the way out, items set aside in ignoredFiles share the
 * CONTENT list with the content. On the way in, each entry is sorted again into one or the other
 * by whether its media failed in an earlier run.
 */
#include "catalog/MediaBrowserGroup.h"

#include "catalog/CataloguePaths.h"
#include "catalog/CatalogueDictionaryReading.h"
#include "catalog/FileMapAdditions.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Integer.h"
#include "media/MediaServer.h"

#include <array>

namespace orvel {

namespace {

// The position of a name is the numeric value of its type: writing indexes with the type and
// reading turns the matching position back into one, so the order has to follow the enum.
constexpr std::array<const char*, 5> groupTypeNames { "GROUP", "SMARTGROUP", "LIBRARY", "LASTIMPORTS", "DISKGROUP" };

String groupTypeName(MediaGroupType type)
{
    // A type outside the range gives an empty text, which matches no name on reading and leaves
    // the reader's type as it was.
    return String(type >= GROUP && type <= DISKGROUP ? groupTypeNames[size_t(type)] : "");
}

// Adds the dictionaries that `make` gives, each released once the List holds it.
template<typename Range, typename Make>
List* listOf(const Range& range, Make make)
{
    auto* list = new List;
    for (auto& element : range) {
        Dictionary* dictionary = make(element);
        list->add(dictionary);
        dictionary->release();
    }
    return list;
}

} // namespace

// The items set aside at loading follow the content, so that a save keeps them.
List* MediaBrowserGroup::contentList() const
{
    List* list = listOf(content, [](auto& entry) { return entry.second->asDictionary(); });
    // Keyed by URL id because ignoredFiles is ordered by address, which would give the entries a
    // different order from run to run. The map only borrows the items.
    FilesByURLID setAside;
    for (MediaBrowserFile* item : ignoredFiles)
        setAside.emplace(item->urlID(), item);
    for (auto& [urlID, item] : setAside) {
        Dictionary* entry = item->asDictionary();
        list->add(entry);
        entry->release();
    }
    return list;
}

Dictionary* MediaBrowserGroup::asDictionary()
{
    auto* dictionary = new Dictionary;
    // This reference belongs to the caller; listOf() and contentList() give theirs up once the
    // list holds the dictionary.
    dictionary->retain();
    if (sortID != 0)
        dictionary->setObject("SORTID", new Integer(sortID));
    dictionary->setObject("TYPE", new String(groupTypeName(type)));
    dictionary->setObject("NAME", new String(name));
    dictionary->setObject("PATH", new String(path));
    // The image is stored as its URL and looked up again on reading, so the dictionary does not
    // depend on id numbers.
    if (altImage >= 0)
        dictionary->setObject("ALTIMAGE", new String(MediaServer::server()->IDtoUrl(altImage)));
    if (!altName.isEmpty())
        dictionary->setObject("ALTNAME", new String(altName));
    // A smart group saves its conditions instead of its items. The library and last-import groups
    // save neither, as files() takes their items from the catalogue.
    if (type == SMARTGROUP)
        dictionary->setObject("CONDITIONS", listOf(conditions, [](const MediaFileFindConditionBlock& block) { return block.asDictionary(); }));
    else if (type != LIBRARY && type != LASTIMPORTS)
        dictionary->setObject("CONTENT", contentList());
    if (!subgroups.empty())
        dictionary->setObject("SUBGROUPS", listOf(subgroups, [](MediaBrowserGroup* subgroup) { return subgroup->asDictionary(); }));
    return dictionary;
}

void MediaBrowserGroup::assignFromDictionary(Dictionary* dictionary)
{
    sortID = dictionary->objectAsInt("SORTID", 0);
    if (sortID != 0 && m_catalogue)
        m_catalogue->usedSorterIDs().insert(sortID);
    String text;
    if (textUnder(dictionary, "TYPE", text))
        for (size_t code = 0; code < groupTypeNames.size(); ++code)
            if (text == String(groupTypeNames[code]))
                type = MediaGroupType(code);
    textUnder(dictionary, "NAME", name);
    // A folder named otherwise than by a clean absolute path is not listed: the group mirrors none.
    if (type == DISKGROUP && textUnder(dictionary, "PATH", path) && !CataloguePaths::isSafeMirroredFolder(path))
        path = String();
    // Without the key altImage keeps its value; an empty text sets it to -1, none.
    if (textUnder(dictionary, "ALTIMAGE", text))
        altImage = text.isEmpty() ? -1 : MediaServer::server()->urlToIDRef(text, false);
    textUnder(dictionary, "ALTNAME", altName);
    if (type == SMARTGROUP) {
        forEachElementUnder<Dictionary>(dictionary, "CONDITIONS", [this](Dictionary* blockDictionary) {
            MediaFileFindConditionBlock block;
            block.assignFromDictionary(blockDictionary);
            conditions.push_back(block);
        });
    } else if (m_catalogue) {
        // New entries wait in `added` until commit() after the loop, so the test for repeats has
        // to ask it and not the content.
        FileMapAdditions added(content);
        forEachElementUnder<Dictionary>(dictionary, "CONTENT", [this, &added](Dictionary* itemDictionary) {
            auto* read = new MediaBrowserFile;
            read->retain();
            read->assignFromDictionary(itemDictionary);
            // An entry without a path names no file.
            if (read->url().isEmpty()) {
                read->release();
                return;
            }
            int urlID = read->urlID();
            if (MediaBrowserLibrary::failedInEarlierRun(urlID)) {
                // An item set aside stays the object read here and is not subscribed to the
                // catalogue.
                if (ignoredFiles.insert(read).second)
                    read->retain();
            } else if (!added.holds(urlID)) {
                // An item listed twice in one group counts once.
                MediaBrowserFile* owned = m_catalogue->subscribeFile(read, false);
                // The content keeps the object that subscribeFile() returned, with a reference of
                // its own; the one on `read` is dropped below in either case.
                owned->retain();
                added.add(urlID, owned);
            }
            read->release();
        });
        added.commit();
    }
    forEachElementUnder<Dictionary>(dictionary, "SUBGROUPS", [this](Dictionary* groupDictionary) {
        auto* subgroup = new MediaBrowserGroup(m_catalogue, this);
        // Appended before it is filled, so the subgroup already has an owner while its own subtree
        // is read.
        appendSubgroup(subgroup);
        subgroup->assignFromDictionary(groupDictionary);
    });
}

} // namespace orvel
