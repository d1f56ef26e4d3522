// The grid as a drag source, a drop target and a clipboard source: the snapshot that lets a
// drag end without leaving the browser changed, the keyword entries dropped or pasted on
// items, and Copy.

#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "browser/MBKeywordsController.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/ScrollView.h"

namespace orvel {

namespace {

// Emptying the vector along with the releases means a second call on it drops no reference twice.
template <typename T> void releaseAll(std::vector<T*>& objects)
{
    for (T* object : objects)
        object->release();
    objects.clear();
}

} // namespace

void MBPreviewController::dragObjectTypes(std::vector<ObjectTypeID>& types)
{
    types.clear();
    types.push_back(MediaBrowserFile::classTypeAsID());
}

// Takes the snapshot that notifyDragDidEnd puts back when the drag is aborted: folder level and
// selection, items, grid selection and scroll position. References left from an earlier drag are
// released before they are replaced, so a start without a matching end does not pile them up.
void MBPreviewController::notifyDragWillStart(ColumnListView*)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    m_dragInProgress = true;

    m_sources->lockFolders();
    if (m_dragSavedLevel)
        m_dragSavedLevel->release();
    // The level comes with a reference, which is dropped at the end of the drag or at the next
    // start.
    m_dragSavedLevel = m_sources->currentLevel();
    m_sources->unlockFolders();

    m_dataLock.writeLock();
    m_dragSavedFolderSelection.clear();
    m_sources->folderSelection(m_dragSavedFolderSelection);
    releaseAll(m_dragSourceGroups);
    if (catalogue)
        catalogue->lock(false);
    // The source groups are, in this order, the locked groups, the current level when no folder
    // row is selected, or the groups of the selected rows. With two listed groups and rows {0, 2}
    // selected, only the first group is taken, because row 2 is out of range.
    if (!m_lockedGroups.empty()) {
        m_dragSourceGroups = m_lockedGroups;
    } else if (m_dragSavedFolderSelection.empty()) {
        if (m_dragSavedLevel)
            m_dragSourceGroups.push_back(m_dragSavedLevel);
    } else {
        std::vector<MediaBrowserGroup*> listed = m_sources->groups();
        for (int row : m_dragSavedFolderSelection) {
            if (row >= 0 && row < int(listed.size()) && listed[size_t(row)])
                m_dragSourceGroups.push_back(listed[size_t(row)]);
        }
    }
    // Up to here the vector holds borrowed pointers. One retain per entry balances releaseAll, and
    // it also gives the saved level a second reference of its own when it is the source group.
    for (MediaBrowserGroup* group : m_dragSourceGroups)
        group->retain();
    if (catalogue)
        catalogue->unlock(false);

    releaseAll(m_dragSavedItems);
    m_dragSavedItems = m_displayFiles;
    m_dragSavedGridSelection.clear();
    if (m_listView)
        m_listView->getMultiSelection(m_dragSavedGridSelection);
    m_dragSelectedURLIDs.clear();
    for (size_t i = 0; i < m_dragSavedItems.size(); ++i) {
        // The copied list needs its own references, since m_displayFiles may be rebuilt and
        // release its items during the drag.
        m_dragSavedItems[i]->retain();
        if (m_dragSavedGridSelection.count(int(i)))
            m_dragSelectedURLIDs.insert(m_dragSavedItems[i]->urlID());
    }
    m_dataLock.writeUnlock();

    if (m_scrollView)
        m_scrollView->scrollCoords(m_dragScrollX, m_dragScrollY);
}

