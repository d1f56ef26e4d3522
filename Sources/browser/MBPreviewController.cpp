/*
 * Sets up and tears down the preview grid's controller and hands the grid's items to the list
 * view. The list reads through nObjects() and object(), which take no lock themselves and rely on
 * the caller's lock() and unlock(), while getFileAtIndex() takes the read lock itself. Items are
 * handed out with a reference that the caller must release; the destructor gives back those the
 * controller holds.
 */
#include "browser/MBPreviewController.h"

#include "browser/MBMoveToTrashDialog.h"
#include "browser/MBMissingFiles.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "core/Dictionary.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "platform/linux/ApplicationService.h"
#include "render/DefaultImage.h"
#include "ui/ScrollView.h"

namespace orvel {

// Leaves `m_panelView` null, so the destructor skips the detaching of controls, frame spy and
// render tick.
MBPreviewController::MBPreviewController(MBPreviewContentSources* sources)
    : m_sources(sources)
{
    generateSelectionStripes();
}

MBPreviewController::~MBPreviewController()
{
    closeTrashDialog();
    // Callbacks into this object are cut before the data they read is released below.
    if (m_panelView) {
        detachReportingControls();
        m_panelView->setFrameSpy(nullptr);
        ApplicationService::unregisterRenderThreadPeriodical(this, true);
        if (m_scrollView)
            m_scrollView->unlink();
    }
    if (m_conditionScratch)
        m_conditionScratch->release();
    if (m_keeperCache)
        deleteObject(m_keeperCache);
    m_keeperCache = nullptr;
    if (m_missingFiles)
        deleteObject(m_missingFiles);
    m_missingFiles = nullptr;
    m_dataLock.writeLock();
    for (auto& [urlID, keeper] : m_previewKeepers)
        keeper.discard();
    m_previewKeepers.clear();
    for (MediaBrowserFile* item : m_displayFiles)
        item->release();
    m_displayFiles.clear();
    for (MediaBrowserFile* item : m_dragSavedItems)
        item->release();
    m_dragSavedItems.clear();
    for (MediaBrowserGroup* group : m_dragSourceGroups)
        group->release();
    m_dragSourceGroups.clear();
    if (m_dragSavedLevel)
        m_dragSavedLevel->release();
    m_dragSavedLevel = nullptr;
    m_dataLock.writeUnlock();
    for (MediaBrowserGroup* group : m_lockedGroups)
        group->release();
    m_lockedGroups.clear();
    if (m_thumbnailCell)
        m_thumbnailCell->release();
    if (m_textCell)
        m_textCell->release();
}

void MBPreviewController::generateSelectionStripes()
{
    // Borrowed images: the destructor does not release them.
    m_selectionStripes[0] = GetDefaultImage(StripesImage);
    m_selectionStripes[1] = GetDefaultImage(StripesSmallImage);
    m_selectionStripes[2] = GetDefaultImage(StripeLongImage);
}

int MBPreviewController::nObjects(ColumnListView* view)
{
    return int(view ? m_displayFiles.size() : m_dragSavedItems.size());
}

Object* MBPreviewController::object(ColumnListView* view, int index)
{
    if (index < 0)
        return nullptr;
    // An index past the snapshot falls through to the displayed list: with 2 saved and 5 displayed
    // items, a null view and index 3 give displayed item 3, though nObjects() answers 2.
    if (!view && index < int(m_dragSavedItems.size()))
        return m_dragSavedItems[size_t(index)]->retain();
    if (index >= int(m_displayFiles.size()))
        return nullptr;
    return m_displayFiles[size_t(index)]->retain();
}

MediaBrowserFile* MBPreviewController::getFileAtIndex(int index)
{
    m_dataLock.lock();
    MediaBrowserFile* item = nullptr;
    if (index >= 0 && index < int(m_displayFiles.size())) {
        item = m_displayFiles[size_t(index)];
        // Retained before the unlock, since a writer could then drop the list's own reference.
        item->retain();
    }
    m_dataLock.unlock();
    return item;
}

} // namespace orvel
