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
#include "thesaurus/MBKeywordsController.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/ScrollView.h"

namespace orvel {

namespace {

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

void MBPreviewController::notifyDragWillStart(ColumnListView*)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    dragInProgress = true;

    m_sources->lockFolders();
    if (dragSavedLevel)
        dragSavedLevel->release();
    dragSavedLevel = m_sources->currentLevel();
    m_sources->unlockFolders();

    dataLock.writeLock();
    dragSavedFolderSelection.clear();
    m_sources->folderSelection(dragSavedFolderSelection);
    releaseAll(dragSourceGroups);
    if (catalogue)
        catalogue->lock(false);
    if (!lockedGroups.empty()) {
        dragSourceGroups = lockedGroups;
    } else if (dragSavedFolderSelection.empty()) {
        if (dragSavedLevel)
            dragSourceGroups.push_back(dragSavedLevel);
    } else {
        std::vector<MediaBrowserGroup*> listed = m_sources->groups();
        for (int row : dragSavedFolderSelection) {
            if (row >= 0 && row < int(listed.size()) && listed[size_t(row)])
                dragSourceGroups.push_back(listed[size_t(row)]);
        }
    }
    for (MediaBrowserGroup* group : dragSourceGroups)
        group->retain();
    if (catalogue)
        catalogue->unlock(false);

    releaseAll(dragSavedItems);
    dragSavedItems = displayFiles;
    dragSavedGridSelection.clear();
    if (listView)
        listView->getMultiSelection(dragSavedGridSelection);
    dragSelectedURLIDs.clear();
    for (size_t i = 0; i < dragSavedItems.size(); ++i) {
        dragSavedItems[i]->retain();
        if (dragSavedGridSelection.count(int(i)))
            dragSelectedURLIDs.insert(dragSavedItems[i]->urlID());
    }
    dataLock.writeUnlock();

    if (scrollView)
        scrollView->scrollCoords(dragScrollX, dragScrollY);
}

void MBPreviewController::notifyDragDidEnd(ColumnListView*, bool aborted)
{
    if (!dragInProgress)
        return;
    m_sources->lockFolders();
    if (dragSavedLevel) {
        if (aborted && lockedGroups.empty())
            m_sources->setFolderLevel(dragSavedLevel);
        dragSavedLevel->release();
        dragSavedLevel = nullptr;
    }
    m_sources->unlockFolders();

    if (aborted) {
        if (lockedGroups.empty())
            m_sources->setFolderSelection(dragSavedFolderSelection);
        if (listView)
            listView->setMultiSelection(dragSavedGridSelection);
        dataLock.writeLock();
        // The rebuild that follows sees no change of the folders' selection.
        if (lockedGroups.empty())
            lastFolderSelection = dragSavedFolderSelection;
        releaseAll(displayFiles);
        displayFiles.swap(dragSavedItems);
        dataLock.writeUnlock();
        if (scrollView)
            scrollView->scrollTo(dragScrollX, dragScrollY);
    }
    dataLock.writeLock();
    releaseAll(dragSourceGroups);
    dataLock.writeUnlock();
    if (!aborted)
        calibrate(false, true);
    if (sortMode == SortManually && listView) {
        listView->setTableDropFlags(MediaBrowserFile::classTypeAsID(), 0x20);
        listView->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 2);
    }
    dragInProgress = false;
}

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
    dataLock.lock();
    Dictionary* descriptor = catalogue->generateMetadataIDtoStringDict();
    auto* copies = new List;
    copies->retain();
    for (MediaBrowserFile* item : selectedItemsNoLock(view ? view : listView)) {
        MediaBrowserFile* copy = item->duplicate();
        copy->setMetadataSourceDescriptor(descriptor);
        copies->add(copy);
    }
    if (copies->length() > 0)
        Clipboard::setClip(copies, ClipboardFromProgram);
    copies->release();
    if (descriptor)
        descriptor->release();
    dataLock.unlock();
    catalogue->unlock(false);
}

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
