#include "browser/MBPreviewController.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "ui/ColumnListView.h"

namespace orvel {

namespace {

// A re-sort that took longer than this leaves the main thread this many times its length
// before the next one for arrivals.
constexpr double pausedAfter = 0.005;
constexpr double resortPause = 4.0;

// The values an item takes from its record; the others of its previews are these.
bool sortedByRecordValue(int sortMode) { return sortMode == SortByRate; }

bool sortedByPreviewValue(int sortMode) { return sortMode >= SortByType && sortMode <= SortByModifDate; }

} // namespace

void MBPreviewController::sortedValuesArrived(bool fromRecords)
{
    (fromRecords ? m_recordValuesArrived : m_previewValuesArrived).store(true);
}

void MBPreviewController::filteredValuesChanged() { m_filteredValuesChanged.store(true); }

void MBPreviewController::serveChangedValues()
{
    double now = Timer::timeStamp();
    if (now < m_resortDueAt)
        return;
    bool records = m_recordValuesArrived.exchange(false);
    bool previews = m_previewValuesArrived.exchange(false);
    bool filtered = m_filteredValuesChanged.exchange(false);
    bool sorted = (records && sortedByRecordValue(m_sortMode)) || (previews && sortedByPreviewValue(m_sortMode));
    if ((!sorted && !filtered) || displayListStandsNow(sorted, filtered))
        return;
    rebuildForChangedValues();
    double end = Timer::timeStamp();
    m_resortDueAt = end - now > pausedAfter ? end + resortPause * (end - now) : 0.0;
}

void MBPreviewController::resortKeepingSelectionInView()
{
    calibrate(false, true);
    scrollSelectionIntoView();
}

void MBPreviewController::scrollSelectionIntoView()
{
    if (!m_listView)
        return;
    int index = -1;
    m_listView->selection(index);
    if (index >= 0)
        m_listView->scrollToIndex(index);
}

void MBPreviewController::rebuildForChangedValues()
{
    std::vector<int> before;
    {
        ReadLockHold hold(m_dataLock);
        before = m_displayIDs;
    }
    calibrate(false, true);
    bool changed;
    {
        ReadLockHold hold(m_dataLock);
        changed = m_displayIDs != before;
    }
    // A list that stayed as it was keeps the scroll the user gave it.
    if (changed)
        scrollSelectionIntoView();
}

bool MBPreviewController::displayListStandsNow(bool sorted, bool filtered)
{
    // The values are written under the catalogue's lock, as the records and previews arrive.
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return true;
    current.library->lock(false);
    bool stands;
    {
        ReadLockHold hold(m_dataLock);
        stands = (!sorted || inDisplayOrder()) && (!filtered || filtersStand(current.library));
    }
    current.library->unlock(false);
    return stands;
}

bool MBPreviewController::inDisplayOrder() const
{
    DisplayComparison compare = displayComparison(m_sortMode);
    if (!compare)
        return true;
    bool inverse = sortsInverse();
    for (size_t index = 1; index < m_displayFiles.size(); ++index) {
        const MediaBrowserFile* before = m_displayFiles[index - 1];
        const MediaBrowserFile* after = m_displayFiles[index];
        if (inverse ? compare(before, after) : compare(after, before))
            return false;
    }
    return true;
}

} // namespace orvel
