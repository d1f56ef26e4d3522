/*
 * Handles the grid's controls, its cell size and its stored settings. Control messages are routed
 * by tag to zooming, display mode, sorting or locking, and undo messages go to processUndoRedo.
 * The text and thumbnail modes each keep their own zoom, while m_zoom holds the current one;
 * updateViewZoom writes it back to the mode in use, so both survive a switch and reach the
 * preferences.
 */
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

// These must equal the tags the controls carry, since handleControl knows a control by its tag
// alone.
enum GridControlTag : int {
    ZoomSliderTag = 1,
    QuickSearchTag = 2,
    DisplayModeTag = 6,
    FullScreenTag = 7,
    LockTag = 8,
    SortPopupTag = 100,
    SortOrientationTag = 101,
};

// A missing button counts as up, so callers needn't check for null.
bool isDown(const Button* button) { return button && button->isDown(); }

// Takes the prefix by value, so the caller's string stays unchanged for the next key.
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
        // Sets the cell and zoom of the new mode before the list is rebuilt.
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
        // The value is limited before conversion because casting an out-of-range double to an
        // integer is undefined. Going through uint32_t keeps ids above the int range usable:
        // 3000000000 becomes -1294967296 in m_sortMode.
        double value = m_sortPopup ? m_sortPopup->doubleValue(0) : 0.0;
        // The pop-up's value is the chosen item's command id: the sort mode itself.
        m_sortMode = value < 0 ? 0 : value > double(UINT32_MAX) ? int(UINT32_MAX) : int(uint32_t(value));
        updateSortMode();
        resortKeepingSelectionInView();
        break;
    }
    default:
        break;
    }
}

void MBPreviewController::applyDisplayMode()
{
    Cell* cell = nullptr;
    if (isDown(m_thumbnailModeButton)) {
        cell = m_thumbnailCell;
        // Brings back the zoom this mode was last left with, not the one of the mode just left.
        m_zoom = m_thumbnailZoom;
    } else if (isDown(m_textModeButton)) {
        cell = m_textCell;
        m_zoom = m_textZoom;
    } else {
        return;
    }
    if (m_zoomSlider)
        m_zoomSlider->setDoubleValue(m_zoom, 0, false);
    if (m_listView && cell) {
        WriteLockHold hold(View::setFrameLock());
        m_listView->setDefaultCell(cell);
    }
}

void MBPreviewController::zoomChanged()
{
    if (m_zoomSlider)
        m_zoom = m_zoomSlider->doubleValue(0);
    updateViewZoom();
    // New cell sizes move the rows, so the selected one is scrolled back into view.
    if (m_listView && m_listView->nSelected() > 0) {
        int index = -1;
        m_listView->selection(index);
        if (index >= 0)
            m_listView->scrollToIndex(index);
    }
}

void MBPreviewController::updateViewZoom()
{
    double z = m_zoom;
    double width;
    double height;
    if (isDown(m_textModeButton)) {
        m_textZoom = z;
        // Zoom 0 gives 180 by 20, zoom 1 gives 250 by 70.
        width = 70 * z + 180;
        height = 50 * z + 20;
    } else if (isDown(m_thumbnailModeButton)) {
        m_thumbnailZoom = z;
        width = 310 * z + 50;
        // Wider cells are relatively flatter. Zoom 0 gives 50 by 45, zoom 0.5 gives 205 by 174
        // after truncation, and zoom 1 gives 360 by 306.
        height = width > 145 ? width * 0.85 : width * 0.9;
    } else {
        return;
    }
    setListCellSize(int(width), int(height));
}

void MBPreviewController::setListCellSize(int width, int height)
{
    if (!m_listView)
        return;
    // One hold spans both changes, so no other holder of the frame lock meets new widths with old
    // heights.
    WriteLockHold hold(View::setFrameLock());
    // The row height's calibration lays out the new widths too.
    m_listView->setColumnsWidth(width, false);
    m_listView->setRowsHeight(height);
}

void MBPreviewController::reset()
{
    if (isDown(m_lockButton))
        m_lockButton->setDown(false, true);
    calibrate(false, false);
}

