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

void MBPreviewController::serveResortSoon()
{
    double now = Timer::timeStamp();
    if (now < m_resortDueAt)
        return;
    bool records = m_recordValuesArrived.exchange(false);
    bool previews = m_previewValuesArrived.exchange(false);
    if (!(records && sortedByRecordValue(m_sortMode)) && !(previews && sortedByPreviewValue(m_sortMode)))
        return;
    if (inDisplayOrderNow())
        return;
    resortKeepingSelectionInView();
    double end = Timer::timeStamp();
    m_resortDueAt = end - now > pausedAfter ? end + resortPause * (end - now) : 0.0;
}

void MBPreviewController::resortKeepingSelectionInView()
{
    calibrate(false, true);
    if (!m_listView)
        return;
    int index = -1;
    m_listView->selection(index);
    if (index >= 0)
        m_listView->scrollToIndex(index);
}

bool MBPreviewController::inDisplayOrderNow()
{
    // The values are written under the catalogue's lock, as the records and previews arrive.
    GetCurrentLibraryAutoRelease current;
    if (current.library)
        current.library->lock(false);
    bool ordered;
    {
        ReadLockHold hold(m_dataLock);
        ordered = inDisplayOrder();
    }
    if (current.library)
        current.library->unlock(false);
    return ordered;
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
