#include "catalog/ParallelItemsWriter.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "core/Data.h"
#include "core/RunInParallel.h"
#include "core/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace orvel {

namespace {

constexpr unsigned rangesAtMost = 8;
// Below this many records a range, the threads cost more than they save.
constexpr size_t recordsPerRangeAtLeast = 4000;
// More than most records take: a range's bytes are laid out once.
constexpr long long reservedBytesPerRecord = 192;

// Where a record's head holds its pool indexes: name, folder, then after the media type the
// video and sound codecs.
struct HeadSpot {
    long long offset;
    int pool;
};
constexpr HeadSpot headSpots[] = { { 0, FileNamePool }, { 4, FolderPool }, { 12, CodecPool }, { 16, CodecPool } };

std::atomic<bool> s_enabled { true };
std::atomic<int> s_rangedWrites { 0 };

struct Range {
    size_t first { 0 };
    size_t end { 0 };
    Data bytes;
    MediaBrowserLibrarySerializeContext context;
    // Each pool's local index -> the file's.
    std::vector<int> renumbered[poolCount];
    bool sound { false };
    // Where the bytes go after those of the ranges before.
    long long at { 0 };
};

// Items and their URLs lie all over the heap: each is asked for from memory a few items before
// it is written, so that the fetches overlap the writing instead of following one another.
void prefetchItemAhead(const std::vector<MediaBrowserFile*>& items, size_t index, size_t end)
{
    constexpr size_t objectDistance = 16;
    constexpr size_t partsDistance = 8;
    if (index + objectDistance < end) {
        const char* object = reinterpret_cast<const char*>(items[index + objectDistance]);
        for (size_t line = 0; line < sizeof(MediaBrowserFile); line += 64)
            __builtin_prefetch(object + line);
    }
    if (index + partsDistance < end) {
        const MediaBrowserFile* item = items[index + partsDistance];
        __builtin_prefetch(item->urlUnits().data);
        if (const void* values = item->userMetadata.storage())
            __builtin_prefetch(values);
    }
}

void writeOneByOne(Stream& stream, MediaBrowserLibrarySerializeContext& context,
    const std::vector<MediaBrowserFile*>& items, size_t first, size_t end)
{
    for (size_t index = first; index < end; ++index) {
        prefetchItemAhead(items, index, end);
        items[index]->write(stream, context);
    }
}

void writeRange(Range& range, const std::vector<MediaBrowserFile*>& items, const Stream& like)
{
    try {
        range.bytes.mode = like.mode;
        range.bytes.swapBytes = like.swapBytes;
        range.bytes.reserve(reservedBytesPerRecord * (long long)(range.end - range.first));
        range.context.keepsPoolSpots = true;
        range.context.recordStarts.reserve(range.end - range.first);
        // Nearly every item has a name of its own.
        range.context.writtenPools[FileNamePool].reserve(range.end - range.first);
        writeOneByOne(range.bytes, range.context, items, range.first, range.end);
        range.sound = !range.bytes.hasFailed();
    } catch (...) {
        range.sound = false;
    }
}

// The range's pool texts take the file's numbers, in the order the range first used them:
// after the ranges before it, that is the order of first use over all records.
void renumber(Range& range, MediaBrowserLibrarySerializeContext& context)
{
    for (int pool = 0; pool < poolCount; ++pool)
        context.writtenPools[pool].indexesOf(range.context.writtenPools[pool].takeTexts(), range.renumbered[pool]);
}

void patch(uint8_t* bytes, long long offset, const std::vector<int>& numbers, bool swapBytes)
{
    uint32_t bits = 0;
    std::memcpy(&bits, bytes + offset, sizeof bits);
    if (swapBytes)
        bits = __builtin_bswap32(bits);
    bits = uint32_t(numbers[bits]);
    if (swapBytes)
        bits = __builtin_bswap32(bits);
    std::memcpy(bytes + offset, &bits, sizeof bits);
}

void patchRange(Range& range)
{
    uint8_t* bytes = range.bytes.bytes();
    bool swapBytes = range.bytes.swapBytes;
    for (long long start : range.context.recordStarts)
        for (const HeadSpot& spot : headSpots)
            patch(bytes, start + spot.offset, range.renumbered[spot.pool], swapBytes);
    for (long long spot : range.context.valueSpots)
        patch(bytes, spot, range.renumbered[ValuePool], swapBytes);
}

unsigned rangeCountFor(size_t count) { return parallelPartsFor(count, recordsPerRangeAtLeast, rangesAtMost); }

// The pool's indexes in the order of their texts (code units, a shorter prefix first): ranges
// sorted each on a thread of its own, then merged in pairs, the pairs of a round side by side.
std::vector<int> indexesInTextOrder(const std::vector<String>& texts, unsigned rangeCount)
{
    std::vector<int> order(texts.size());
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = int(index);
    auto before = [&texts](int a, int b) { return texts[size_t(a)].isSmaller(texts[size_t(b)]); };
    rangeCount = std::max(rangeCount, 1u);
    std::vector<size_t> bounds;
    for (unsigned range = 0; range <= rangeCount; ++range)
        bounds.push_back(order.size() * range / rangeCount);
    runInParallel(rangeCount - 1,
        [&](size_t range) { std::sort(order.begin() + long(bounds[range + 1]), order.begin() + long(bounds[range + 2]), before); },
        [&] { std::sort(order.begin(), order.begin() + long(bounds[1]), before); });
    for (size_t width = 1; width < rangeCount; width *= 2) {
        std::vector<size_t> firsts;
        for (size_t first = 0; first + width < rangeCount; first += 2 * width)
            firsts.push_back(first);
        runInParallel(firsts.size(), [&](size_t pair) {
            size_t first = firsts[pair];
            auto begin = order.begin();
            std::inplace_merge(begin + long(bounds[first]), begin + long(bounds[first + width]),
                begin + long(bounds[std::min<size_t>(first + 2 * width, rangeCount)]), before);
        }, [] { });
    }
    return order;
}

} // namespace

