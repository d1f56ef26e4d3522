/*
 * Turns a catalogue into nested dictionaries and lists, and rebuilds a catalogue from them. When
 * writing, items without a group get a list of their own, while the others go out with the root
 * group or the last imports that hold them. When reading, the catalogue is reset first, then lone
 * items, groups and last imports follow in that order, because the later parts meet items already
 * placed; user fields and layouts come last. Objects are counted by hand throughout: a pointer
 * kept in one of the catalogue's maps or sets stands for one reference.
 */
#include "catalog/MediaBrowserLibrary.h"

#include "catalog/CatalogueDictionaryReading.h"
#include "catalog/FileMapAdditions.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "core/Integer.h"

namespace orvel {

namespace {

// The writer and the reader agree on this key; layouts are written only when there are any.
const char* const customLayoutsKey = "METADATA_CUSTOM_LAYOUTS";

// The top byte of an id is its field group, and the user's group is 0. Id 5 gives 5 >> 24 = 0 and
// passes, 16777221 gives 1 and does not, and a negative id stays negative after the shift.
bool isUserField(int fieldID) { return (fieldID >> 24) == 0; }
// Field groups 0 to 7, negative ids included.
bool isReadableField(int fieldID) { return (fieldID >> 24) <= 7; }

// Takes over the reference that an item's asDictionary() hands out: the list holds its own, so the
// caller's is dropped here.
void addReleased(List* list, Dictionary* dictionary)
{
    list->add(dictionary);
    dictionary->release();
}

// A new item read from its dictionary, retained for the caller; none for an entry without a
// path, which names no file.
MediaBrowserFile* readItem(Dictionary* dictionary)
{
    auto* item = new MediaBrowserFile;
    item->retain();
    item->assignFromDictionary(dictionary);
    if (item->url().isEmpty()) {
        item->release();
        return nullptr;
    }
    return item;
}

} // namespace

// The dictionary is returned retained, so the caller must release it. An item's nGroup decides
// where it is written: at 0 it is listed here, above 0 it is left to whatever holds it.
Dictionary* MediaBrowserLibrary::asDictionary()
{
    auto* dictionary = new Dictionary;
    dictionary->retain();
    dictionary->setObject("GROUP_IDCOUNTER", new Integer(m_groupSorterCounter));
    auto* alone = new List;
    for (auto& [urlID, item] : m_items)
        if (item->nGroup == 0)
            addReleased(alone, item->asDictionary());
    // Items set aside at loading stay the user's: those that no group holds are written here,
    // the others with their groups' content.
    std::map<int, std::vector<MediaBrowserFile*>> inGroups;
    m_rootGroup->collectIgnoredFiles(inGroups);
    // Keyed by URL id, so that two set-aside objects of one id give a single entry, the first one
    // met.
    FilesByURLID setAside;
    for (MediaBrowserFile* item : m_ignoredFiles)
        if (!inGroups.count(item->urlID()))
            setAside.emplace(item->urlID(), item);
    for (auto& [urlID, item] : setAside)
        addReleased(alone, item->asDictionary());
    dictionary->setObject("LIBRARY_ONLY_FILES", alone);
    Dictionary* root = m_rootGroup->asDictionary();
    dictionary->setObject("ROOT", root);
    root->release();
    auto* lastImport = new List;
    for (auto& [urlID, item] : m_lastImportFiles)
        addReleased(lastImport, item->asDictionary());
    dictionary->setObject("LAST_IMPORTS", lastImport);
    dictionary->setObject("USERMETADATA_BASEID", new Integer(m_nextUserFieldID.load()));
    auto* ids = new List;
    for (int id : m_userFieldIDs)
        if (isUserField(id))
            ids->add(new Integer(id));
    dictionary->setObject("USERMETADATA_IDS", ids);
    auto* names = new Dictionary;
    // Dictionary keys are text, so an id is written in decimal, 42 as "42", and read back as a
    // number by forEachNumberedEntry().
    for (auto& [id, name] : m_userFieldNames)
        if (isUserField(id))
            names->setObject(decimalText(id), new String(name));
    dictionary->setObject("USERMETADATA_IDTOSTR", names);
    if (!m_customLayouts.empty()) {
        auto* layouts = new List;
        for (const CustomMetadataLayout& layout : m_customLayouts) {
            auto* entry = new Dictionary;
            entry->setObject("NAME", new String(layout.name));
            auto* fields = new List;
            for (int id : layout.metadata)
                fields->add(new Integer(id));
            entry->setObject("METADATA", fields);
            layouts->add(entry);
        }
        dictionary->setObject(customLayoutsKey, layouts);
    }
    return dictionary;
}

void MediaBrowserLibrary::assignFromDictionary(Dictionary* dictionary)
{
    reset();
    m_groupSorterCounter = dictionary->objectAsInt("GROUP_IDCOUNTER", 1);
    forEachElementUnder<Dictionary>(dictionary, "LIBRARY_ONLY_FILES", [this](Dictionary* entry) {
        MediaBrowserFile* item = readItem(entry);
        if (!item)
            return;
        int urlID = item->urlID();
        // An item whose media failed before stays out of the map but is not dropped: the ignored
        // set takes over the reference from readItem(), and asDictionary() writes the item again.
        if (failedInEarlierRun(urlID)) {
            m_ignoredFiles.insert(item);
            return;
        }
        auto [place, added] = m_items.try_emplace(urlID, item);
        if (!added) {
            // A later entry replaces an earlier one, unless a group already counts that one.
            if (place->second->nGroup == 0) {
                place->second->release();
                place->second = item;
            } else {
                item->release();
            }
        }
    });
    {
        RetainedValue found(dictionary->object("ROOT"));
        // A root entry that is absent or not a dictionary leaves the root group as reset() left
        // it.
        if (auto* root = found.as<Dictionary>()) {
            m_rootGroup->cleanup();
            m_rootGroup->release();
            m_rootGroup = new MediaBrowserGroup(this, nullptr);
            m_rootGroup->retain();
            m_rootGroup->assignFromDictionary(root);
        }
    }
    FileMapAdditions lastImports(m_lastImportFiles);
    forEachElementUnder<Dictionary>(dictionary, "LAST_IMPORTS", [this, &lastImports](Dictionary* entry) {
        MediaBrowserFile* item = readItem(entry);
        if (!item)
            return;
        int urlID = item->urlID();
        // The release at the end of this lambda drops the reference from readItem(), so whoever
        // keeps an object needs one more: the ignored set when the insertion is new, the last
        // imports for the object subscribeFile() returns.
        if (failedInEarlierRun(urlID)) {
            if (m_ignoredFiles.insert(item).second)
                item->retain();
        } else if (!lastImports.holds(urlID)) {
            MediaBrowserFile* owned = subscribeFile(item, false);
            owned->retain();
            lastImports.add(urlID, owned);
        }
        item->release();
    });
    lastImports.commit();
    // Keeps the low 32 bits, so 4294967295 becomes -1. The counter is set before the ids are read;
    // set afterwards, it would overwrite what raiseUserFieldCounterTo() did for them.
    m_nextUserFieldID = int(uint32_t(uint64_t(dictionary->objectAsLongInt("USERMETADATA_BASEID", 0))));
    forEachElementUnder<Integer>(dictionary, "USERMETADATA_IDS", [this](Integer* value) {
        int id = int(uint32_t(uint64_t(value->value())));
        if (isReadableField(id)) {
            m_userFieldIDs.push_back(id);
            if (isUserField(id))
                raiseUserFieldCounterTo(id);
        }
    });
    {
        RetainedValue found(dictionary->object("USERMETADATA_IDTOSTR"));
        if (auto* names = found.as<Dictionary>())
            forEachNumberedEntry(names, [this](int id, Object* value) {
                if (auto* name = dynamic_cast<String*>(value); name && isReadableField(id))
                    m_userFieldNames[id] = *name;
            });
    }
    {
        RetainedValue found(dictionary->object(customLayoutsKey));
        if (auto* layouts = found.as<List>()) {
            m_customLayouts.clear();
            forEachElementOf<Dictionary>(layouts, [this](Dictionary* entry) {
                CustomMetadataLayout layout;
                layout.name = entry->objectAsString("NAME", String());
                forEachElementUnder<Integer>(entry, "METADATA", [&layout](Integer* id) {
                    layout.metadata.push_back(int(uint32_t(uint64_t(id->value()))));
                });
                m_customLayouts.push_back(layout);
            });
        }
    }
    optimizeManualSorterDictionaries();
    rebuildDiskFolders();
}

} // namespace orvel
