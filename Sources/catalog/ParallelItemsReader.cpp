#include "catalog/ParallelItemsReader.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "core/Data.h"
#include "core/ObjectPool.h"
#include "core/RunInParallel.h"
#include "core/ThreadHeap.h"
#include "media/MediaServer.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <new>

namespace orvel {

namespace {

// Below this many records a range, the threads cost more than they save.
constexpr int recordsPerRangeAtLeast = 8192;
constexpr unsigned rangesAtMost = 8;
constexpr int progressStep = 500;
// About what an item takes in memory for each byte of its record.
constexpr size_t itemBytesPerRecordByte = 4;

std::atomic<bool> s_enabled { true };
std::atomic<int> s_rangedReads { 0 };

struct Range {
    long long start { 0 };
    long long end { 0 };
    int count { 0 };
    std::vector<MediaBrowserFile*> items;
    std::vector<uint32_t> pathHashes;
    // What the items' paths are read into, until the media server names them.
    std::unique_ptr<PathScratch> paths { std::make_unique<PathScratch>() };
    bool sound { false };
};

unsigned rangeCountFor(int count) { return parallelPartsFor(size_t(std::max(count, 0)), recordsPerRangeAtLeast, rangesAtMost); }

// The ranges of `count` records from `bytes`, each about as many records; empty when the walk
// finds no whole record somewhere.
std::vector<Range> rangesOf(const uint8_t* bytes, long long size, int count, unsigned rangeCount, int version,
    bool swapBytes)
{
    std::vector<Range> ranges(rangeCount);
    long long at = 0;
    for (unsigned index = 0; index < rangeCount; ++index) {
        Range& range = ranges[index];
        range.start = at;
        range.count = int(int64_t(count) * (index + 1) / rangeCount - int64_t(count) * index / rangeCount);
        for (int record = 0; record < range.count; ++record) {
            long long length = MediaBrowserFile::recordLength(bytes + at, size - at, version, swapBytes);
            if (length < 0)
                return { };
            at += length;
        }
        range.end = at;
    }
    return ranges;
}

// The ids of the paths that the media server knows already, found on the range's own thread:
// what is left to name later, one path after another, is the paths new to the server.
void findKnownURLIDs(Range& range)
{
    std::vector<size_t> unnamed;
    std::vector<UnitSpan> paths;
    std::vector<uint32_t> hashes;
    std::deque<String> copies;
    for (size_t index = 0; index < range.items.size(); ++index) {
        MediaBrowserFile* item = range.items[index];
        if (item->cachedURLID() != -1)
            continue;
        unnamed.push_back(index);
        paths.push_back(item->wideURLUnits(copies));
        hashes.push_back(range.pathHashes[index]);
    }
    std::vector<int> ids;
    std::vector<const void*> kept;
    MediaServer::server()->knownURLIDs(paths, hashes, ids, &kept);
    // No other thread has the items yet: each takes the server's copy in place of its own.
    for (size_t index = 0; index < unnamed.size(); ++index) {
        if (ids[index] > 0) {
            range.items[unnamed[index]]->setURLID(ids[index]);
            range.items[unnamed[index]]->shareServerURL(kept[index]);
        }
    }
}

void readRange(Range& range, const uint8_t* bytes, const Stream& like, MediaBrowserLibrarySerializeContext& context,
    const std::function<void(double)>* progress)
{
    try {
        Data part(bytes + range.start, range.end - range.start, true);
        part.mode = like.mode;
        part.swapBytes = like.swapBytes;
        range.items.reserve(size_t(range.count));
        range.pathHashes.reserve(size_t(range.count));
        // Copies of paths that an item holds narrow already, for hashing: none is expected here.
        std::deque<String> copies;
        for (int index = 0; index < range.count; ++index) {
            // Retained once all are read, under one hold of the object pool's lock: a first
            // retain enters the pool, whose lock threads retaining one by one would contend for.
            auto* item = new MediaBrowserFile;
            range.items.push_back(item);
            if (!item->readLendingPath(part, context, *range.paths) || part.hasFailed())
                return;
            // Its path is at hand now. An item named as it was read is not looked up again.
            range.pathHashes.push_back(item->cachedURLID() == -1 ? MediaServer::urlHash(item->wideURLUnits(copies)) : 0);
            if (progress && index % progressStep == 0)
                (*progress)(double(index) / range.count);
        }
        range.sound = part.position() == part.size();
        if (range.sound) {
            findKnownURLIDs(range);
            ObjectPool::shared().retainEach(range.items);
        }
    } catch (...) {
        // Read again one by one, where what went wrong reaches the caller.
        range.sound = false;
    }
}

void makeRoomForPaths(int count)
{
    MediaServer* server = MediaServer::server();
    server->urlToIDPreLock();
    try {
        server->reserveURLs(count);
    } catch (const std::bad_alloc&) {
        // The index grows as the items are named instead.
    }
    server->urlToIDPreUnlock();
}

} // namespace

bool ParallelItemsReader::read(Stream& stream, MediaBrowserLibrarySerializeContext& context, int count,
    std::vector<MediaBrowserFile*>& items, std::vector<uint32_t>& pathHashes, const std::function<void(double)>& progress)
{
    auto* data = dynamic_cast<Data*>(&stream);
    unsigned rangeCount = rangeCountFor(count);
    if (!s_enabled.load(std::memory_order_relaxed) || !data || data->mode != StreamModeBinary || rangeCount < 2)
        return false;
    const long long start = data->position();
    const uint8_t* bytes = data->bytes() + start;
    std::vector<Range> ranges = rangesOf(bytes, data->size() - start, count, rangeCount, context.version, data->swapBytes);
    if (ranges.empty())
        return false;

    // Every codec and value key known before the threads read the context.
    context.resolveReadPools();
    // Job 0 makes room for the paths in the media server's index while the records are read
    // (megabytes of memory fresh from the system, for the items to be named later); each other
    // job reads a range. This thread reads the first range and tells how far it is: the others
    // keep pace.
    auto job = [&](size_t index) {
        if (index == 0) {
            makeRoomForPaths(count);
            return;
        }
        Range& range = ranges[index];
        ThreadHeap::reserve(size_t(range.end - range.start) * itemBytesPerRecordByte);
        readRange(range, bytes, *data, context, nullptr);
    };
    runInParallel(ranges.size(), job, [&] { readRange(ranges[0], bytes, *data, context, &progress); });

    bool sound = std::all_of(ranges.begin(), ranges.end(), [](const Range& range) { return range.sound; });
    for (Range& range : ranges) {
        if (sound) {
            items.insert(items.end(), range.items.begin(), range.items.end());
            pathHashes.insert(pathHashes.end(), range.pathHashes.begin(), range.pathHashes.end());
            context.pathScratches.push_back(std::move(range.paths));
            continue;
        }
        // Unheld now, whether retained or new: the pool deletes them.
        for (MediaBrowserFile* item : range.items)
            item->release();
    }
    if (sound) {
        data->setPosition(start + ranges.back().end, StreamFromStart);
        s_rangedReads.fetch_add(1, std::memory_order_relaxed);
    }
    return sound;
}

void ParallelItemsReader::setEnabledForTesting(bool enabled) { s_enabled.store(enabled, std::memory_order_relaxed); }

int ParallelItemsReader::rangedReadsForTesting() { return s_rangedReads.load(std::memory_order_relaxed); }

} // namespace orvel
