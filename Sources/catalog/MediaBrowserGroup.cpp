/*
 * Keeps a tree of media groups in step with the catalogue they belong to. A group's content maps
 * URL IDs to items it holds a reference on, and a counted group also subscribes those items with
 * the catalogue, so references and subscriptions are given up separately. Parents retain their
 * subgroups, while the pointer back up is a plain one except between detach and reattach.
 * Unsubscribing needs the catalogue still linked, so detach, relinkToLibrary and cleanup change
 * the link after it. Disk groups take their content from the folder at their path.
 */
#include "catalog/MediaBrowserGroup.h"

#include "catalog/DirectoryWatcher.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "platform/linux/File.h"

#include <algorithm>
#include <unordered_set>

namespace orvel {

namespace {

// Groups are always made with their constructor: the factory makes none.
class MediaBrowserGroupFactory : public ObjectTypeFactory {
public:
    MediaBrowserGroupFactory()
        : ObjectTypeFactory("mediaGroup", MediaBrowserGroup::classTypeAsID())
    {
    }
    Object* newObject() override { return nullptr; }
};

MediaBrowserGroupFactory theMediaBrowserGroupFactory;

} // namespace

MediaBrowserGroup::MediaBrowserGroup(MediaBrowserLibrary* catalogue, MediaBrowserGroup* superGroup)
    : m_catalogue(nullptr)
    , m_superGroup(superGroup)
{
    linkCatalogue(catalogue);
}

MediaBrowserGroup::~MediaBrowserGroup() { cleanup(); }

FilesByURLID& MediaBrowserGroup::files()
{
    // These two types show the catalogue's own maps while linked; once unlinked they fall back to
    // their own content.
    if (type == LASTIMPORTS && m_catalogue)
        return m_catalogue->itsLastImportFiles();
    if (type == LIBRARY && m_catalogue)
        return m_catalogue->items();
    return content;
}

int MediaBrowserGroup::nObjects() { return int(files().size()); }

// 0 means the first place, but also no super group or not being among its subgroups.
int MediaBrowserGroup::findPositionInSuperGroup() const
{
    if (!m_superGroup)
        return 0;
    const auto& siblings = m_superGroup->subgroups;
    auto found = std::find(siblings.begin(), siblings.end(), this);
    return found == siblings.end() ? 0 : int(found - siblings.begin());
}

void MediaBrowserGroup::addFilesToList(List* list)
{
    // Reads content and not files(), so the catalogue's maps behind the two special types are not
    // added.
    for (auto& [urlID, item] : content)
        list->add(item);
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->addFilesToList(list);
}

int MediaBrowserGroup::gragGroupSorterID()
{
    // 0 stands for no ID yet: one is taken on the first call that finds a catalogue.
    if (sortID == 0 && m_catalogue)
        sortID = m_catalogue->takeGroupSorterID();
    return sortID;
}

void MediaBrowserGroup::convertGroupIDForFile(int oldSortID, MediaBrowserFile* oldItem, MediaBrowserFile* newItem)
{
    if (oldItem == newItem)
        return;
    auto position = oldItem->manualPositions().find(oldSortID);
    // sortID must already be the new one here. With an old ID of 3 and a new one of 8, position 5
    // under 3 on the old item becomes position 5 under 8 on the new item.
    if (position != oldItem->manualPositions().end())
        newItem->changeManualPositions()[sortID] = position->second;
}

// Pointer and lifeline change together, so that the lifeline asked in cleanup belongs to the
// catalogue pointed to.
void MediaBrowserGroup::linkCatalogue(MediaBrowserLibrary* catalogue)
{
    m_catalogue = catalogue;
    m_lifeline = catalogue ? catalogue->lifeline() : nullptr;
}

// Unlinks the whole subtree without unsubscribing; the items keep their references, which cleanup
// releases later.
void MediaBrowserGroup::libraryWillDie()
{
    linkCatalogue(nullptr);
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->libraryWillDie();
}

void MediaBrowserGroup::uncountContent()
{
    if (!m_catalogue || !counted)
        return;
    for (auto& [urlID, item] : content)
        m_catalogue->unsubscribeFile(item);
}

void MediaBrowserGroup::detach(bool holdSuper, int position)
{
    // Comes first, while the catalogue is linked, since dropping a disk group's items unsubscribes
    // them.
    emptyDiskFolder();
    m_detachedPosition = position;
    if (m_catalogue && counted && !content.empty()) {
        uncountContent();
        counted = false;
    }
    // Subgroups stay in their parent's list, so they get -1 and reattach does not insert them a
    // second time.
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->detach(holdSuper, -1);
    // The flag records the one reference taken on the super group, so a repeated detach does not
    // take another.
    if (holdSuper && m_superGroup && !m_holdsSuper) {
        m_holdsSuper = true;
        m_superGroup->retain();
    }
    linkCatalogue(nullptr);
}

void MediaBrowserGroup::reattach(MediaBrowserLibrary* catalogue)
{
    // Only a group detached with holdSuper can come back; for others the super group may be gone.
    if (!m_holdsSuper)
        return;
    linkCatalogue(catalogue);
    if (catalogue) {
        for (auto& [urlID, item] : content)
            catalogue->subscribeFile(item, false);
        counted = true;
    }
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->reattach(catalogue);
    if (m_superGroup) {
        if (m_detachedPosition >= 0) {
            auto& siblings = m_superGroup->subgroups;
            // The siblings may have become fewer meanwhile: a group detached at 5 that finds 3
            // siblings goes in at 3, the end.
            int index = std::min(m_detachedPosition, int(siblings.size()));
            // This reference belongs to the siblings' list, as in appendSubgroup.
            retain();
            siblings.insert(siblings.begin() + index, this);
            m_detachedPosition = -1;
        }
        MediaBrowserGroup* superGroup = m_superGroup;
        m_holdsSuper = false;
        superGroup->release();
    }
    // Refills what detach emptied, now that the catalogue is linked again.
    rebuildDiskFolder();
}

void MediaBrowserGroup::cleanup()
{
    // Each container is swapped into a local before its entries are released, so code reached from
    // a release finds the group already empty, and a second cleanup, from the destructor, has
    // nothing left to give up.
    FilesByURLID items;
    items.swap(content);
    if (m_catalogue && counted)
        uncountIfCatalogueLives(items);
    for (auto& [urlID, item] : items)
        item->release();
    std::vector<MediaBrowserGroup*> children;
    children.swap(subgroups);
    for (MediaBrowserGroup* subgroup : children) {
        // Empties the subgroup even if someone else still holds a reference on it.
        subgroup->cleanup();
        subgroup->release();
    }
    std::set<MediaBrowserFile*> ignored;
    ignored.swap(ignoredFiles);
    for (MediaBrowserFile* item : ignored)
        item->release();
    if (m_holdsSuper && m_superGroup) {
        MediaBrowserGroup* superGroup = m_superGroup;
        m_superGroup = nullptr;
        m_holdsSuper = false;
        superGroup->release();
    }
    linkCatalogue(nullptr);
}

void MediaBrowserGroup::uncountIfCatalogueLives(const FilesByURLID& items)
{
    if (!m_lifeline)
        return;
    // The lock is held from the test through the last unsubscribe, and m_catalogue is not touched
    // unless the lifeline says it is alive.
    std::lock_guard hold(m_lifeline->lock);
    if (!m_lifeline->alive)
        return;
    for (auto& [urlID, item] : items)
        m_catalogue->unsubscribeFile(item);
}

void MediaBrowserGroup::relinkToLibrary(MediaBrowserLibrary* newCatalogue)
{
    if (m_catalogue && m_catalogue == newCatalogue)
        return;
    // The old catalogue's items stay alive until the new ones have replaced them.
    std::vector<MediaBrowserFile*> oldItems;
    if (m_catalogue && counted) {
        for (auto& [urlID, item] : content) {
            item->retain();
            oldItems.push_back(item);
            m_catalogue->unsubscribeFile(item);
        }
    }
    linkCatalogue(newCatalogue);
    if (newCatalogue) {
        int oldSortID = sortID;
        // Sorter IDs are handed out by each catalogue, so the old one can't be kept;
        // convertGroupIDForFile below reads the new value from sortID.
        sortID = newCatalogue->takeGroupSorterID();
        if (counted) {
            for (auto& [urlID, item] : content) {
                MediaBrowserFile* newItem = newCatalogue->subscribeFile(item, true);
                convertGroupIDForFile(oldSortID, item, newItem);
                // Retained before the old one is released, as both may be the same item. The map
                // key stays as it was.
                newItem->retain();
                item->release();
                item = newItem;
            }
        }
    }
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->relinkToLibrary(newCatalogue);
    for (MediaBrowserFile* item : oldItems)
        item->release();
}

// Copies the subtree. A counted copy holds the items that the target catalogue returns, any other
// shares this group's items. The copy has no super group, and no reference is taken on it here.
MediaBrowserGroup* MediaBrowserGroup::duplicate(bool countedCopy, MediaBrowserLibrary* catalogue)
{
    MediaBrowserLibrary* target = catalogue ? catalogue : m_catalogue;
    auto* copy = new MediaBrowserGroup(target, nullptr);
    copy->type = type;
    copy->name = name;
    copy->conditions = conditions;
    copy->smartRebuild = smartRebuild;
    copy->path = path;
    copy->altImage = altImage;
    copy->altName = altName;
    copy->counted = countedCopy;
    for (auto& [urlID, item] : content) {
        MediaBrowserFile* stored = countedCopy && target ? target->subscribeFile(item, true) : item;
        stored->retain();
        copy->content[urlID] = stored;
    }
    for (MediaBrowserGroup* subgroup : subgroups)
        copy->appendSubgroup(subgroup->duplicate(countedCopy, catalogue));
    if (sortID != 0 && target) {
        copy->sortID = target->takeGroupSorterID();
        // Manual order is stored on the items by sorter ID: an item at 2 under the old ID 4 is
        // also put at 2 under the copy's ID 9.
        for (auto& [urlID, item] : copy->content) {
            auto position = item->manualPositions().find(sortID);
            if (position != item->manualPositions().end())
                item->changeManualPositions()[copy->sortID] = position->second;
        }
    }
    return copy;
}

void MediaBrowserGroup::appendSubgroup(MediaBrowserGroup* subgroup)
{
    subgroup->retain();
    subgroup->m_superGroup = this;
    subgroups.push_back(subgroup);
}

// Gives up the list's reference, which may be the last. The group's pointer to its super group
// stays, and reattach relies on it.
bool MediaBrowserGroup::removeSubgroup(MediaBrowserGroup* subgroup)
{
    auto found = std::find(subgroups.begin(), subgroups.end(), subgroup);
    if (found == subgroups.end())
        return false;
    subgroups.erase(found);
    subgroup->release();
    return true;
}

bool MediaBrowserGroup::dropContentExcept(const std::set<String, StringLess>& keptPaths)
{
    // Subgroups are no files of the folder: a user's group that an older catalogue holds there
    // stays, with its items. Each map is walked once, whatever the number of items that go.
    std::vector<MediaBrowserFile*> gone;
    std::unordered_set<int> leavingCatalogue;
    // References move from the maps into `gone` and are released after both walks, so no item dies
    // while a map is being changed. An item leaving both maps is in `gone` twice, once for each
    // reference.
    content.eraseIf([&](const auto& entry) {
        MediaBrowserFile* item = entry.second;
        if (keptPaths.count(item->url()))
            return false;
        if (m_catalogue) {
            m_catalogue->unsubscribeFile(item);
            // An item that no group holds any more leaves the catalogue with its file.
            if (item->nGroup == 0)
                leavingCatalogue.insert(entry.first);
        }
        gone.push_back(item);
        return true;
    });
    if (m_catalogue && !leavingCatalogue.empty()) {
        m_catalogue->items().eraseIf([&](const auto& entry) {
            if (!leavingCatalogue.count(entry.first))
                return false;
            gone.push_back(entry.second);
            return true;
        });
    }
    bool changed = !gone.empty();
    for (MediaBrowserFile* item : gone)
        item->release();
    return changed;
}

void MediaBrowserGroup::rebuildDiskFolder()
{
    if (type != DISKGROUP)
        return;
    // A folder that is absent, perhaps on an unmounted disk, leaves the content as it was.
    if (!path.isEmpty() && !File::dirExists(path))
        return;
    std::set<String, StringLess> found;
    // An empty path leaves `found` empty, so everything is dropped. A failed listing skips the
    // block, or it would pass for an empty folder.
    if (path.isEmpty() || listDiskFolder(path, found)) {
        m_absentSince.clear();
        bool changed = dropContentExcept(found);
        importNewDiskFiles(found);
        if (changed)
            notifyModified();
    }
    // Also a folder that can't be listed now is watched: its next change rebuilds the group.
    if (!path.isEmpty())
        if (DirectoryWatcher* watcher = DirectoryWatcher::mainWatcher())
            watcher->addPath(path);
}

void MediaBrowserGroup::emptyDiskFolder()
{
    // The path is blanked just for the rebuild, which then drops all content and watches nothing,
    // and is restored so that reattach can read the folder again.
    String folder = path;
    path = String();
    rebuildDiskFolder();
    path = folder;
}

void MediaBrowserGroup::notifyModified()
{
    if (m_catalogue)
        m_catalogue->queueModifiedGroup(this);
}

String MediaBrowserGroup::asString() const { return name; }

String MediaBrowserGroup::typeAsString() const { return classTypeAsString(); }

ObjectTypeID MediaBrowserGroup::typeAsID() const { return classTypeAsID(); }

String MediaBrowserGroup::classTypeAsString() { return String("mediaGroup"); }

} // namespace orvel
