#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Message.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/Slider.h"

#include <cstdint>

namespace orvel {

namespace {

enum GridControlTag : int {
    ZoomSliderTag = 1,
    QuickSearchTag = 2,
    DisplayModeTag = 6,
    FullScreenTag = 7,
    LockTag = 8,
    SortPopupTag = 100,
    SortOrientationTag = 101,
};

bool isDown(const Button* button) { return button && button->isDown(); }

String prefixed(String prefix, const char* name)
{
    prefix += name;
    return prefix;
}

} // namespace

void MBPreviewController::handle(Message* message)
{
    if (message->id() == UndoAction::undoMessageID || message->id() == UndoAction::redoMessageID) {
        processUndoRedo(message->id() == UndoAction::undoMessageID, static_cast<UndoAction*>(message->sender()));
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* control = static_cast<ControlMessage*>(message)->control;
    if (control)
        handleControl(control->tag());
}

void MBPreviewController::handleControl(int tag)
{
    switch (tag) {
    case ZoomSliderTag:
        zoomChanged();
        break;
    case QuickSearchTag:
    case SortOrientationTag:
        calibrate(false, true);
        break;
    case DisplayModeTag:
        applyDisplayMode();
        calibrate(false, true);
        break;
    case FullScreenTag:
        m_sources->showFullScreenBrowser();
        break;
    case LockTag:
        toggleLock();
        break;
    case SortPopupTag: {
        double value = sortPopup ? sortPopup->doubleValue(0) : 0.0;
        // The pop-up's value is the chosen item's command id: the sort mode itself.
        sortMode = value < 0 ? 0 : value > double(UINT32_MAX) ? int(UINT32_MAX) : int(uint32_t(value));
        updateSortMode();
        calibrate(false, true);
        if (listView) {
            int index = -1;
            listView->selection(index);
            if (index >= 0)
                listView->scrollToIndex(index);
        }
        break;
    }
    default:
        break;
    }
}

void MBPreviewController::applyDisplayMode()
{
    Cell* cell = nullptr;
    if (isDown(thumbnailModeButton)) {
        cell = thumbnailCell;
        zoom = thumbnailZoom;
    } else if (isDown(textModeButton)) {
        cell = textCell;
        zoom = textZoom;
    } else {
        return;
    }
    if (zoomSlider)
        zoomSlider->setDoubleValue(zoom, 0, false);
    if (listView && cell) {
        WriteLockHold hold(View::setFrameLock());
        listView->setDefaultCell(cell);
    }
}

void MBPreviewController::zoomChanged()
{
    if (zoomSlider)
        zoom = zoomSlider->doubleValue(0);
    updateViewZoom();
    if (listView && listView->nSelected() > 0) {
        int index = -1;
        listView->selection(index);
        if (index >= 0)
            listView->scrollToIndex(index);
    }
}

void MBPreviewController::updateViewZoom()
{
    double z = zoom;
    double width;
    double height;
    if (isDown(textModeButton)) {
        textZoom = z;
        width = 70 * z + 180;
        height = 50 * z + 20;
    } else if (isDown(thumbnailModeButton)) {
        thumbnailZoom = z;
        width = 310 * z + 50;
        height = width > 145 ? width * 0.85 : width * 0.9;
    } else {
        return;
    }
    setListCellSize(int(width), int(height));
}

void MBPreviewController::setListCellSize(int width, int height)
{
    if (!listView)
        return;
    WriteLockHold hold(View::setFrameLock());
    listView->defaultColumnWidth = width;
    for (int column = 0; column < int(listView->columnWidths.size()); ++column)
        listView->setColumnWidth(column, width);
    listView->setRowsHeight(height);
}

void MBPreviewController::reset()
{
    if (isDown(lockButton))
        lockButton->setDown(false, true);
    calibrate(false, false);
}

void MBPreviewController::toggleLock()
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (catalogue)
        catalogue->lock(false);
    dataLock.writeLock();
    for (MediaBrowserGroup* group : lockedGroups)
        group->release();
    lockedGroups.clear();
    if (isDown(lockButton)) {
        std::set<int> rows;
        m_sources->folderSelection(rows);
        m_sources->lockFolders();
        std::vector<MediaBrowserGroup*> listed = m_sources->groups();
        for (int row : rows) {
            if (row >= 0 && row < int(listed.size()) && listed[size_t(row)]) {
                listed[size_t(row)]->retain();
                lockedGroups.push_back(listed[size_t(row)]);
            }
        }
        MediaBrowserGroup* level = displayLastImportMode ? nullptr : m_sources->currentSelectedLevel();
        m_sources->unlockFolders();
        lockedGroupSorterID = level ? level->gragGroupSorterID() : 0;
        if (level)
            level->release();
    }
    dataLock.writeUnlock();
    if (catalogue)
        catalogue->unlock(false);
    if (!isDown(lockButton))
        calibrate(false, true);
}

void MBPreviewController::readPreferences()
{
    String prefix = m_sources->preferencePrefix();
    showRejected = Preferences::integerValue(prefixed(prefix, "MBNavigatorShowRejectedFiles"), 0) != 0;
    thumbnailZoom = Preferences::doubleValue(prefixed(prefix, "MBNavigatorZoomClips"), 1.0);
    textZoom = Preferences::doubleValue(prefixed(prefix, "MBNavigatorZoomTextClips"), 1.0);
    bool listMode = Preferences::integerValue(prefixed(prefix, "MBNavigatorTextClipMode"), 1) == 1;
    zoom = listMode ? textZoom : thumbnailZoom;
    sortMode = Preferences::integerValue(prefixed(prefix, "MBNavigatorSortMode"), 0);
    if (sortPopup)
        sortPopup->setDoubleValue(sortMode, 0, false);
    if (sortOrientationButton)
        sortOrientationButton->setDown(Preferences::integerValue(prefixed(prefix, "MBNavigatorSortInv"), 0) != 0, false);
    if (zoomSlider)
        zoomSlider->setDoubleValue(zoom, 0, false);
    Button* chosen = listMode ? textModeButton : thumbnailModeButton;
    if (chosen)
        chosen->setDown(true, true);
}

void MBPreviewController::writePreferences()
{
    String prefix = m_sources->preferencePrefix();
    Preferences::setDoubleValue(prefixed(prefix, "MBNavigatorZoomClips"), thumbnailZoom);
    Preferences::setDoubleValue(prefixed(prefix, "MBNavigatorZoomTextClips"), textZoom);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorTextClipMode"), isDown(textModeButton) ? 1 : 0);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorSortMode"), sortPopup ? int(sortPopup->doubleValue(0)) : sortMode);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorSortInv"), isDown(sortOrientationButton) ? 1 : 0);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorShowRejectedFiles"), showRejected ? 1 : 0);
}

} // namespace orvel
