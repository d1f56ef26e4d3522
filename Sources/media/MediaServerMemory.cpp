// The media server's thread: keeps loaded media within the memory budget and sends media
// whose files changed on disk back to reload.

#include "media/MediaServer.h"

#include "core/Thread.h"
#include "core/Timer.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaService.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "platform/linux/FreedMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

namespace orvel {

namespace {

constexpr double cycleSeconds = 0.2;
// Media released more recently are spared while memory is not full.
constexpr double releaseAgeSeconds = 3.0;
// Within the budget, a media nobody held for this long goes back too: an import parks a media
// with its preview for every file it reads, which the budget alone kept to 1.4 GB, and ten
// seconds of them to some 7,000 at 50,000 files (450 MB).
constexpr double parkedLifetimeSeconds = 3.0;
// Points for a pass within the budget; each media given back costs what
// MemoryBudget::releasePoints charges for its memory class.
constexpr int lifetimePointsPerPass = 1000;
// The longest a release pass goes on handing media back under the write lock. It is tested after
// each media, so a pass with a valid candidate hands back at least one.
constexpr double releaseSliceSeconds = 0.1;
constexpr double serviceWaitSeconds = 1.0;
constexpr double recordPollSeconds = 1.0 / 300.0;
constexpr int cyclesPerRecheck = 4;
constexpr int recheckLimitActive = 300;
constexpr int recheckLimitBackground = 10;
// A reload that keeps failing is looked at again after this many rechecks.
constexpr int failedPassesBeforeRecheck = 5;

// Records whose media a service may still destroy after the server thread ended; kept for
// the life of the process, past the static destructors.
std::mutex orphanedRecordsMutex;
auto* orphanedRecords = new std::vector<std::atomic<bool>*>;

// A candidate noted under the read lock. It keeps the id and not the pointer, because the media
// may leave the map before the write lock is taken; the release time then shows whether it was
// used in between.
struct TempMediaSorter {
    int urlID;
    double releaseTime;
    // Parked beyond the cap: released whatever its age.
    bool overCap { false };
    bool operator<(const TempMediaSorter& other) const { return releaseTime < other.releaseTime; }
};

} // namespace

MemoryMeasure MediaServer::measureMemory() { return MemoryBudget::measure(memoryUsagePercent); }

bool MediaServer::checkMemFull(bool& memoryFull)
{
    MemoryMeasure measure = measureMemory();
    memoryFull = measure.memoryFull;
    return measure.overBudget;
}

void MediaServer::waitMemoryGoodShape()
{
    MemoryMeasure measure = measureMemory();
    if (!measure.overBudget)
        return;
    if (!measure.memoryFull) {
        Thread::sleep(0.25);
        return;
    }
    // At most 20 x 0.25 s = 5 s. The wait ends as soon as memory is no longer full, even if still
    // over budget, and a stop is noticed within one 0.25 s step.
    for (int round = 0; round < 20; ++round) {
        Thread::sleep(0.25);
        measure = measureMemory();
        if (!measure.overBudget || !measure.memoryFull || stopRequested())
            return;
    }
}

bool MediaServer::isUnclaimed(Media* media)
{
    int count = media->retainCount();
    // With 2 sleeping players a count of 2 is unclaimed, while a count of 3 means somebody else
    // holds the media too.
    return count == 0 || count == media->sleepingPlayerCount();
}

bool MediaServer::sleepUnlessStopped(double seconds)
{
    std::unique_lock guard(m_wakeMutex);
    // The predicate is tested before the first wait and after every wake-up, so a stop asked for
    // earlier returns at once and a spurious wake-up does not shorten the sleep.
    m_wake.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return stopRequested(); });
    return !stopRequested();
}

