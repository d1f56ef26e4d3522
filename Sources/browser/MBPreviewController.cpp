#include "browser/MBPreviewController.h"

#include "browser/MBMoveToTrashDialog.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "platform/linux/ApplicationService.h"
#include "render/DefaultImage.h"
#include "ui/ScrollView.h"

namespace orvel {

MBPreviewController::MBPreviewController(MBPreviewContentSources* sources)
    : m_sources(sources)
{
    generateSelectionStripes();
}

MBPreviewController::~MBPreviewController()
{
    closeTrashDialog();
    if (panelView) {
        detachReportingControls();
        panelView->setFrameSpy(nullptr);
        ApplicationService::unregisterRenderThreadPeriodical(this, true);
        if (scrollView)
            scrollView->unlink();
    }
    if (keeperCache)
        deleteObject(keeperCache);
    keeperCache = nullptr;
    dataLock.writeLock();
    for (auto& [urlID, keeper] : previewKeepers)
        keeper.discard();
    previewKeepers.clear();
    for (MediaBrowserFile* item : displayFiles)
        item->release();
    displayFiles.clear();
    for (MediaBrowserFile* item : dragSavedItems)
        item->release();
    dragSavedItems.clear();
    for (MediaBrowserGroup* group : dragSourceGroups)
        group->release();
    dragSourceGroups.clear();
    if (dragSavedLevel)
        dragSavedLevel->release();
    dragSavedLevel = nullptr;
    dataLock.writeUnlock();
    for (MediaBrowserGroup* group : lockedGroups)
        group->release();
    lockedGroups.clear();
    if (thumbnailCell)
        thumbnailCell->release();
    if (textCell)
        textCell->release();
}

void MBPreviewController::generateSelectionStripes()
{
    selectionStripes[0] = GetDefaultImage(StripesImage);
    selectionStripes[1] = GetDefaultImage(StripesSmallImage);
    selectionStripes[2] = GetDefaultImage(StripeLongImage);
}

int MBPreviewController::nObjects(ColumnListView* view)
{
    return int(view ? displayFiles.size() : dragSavedItems.size());
}

Object* MBPreviewController::object(ColumnListView* view, int index)
{
    if (index < 0)
        return nullptr;
    if (!view && index < int(dragSavedItems.size()))
        return dragSavedItems[size_t(index)]->retain();
    if (index >= int(displayFiles.size()))
        return nullptr;
    return displayFiles[size_t(index)]->retain();
}

MediaBrowserFile* MBPreviewController::getFileAtIndex(int index)
{
    dataLock.lock();
    MediaBrowserFile* item = nullptr;
    if (index >= 0 && index < int(displayFiles.size())) {
        item = displayFiles[size_t(index)];
        item->retain();
    }
    dataLock.unlock();
    return item;
}

} // namespace orvel