void ParallelItemsWriter::write(Stream& stream, MediaBrowserLibrarySerializeContext& context,
    const std::vector<MediaBrowserFile*>& items)
{
    unsigned rangeCount = rangeCountFor(items.size());
    // Nearly every item has a name of its own.
    TextPool& names = context.writtenPools[FileNamePool];
    if (!s_enabled.load(std::memory_order_relaxed) || stream.mode != StreamModeBinary || rangeCount < 2) {
        names.reserve(items.size());
        writeOneByOne(stream, context, items, 0, items.size());
        return;
    }
    s_rangedWrites.fetch_add(1, std::memory_order_relaxed);
    std::vector<std::unique_ptr<Range>> ranges;
    for (unsigned index = 0; index < rangeCount; ++index) {
        auto range = std::make_unique<Range>();
        range->first = items.size() * index / rangeCount;
        range->end = items.size() * (index + 1) / rangeCount;
        range->context.version = context.version;
        range->context.catalogue = context.catalogue;
        ranges.push_back(std::move(range));
    }
    // The file's name pool, which takes every name, is laid out meanwhile: fresh memory is slow
    // to come by.
    runInParallel(ranges.size(), [&](size_t index) { writeRange(*ranges[index], items, stream); },
        [&] { names.reserve(items.size()); });
    for (auto& range : ranges) {
        if (!range->sound) {
            stream.markFailed();
            return;
        }
    }
    for (auto& range : ranges)
        renumber(*range, context);

    // The ranges are renumbered and copied into their places at once, in memory; to another
    // stream one after the other.
    long long total = 0;
    for (auto& range : ranges) {
        range->at = total;
        total += range->bytes.size();
    }
    auto* data = dynamic_cast<Data*>(&stream);
    uint8_t* room = data && data->position() == data->size() ? data->appendRoom(total) : nullptr;
    if (!room) {
        for (auto& range : ranges) {
            patchRange(*range);
            stream.write(range->bytes.bytes(), range->bytes.size());
        }
        return;
    }
    runInParallel(ranges.size(), [&](size_t index) {
        Range& range = *ranges[index];
        patchRange(range);
        std::memcpy(room + range.at, range.bytes.bytes(), size_t(range.bytes.size()));
    }, [] { });
}

void ParallelItemsWriter::writePoolEntries(Stream& stream, const std::vector<String>& texts)
{
    unsigned rangeCount = rangeCountFor(texts.size());
    bool ranged = s_enabled.load(std::memory_order_relaxed) && stream.mode == StreamModeBinary && rangeCount >= 2;
    const std::vector<int> order = indexesInTextOrder(texts, ranged ? rangeCount : 1);
    auto writeEntries = [&texts, &order](Stream& to, size_t first, size_t end) {
        for (size_t place = first; place < end; ++place)
            to << texts[size_t(order[place])] << order[place];
    };
    if (!ranged) {
        writeEntries(stream, 0, texts.size());
        return;
    }
    std::vector<Data> parts(rangeCount);
    std::atomic<bool> sound { true };
    runInParallel(parts.size(), [&](size_t index) {
        Data& part = parts[index];
        part.mode = stream.mode;
        part.swapBytes = stream.swapBytes;
        try {
            writeEntries(part, texts.size() * index / rangeCount, texts.size() * (index + 1) / rangeCount);
        } catch (...) {
            part.markFailed();
        }
        if (part.hasFailed())
            sound.store(false);
    }, [] { });
    for (Data& part : parts)
        stream.write(part.bytes(), part.size());
    if (!sound.load())
        stream.markFailed();
}

void ParallelItemsWriter::setEnabledForTesting(bool enabled) { s_enabled.store(enabled); }

int ParallelItemsWriter::rangedWritesForTesting() { return s_rangedWrites.load(); }

} // namespace orvel