void MediaServer::threadEntry()
{
    while (!stopRequested()) {
        if (!sleepUnlessStopped(cycleSeconds))
            break;
        MemoryMeasure measure = measureMemory();
        if (measure.overBudget) {
            // When memory is full the age limit drops to 0, so media released a moment ago may go
            // as well. The recheck is skipped in such a cycle, since reloading would take more
            // memory.
            releasePass(measure, measure.memoryFull ? 0.0 : releaseAgeSeconds, MemoryBudget::pointsPerPass);
            returnFreedMemory();
            continue;
        }
        releasePass(measure, parkedLifetimeSeconds, lifetimePointsPerPass, true);
        returnFreedMemory();
        if (++m_cyclesSinceRecheck >= cyclesPerRecheck) {
            m_cyclesSinceRecheck = 0;
            periodicRecheck();
        }
    }
    // The tracker holds one count on each of its media; they are given back here, on the thread
    // that uses the tracker.
    dropTracker();
    // Records still unset stay allocated: their media may yet be destroyed by a service.
    std::lock_guard guard(orphanedRecordsMutex);
    // A set record will not be written again and can go. An unset one is still pointed to by its
    // media's destroyedNotice, and deleting it would leave the destructor writing to freed memory.
    for (std::atomic<bool>* record : m_waitRecords) {
        if (record->load())
            delete record;
        else
            orphanedRecords->push_back(record);
    }
    m_waitRecords.clear();
}

bool MediaServer::allWaitRecordsSet() const
{
    return std::all_of(m_waitRecords.begin(), m_waitRecords.end(), [](auto* record) { return record->load(); });
}

void MediaServer::discardWaitRecords()
{
    for (std::atomic<bool>* record : m_waitRecords)
        delete record;
    m_waitRecords.clear();
}

void MediaServer::releasePass(MemoryMeasure measure, double minimumAge, int points, bool loadedOnly)
{
    // Records are deleted as one batch: a single unset record keeps them all until a later pass.
    // With no records the test is true and nothing happens.
    if (allWaitRecordsSet())
        discardWaitRecords();
    Object::flushPoolIfDue();

    double t0 = Timer::timeStamp();
    // Used for the search under the read lock and again under the write lock, both times against
    // the same t0. An age of -1.0 switches the age limit off, since a media released just now has
    // an age of about 0.
    auto releasable = [&](Media* media, double age) {
        if (!isUnclaimed(media))
            return false;
        // Nobody holds such a media, but its preview was asked for and its load has not finished;
        // giving it back would lose the request.
        bool previewStillWanted = media->loadState == MediaNotLoaded
            && (media->requestFlags.load() & MediaRequestWantPreview) != 0;
        if (previewStillWanted || !(t0 - media->releaseTime.load() > age))
            return false;
        return !(loadedOnly && media->loadState == MediaNotLoaded);
    };
    // Looked for under the read lock: this pass runs every cycle, mostly finding nothing, and
    // the media's lookups need not wait for it.
    std::vector<TempMediaSorter> candidates, young;
    lock.lock();
    for (auto& [urlID, media] : m_mediaByID) {
        if (!releasable(media, -1.0))
            continue;
        // Media past the age limit become candidates directly. The younger ones are collected just
        // for a loadedOnly pass, so the parking cap applies while memory is within the budget.
        double releaseTime = media->releaseTime.load();
        if (t0 - releaseTime > minimumAge)
            candidates.push_back({ urlID, releaseTime });
        else if (loadedOnly)
            young.push_back({ urlID, releaseTime, true });
    }
    lock.unlock();
    // What stays parked once the aged go: beyond the cap, the oldest go too.
    if (young.size() > MediaServer::parkedMediaAtMost) {
        // With 2,000 young media and a cap of 500, the 1,500 oldest are moved to the front and
        // join the candidates. The partial sort leaves the other 500 in no particular order.
        size_t beyond = young.size() - MediaServer::parkedMediaAtMost;
        std::partial_sort(young.begin(), young.begin() + std::ptrdiff_t(beyond), young.end());
        candidates.insert(candidates.end(), young.begin(), young.begin() + std::ptrdiff_t(beyond));
    }
    if (candidates.empty())
        return;
    // Aged media and those beyond the cap are merged oldest first, so whatever the points or the
    // time slice leave over is the most recently released.
    std::stable_sort(candidates.begin(), candidates.end());

    lock.writeLock();
    double t1 = Timer::timeStamp();
    bool full = measure.memoryFull;
    for (const TempMediaSorter& candidate : candidates) {
        // The map was unlocked since the search, so the id may be gone, and everything found then
        // has to be tested again.
        auto found = m_mediaByID.find(candidate.urlID);
        if (found == m_mediaByID.end())
            continue;
        Media* media = found->second;
        // Taken and given back meanwhile, or asked for again: no longer a candidate.
        double age = candidate.overCap ? -1.0 : minimumAge;
        if (!releasable(media, age) || media->releaseTime.load() != candidate.releaseTime)
            continue;
        // Read before the hand-over, because the service may destroy the media inside
        // releaseMedia.
        int memoryClass = media->approximativeMemUsage();
        // Out of the map first, so no lookup can find a media its service is about to destroy. The
        // record must be attached before releaseMedia as well, or a destructor running there would
        // have nothing to set.
        m_mediaByID.erase(found);
        auto* record = new std::atomic<bool>(false);
        m_waitRecords.push_back(record);
        media->destroyedNotice = record;
        media->service->releaseMedia(media);
        points -= MemoryBudget::releasePoints(memoryClass);
        // With the points used up, a pass ends unless memory is full. In that case it measures
        // after each further media and goes on while over budget; once memory is merely over
        // budget, one more media goes before the pass ends.
        if (points <= 0) {
            if (!full)
                break;
            Object::flushPoolIfDue();
            MemoryMeasure again = measureMemory();
            full = again.memoryFull;
            if (!again.overBudget)
                break;
        }
        if (Timer::timeStamp() - t1 > releaseSliceSeconds)
            break;
    }
    lock.writeUnlock();
    // Waits with the server lock released, so other threads can go on looking up media meanwhile.
    waitForReleasedMedia();
}

