/*
 * Walks the stored preview paths in the background at a slow, fixed pace and removes those whose
 * file was deleted. The thread loop counts ticks and drives a Walk, which remembers its shard, its
 * index there and the shards it changed. A removal marks its shard, and a later compaction works
 * through the marked ones. Setting `disabled` freezes the counting without ending the thread.
 */
#include "media/MediaPreviewCacheCleanerThread.h"

#include "core/Thread.h"
#include "media/CataloguedFiles.h"
#include "media/MediaPreviewCache.h"
#include "media/PreviewDB.h"
#include "platform/linux/FilePresence.h"

#include <chrono>
#include <random>

namespace orvel {

std::atomic<bool> MediaPreviewCacheCleanerThread::disabled { false };

namespace {

constexpr double tickSeconds = 0.05;
// One path every tenth counted tick, the compaction every 200th.
constexpr int ticksPerCheck = 10;
constexpr int ticksPerCompaction = 200;

// Each run starts at another shard, so that a short run does not always visit the same one.
int randomStartPosition()
{
    // The low byte, 0 to 255, divided by 17 gives 0 to 15, one value for each shard position; 255
    // / 17 is 15.
    std::minstd_rand generator(std::random_device {}());
    return int(generator() & 0xFF) / 17;
}

} // namespace

MediaPreviewCacheCleanerThread::MediaPreviewCacheCleanerThread(MediaPreviewCache* cache)
    : ThreadObject(false)
    , m_cache(cache)
{
    disabled = false;
    // A volume unmounted from now on is known as one.
    FilePresenceCheck::shared().rememberMounts();
    if (m_cache)
        startThread();
}

MediaPreviewCacheCleanerThread::~MediaPreviewCacheCleanerThread() { stopThread(); }

void MediaPreviewCacheCleanerThread::threadEntry()
{
    Walk walk(m_cache, randomStartPosition());
    int ticks = 0;
    int sinceCheck = 0;
    while (!stopRequested() && m_cache) {
        // The pause comes before the `disabled` test, so a disabled cleaner still sleeps a tick
        // each turn instead of spinning.
        pause();
        if (disabled)
            continue;
        if (++sinceCheck >= ticksPerCheck) {
            walk.checkNext();
            sinceCheck = 0;
        }
        if (++ticks >= ticksPerCompaction) {
            walk.compactChanged();
            ticks = 0;
        }
    }
}

void MediaPreviewCacheCleanerThread::pause()
{
    std::unique_lock hold(m_pauseMutex);
    m_pauseEnd.wait_for(hold, std::chrono::duration<double>(tickSeconds), [this] { return stopRequested(); });
}

void MediaPreviewCacheCleanerThread::wakeForStop()
{
    // Holding the mutex keeps the wake-up from falling between the waiter's test for a stop and
    // its sleep, where it would be lost.
    std::lock_guard hold(m_pauseMutex);
    m_pauseEnd.notify_all();
}

bool MediaPreviewCacheCleanerThread::isGone(const String& url)
{
    return FilePresenceCheck::shared().presenceOfMedia(url) == FilePresence::Deleted;
}

void MediaPreviewCacheCleanerThread::dropGone(PreviewDB* shard, const String& url)
{
    shard->removePreview(url, CataloguedFiles::holds(url));
}

MediaPreviewCacheCleanerThread::Walk::Walk(MediaPreviewCache* cache, int startPosition)
    : m_cache(cache)
    , m_position(startPosition)
{
}

void MediaPreviewCacheCleanerThread::Walk::nextShard()
{
    m_position = m_position + 1 < MediaPreviewCache::shardCount ? m_position + 1 : 0;
}

void MediaPreviewCacheCleanerThread::Walk::checkNext()
{
    PreviewDB* shard = m_cache->dbByIndex(m_position);
    if (!shard) {
        nextShard();
        return;
    }
    String url;
    if (!shard->getURLByIndex(m_index, url)) {
        nextShard();
        m_index = 0;
        return;
    }
    if (isGone(url)) {
        dropGone(shard, url);
        // Being a set, it costs one compaction even when ten paths of the same shard were dropped.
        m_changed.insert(shard);
    }
    // The path that moved into a removed one's place waits for the next cycle.
    ++m_index;
}

void MediaPreviewCacheCleanerThread::Walk::compactChanged()
{
    std::set<PreviewDB*> changed;
    changed.swap(m_changed);
    for (PreviewDB* shard : changed)
        shard->defragmentDB();
}

} // namespace orvel