// An aborted drag restores the snapshot, while a completed one recalculates the grid through
// calibrate. Without a drag in progress the call does nothing, so a repeated end is harmless to
// the saved state.
void MBPreviewController::notifyDragDidEnd(ColumnListView*, bool aborted)
{
    if (!m_dragInProgress)
        return;
    m_sources->lockFolders();
    if (m_dragSavedLevel) {
        // With locked groups the grid does not follow the folders, so their level and selection
        // are left alone.
        if (aborted && m_lockedGroups.empty())
            m_sources->setFolderLevel(m_dragSavedLevel);
        m_dragSavedLevel->release();
        m_dragSavedLevel = nullptr;
    }
    m_sources->unlockFolders();

    if (aborted) {
        if (m_lockedGroups.empty())
            m_sources->setFolderSelection(m_dragSavedFolderSelection);
        if (m_listView)
            m_listView->setMultiSelection(m_dragSavedGridSelection);
        m_dataLock.writeLock();
        // The rebuild that follows sees no change of the folders' selection.
        if (m_lockedGroups.empty())
            m_lastFolderSelection = m_dragSavedFolderSelection;
        releaseAll(m_displayFiles);
        // The swap moves the saved references into the grid without further retains. As
        // m_displayFiles was just emptied, m_dragSavedItems ends up empty and owns nothing.
        m_displayFiles.swap(m_dragSavedItems);
        m_dataLock.writeUnlock();
        if (m_scrollView)
            m_scrollView->scrollTo(m_dragScrollX, m_dragScrollY);
    }
    m_dataLock.writeLock();
    releaseAll(m_dragSourceGroups);
    m_dataLock.writeUnlock();
    if (!aborted)
        calibrate(false, true);
    // Only manual sorting sets the drop flags for items and keyword entries again, after either
    // outcome.
    if (m_sortMode == SortManually && m_listView) {
        m_listView->setTableDropFlags(MediaBrowserFile::classTypeAsID(), 0x20);
        m_listView->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 2);
    }
    m_dragInProgress = false;
}

// The keywords panel does the work, told neither the view nor the row of the drop. Without a panel
// the drop has no effect.
void MBPreviewController::objectsDropped(ColumnListView*, int, const std::vector<Object*>& objects, int dropFlags,
    UndoAction**)
{
    if (MBKeywordsController* keywords = m_sources->keywordsPanel())
        keywords->objectsDropped(nullptr, 0, objects, dropFlags, nullptr);
}

void MBPreviewController::objectsCopySelection(ColumnListView* view)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue)
        return;
    catalogue->lock(false);
    m_dataLock.lock();
    Dictionary* descriptor = catalogue->generateMetadataIDtoStringDict();
    auto* copies = new List;
    copies->retain();
    // Duplicates go to the clipboard, so the clip does not hold the catalogue's own item objects.
    // They share one descriptor, and an empty selection leaves the present clip in place.
    for (MediaBrowserFile* item : selectedItemsNoLock(view ? view : m_listView)) {
        MediaBrowserFile* copy = item->duplicate();
        copy->setMetadataSourceDescriptor(descriptor);
        copies->add(copy);
    }
    if (copies->length() > 0)
        Clipboard::setClip(copies, ClipboardFromProgram);
    copies->release();
    if (descriptor)
        descriptor->release();
    m_dataLock.unlock();
    catalogue->unlock(false);
}

// Judges the clip by its first object alone: a list that starts with a keyword entry can be
// pasted, while an empty list, another type or no clip cannot. The references to the clip and that
// object are both released here.
bool MBPreviewController::canPasteCurrentClipboard(ColumnListView*)
{
    Object* clip = Clipboard::currentClip(nullptr);
    bool keywords = false;
    if (clip && clip->typeAsID() == List::classTypeAsID()) {
        Object* first = static_cast<List*>(clip)->objectAtPos(0);
        keywords = first && first->typeAsID() == MBThesaurusEntry::classTypeAsID();
        if (first)
            first->release();
    }
    if (clip)
        clip->release();
    return keywords;
}

void MBPreviewController::objectsPaste(ColumnListView*)
{
    if (MBKeywordsController* keywords = m_sources->keywordsPanel())
        keywords->objectsPaste(nullptr);
}

} // namespace orvel