void MediaServer::returnFreedMemory()
{
    double now = Timer::timeStamp();
    // The amount is read before the trim, and the schedule is told that same amount afterwards.
    int64_t freed = freedMemoryHeld();
    if (!m_trimSchedule.due(now, freed))
        return;
    returnFreedMemoryToSystem();
    m_trimSchedule.trimmed(now, freed);
}

// Gives the services a moment to destroy what they were handed, while that helps.
void MediaServer::waitForReleasedMedia()
{
    double t2 = Timer::timeStamp();
    while (!allWaitRecordsSet()) {
        Object::flushPoolIfDue();
        Thread::sleep(recordPollSeconds);
        MemoryMeasure measure = measureMemory();
        // Waiting helps just while memory is over budget but not full: within the budget there is
        // no hurry, and when full the next pass should start soon. Records left unset stay in
        // m_waitRecords for a later pass to discard.
        if (!measure.overBudget || measure.memoryFull || Timer::timeStamp() - t2 > serviceWaitSeconds
            || stopRequested())
            return;
    }
    discardWaitRecords();
}

void MediaServer::periodicRecheck()
{
    std::vector<Media*> listed = listMediaToRecheck();
    sendChangedToReload(listed);
    // Gives back the count examineForRecheck took on each listed media. That count makes the media
    // claimed, so no release can destroy it while it is compared outside the server lock.
    for (Media* media : listed)
        releaseMedia(media);
}

// Under the server lock for reading: the media worth comparing with their files, retained,
// continuing where the previous recheck stopped.
std::vector<Media*> MediaServer::listMediaToRecheck()
{
    // An application in the background compares at most 10 files per recheck instead of 300.
    int limit = ApplicationService::isApplicationActive() ? recheckLimitActive : recheckLimitBackground;
    std::vector<Media*> listed;
    int existing = 0;
    bool full = false;

    lock.lock();
    displayedLock.lock();
    // The position is kept as an id rather than an iterator, so it stays usable when media enter
    // or leave the map between rechecks.
    for (auto entry = m_mediaByID.lower_bound(m_recheckStart); entry != m_mediaByID.end() && !full; ++entry) {
        m_recheckStart = entry->first + 1;
        examineForRecheck(entry->second, listed, existing, limit, full);
    }
    displayedLock.unlock();
    // No id is left at or after the position, so the next recheck starts again from the lowest id.
    if (m_mediaByID.lower_bound(m_recheckStart) == m_mediaByID.end())
        m_recheckStart = 0;
    lock.unlock();
    return listed;
}

