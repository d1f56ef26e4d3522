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
    if (listView)
        listView->getMultiSelection(indices);
    dataLock.writeLock();
    selectedURLIDs.clear();
    for (int index : indices) {
        if (index >= 0 && index < int(displayFiles.size()))
            selectedURLIDs.insert(displayFiles[size_t(index)]->urlID());
    }
    dataLock.writeUnlock();
}

bool MBPreviewController::isURLIDSelected(int urlID)
{
    dataLock.lock();
    bool selected = selectedURLIDs.count(urlID) > 0;
    dataLock.unlock();
    return selected;
}

void MBPreviewController::notifyKeyChangedSelection(ColumnListView*)
{
    if (!listView)
        return;
    int index = -1;
    listView->selection(index);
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
        m_sources->applyStarsToSelection(key - '0');
    } else if ((key == '+' || key == '-') && zoomSlider) {
        double zoom = zoomSlider->doubleValue(0);
        zoom = key == '+' ? std::min(zoom + 0.2, 1.0) : std::max(zoom - 0.2, 0.0);
        zoomSlider->setDoubleValue(zoom, 0, true);
    }
}

void MBPreviewController::advanceSelection(double delta)
{
    if (!listView)
        return;
    dataLock.lock();
    int index = -1;
    listView->selection(index);
    int size = int(displayFiles.size());
    if (index < 0) {
        if (size == 0) {
            dataLock.unlock();
            return;
        }
        index = 0;
    }
    if (delta < 0)
        index = std::max(index - 1, 0);
    else if (delta > 0)
        index = std::min(index + 1, size - 1);
    MediaBrowserFile* item = displayFiles[size_t(index)];
    item->retain();
    dataLock.unlock();

    listView->setSelection(index);
    listView->scrollToIndex(index);
    m_sources->displayFile(item);
    m_sources->focusGrid();
    item->release();
}

void MBPreviewController::nextSelection()
{
    if (!listView)
        return;
    dataLock.lock();
    int size = int(displayFiles.size());
    if (size > 0) {
        int index = -1;
        listView->selection(index);
        index = index + 1 >= size ? 0 : index + 1;
        listView->setSelection(index);
        m_sources->displayFile(displayFiles[size_t(index)]);
    }
    dataLock.unlock();
}

void MBPreviewController::previousSelection()
{
    if (!listView)
        return;
    dataLock.lock();
    int size = int(displayFiles.size());
    if (size > 0) {
        int index = -1;
        listView->selection(index);
        index = index - 1 < 0 ? size - 1 : index - 1;
        listView->setSelection(index);
        m_sources->displayFile(displayFiles[size_t(index)]);
    }
    dataLock.unlock();
}

void MBPreviewController::getFiles(std::vector<MediaBrowserFile*>& files, bool selectedOnly)
{
    std::set<int> indices;
    if (selectedOnly && listView)
        listView->getMultiSelection(indices);
    dataLock.lock();
    for (size_t index = 0; index < displayFiles.size(); ++index) {
        if (selectedOnly && !indices.count(int(index)))
            continue;
        displayFiles[index]->retain();
        files.push_back(displayFiles[index]);
    }
    dataLock.unlock();
}

} // namespace orvel
