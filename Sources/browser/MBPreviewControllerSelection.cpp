/*
 * Links the grid's selection to the rest of the browser: it mirrors the selected rows as url ids,
 * shows the chosen item, and handles keys and stepping. The list view knows only row indices, so
 * they are translated through m_displayFiles, which m_dataLock guards together with
 * m_selectedURLIDs. Items handed out of that lock are retained first and released after use.
 */
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/MediaBrowserFile.h"
#include "platform/linux/Event.h"
#include "ui/ColumnListView.h"
#include "ui/Slider.h"

#include <algorithm>

namespace orvel {

void MBPreviewController::notifySelectionChanged(ColumnListView*)
{
    m_sources->gridSelectionChanged();
    std::set<int> indices;
    if (m_listView)
        m_listView->getMultiSelection(indices);
    m_dataLock.writeLock();
    m_selectedURLIDs.clear();
    for (int index : indices) {
        // The list view's rows and m_displayFiles can differ for a moment, so an index past the
        // end is ignored.
        if (index >= 0 && index < int(m_displayFiles.size()))
            m_selectedURLIDs.insert(m_displayFiles[size_t(index)]->urlID());
    }
    m_dataLock.writeUnlock();
}

bool MBPreviewController::isURLIDSelected(int urlID)
{
    m_dataLock.lock();
    bool selected = m_selectedURLIDs.count(urlID) > 0;
    m_dataLock.unlock();
    return selected;
}

void MBPreviewController::notifyKeyChangedSelection(ColumnListView*)
{
    if (!m_listView)
        return;
    int index = -1;
    m_listView->selection(index);
    // With nothing selected the index stays -1 and no item comes back. A returned item carries a
    // reference, released after display.
    if (MediaBrowserFile* item = getFileAtIndex(index)) {
        m_sources->displayFile(item);
        item->release();
    }
}

void MBPreviewController::cellClicked(ColumnListView*, int index, const Event&)
{
    if (MediaBrowserFile* item = getFileAtIndex(index)) {
        m_sources->displayFile(item);
        item->release();
    }
}

void MBPreviewController::cellDoubleClicked(ColumnListView*, int, const Event&) { m_sources->openOrRevealSelection(true); }

void MBPreviewController::notifyKeyDown(ColumnListView*, const Event& event)
{
    if (event.key.isEmpty())
        return;
    uint16_t key = event.key.unitAt(0);
    if (key == ' ') {
        m_sources->togglePlayback();
    } else if (key >= '0' && key <= '5') {
        // The digit's distance from '0' is the number of stars, so '3' gives 3 and '0' gives 0.
        m_sources->applyStarsToSelection(key - '0');
    } else if ((key == '+' || key == '-') && m_zoomSlider) {
        double value = m_zoomSlider->doubleValue(0);
        // Steps of 0.2 held within 0 and 1: from 0.9, '+' gives 1.0 rather than 1.1.
        value = key == '+' ? std::min(value + 0.2, 1.0) : std::max(value - 0.2, 0.0);
        m_zoomSlider->setDoubleValue(value, 0, true);
    }
}

// Only the sign of delta counts, so 0.1 and 5 both move one row. The ends are limits: among five
// items, a step forward from index 4 stays at 4.
void MBPreviewController::advanceSelection(double delta)
{
    if (!m_listView)
        return;
    m_dataLock.lock();
    int index = -1;
    m_listView->selection(index);
    int size = int(m_displayFiles.size());
    if (index < 0) {
        if (size == 0) {
            m_dataLock.unlock();
            return;
        }
        index = 0;
    }
    if (delta < 0)
        index = std::max(index - 1, 0);
    else if (delta > 0)
        index = std::min(index + 1, size - 1);
    MediaBrowserFile* item = m_displayFiles[size_t(index)];
    // Keeps the item alive after the unlock, when a rebuild on another thread may drop it from the
    // list.
    item->retain();
    m_dataLock.unlock();

    m_listView->setSelection(index);
    m_listView->scrollToIndex(index);
    m_sources->displayFile(item);
    m_sources->focusGrid();
    item->release();
}

void MBPreviewController::nextSelection()
{
    if (!m_listView)
        return;
    m_dataLock.lock();
    int size = int(m_displayFiles.size());
    if (size > 0) {
        int index = -1;
        m_listView->selection(index);
        // Wraps round: of three items, index 2 leads to 0. No selection is -1 and so also leads to
        // 0.
        index = index + 1 >= size ? 0 : index + 1;
        m_listView->setSelection(index);
        m_sources->displayFile(m_displayFiles[size_t(index)]);
    }
    m_dataLock.unlock();
}

void MBPreviewController::previousSelection()
{
    if (!m_listView)
        return;
    m_dataLock.lock();
    int size = int(m_displayFiles.size());
    if (size > 0) {
        int index = -1;
        m_listView->selection(index);
        // Wraps the other way: of three items, both index 0 and no selection lead to 2.
        index = index - 1 < 0 ? size - 1 : index - 1;
        m_listView->setSelection(index);
        m_sources->displayFile(m_displayFiles[size_t(index)]);
    }
    m_dataLock.unlock();
}

// Appends in display order without clearing `files`, and the caller must release each item. Asking
// for the selection without a list view adds nothing.
void MBPreviewController::getFiles(std::vector<MediaBrowserFile*>& files, bool selectedOnly)
{
    std::set<int> indices;
    if (selectedOnly && m_listView)
        m_listView->getMultiSelection(indices);
    m_dataLock.lock();
    for (size_t index = 0; index < m_displayFiles.size(); ++index) {
        if (selectedOnly && !indices.count(int(index)))
            continue;
        m_displayFiles[index]->retain();
        files.push_back(m_displayFiles[index]);
    }
    m_dataLock.unlock();
}

} // namespace orvel