// Runs with the server lock held for reading and displayedLock held. It decides for one media
// whether its file is worth comparing, and settles the tracker entry of one that was sent to
// reload earlier.
void MediaServer::examineForRecheck(Media* media, std::vector<Media*>& listed, int& existing, int limit, bool& full)
{
    int state = media->loadState;
    bool check = false;
    auto tracked = m_recheckTracker.find(media->urlID);
    if (tracked != m_recheckTracker.end()) {
        // The reload asked for has not finished, so the entry and its count stay.
        if (state == MediaNotLoaded)
            return;
        // The counter rises with each recheck that finds the load failed: 1 to 5 return here, and
        // the sixth falls through, drops the entry and has the file compared again.
        if (state == MediaLoadFailed && ++tracked->second.second <= failedPassesBeforeRecheck)
            return;
        // The reload succeeded or failed often enough, so tracking ends and its count is given
        // back. After a success nothing is compared now; a later recheck treats the media like any
        // other.
        m_recheckTracker.erase(tracked);
        releaseMedia(media);
        check = state == MediaLoadFailed;
    } else {
        // Fully loaded media are compared if they have a preview. Those with just a preview are
        // compared while the preview grid shows them, which keeps the large number of parked
        // previews from using up the limit.
        check = (state == MediaLoaded && media->hasPreview())
            || (state == MediaPreviewOnlyLoaded && displayedURLIDs.count(media->urlID));
    }
    // A media whose file is gone keeps what it has loaded, and does not count towards the limit.
    if (!check || !File::exists(media->url))
        return;
    if (++existing > limit) {
        full = true;
        return;
    }
    media->retain();
    listed.push_back(media);
}

void MediaServer::sendChangedToReload(const std::vector<Media*>& listed)
{
    MediaPreviewCache* cache = previewCache();
    if (!cache)
        return;
    for (Media* media : listed) {
        // The grabbed preview carries a count, given back at the end of the round whether or not
        // it was dirty.
        MediaPreview* preview = media->grabPreview();
        if (!preview)
            continue;
        // The comparison runs without the server lock; the write lock is taken for the change of
        // load state and the call to the service, which both require it.
        if (cache->isPreviewDirty(preview, media->url)) {
            lock.writeLock();
            media->loadState = MediaNotLoaded;
            media->reloadRequested = true;
            media->service->recheckMedia(media);
            // The tracker takes a count of its own, because the one from the list is given back
            // when this recheck ends. The test keeps a media already tracked from being retained
            // twice.
            if (!m_recheckTracker.count(media->urlID)) {
                media->retain();
                m_recheckTracker[media->urlID] = { media, 0 };
            }
            lock.writeUnlock();
        }
        preview->release();
    }
}

void MediaServer::dropTracker()
{
    for (auto& [urlID, tracked] : m_recheckTracker)
        releaseMedia(tracked.first);
    m_recheckTracker.clear();
}