// Pins the grid to the folders selected now, or lets them go. Locks are taken in the order
// catalogue, data, folders, and the catalogue's only if there is a library.
void MBPreviewController::toggleLock()
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (catalogue)
        catalogue->lock(false);
    m_dataLock.writeLock();
    // The former groups are released in either direction, so locking again replaces the set
    // instead of adding to it.
    for (MediaBrowserGroup* group : m_lockedGroups)
        group->release();
    m_lockedGroups.clear();
    if (isDown(m_lockButton)) {
        std::set<int> rows;
        m_sources->folderSelection(rows);
        m_sources->lockFolders();
        std::vector<MediaBrowserGroup*> listed = m_sources->groups();
        for (int row : rows) {
            if (row >= 0 && row < int(listed.size()) && listed[size_t(row)]) {
                // This reference belongs to m_lockedGroups and lasts until the next toggle.
                listed[size_t(row)]->retain();
                m_lockedGroups.push_back(listed[size_t(row)]);
            }
        }
        MediaBrowserGroup* level = m_displayLastImportMode ? nullptr : m_sources->currentSelectedLevel();
        m_sources->unlockFolders();
        // Kept for objectsReplacedBy, which files manual positions under it while groups are
        // locked. Last-import mode or a missing level gives 0.
        m_lockedGroupSorterID = level ? level->gragGroupSorterID() : 0;
        if (level)
            level->release();
    }
    m_dataLock.writeUnlock();
    if (catalogue)
        catalogue->unlock(false);
    // Only unlocking rebuilds the list, as the folder selection may have moved on since the lock;
    // calibrate is called with both locks released.
    if (!isDown(m_lockButton))
        calibrate(false, true);
}

void MBPreviewController::readPreferences()
{
    String prefix = m_sources->preferencePrefix();
    m_showRejected = Preferences::integerValue(prefixed(prefix, "MBNavigatorShowRejectedFiles"), 0) != 0;
    m_thumbnailZoom = Preferences::doubleValue(prefixed(prefix, "MBNavigatorZoomClips"), 1.0);
    m_textZoom = Preferences::doubleValue(prefixed(prefix, "MBNavigatorZoomTextClips"), 1.0);
    // Only a stored 1 means text mode, which is also the default when nothing is stored.
    bool listMode = Preferences::integerValue(prefixed(prefix, "MBNavigatorTextClipMode"), 1) == 1;
    m_zoom = listMode ? m_textZoom : m_thumbnailZoom;
    m_sortMode = Preferences::integerValue(prefixed(prefix, "MBNavigatorSortMode"), 0);
    if (m_sortPopup)
        m_sortPopup->setDoubleValue(m_sortMode, 0, false);
    if (m_sortOrientationButton)
        m_sortOrientationButton->setDown(Preferences::integerValue(prefixed(prefix, "MBNavigatorSortInv"), 0) != 0, false);
    if (m_zoomSlider)
        m_zoomSlider->setDoubleValue(m_zoom, 0, false);
    // The button is pressed last, once both zooms and the sort mode are loaded, so anything the
    // press sets off finds the stored values.
    Button* chosen = listMode ? m_textModeButton : m_thumbnailModeButton;
    if (chosen)
        chosen->setDown(true, true);
}

void MBPreviewController::writePreferences()
{
    String prefix = m_sources->preferencePrefix();
    Preferences::setDoubleValue(prefixed(prefix, "MBNavigatorZoomClips"), m_thumbnailZoom);
    Preferences::setDoubleValue(prefixed(prefix, "MBNavigatorZoomTextClips"), m_textZoom);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorTextClipMode"), isDown(m_textModeButton) ? 1 : 0);
    // The pop-up's value takes precedence; m_sortMode is written only if there is no pop-up. The
    // keys and the prefix must match those in readPreferences.
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorSortMode"), m_sortPopup ? int(m_sortPopup->doubleValue(0)) : m_sortMode);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorSortInv"), isDown(m_sortOrientationButton) ? 1 : 0);
    Preferences::setIntegerValue(prefixed(prefix, "MBNavigatorShowRejectedFiles"), m_showRejected ? 1 : 0);
}

} // namespace orvel