int MediaServer::releaseUnlockedMedia(bool noWait, String path, bool* destroyed)
{
    // Stricter than a release pass about the state, as media with just a preview stay, but with no
    // age limit.
    auto releasable = [](Media* media) { return isUnclaimed(media) && media->loadState == MediaLoaded; };
    std::vector<std::unique_ptr<std::atomic<bool>>> records;
    lock.writeLock();
    // The ids are gathered first, because erasing from the map inside the range loop would
    // invalidate its iterator.
    std::vector<int> chosen;
    if (path.isEmpty()) {
        for (auto& [urlID, media] : m_mediaByID) {
            if (releasable(media))
                chosen.push_back(urlID);
        }
    } else {
        // A path not met before is given an id here, which then has no media in the map, so
        // nothing is chosen. Taking urlMapLock inside the server lock follows the lock order.
        auto found = m_mediaByID.find(urlToID(path, false));
        if (found != m_mediaByID.end() && releasable(found->second))
            chosen.push_back(found->first);
    }
    for (int urlID : chosen) {
        Media* media = m_mediaByID[urlID];
        m_mediaByID.erase(urlID);
        if (!noWait) {
            records.push_back(std::make_unique<std::atomic<bool>>(false));
            media->destroyedNotice = records.back().get();
        }
        media->service->releaseMedia(media);
    }
    lock.writeUnlock();
    // Stands as the answer for noWait, where no records are made; that call returns 0 however many
    // media were handed over.
    if (destroyed)
        *destroyed = true;
    if (noWait)
        return 0;
    auto allDestroyed = [&] {
        return std::all_of(records.begin(), records.end(), [](auto& record) { return record->load(); });
    };
    // The deadline covers all the media together, and the wait runs after the server lock was
    // released.
    double deadline = Timer::timeStamp() + mediaReleaseSeconds;
    while (!allDestroyed() && Timer::timeStamp() < deadline)
        Thread::sleep(recordPollSeconds);
    keepLateRecords(records);
    // keepLateRecords has removed the set records, so an empty list means all were destroyed. If 3
    // media were given back and 2 destroyed in time, one record remains: `destroyed` is false and
    // the result is still 3.
    if (destroyed)
        *destroyed = records.empty();
    return int(chosen.size());
}

// The records whose media are still alive outlive this call: their destructors will set them.
void MediaServer::keepLateRecords(std::vector<std::unique_ptr<std::atomic<bool>>>& records)
{
    std::erase_if(records, [](auto& record) { return record->load(); });
    std::lock_guard guard(m_lateRecordsLock);
    std::erase_if(m_lateRecords, [](auto& record) { return record->load(); });
    // Ownership moves to the server, so the address in destroyedNotice stays valid. The emptied
    // pointers remain in `records`, whose size still tells the caller how many were late.
    for (auto& record : records)
        m_lateRecords.push_back(std::move(record));
}

void MediaServer::addGrabFailledLoadingMedia(String path)
{
    // The id is fetched before introspectFailledMediaLock is taken, so the URL map's lock is not
    // acquired inside it. A path reported twice appears twice in the vector but once in the set of
    // ids.
    int urlID = server()->urlToID(path, false);
    introspectFailledMediaLock.lock();
    introspectFailledMedia.push_back(path);
    introspectFailledMediaID.insert(urlID);
    introspectFailledMediaLock.unlock();
}

void MediaServer::dumpMediaStats()
{
    struct Tally {
        int count { 0 };
        int unheld { 0 };
        // Ages are tallied for unheld media, so a group whose media are all held prints this
        // starting value as its minimum.
        double minimum { 1e9 };
        double maximum { 0.0 };
    } big, small;
    double now = Timer::timeStamp();
    lock.lock();
    for (auto& [urlID, media] : m_mediaByID) {
        bool isBig = media->approximativeMemUsage() != 0;
        Tally& tally = isBig ? big : small;
        ++tally.count;
        int sleeping = media->sleepingPlayerCount();
        if (media->retainCount() > sleeping) {
            std::printf(isBig ? "locked r=%d unlplayer=%d &lplayer=%d\n" : "small locked r=%d unlplayer=%d &lplayer=%d\n",
                media->retainCount(), sleeping, media->activePlayerCount());
            continue;
        }
        ++tally.unheld;
        double age = now - media->releaseTime.load();
        tally.minimum = std::min(tally.minimum, age);
        tally.maximum = std::max(tally.maximum, age);
    }
    lock.unlock();
    if (big.count)
        std::printf("NBIGMEDIA=%d nunlocked=%d mint=%f maxt=%f\n", big.count, big.unheld, big.minimum, big.maximum);
    if (small.count)
        std::printf("NSMALLMEDIA=%d nunlocked=%d mint=%f maxt=%f\n", small.count, small.unheld, small.minimum,
            small.maximum);
    std::fflush(stdout);
}

MediaServer::HeldMediaCounts MediaServer::heldMediaCounts()
{
    HeldMediaCounts counts;
    lock.lock();
    for (auto& entry : m_mediaByID) {
        ++counts.all;
        if (entry.second->approximativeMemUsage() != 0)
            ++counts.large;
    }
    lock.unlock();
    return counts;
}

} // namespace orvel
